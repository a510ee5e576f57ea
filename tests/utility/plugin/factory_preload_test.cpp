// The factory preload: the firmware's list read from the right, each suite
// preloaded with its main-menu entry, refused suites removed again, the
// result file, the once-only marker, and the owners of what it makes.
#include "plugin/J2ME_VEXU_PackageManager.h"

#include "InstallScenario.h"
#include "OutputCapture.h"
#include "PhoneTree.h"
#include "PluginTree.h"
#include "PushDaemon.h"
#include "ScriptedUser.h"

#include "interface/J2ME_VEXU_APIs.h"

#include "AM_AppStore.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QtEndian>

#include <unistd.h>

namespace {

// Each test writes sample suites and a list naming them, calls run(), and then compares the result
// file, the menu entries and the Java home with what the list asked for. The members are destroyed
// in reverse order, so the daemon goes before the tree it was started in.
class FactoryPreload : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running.
        ASSERT_TRUE(daemon.start());
        ASSERT_TRUE(writeUntrustedPolicy(tree.root()));
    }

    // The path is built from the environment at each call, so it follows a test that changes the
    // variable. The marker is a directory, and the result file lies inside it.
    QString marker() const { return qEnvironmentVariable("KAV_LOCAL_APP_WRITE_PATH") + "/am/finishPreload"; }
    QString resultFile() const { return marker() + "/result.dat"; }
    QString javaHome() const { return tree.javaHomeFlash(); }

    // A firmware suite of that name, its files under /fw.
    SampleSuite suite(const QByteArray& name)
    {
        // The files take the lower-case name while the suite keeps its own: "Game" is stored as
        // game.jar, which is why the index line ends in Files/game.
        SampleSuite s;
        s.name = name;
        EXPECT_TRUE(s.write(tree.root() + "/fw", QString::fromLatin1(name.toLower())));
        return s;
    }
    // "any||<text>||<svg>||4||5||<jar>||<jad>||<pairs>||<folder>||<value>||<N>"
    static QByteArray line(const SampleSuite& s, const QByteArray& text, const QByteArray& pairs = QByteArray(),
                           int n = 1, const QByteArray& first = "first", const QByteArray& value = "7")
    {
        // The pairs are joined straight to the folder, so a non-empty value must end in "||". The
        // closing number is the count of pairs plus one: 1 for none, 2 for "p1||p2||", 3 for
        // "a||b||c||d||".
        return first + "||" + text + "||" + text + ".svg||4||5||" + s.jarPath.toUtf8() + "||" + s.jadPath.toUtf8() +
               "||" + pairs + "F-" + text + "||" + value + "||" + QByteArray::number(n);
    }
    void writeList(const QByteArray& text)
    {
        ASSERT_TRUE(PhoneTree::writeFile(tree.path("/usr/data_resource/preloadapps/javaapps/JavaDB"), text));
    }
    int run()
    {
        // The hand-over comes first in each run, so that files a test has just written also belong
        // to the identity the preload switches to.
        handTreeToKav(tree.root());
        const int r = J2ME_VEXU_PreloadJavaAll();
        // Waiting here lets the daemon finish what the preload sent it before the test looks at
        // the outcome.
        daemon.waitUntilIdle();
        return r;
    }
    static QByteArray counters(qint32 tried, qint32 failed)
    {
        // Two 32-bit little-endian numbers, lines tried and then lines failed: counters(2, 1)
        // gives 02 00 00 00 01 00 00 00.
        QByteArray bytes(8, '\0');
        qToLittleEndian(tried, bytes.data());
        qToLittleEndian(failed, bytes.data() + 4);
        return bytes;
    }
    // The main-menu entry whose further text is `text`.
    static bool entryByText(const QString& text, AM_JavaAppRegistryEntry& entry)
    {
        for (const QString& uid : AM_AppStore::uids()) {
            // Every entry is read into the caller's object until one matches, so after false it
            // must not be taken as a result.
            AM_AppStore::read(uid, entry);
            if (entry.extraText == text)
                return true;
        }
        return false;
    }

    ScriptedUser user;
    PhoneTree tree;
    PushDaemon daemon;
};

TEST_F(FactoryPreload, WithoutAListTheResultFileHoldsEightZeroBytes)
{
    LogCapture log;
    // A list that cannot be opened gives -1, yet the marker, the zeroed result file and the four
    // directories are still made.
    EXPECT_EQ(run(), -1);
    EXPECT_TRUE(QFileInfo(marker()).isDir());
    EXPECT_EQ(PhoneTree::readFile(resultFile()), QByteArray(8, '\0'));
    EXPECT_TRUE(log.contains(" Could not open index file: "));
    for (const char* dir : {"/JAMInfo", "/LandmarkStore", "/SystemApps", "/DownloadApps"})
        EXPECT_TRUE(QFileInfo(javaHome() + dir).isDir()) << dir;
}

