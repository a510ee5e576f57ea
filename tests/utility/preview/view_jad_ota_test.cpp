// The preview of a downloaded JAD: what the downloading program is handed,
// the download and update questions, the check-for-update mark, and the code
// of each refusal.
#include "PreviewFixture.h"

#include "preview/J2ME_VEXU_ViewJadOta.h"

#include "CLI_AMClient.h"
#include "OutputCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

const char* const kDownloadHeader = "Download Files";
const char* const kDownloadInvalidFile = "invalid file. Please try again.";

// The defaults match the JAD from jadWith({}), so a test names just the value it changed.
QString downloadText(const QString& size = QStringLiteral("1000"), const QString& version = QStringLiteral("1.0"),
                     const QString& name = QStringLiteral("Game"))
{
    return QStringLiteral("Information for the following application has been received: ") + name
        + QStringLiteral("\nSize: ") + size + QStringLiteral(" bytes\nVendor: Acme\nVersion: ") + version
        + QStringLiteral("\nWould you like to download installation files now?");
}

// The current version is fixed at 1.0, so the text holds only while the suite from installGame()
// is the installed one.
QString newerText(const QString& offered)
{
    return QStringLiteral("A newer version of Game is available.\nCurrent version: 1.0\nNew version: ") + offered
        + QStringLiteral("\nWould you like to update to the newer version?");
}

// The start values are ones the tests do not expect back, so a field left alone by the call shows.
// accepted is the exception: it starts as true, and only a false in it proves a write.
struct Outcome {
    int result = -100;
    QString jarUrl = QStringLiteral("stale");
    int jarSize = -7;
    bool accepted = true;
    QString installNotify = QStringLiteral("stale");
    QString deliveryNotify = QStringLiteral("untouched");
    int timeout = -1;
};

Outcome preview(const QString& jadPath, const QString& source = QStringLiteral("http://host/game.jad"))
{
    Outcome out;
    out.result = J2ME_VEXU_ViewJad_OTA(&jadPath, &source, &out.jarUrl, &out.jarSize, &out.accepted,
                                       &out.installNotify, &out.deliveryNotify, &out.timeout);
    return out;
}

class ViewJadOtaTest : public PreviewTest {
protected:
    QString mark() const { return tree.path("/tmp/.javacheckupdate.dat"); }
    // An empty file is enough, as the presence of the mark counts. ASSERT_TRUE needs a function
    // returning void, and its failure leaves this helper, not the calling test.
    void setMark() { ASSERT_TRUE(PhoneTree::writeFile(mark(), "")); }
};

TEST_F(ViewJadOtaTest, ANewSuiteIsOfferedForDownload)
{
    ScriptedUser user;
    user.answer(1, QString::fromLatin1(kDownloadHeader));
    const Outcome out = preview(writeJad(jadWith({{"MIDlet-Jar-URL", "http://host/dir/Game.jar?x=1"},
                                                  {"MIDlet-Install-Notify", "http://host/notify"},
                                                  {"Oma-Drm-Delivery-Notify", "http://host/drm"}})));
    EXPECT_EQ(out.result, 900);
    EXPECT_TRUE(out.accepted);
    EXPECT_EQ(out.jarUrl, QStringLiteral("http://host/dir/Game.jar?x=1"));
    EXPECT_EQ(out.jarSize, 1000);
    EXPECT_EQ(out.installNotify, QStringLiteral("http://host/notify"));
    EXPECT_EQ(out.deliveryNotify, QStringLiteral("http://host/drm"));
    // 5 is what a phone without the java/OTATimeout setting gets.
    EXPECT_EQ(out.timeout, 5);
    ASSERT_EQ(user.transcript().size(), 1);
    const ZDialogInfo& info = user.transcript()[0].info;
    EXPECT_EQ(info.header, QString::fromLatin1(kDownloadHeader));
    EXPECT_EQ(info.text, downloadText());
    EXPECT_EQ(info.leftKey, QStringLiteral("Download"));
    EXPECT_EQ(info.rightKey, QStringLiteral("Cancel"));
}

