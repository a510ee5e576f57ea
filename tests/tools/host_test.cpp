#include "InstalledSuite.h"
#include "MainMenuApp.h"
#include "PhoneTree.h"
#include "ZipWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSet>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// The host program as a user runs it, in a sandbox phone tree.
struct HostRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray log;
};

HostRun runHost(const PhoneTree& tree, const QStringList& args)
{
    QProcess host;
    host.start(QStringLiteral(VEXU_BINARY_DIR "/tools/vexu-host"), args);
    HostRun run;
    if (!host.waitForFinished(60000)) {
        host.kill();
        host.waitForFinished();
        return run;
    }
    run.exitCode = host.exitCode();
    run.out = host.readAllStandardOutput();
    run.log = PhoneTree::readFile(tree.path("/tmp/vexu-host.log"));
    return run;
}

// The colours of every step-th pixel of every step-th row.
int distinctColours(const QImage& image, int step)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += step)
        for (int x = 0; x < image.width(); x += step)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

class HostProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(tree.path("/tmp")));
        ASSERT_TRUE(PhoneTree::writeFile(tree.path("/usr/SYSjava/.policy/_devdomain.txt"),
                                         "domain: Untrusted\ntype: 4\n"));
        ZipWriter zip;
        zip.add("META-INF/MANIFEST.MF", "MIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n");
        ASSERT_TRUE(PhoneTree::writeFile(jar(), zip.bytes()));
    }
    QString jar() const { return tree.path("/game.jar"); }
    QString jad() const { return tree.path("/game.jad"); }

    PhoneTree tree;
};