TEST_F(FactoryPreload, ASuiteTheRegistryRefusesIsRemovedAndCountedFailed)
{
    const SampleSuite game = suite("Game");
    const SampleSuite tool = suite("Tool");
    // The empty line between the two suites must not count: the result below is 2 tried and 1
    // failed, not 3 tried.
    writeList(line(game, "GameText") + "\n\n" + line(tool, "ToolText") + "\n");
    // The refusal goes by suite name, so Game is added and only Tool is turned down.
    tree.setState("am", "addRefused", QStringList{"Tool"});

    EXPECT_EQ(run(), 0);
    EXPECT_EQ(PhoneTree::readFile(resultFile()), QByteArray::fromHex("0200000001000000"));

    // Ids start at 500 in a fresh tree, so Game gets 500 and Tool would have been 501.
    const QString home = javaHome() + "/SystemApps/MIDlet00500";
    AM_JavaAppRegistryEntry e;
    ASSERT_TRUE(entryOfSuite(500, e));
    EXPECT_EQ(e.name, "Game");
    EXPECT_EQ(e.bigIcon, "Files/suiteicon.png");
    EXPECT_EQ(e.smallIcon, "Files/suiteicon.png");
    EXPECT_TRUE(e.aniIcon.isEmpty());
    // The SVG name and the further text come from the list line, whereas the big and small icons
    // point to a file in the suite's own directory.
    EXPECT_EQ(e.svgIcon, "GameText.svg");
    EXPECT_EQ(e.directory, home);
    EXPECT_EQ(e.extraText, "GameText");
    EXPECT_FALSE(e.isLockEnabled);
    EXPECT_FALSE(e.isShared);
    EXPECT_TRUE(e.isErasable);
    EXPECT_EQ(e.parentFolderUid, "F-GameText");
    EXPECT_EQ(e.folderValue, 7);
    // The line closes with 1, which means no pairs, so both lists stay empty.
    EXPECT_TRUE(e.firstList.isEmpty());
    EXPECT_TRUE(e.secondList.isEmpty());
    EXPECT_TRUE(e.isPreloaded);
    EXPECT_EQ(e.device, AM_Global::PhoneMemory);
    EXPECT_GT(e.size, 0);

    // The refused suite is gone again: its directory and its index line.
    EXPECT_FALSE(entryOfSuite(501, e));
    EXPECT_FALSE(QFileInfo::exists(javaHome() + "/SystemApps/MIDlet00501"));
    EXPECT_EQ(PhoneTree::readFile(javaHome() + "/JAMInfo/index"),
              "00500||Game||Acme||1.0||" + home.toUtf8() + "||SystemApps/MIDlet00500/Files/game\n");
    // Both add calls were recorded, so Tool got as far as the registry and its files had to be
    // taken away afterwards.
    EXPECT_EQ(AM_AppStore::calls().filter("add "), (QStringList{"add Game", "add Tool"}));
}

TEST_F(FactoryPreload, LinesAreReadFromTheRight)
{
    const SampleSuite a = suite("A"), b = suite("B"), c = suite("C"), d = suite("D"), e = suite("E");
    struct Case {
        const char* name;
        QByteArray line;
        const char* text;  // the entry's further text
        bool preloaded;
        QStringList first, second;
        int value;
    };
    // In "two pairs" the reader takes 3, 7 and the folder from the right, then 3 - 1 = 2 pairs: c
    // and d first, a and b next. The first list becomes c, a and the second d, b. Extra separators
    // in the first field do no harm, since whatever remains on the left belongs to it. In "short"
    // the 6 asks for five pairs, ten fields, where the line has only one pair.
    const Case cases[] = {
        {"no pairs", line(a, "no-pairs"), "no-pairs", true, {}, {}, 7},
        {"two pairs, each list from the last pair", line(b, "two-pairs", "a||b||c||d||", 3), "two-pairs", true,
         {"c", "a"}, {"d", "b"}, 7},
        {"separators in the first field", line(c, "separators", "p1||p2||", 2, "x||y||z"), "separators", true,
         {"p1"}, {"p2"}, 7},
        {"numbers that are none read as 0", line(d, "no-number", QByteArray(), 0, "first", "seven"), "no-number",
         true, {}, {}, 0},
        {"fewer fields than the pairs ask for", line(e, "short", "a||b||", 6), "short", false, {}, {}, 0},
        {"a line of three fields", "x||y||1", "y", false, {}, {}, 0},
    };
    QByteArray list;
    for (const Case& k : cases)
        list += k.line + "\n\n";
    writeList(list);

    // Failed lines do not change the return value, and the lines after them are still worked
    // through.
    EXPECT_EQ(run(), 0);
    // Empty lines are not counted.
    EXPECT_EQ(PhoneTree::readFile(resultFile()), counters(6, 2));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        AM_JavaAppRegistryEntry entry;
        const QString text = QString::fromLatin1(k.text);
        ASSERT_EQ(entryByText(text, entry), k.preloaded) << qPrintable(text);
        // A failed line has no entry whose fields could be compared.
        if (!k.preloaded)
            continue;
        EXPECT_EQ(entry.firstList, k.first);
        EXPECT_EQ(entry.secondList, k.second);
        EXPECT_EQ(entry.parentFolderUid, "F-" + text);
        EXPECT_EQ(entry.folderValue, k.value);
        EXPECT_EQ(entry.svgIcon, text + ".svg");
    }
    // The short line's suite was never preloaded.
    EXPECT_FALSE(PhoneTree::readFile(javaHome() + "/JAMInfo/index").contains("||E||"));
}