TEST_F(ViewJadOtaTest, ThePlatformTimeoutReplacesTheDefault)
{
    // Set before the preview, which then hands out 17 and not 5, even though the download is
    // declined.
    tree.setState(QStringLiteral("settings"), QStringLiteral("java/OTATimeout"), 17);
    ScriptedUser user;
    user.answer(0);
    const Outcome out = preview(writeJad(jadWith({})));
    // Declining the download question gives 902 with accepted false. Declining the later update
    // question gives 902 too, but with accepted true, so the result alone does not tell the two
    // apart.
    EXPECT_EQ(out.result, 902);
    EXPECT_FALSE(out.accepted);
    EXPECT_EQ(out.timeout, 17);
}

TEST_F(ViewJadOtaTest, AUtf8NameIsShownDecoded)
{
    ScriptedUser user;
    user.answer(0);
    // The bytes C3 A9 are one character in UTF-8; shown undecoded they would turn into two.
    preview(writeJad(jadWith({{"MIDlet-Name", "Spi\xC3\xA9l"}})));
    ASSERT_EQ(user.transcript().size(), 1);
    EXPECT_EQ(user.transcript()[0].info.text,
              downloadText(QStringLiteral("1000"), QStringLiteral("1.0"), QString::fromUtf8("Spi\xC3\xA9l")));
}