// A signed JAD that its parser refuses part-way: the signature after the
// refused line is never read, so the suite must not be reported as verified
// (an unsigned "success").
TEST_F(HostProgram, VerifySuiteStopsAtADescriptorThatDoesNotParse)
{
    ASSERT_TRUE(PhoneTree::writeFile(jad(), "MIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n"
                                            "Bad Key: x\nMIDlet-Jar-RSA-SHA1: AAAA\n"
                                            "MIDlet-Certificate-1-1: AAAA\n"));
    const HostRun run = runHost(tree, {"verify-suite", jar(), jad()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, QByteArray("descriptor: 906\n"));
}

// The JAR library's trace lines go to standard output by design; the host
// keeps them in its log, so that its standard output holds only results.
TEST_F(HostProgram, JarTraceLinesStayInTheLog)
{
    ASSERT_TRUE(PhoneTree::writeFile(jad(), "MIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n"));
    const HostRun run = runHost(tree, {"verify-suite", jar(), jad()});
    EXPECT_EQ(run.exitCode, 0) << run.out.constData();
    EXPECT_TRUE(run.out.startsWith("descriptor: 0\nverify: 0 (success)\n")) << run.out.constData();
    EXPECT_FALSE(run.out.contains("File jar.cpp")) << run.out.constData();
    EXPECT_FALSE(run.out.contains("JAR_")) << run.out.constData();
    EXPECT_TRUE(run.log.contains("File jar.cpp, Line ")) << run.log.constData();
}

// Each screen opened for an installed suite is rendered to a PNG whose path
// the host prints; a suite that cannot be shown gives no picture.
TEST_F(HostProgram, ScreensAreRenderedToPictures)
{
    InstalledSuite suite;
    ASSERT_TRUE(suite.install());
    ASSERT_TRUE(suite.writeRecord(".ss", InstalledSuite::ssRecord(InstalledSuite::levels(0))));
    struct Case {
        QStringList args;
        QString path;
    };
    const Case cases[] = {
        {{"screen", "settings", "512"}, tree.path("/tmp/vexu-screen-settings-512.png")},
        {{"screen", "permission", "512"}, tree.path("/tmp/vexu-screen-permission-512.png")},
        {{"screen", "property", "512"}, tree.path("/tmp/vexu-screen-property-512.png")},
        {{"screen", "property", "512", tree.path("/out/p.png")}, tree.path("/out/p.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const HostRun run = runHost(tree, c.args);
        EXPECT_EQ(run.exitCode, 0) << run.out.constData();
        EXPECT_EQ(run.out, "screen " + c.args.at(1).toUtf8() + ": " + c.path.toUtf8() + "\n");
        const QImage image(c.path);
        ASSERT_FALSE(image.isNull());
        EXPECT_GE(distinctColours(image, 4), 2) << "blank picture";
    }
    const HostRun missing = runHost(tree, {"screen", "permission", "513"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, QByteArray("screen permission: not shown\n"));
    EXPECT_EQ(runHost(tree, {"screen", "other", "512"}).exitCode, 2);
}

// Every screen and dialog of an installed suite lands in one directory,
// each drawn (the phone tree holds the phone's pictures); each line names
// the picture, and for a dialog the dialog that was caught.
TEST_F(HostProgram, ScreenshotsOfEveryScreenAndDialog)
{
    InstalledSuite suite;
    ASSERT_TRUE(suite.install());
    ASSERT_TRUE(suite.writeRecord(".ss", InstalledSuite::ssRecord(InstalledSuite::levels(0))));
    // The JAD and JAR that the launch offer and the uninstall picker read.
    ASSERT_TRUE(suite.writeJarAndJad());
    presetMainMenuApp(tree, "game-uid", 5, suite.id, 1, "Game");
    const QString dir = tree.path("/shots");
    const HostRun run = runHost(tree, {"screenshots", dir, "512"});
    EXPECT_EQ(run.exitCode, 0) << run.out.constData();
    const struct {
        const char* file;
        const char* caught;
    } shots[] = {
        {"settings.png", ""},
        {"permissions.png", ""},
        {"property-details.png", ""},
        {"property-certificate.png", ""},
        {"splash.png", ""},
        {"install-location.png", " (ZSingleSelectDlg \"Choose Location\")"},
        {"uninstall-picker.png", " (AM_UninstallAppDlg \"Delete\")"},
        {"launch.png", " (ZMessageDlg \"Install Successful\")"},
    };
    QByteArray expected;
    QList<QImage> pictures;
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.file);
        const QString path = dir + "/" + shot.file;
        expected += "screenshot " + path.toUtf8() + shot.caught + "\n";
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_GE(distinctColours(image, 2), 3) << "blank picture";
        pictures << image;
    }
    EXPECT_EQ(run.out, expected);
    EXPECT_NE(pictures.at(2), pictures.at(3)) << "the two tabs of the property viewer";

    const HostRun missing = runHost(tree, {"screenshots", tree.path("/none"), "513"});
    EXPECT_EQ(missing.exitCode, 1);
    // What needs the suite is not shown; the splash, the location and the
    // picker need none.
    EXPECT_TRUE(missing.out.contains("screenshot permissions.png: not shown\n")) << missing.out.constData();
    EXPECT_TRUE(missing.out.contains("screenshot launch.png: not shown (no dialog)\n")) << missing.out.constData();
    EXPECT_EQ(runHost(tree, {"screenshots", dir}).exitCode, 2);
}

// The permission screen as text: the domain, then a row per group the suite
// may use with its mode.
TEST_F(HostProgram, PermissionsListTheScreensRows)
{
    InstalledSuite suite;
    ASSERT_TRUE(suite.install());
    ASSERT_TRUE(suite.writeRecord(".ss", InstalledSuite::ssRecord(InstalledSuite::levels(0))));
    const HostRun run = runHost(tree, {"permissions", "512"});
    EXPECT_EQ(run.exitCode, 0) << run.out.constData();
    // The Untrusted domain's groups at the modes the screen shows for them.
    EXPECT_EQ(run.out, QByteArray("permissions of 512 (domain Untrusted, signer \"\"):\n"
                                  "  Network: Ask Once Per Application\n"
                                  "  Messaging: Always Ask\n"
                                  "  Phone Calls: Always Ask\n"
                                  "  Application Auto-Start: Ask Once Per Application\n"
                                  "  Connectivity: Ask Once Per Application\n"
                                  "  User Data Write: Always Ask\n"
                                  "  Multimedia Recording: Always Ask\n"
                                  "  Location Based Services: Always Ask\n"));
    const HostRun missing = runHost(tree, {"permissions", "513"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, QByteArray("permissions of 513: no such suite\n"));
}

}  // namespace

// Both previews print what the library handed back; the user's answers come
// from the environment.
TEST_F(HostProgram, PreviewsALocalAndADownloadedJad)
{
    ASSERT_TRUE(PhoneTree::writeFile(jad(), "MIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n"
                                            "MIDlet-Jar-URL: http://host/Game.jar\nMIDlet-Jar-Size: 1000\n"
                                            "MIDlet-Install-Notify: http://host/n\n"));
    tree.setEnv("VEXU_HOST_ANSWERS", QStringLiteral("1"));
    const HostRun local = runHost(tree, {"preview", jad()});
    EXPECT_EQ(local.exitCode, 0);
    EXPECT_TRUE(local.out.contains("result 0, accepted yes, jar name \"Game.jar\", jar size 1000\n")) << local.out.constData();

    tree.setEnv("VEXU_HOST_ANSWERS", QStringLiteral("0"));
    const HostRun ota = runHost(tree, {"preview-ota", jad(), "http://host/game.jad"});
    EXPECT_EQ(ota.exitCode, 0);
    EXPECT_TRUE(ota.out.contains("result 902, accepted no, jar url \"http://host/Game.jar\", jar size 1000\n"
                                 "install notify \"http://host/n\", delivery notify \"\", notify timeout 5s\n"))
        << ota.out.constData();
}

TEST_F(HostProgram, InstallsAPackageAndAnIbpJarAsFilesChosenOnThePhone)
{
    // game.jar and game.jad of one version in <root>/src.
    const QString src = tree.path("/src");
    const auto writeSuite = [&](const QByteArray& version) {
        ZipWriter zip;
        zip.add("META-INF/MANIFEST.MF", "MIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Version: " + version +
                                            "\nMIDlet-1: Game, , g.Game\nMicroEdition-Profile: MIDP-2.0\n"
                                            "MicroEdition-Configuration: CLDC-1.1\n");
        const QByteArray jarBytes = zip.bytes();
        return PhoneTree::writeFile(src + "/game.jar", jarBytes) &&
               PhoneTree::writeFile(src + "/game.jad", "MIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Version: " +
                                                           version + "\nMIDlet-Jar-URL: game.jar\nMIDlet-Jar-Size: " +
                                                           QByteArray::number(jarBytes.size()) +
                                                           "\nMIDlet-1: Game, , g.Game\n");
    };
    ASSERT_TRUE(writeSuite("1.0"));
    const QString package = tree.path("/game.j2me.tar");
    ASSERT_EQ(QProcess::execute("tar", {"-cf", package, "-C", src, "game.jad", "game.jar"}), 0);

    const HostRun fromPackage = runHost(tree, {"install-local", "--flags", "0x0103", package});
    EXPECT_EQ(fromPackage.exitCode, 0) << fromPackage.out.constData();
    EXPECT_TRUE(fromPackage.out.contains("install-local: installed\n  suite 00500")) << fromPackage.out.constData();

    // A newer version wrapped in an IBP JAR: its JAD is previewed and the
    // update confirmed (the host's user takes the left key).
    ASSERT_TRUE(writeSuite("2.0"));
    const QString ibp = tree.path("/game-ibp.jar");
    const HostRun built = runHost(tree, {"ibp-jar", src + "/game.jar", src + "/game.jad", ibp});
    ASSERT_EQ(built.exitCode, 0) << built.out.constData();
    const HostRun fromIbp = runHost(tree, {"install-local", "--flags", "0x0103", ibp});
    EXPECT_EQ(fromIbp.exitCode, 0) << fromIbp.out.constData();
    EXPECT_TRUE(fromIbp.out.contains("header: Install Application")) << fromIbp.out.constData();
    EXPECT_TRUE(fromIbp.out.contains("install-local: installed\n  suite 00500")) << fromIbp.out.constData();
    EXPECT_FALSE(QFileInfo::exists(ibp));
    EXPECT_EQ(QDir(tree.path("/tmp/.vexutmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(PhoneTree::readFile(tree.javaHomeFlash() + "/JAMInfo/index").contains("||Game||Acme||2.0||"));
}

// The location list needs a ticked row: the host's user ticks one with keys
// from the answers, and without such an answer the question that keeps
// coming back is rejected (the install is cancelled) instead of looping.
TEST_F(HostProgram, InstallLocationIsChosenByKeysOrGivenUp)
{
    ZipWriter zip;
    zip.add("META-INF/MANIFEST.MF", "MIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n"
                                    "MIDlet-1: Game, , g.Game\nMicroEdition-Profile: MIDP-2.0\n"
                                    "MicroEdition-Configuration: CLDC-1.1\n");
    ASSERT_TRUE(PhoneTree::writeFile(jar(), zip.bytes()));
    ASSERT_TRUE(QDir().mkpath(tree.path("/mmc/mmca1/.system")));

    const HostRun givenUp = runHost(tree, {"install", jar()});
    EXPECT_EQ(givenUp.exitCode, 1) << givenUp.out.constData();
    EXPECT_TRUE(givenUp.out.contains("asked again with no answer left: rejected")) << givenUp.out.constData();
    EXPECT_TRUE(givenUp.out.contains("header: Install Cancel")) << givenUp.out.constData();
    EXPECT_FALSE(PhoneTree::readFile(tree.javaHomeFlash() + "/JAMInfo/index").contains("||Game||"));

    // The install question, the unsigned question, then the rows (MegaSIM,
    // Phone, card) ticked on Phone.
    const HostRun chosen = runHost(tree, {"install", "--answers", "1,1,down+down+select:1", jar()});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.out.constData();
    EXPECT_TRUE(chosen.out.contains("rows: MegaSIM | Phone | Removable memory card")) << chosen.out.constData();
    EXPECT_TRUE(PhoneTree::readFile(tree.javaHomeFlash() + "/JAMInfo/index").contains("||Game||Acme||1.0||"));
}

// The factory preload runs once: without a list it counts nothing, and a
// second run finds its marker. A move of a suite that is not there is
// refused with the notice, and both devices' records are printed.
TEST_F(HostProgram, PreloadsOnceAndRefusesToMoveWhatIsNotThere)
{
    const HostRun first = runHost(tree, {"preload"});
    EXPECT_EQ(first.exitCode, 1);
    EXPECT_TRUE(first.out.startsWith("preload: result -1\n  tried 0 failed 0\n")) << first.out.constData();
    const HostRun second = runHost(tree, {"preload"});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.out.startsWith("preload: result 0\n")) << second.out.constData();

    const HostRun move = runHost(tree, {"move", "512", "1", "2"});
    EXPECT_EQ(move.exitCode, 1);
    EXPECT_TRUE(move.out.contains("not able to be moved")) << move.out.constData();
    EXPECT_TRUE(move.out.contains("move 00512: result 0\n  device 1 (")) << move.out.constData();
    EXPECT_EQ(runHost(tree, {"move", "512"}).exitCode, 2);
}

// The notice of a finished download is answered like every other dialog:
// the given answers first, then the left soft key.
TEST_F(HostProgram, DownloadSuccessNoticeIsAnswered)
{
    const struct {
        const char* answers;  // null: none given
        const char* answered;
        int result;
    } cases[] = {
        {nullptr, "  answered: 1\n", 1},
        {"0", "  answered: 0\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers ? c.answers : "no answers");
        tree.setEnv("VEXU_HOST_ANSWERS", c.answers ? QString(c.answers) : QString());
        const HostRun run = runHost(tree, {"download-success", "Game"});
        EXPECT_EQ(run.exitCode, 0) << "returned at all";
        EXPECT_TRUE(run.out.contains("  text: The following application was successfully downloaded: Game. "
                                     "Installation will begin momentarily.\n"))
            << run.out.constData();
        EXPECT_TRUE(run.out.contains(c.answered)) << run.out.constData();
        EXPECT_TRUE(run.out.contains("download success notice: " + QByteArray::number(c.result) + "\n"))
            << run.out.constData();
    }
}

// Moves and the factory preload work as the phone's "kav" (user 2000, group
// 233). On a sandbox made by root with tools/sandbox-env.sh they run through:
// the demo's step moves a suite to the card and back, each time with its
// main-menu entry, and preloads the suite of a firmware list.
TEST(HostSandbox, MovesAndThePreloadRunOnASandboxMadeByRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the moves and the preload switch identity only as root";
    QTemporaryDir sandbox(QDir::tempPath() + "/vexu-sandbox-XXXXXX");
    ASSERT_TRUE(sandbox.isValid());
    const QString repo = QDir(QStringLiteral(VEXU_TEST_SOURCE_DIR "/../..")).canonicalPath();
    const QString script = QStringLiteral(R"sh(set -euo pipefail
. tools/sandbox-env.sh "$1"
sandbox=$VEXU_PLATFORM_ROOT
host=$2/tools/vexu-host
mkdir -p "$J2ME_POLICY_DIR/.policy"
printf 'domain: Untrusted\ntype: 4\n' > "$J2ME_POLICY_DIR/.policy/_devdomain.txt"
"$2/tools/vexu-pushd" > "$sandbox/tmp/vexu-pushd.log" 2>&1 &
pushd_pid=$!
trap 'kill "$pushd_pid"; wait "$pushd_pid"' EXIT
# Ready once its socket is open to kav's group.
for _ in $(seq 100); do
  [ "$(stat -c %a "$sandbox/tmp/.unsocket" 2>/dev/null)" = 660 ] && break
  sleep 0.1
done
. tools/demo.d/65-move-preload.sh
)sh");
    QProcess bash;
    bash.setWorkingDirectory(repo);
    bash.setProcessChannelMode(QProcess::MergedChannels);
    bash.start("bash", {"-c", script, "bash", sandbox.path(), QStringLiteral(VEXU_BINARY_DIR)});
    ASSERT_TRUE(bash.waitForFinished(180000));
    const QByteArray out = bash.readAll();
    EXPECT_EQ(bash.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bash.exitCode(), 0) << out.constData();
    for (const char* expected : {"move 00500: result 1\n", "  javaID 20000 size ", "move 20000: result 1\n",
                                 "  javaID 501 size ", "preload: result 0\n  tried 1 failed 0\n  1 main-menu entries\n",
                                 "/SystemApps/MIDlet00502 icon"})
        EXPECT_TRUE(out.contains(expected)) << expected << "\n" << out.constData();
    EXPECT_FALSE(out.contains("not able to be moved")) << out.constData();
}