TEST_F(FactoryPreload, RunsOnceInTheLifeOfThePhone)
{
    writeList(line(suite("Game"), "GameText") + "\n");
    ASSERT_EQ(run(), 0);
    ASSERT_EQ(PhoneTree::readFile(resultFile()), counters(1, 0));

    // The snapshot and the call list are taken after the first run, so any difference later is the
    // work of the second run alone.
    const auto before = snapshotTree(tree.root());
    const QStringList callsBefore = AM_AppStore::calls();
    LogCapture log;
    EXPECT_EQ(run(), 0);
    const QStringList diff = treeDifferences(before, snapshotTree(tree.root()));
    EXPECT_TRUE(diff.isEmpty()) << qPrintable(diff.join("\n"));
    EXPECT_EQ(AM_AppStore::calls(), callsBefore);
    // The whole log is compared, not searched: with the marker present this one line is all that a
    // run may print.
    EXPECT_EQ(stripLogPrefixes(log.lines()), QStringList{"[jCritical_port]Finish preload java suites !!"});
}

TEST_F(FactoryPreload, WithoutItsMarkerThePreloadRunsAgain)
{
    // The marker's parent is a file: the marker cannot be made.
    ASSERT_TRUE(PhoneTree::writeFile(tree.root() + "/blocked", "x"));
    // The marker path now leads through a regular file, so no directory can be made below it. The
    // Java home is not affected, and the suite is still installed.
    tree.setEnv("KAV_LOCAL_APP_WRITE_PATH", tree.root() + "/blocked");
    writeList(line(suite("Game"), "GameText") + "\n");
    {
        LogCapture log;
        EXPECT_EQ(run(), 0);
        EXPECT_TRUE(log.contains(" Create result.dat failed !"));
    }
    AM_JavaAppRegistryEntry entry;
    EXPECT_TRUE(entryOfSuite(500, entry));
    // The first capture ended with its block, so this one holds the second run's lines only.
    LogCapture log;
    // A run in which its single line fails still returns 0; only the counters and the log tell of
    // the failure.
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(log.contains("Start to preload java suites !!"));
    // The suite is installed already: this time its line fails.
    EXPECT_TRUE(log.contains("Total preloaded app number: 1, Failed installation number: 1"));
}

TEST_F(FactoryPreload, AsRootTheTreeBelongsToThePhonesUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "owners can be set and checked only as root";
    writeList(line(suite("Game"), "GameText") + "\n");
    ASSERT_EQ(run(), 0);
    // The preload switches identity only for its pass: afterwards the process must be root again
    // in both user and group.
    EXPECT_EQ(::geteuid(), 0u);
    EXPECT_EQ(::getegid(), 0u);
    // run() gives all that exists to 2000:233 before the preload starts, so the owners 518 and 0
    // cannot come from that hand-over. The result file is root's because it is written once the
    // identity has been switched back.
    struct Case {
        QString path;
        uid_t user;
        gid_t group;
        mode_t mode;  // 0: not checked
    };
    // Made before the switch: the installer's directories. Made during the
    // pass: the phone's kav user and group. The result file: after it.
    const Case cases[] = {
        {marker(), 518, 233, 0775},
        {javaHome() + "/JAMInfo", 518, 233, 0775},
        {javaHome() + "/LandmarkStore", 518, 233, 0775},
        {javaHome() + "/SystemApps", 518, 233, 0775},
        {javaHome() + "/DownloadApps", 518, 233, 0775},
        {javaHome() + "/JAMInfo/index", 2000, 233, 0},
        {javaHome() + "/JAMInfo/maxsuiteid", 2000, 233, 0},
        {javaHome() + "/SystemApps/MIDlet00500", 2000, 233, 0775},
        {javaHome() + "/SystemApps/MIDlet00500/registry.txt", 2000, 233, 0},
        {resultFile(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        Owner o;
        ASSERT_TRUE(ownerOf(c.path, o));
        EXPECT_EQ(o.user, c.user);
        EXPECT_EQ(o.group, c.group);
        if (c.mode != 0) {
            EXPECT_EQ(o.mode, c.mode);
        }
    }
}

}  // namespace