TEST_F(ViewJadOtaTest, AnInstalledVersionInTheNormalMode)
{
    // Installed once for all rows, which works because a preview asks and reports but installs
    // nothing: after a 900 for 2.0 the next row still finds 1.0.
    installGame();  // Game 1.0
    struct Row {
        const char* what;
        QByteArray version;
        int updateAnswer;   // -1: no update question
        QString updateText;
        bool bothScreens;   // the question is mirrored on the outer display
        int result;
        const char* notice;
    } rows[] = {
        {"same, No", "1.0", 0, QStringLiteral("The currently installed version of Game is the same as the new one."),
         false, 902, nullptr},
        {"same, Yes", "1.0", 1, QStringLiteral("The currently installed version of Game is the same as the new one."),
         false, 900, nullptr},
        {"newer, Yes", "2.0", 1, newerText("2.0"), true, 900, nullptr},
        {"newer, No", "2.0", 0, newerText("2.0"), true, 902, nullptr},
        {"older", "0.5", -1, QString(), false, 999, "This application already exists on your phone."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScriptedUser user;
        // The download question comes first in each row, so even the older version is refused only
        // after the user has agreed to download.
        user.answer(1, QString::fromLatin1(kDownloadHeader));
        if (row.updateAnswer >= 0)
            user.answer(row.updateAnswer, QStringLiteral("Update Version"));
        if (row.notice)
            user.answer(1, QString::fromLatin1(row.notice));
        // The record is shared by all rows; without clearing it, what an earlier row left would
        // count for this one.
        CLI::AMClient::clearRecorded();
        const Outcome out = preview(writeJad(jadWith({}, row.version)));
        EXPECT_EQ(out.result, row.result);
        EXPECT_TRUE(out.accepted);
        ASSERT_GE(user.transcript().size(), 1);
        EXPECT_EQ(user.transcript()[0].info.text, downloadText(QStringLiteral("1000"), row.version));
        if (row.updateAnswer >= 0) {
            ASSERT_EQ(user.transcript().size(), 2);
            EXPECT_EQ(user.transcript()[1].info.text, row.updateText);
            EXPECT_EQ(user.transcript()[1].info.leftKey, QStringLiteral("Yes"));
            EXPECT_EQ(user.transcript()[1].info.rightKey, QStringLiteral("No"));
        }
        // Something must be recorded for a newer version and for the notice about an older one;
        // for the same version the record must stay empty.
        EXPECT_EQ(!CLI::AMClient::recorded().isEmpty(), row.bothScreens || row.notice != nullptr);
    }
}

TEST_F(ViewJadOtaTest, TheCheckForUpdateMarkSkipsTheDownloadQuestion)
{
    // Equal versions end differently here: with the mark, 1.0 over 1.0 gives 999 and a notice,
    // where the normal mode asks the user. An older offer gives 999 in both modes, but with
    // another notice.
    struct Row {
        const char* what;
        bool installed;
        QByteArray version;
        int updateAnswer;  // -1: no update question
        int result;
        bool noNewer;      // notice 962
    } rows[] = {
        {"not installed", false, "1.0", -1, 900, false},
        {"same installed", true, "1.0", -1, 999, true},
        {"newer installed", true, "0.9", -1, 999, true},
        {"newer offered, Yes", true, "1.2", 1, 900, false},
        {"newer offered, No", true, "1.2", 0, 902, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PhoneTree fresh;
        QDir().mkpath(phoneDir());
        if (row.installed)
            installGame();
        // Written through fresh, since setMark() would use the fixture's own tree.
        ASSERT_TRUE(PhoneTree::writeFile(fresh.path("/tmp/.javacheckupdate.dat"), ""));
        ScriptedUser user;
        if (row.updateAnswer >= 0)
            user.answer(row.updateAnswer, QStringLiteral("Update Version"));
        if (row.noNewer)
            user.answer(1, QStringLiteral("There is no newer version available."));
        const Outcome out = preview(writeJad(jadWith({}, row.version)));
        EXPECT_EQ(out.result, row.result);
        EXPECT_TRUE(out.accepted);
        EXPECT_FALSE(QFileInfo::exists(fresh.path("/tmp/.javacheckupdate.dat")));
        if (row.updateAnswer >= 0) {
            // One entry means that the update question was the sole one and the download question
            // was left out.
            ASSERT_EQ(user.transcript().size(), 1);
            EXPECT_EQ(user.transcript()[0].info.text, newerText(QString::fromLatin1(row.version)));
        }
    }
}

TEST_F(ViewJadOtaTest, TheMarkIsUsedUpEvenWhenThePreviewFails)
{
    setMark();
    ScriptedUser user;
    user.answer(1);
    // A null path fails with 906, yet the mark has to be gone, or it would change the mode of the
    // next preview.
    EXPECT_EQ(preview(QString()).result, 906);
    EXPECT_FALSE(QFileInfo::exists(mark()));
}

TEST_F(ViewJadOtaTest, AMarkThatIsALinkIsRemovedButNotHonoured)
{
    const QString target = tree.path("/tmp/target.dat");
    ASSERT_TRUE(PhoneTree::writeFile(target, ""));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(mark()).constData()), 0);
    ScriptedUser user;
    user.answer(0, QString::fromLatin1(kDownloadHeader));  // the question is asked: normal mode
    EXPECT_EQ(preview(writeJad(jadWith({}))).result, 902);
    // Asks about the link itself; the file it points to must outlive it, as the next line checks.
    EXPECT_FALSE(QFileInfo(mark()).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
}

TEST_F(ViewJadOtaTest, ARunningInstalledSuiteIsRefused)
{
    installGame();
    markRunning(512);
    ScriptedUser user;
    user.answer(1, QStringLiteral("running"));
    // 2.0 is newer than the installed 1.0, so the refusal is due to the running suite. accepted is
    // false, unlike with the 999 for an older version, since no download was agreed to here.
    const Outcome out = preview(writeJad(jadWith({}, "2.0")));
    EXPECT_EQ(out.result, 999);
    EXPECT_FALSE(out.accepted);
}

TEST_F(ViewJadOtaTest, RefusalsAndTheirCodes)
{
    const QByteArray url256 = "http://h/" + QByteArray(256 - 9, 'a');
    // The last two fields tell how far the reading got. An install-notify URL that is too long is
    // still handed out, and the last row has its size of 1000 because it is refused after the
    // download question; the others end with 0.
    struct Row {
        const char* what;
        QString path;  // null: the JAD written from `changes`
        Attributes changes;
        int result;
        const char* shown;  // the text of the box shown; null for none
        QString installNotifyAfter;
        int jarSizeAfter;
    } rows[] = {
        {"empty path", QStringLiteral(""), {}, 906, "invalid file locaion", QString(), 0},
        {"name ending in .JAD", QStringLiteral("GAME.JAD"), {}, 906, "invalid file locaion", QString(), 0},
        {"no such file", QStringLiteral("missing.jad"), {}, 906, "invalid file locaion", QString(), 0},
        {"install-notify of 257", QString(), {{"MIDlet-Install-Notify", url256 + "b"}}, 906, kDownloadInvalidFile,
         QString::fromLatin1(url256 + "b"), 0},
        {"signed without certificate", QString(), {{"MIDlet-Jar-RSA-SHA1", "c2lnbmF0dXJl"}}, 909,
         "The installation failed because an invalid file was found.", QString(), 0},
        {"unknown permission", QString(), {{"MIDlet-Permissions", "javax.no.such"}}, 910,
         "The installation failed due to an authorization error.", QString(), 0},
        {"no name", QString(), {{"MIDlet-Name", ""}}, 906, kDownloadInvalidFile, QString(), 0},
        {"no version", QString(), {{"MIDlet-Version", ""}}, 906, kDownloadInvalidFile, QString(), 0},
        {"no vendor", QString(), {{"MIDlet-Vendor", ""}}, 906, kDownloadInvalidFile, QString(), 0},
        {"no JAR URL", QString(), {{"MIDlet-Jar-URL", ""}}, 906, kDownloadInvalidFile, QString(), 0},
        {"no size", QString(), {{"MIDlet-Jar-Size", ""}}, 906, kDownloadInvalidFile, QString(), 0},
        {"negative space requirement", QString(), {{"Qel-Program-Space-Requirement", "lots"}}, 906,
         kDownloadInvalidFile, QString(), 1000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QString path = row.path;
        // Null and empty are kept apart: QStringLiteral("") is empty but not null, so the first
        // row passes an empty path, while QString() asks for a JAD written from the changes.
        if (path.isNull()) {
            path = writeJad(jadWith(row.changes));
        } else if (!path.isEmpty()) {
            path = phoneDir() + "/" + path;
            // GAME.JAD really exists, so its refusal comes from the upper-case ending and not from
            // a missing file.
            PhoneTree::writeFile(phoneDir() + "/GAME.JAD", "MIDlet-Name: Game\n");
        }
        ScriptedUser user;
        // This row gets through to the download question, so it needs an answer for that first and
        // one for the refusal box after it.
        if (QByteArray(row.what) == "negative space requirement")
            user.answer(1, QString::fromLatin1(kDownloadHeader));
        if (row.shown)
            user.answer(1, QString::fromLatin1(row.shown));
        const Outcome out = preview(path);
        EXPECT_EQ(out.result, row.result);
        EXPECT_EQ(out.installNotify, row.installNotifyAfter);
        EXPECT_EQ(out.jarSize, row.jarSizeAfter);
    }
}

TEST_F(ViewJadOtaTest, AnInstallNotifyOf256CharactersAndTheSizes)
{
    const QByteArray url256 = "http://h/" + QByteArray(256 - 9, 'a');
    // DRM-File-Size 500 goes ahead of the JAR size 1000. Oma-Drm-Package-Size 700 fills in where
    // MIDlet-Jar-Size is empty, which without a package size is a 906. A URL of 256 characters is
    // still accepted.
    struct Row {
        const char* what;
        Attributes changes;
        int jarSize;
        QString installNotify;
    } rows[] = {
        {"install-notify of 256", {{"MIDlet-Install-Notify", url256}}, 1000, QString::fromLatin1(url256)},
        {"package size in place of the JAR size", {{"DRM-File-Size", "500"}}, 500, QString()},
        {"package size alone", {{"MIDlet-Jar-Size", ""}, {"Oma-Drm-Package-Size", "700"}}, 700, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScriptedUser user;
        user.answer(0, QString::fromLatin1(kDownloadHeader));
        const Outcome out = preview(writeJad(jadWith(row.changes)));
        EXPECT_EQ(out.result, 902);
        EXPECT_EQ(out.jarSize, row.jarSize);
        EXPECT_EQ(out.installNotify, row.installNotify);
    }
}

TEST_F(ViewJadOtaTest, OptionalPermissionsThatAreNoPermissionNamesPass)
{
    ScriptedUser user;
    user.answer(1, QString::fromLatin1(kDownloadHeader));
    // The same unknown name under MIDlet-Permissions gives 910; as an optional permission it does
    // not stop the download.
    EXPECT_EQ(preview(writeJad(jadWith({{"MIDlet-Permissions-Opt", "javax.no.such"}}))).result, 900);
}

}  // namespace
