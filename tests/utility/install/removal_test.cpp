// Removing suites from the store: the suite removal with its running-suite
// refusal and notifications, the removal of a moved suite's old copy, and the
// two clean-ups of other programs' files.
#include "OutputCapture.h"
#include "PhoneTree.h"
#include "PushDaemon.h"
#include "ScriptedUser.h"

#include "install/J2ME_VEXU_Deinstall.h"
#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Files.h"
#include "store/J2ME_VEXU_AuxQueue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <optional>

namespace {

using Ids = QList<int>;
using File = std::optional<QByteArray>;

// The path is asked for on each call and not kept, because each test builds its own PhoneTree and
// calls this only while one is alive.
QString javaHome()
{
    return J2ME_VEXU_GetJavaHome(AM_Global::PhoneMemory);
}

QString jamInfo(const char* name)
{
    return javaHome() + "/JAMInfo/" + name;
}

// The ID is padded to five digits, so 512 gives .../DownloadApps/MIDlet00512. The area is a
// parameter because a preloaded suite lives under SystemApps.
QString suiteHome(int id, const char* area = "DownloadApps")
{
    return javaHome() + QString::asprintf("/%s/MIDlet%05d", area, id);
}

// One index line has six fields split by "||": for 512 they are 00512, Game512, Acme, 1.0, the
// suite directory and DownloadApps/MIDlet00512/Files/Game. A given directory replaces only the
// fifth field; the last one always names DownloadApps.
QByteArray indexLine(int id, const QString& directory = QString())
{
    const QString dir = directory.isEmpty() ? suiteHome(id) : directory;
    return QString::asprintf("%05d||Game%d||Acme||1.0||", id, id).toLatin1() + dir.toUtf8() +
           QString::asprintf("||DownloadApps/MIDlet%05d/Files/Game\n", id).toLatin1();
}

// Order and repeated IDs are kept. An empty list gives empty text, which writeStore turns into an
// empty index file and not into a missing one.
QByteArray indexOf(const Ids& ids)
{
    QByteArray text;
    for (int id : ids)
        text += indexLine(id);
    return text;
}

// A suite directory with its registry.txt, its installed JAD and the rest
// of what an install leaves in it.
void makeSuite(int id, const QByteArray& registryExtra = QByteArray(), const QByteArray& jadExtra = QByteArray())
{
    const QString home = suiteHome(id);
    const QByteArray files = home.toUtf8() + "/Files/";
    // ASSERT_TRUE returns from the enclosing function, so this helper has to be void. A failure
    // here ends only the helper: it is recorded, but the calling test goes on. The extra text must
    // bring its own line ends.
    ASSERT_TRUE(PhoneTree::writeFile(home + "/registry.txt",
                                     "Jar-Path: " + files + "Game.jar\nJad-Path: " + files +
                                         "Game.jad\nPerm-Path: " + home.toUtf8() + "/permfile.txt\n" +
                                         "Num-MIDlets: 1\nMIDlet-1: Game, , Main\n" + registryExtra));
    // The JAD carries the ID in its name (Game512) while the registry calls its MIDlet just Game,
    // and each file has its own extra text. A test can thus tell which of the two a reported value
    // was read from.
    ASSERT_TRUE(PhoneTree::writeFile(home + "/Files/Game.jad",
                                     QString::asprintf("MIDlet-Name: Game%d\nMIDlet-Vendor: Acme\n", id).toLatin1() +
                                         "MIDlet-Version: 1.0\nMIDlet-Jar-URL: http://h/g.jar\n"
                                         "MIDlet-Jar-Size: 100\nMIDlet-1: Game, , Main\n" + jadExtra));
    // A file in a second subdirectory, so that removing the suite means removing a whole tree and
    // not just Files.
    ASSERT_TRUE(PhoneTree::writeFile(home + "/rms/scores", "1"));
}

// No content means no file: whatever is at the path is deleted, and the result is ignored because
// the file may not have been there. Empty content still creates a file, of length 0.
void setFile(const QString& path, const File& content)
{
    if (content) {
        ASSERT_TRUE(PhoneTree::writeFile(path, *content));
    }
    else
        QFile::remove(path);
}

// Existence is tested first because the removal treats an empty file and a missing one
// differently, and the expectations have to keep the two apart.
File fileAt(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return PhoneTree::readFile(path);
}

// Content is put in quotes, so an empty file reads "" and cannot be confused with (missing).
// expectStore compares these strings, which also makes a mismatch readable.
QString describe(const File& f)
{
    return f ? "\"" + QString::fromUtf8(*f) + "\"" : QString("(missing)");
}

// The JAMInfo files of the phone memory, before and after a removal.
struct Store {
    std::optional<Ids> index;  // suite IDs of the lines in order; nullopt: no file
    // The raw text of the file. In the case tables {} stands for no file and "" for an empty one;
    // for the index the same pair is {} and Ids{}.
    File maxId;
    std::optional<Ids> indexBackup;
    File maxIdBackup;
};

// The IDs become index lines only here, once a tree exists. The case tables are built before any
// PhoneTree, so they could not hold the lines themselves, which contain the suite directories.
void writeStore(const Store& s)
{
    setFile(jamInfo("index"), s.index ? File(indexOf(*s.index)) : std::nullopt);
    setFile(jamInfo("maxsuiteid"), s.maxId);
    setFile(jamInfo("index_bak"), s.indexBackup ? File(indexOf(*s.indexBackup)) : std::nullopt);
    setFile(jamInfo("maxsuiteid_bak"), s.maxIdBackup);
}

void expectStore(const Store& s)
{
    // The names are compared through describe, and the file name is added to the message because
    // the four checks share this one line.
    const auto same = [](const char* name, const File& expected) {
        EXPECT_EQ(describe(fileAt(jamInfo(name))), describe(expected)) << name;
    };
    same("index", s.index ? File(indexOf(*s.index)) : std::nullopt);
    same("maxsuiteid", s.maxId);
    same("index_bak", s.indexBackup ? File(indexOf(*s.indexBackup)) : std::nullopt);
    same("maxsuiteid_bak", s.maxIdBackup);
    // Rewrites leave no temporary file behind.
    EXPECT_FALSE(QFileInfo::exists(jamInfo("index.new")));
    EXPECT_FALSE(QFileInfo::exists(jamInfo("maxsuiteid.new")));
}

struct RemovalCase {
    const char* name;
    // Independent of the index in `before`, so a case can have a line without a directory.
    Ids directories;  // suites whose directory exists
    Store before;
    int remove;
    // A case that expects a failure must also list `remove` in `directories`: the runner requires
    // the removed suite's directory to exist exactly when the result is not 0.
    int result;
    Store after;
};

// Each case gets a fresh PhoneTree, so nothing carries over from one to the next. The removal is
// passed as a function of the ID alone, which lets both removals share this runner.
void runRemovalCases(const QList<RemovalCase>& cases, int (*removal)(int))
{
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        ASSERT_TRUE(QDir().mkpath(javaHome() + "/JAMInfo"));
        for (int id : c.directories)
            makeSuite(id);
        writeStore(c.before);
        EXPECT_EQ(removal(c.remove), c.result);
        // A removal that fails before its line goes keeps the tree too.
        EXPECT_EQ(QFileInfo::exists(suiteHome(c.remove)), c.result != 0);
        // The other suites must survive; their registry.txt stands for the whole directory here.
        for (int id : c.directories) {
            if (id != c.remove) {
                EXPECT_TRUE(QFileInfo::exists(suiteHome(id) + "/registry.txt")) << id;
            }
        }
        expectStore(c.after);
    }
}

// Gives the removal the one-argument form runRemovalCases takes. Flag 0 leaves the refusal of a
// running suite in force.
int deinstall(int id)
{
    return J2ME_VEXU_Deinstall(id, 0);
}

TEST(Deinstall, IndexAndMaxSuiteIdAfterTheRemoval)
{
    ScriptedUser user;  // no dialog may come up
    // Each Store lists index, maxsuiteid, index_bak and maxsuiteid_bak in that order. In the
    // empty-maxsuiteid case 600 goes from 731, 600, 520, so 00731 is written, where the last line
    // would have given 00520. When the only suite goes, a present maxsuiteid leaves an empty index
    // beside it, while a missing one means that neither file remains.
    const QList<RemovalCase> cases = {
        {"one of two removed, maxsuiteid kept", {512, 513}, {Ids{512, 513}, "00513", {}, {}}, 512, 0,
         {Ids{513}, "00513", {}, {}}},
        {"every line of the ID goes", {512, 513}, {Ids{512, 513, 512}, "00513", {}, {}}, 512, 0,
         {Ids{513}, "00513", {}, {}}},
        {"directory already gone: the line still goes", {513}, {Ids{512, 513}, "00513", {}, {}}, 512, 0,
         {Ids{513}, "00513", {}, {}}},
        {"empty maxsuiteid: the highest remaining ID, not the last line's", {731, 600, 520},
         {Ids{731, 600, 520}, "", {}, {}}, 600, 0, {Ids{731, 520}, "00731", {}, {}}},
        {"missing maxsuiteid repaired", {512, 513}, {Ids{513, 512}, {}, {}, {}}, 512, 0,
         {Ids{513}, "00513", {}, {}}},
        {"the only suite, maxsuiteid present", {512}, {Ids{512}, "00512", {}, {}}, 512, 0, {Ids{}, "00512", {}, {}}},
        {"the only suite, maxsuiteid missing: both files go", {512}, {Ids{512}, {}, {}, {}}, 512, 0, {{}, {}, {}, {}}},
        {"backups are not the removal's business", {512, 513}, {Ids{512, 513}, "00513", Ids{512}, "00512"}, 513, 0,
         {Ids{512}, "00513", Ids{512}, "00512"}},
        {"no index: nothing changes, the call fails", {512}, {{}, "00512", {}, {}}, 512, -2, {{}, "00512", {}, {}}},
    };
    runRemovalCases(cases, deinstall);
}

TEST(Deinstall, IdsOutsideEveryRangeChangeNothing)
{
    PhoneTree tree;
    makeSuite(512);
    ASSERT_TRUE(PhoneTree::writeFile(jamInfo("index"), indexOf({512})));
    // The recorded running ID is 0, the same as the first ID tried. The expected result is still
    // -4 and not the -5 of a running suite, so the range decides first.
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/tmp/.javarunningid"), "0\n"));
    const auto before = PhoneTree::snapshot(tree.root());
    for (int id : {0, -1, 499, 90000}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(J2ME_VEXU_Deinstall(id, 0), -4);
    }
    EXPECT_EQ(PhoneTree::snapshot(tree.root()), before);
}

TEST(Deinstall, TheRunningSuiteIsRefusedUnlessTheFlagSaysSo)
{
    PhoneTree tree;
    makeSuite(512);
    ASSERT_TRUE(PhoneTree::writeFile(jamInfo("index"), indexOf({512})));
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/tmp/.javarunningid"), "512\n"));
    const auto before = PhoneTree::snapshot(tree.root());
    {
        // This user lives only in the inner block. The forced removal below gets a new one with no
        // answers scripted, as it has to go through without a dialog.
        ScriptedUser user;
        user.answer(1);
        // Bit 0 alone counts: other bits do not force the removal.
        EXPECT_EQ(J2ME_VEXU_Deinstall(512, 2), -5);
        ASSERT_EQ(user.transcript().size(), 1);
        const ZDialogInfo& shown = user.transcript().first().info;
        EXPECT_EQ(shown.type, 2);
        EXPECT_EQ(shown.header, "Error");
        EXPECT_EQ(shown.text, "Cannot uninstall while the application is running.");
    }
    EXPECT_EQ(PhoneTree::snapshot(tree.root()), before);

    ScriptedUser user;
    EXPECT_EQ(J2ME_VEXU_Deinstall(512, 1), 0);
    EXPECT_FALSE(QFileInfo::exists(suiteHome(512)));
    EXPECT_EQ(PhoneTree::readFile(jamInfo("index")), QByteArray());
}

TEST(Deinstall, ALineNamingAnotherDirectoryRemovesNothing)
{
    ScriptedUser user;
    // In turn: a directory outside the Java home, one with the right ending under another root,
    // one that starts with the suite's own path but leads out through "..", and the directory of
    // another installed suite. Comparing only the start or only the end of the path would let some
    // of them through.
    for (const char* other : {"/victim", "/elsewhere/DownloadApps/MIDlet00512",
                              "/diska/.system/java/DownloadApps/MIDlet00512/../../victim",
                              "/diska/.system/java/DownloadApps/MIDlet00513"}) {
        SCOPED_TRACE(other);
        PhoneTree tree;
        makeSuite(512);
        makeSuite(513);
        ASSERT_TRUE(PhoneTree::writeFile(tree.path("/victim/keep"), "x"));
        ASSERT_TRUE(PhoneTree::writeFile(tree.path("/elsewhere/DownloadApps/MIDlet00512/keep"), "x"));
        ASSERT_TRUE(PhoneTree::writeFile(jamInfo("index"), indexLine(512, tree.path(other)) + indexLine(513)));
        // Taken once before both calls, so the index lines have to stay as well as the
        // directories.
        const auto before = PhoneTree::snapshot(tree.root());
        EXPECT_EQ(J2ME_VEXU_Deinstall(512, 0), -1);
        EXPECT_EQ(J2ME_VEXU_Remove(512), -1);
        EXPECT_EQ(PhoneTree::snapshot(tree.root()), before);
    }
}

TEST(Deinstall, APreloadedSuiteGoesFromSystemApps)
{
    ScriptedUser user;
    PhoneTree tree;
    const QString home = suiteHome(512, "SystemApps");
    ASSERT_TRUE(PhoneTree::writeFile(home + "/registry.txt", "Jar-Path: /x.jar\nNum-MIDlets: 0\n"));
    // The fifth field names the SystemApps directory while the last still says DownloadApps; the
    // suite must be found and removed all the same. Its registry names no JAD, and that is no
    // failure either.
    ASSERT_TRUE(PhoneTree::writeFile(jamInfo("index"), indexLine(512, home)));
    ASSERT_TRUE(PhoneTree::writeFile(jamInfo("maxsuiteid"), "00512"));
    EXPECT_EQ(J2ME_VEXU_Deinstall(512, 0), 0);
    EXPECT_FALSE(QFileInfo::exists(home));
}

TEST(Deinstall, DeleteNotifyLineUnregisterPacketAndDeleteReport)
{
    ScriptedUser user;
    PhoneTree tree;
    PushDaemon daemon;
    // The daemon has to be running before the first removal, since the removals send it their
    // packets.
    ASSERT_TRUE(daemon.start());
    const QByteArray url = "http://ota.example/deleted?id=7";
    makeSuite(512, "Delete-Notify: " + url + "\n", "MIDlet-Delete-Notify: " + url + "\n");
    makeSuite(513, "Delete-Notify: " + url + "\n", "MIDlet-Delete-Notify: " + url + "\n");
    // A JAD without a delete URL: the list still gets the registry's URL.
    makeSuite(514, "Delete-Notify: http://other/\n");
    ASSERT_TRUE(PhoneTree::writeFile(jamInfo("index"), indexOf({512, 513, 514})));
    ASSERT_TRUE(PhoneTree::writeFile(jamInfo("maxsuiteid"), "00514"));

    for (int id : {512, 513, 514})
        EXPECT_EQ(J2ME_VEXU_Deinstall(id, 0), 0) << id;

    // One line per removal, in the order of the calls; the URL shared by 512 and 513 is listed
    // twice.
    EXPECT_EQ(PhoneTree::readFile(J2ME_VEXU_GetDeleteNotifyListPath()), url + "\n" + url + "\nhttp://other/\n");
    // The packets arrive apart from the calls that send them. Without this wait the loop could
    // index past the end of the list.
    ASSERT_TRUE(daemon.waitForPackets(3));
    ASSERT_TRUE(daemon.waitUntilIdle());
    const QList<PushDaemon::Packet> packets = daemon.packets();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(packets[i].code, 8);
        EXPECT_EQ(packets[i].suiteId, 512 + i);
        // Code, length 7, the header with flag 0, the line end.
        EXPECT_EQ(packets[i].bytes.toHex(), QByteArray("08000700") + QByteArray("0100") +
                                                QByteArray::number(512 + i, 16).rightJustified(4, '0').right(2) +
                                                QByteArray::number(512 + i, 16).rightJustified(4, '0').left(2) +
                                                "00000a");
    }

    QList<QString> reports;
    ASSERT_EQ(J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_LIST, VEXU_AUX_TYPE_DELETE, 0, reports), VEXU_AUX_DONE);
    // Four strings per report: URL, suite name, vendor and code. Suite 514 has none, because its
    // JAD names no delete URL, although its registry URL did reach the list above.
    EXPECT_EQ(reports, (QList<QString>{QString::fromLatin1(url), "Game512", "Acme", "912",
                                       QString::fromLatin1(url), "Game513", "Acme", "912"}));
    int code = 0, times = 0;
    EXPECT_EQ(J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_QUERY, VEXU_AUX_TYPE_DELETE, 2, "AES", "AES", "AES", 0,
                                           "Game512", "Acme", QString::fromLatin1(url), code, times),
              VEXU_AUX_FOUND);
    EXPECT_EQ(code, 912);
    EXPECT_EQ(times, VEXU_AUX_DEFAULT_POST_TIMES);
}

TEST(Deinstall, ARegistryWithoutDeleteNotifyWritesNoLine)
{
    ScriptedUser user;
    PhoneTree tree;
    makeSuite(512, QByteArray(), "MIDlet-Delete-Notify: http://d/\n");
    ASSERT_TRUE(PhoneTree::writeFile(jamInfo("index"), indexOf({512})));
    EXPECT_EQ(J2ME_VEXU_Deinstall(512, 0), 0);
    EXPECT_FALSE(QFileInfo::exists(J2ME_VEXU_GetDeleteNotifyListPath()));
    // The report comes from the installed JAD, the list line from registry.txt.
    QList<QString> reports;
    J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_LIST, VEXU_AUX_TYPE_DELETE, 0, reports);
    EXPECT_EQ(reports, (QList<QString>{"http://d/", "Game512", "Acme", "912"}));
}

// Stands in for the step that replaces a file and fails each time, so the rewritten index never
// takes the old one's place.
int failRename(const QString&)
{
    return -1;
}

TEST(Deinstall, AnIndexThatCannotBeRewrittenIsAFailure)
{
    ScriptedUser user;
    PhoneTree tree;
    makeSuite(512);
    ASSERT_TRUE(PhoneTree::writeFile(jamInfo("index"), indexOf({512, 513})));
    // The hook stays in force until it is reset below. Only EXPECT checks stand in this test
    // between the two calls, so a failed check cannot leave the hook set for later tests.
    J2ME_VEXU_SetReplaceFileHook(failRename);
    EXPECT_EQ(J2ME_VEXU_Deinstall(512, 0), -2);
    EXPECT_EQ(J2ME_VEXU_Remove(513), 0);  // no directory: nothing to do
    makeSuite(513);
    // The same failed rewrite is -2 from the deinstall but -1 from this removal. The suite
    // directory had to be made first, as without one the call returns 0 before it touches the
    // index.
    EXPECT_EQ(J2ME_VEXU_Remove(513), -1);
    J2ME_VEXU_SetReplaceFileHook(nullptr);
    EXPECT_EQ(PhoneTree::readFile(jamInfo("index")), indexOf({512, 513}));
}

TEST(Remove, IndexMaxSuiteIdAndBackupsAfterTheRemoval)
{
    // Unlike the deinstall, this removal also settles the backups. A usable index wins, so 600,
    // found only in the backup, does not return; a missing or empty index is rebuilt from the
    // backup. A missing maxsuiteid becomes the larger of its backup and the highest ID left: 00731
    // against 612 gives 00731, 00601 against 612 gives 00612. Without a suite directory even stale
    // files stay as they are.
    const QList<RemovalCase> cases = {
        {"a stale index backup is never brought back", {512, 513, 514},
         {Ids{512, 513, 514}, "00514", Ids{512, 600}, {}}, 513, 0, {Ids{512, 514}, "00514", {}, {}}},
        {"an empty index backup stays", {512, 513}, {Ids{512, 513}, "00513", Ids{}, {}}, 512, 0,
         {Ids{513}, "00513", Ids{}, {}}},
        {"a missing index: the backup's lines less the suite's", {512, 513}, {{}, "00513", Ids{512, 513}, {}}, 512, 0,
         {Ids{513}, "00513", {}, {}}},
        {"an empty index: the backup's lines less the suite's", {512, 513}, {Ids{}, "00513", Ids{513, 512}, {}}, 512,
         0, {Ids{513}, "00513", {}, {}}},
        {"usable maxsuiteid: its backup goes", {512, 513}, {Ids{512, 513}, "00513", {}, "00510"}, 512, 0,
         {Ids{513}, "00513", {}, {}}},
        {"missing maxsuiteid, backup above the index", {600, 612}, {Ids{600, 612}, {}, {}, "00731"}, 600, 0,
         {Ids{612}, "00731", {}, {}}},
        {"missing maxsuiteid, stale backup below an installed ID", {600, 612}, {Ids{612, 600}, {}, {}, "00601"}, 600,
         0, {Ids{612}, "00612", {}, {}}},
        {"both maxsuiteid files missing: the highest remaining ID", {600, 612, 605}, {Ids{612, 600, 605}, {}, {}, {}},
         600, 0, {Ids{612, 605}, "00612", {}, {}}},
        {"the only suite: every file goes", {512}, {Ids{512}, {}, Ids{}, ""}, 512, 0, {{}, {}, Ids{}, {}}},
        {"the only suite, maxsuiteid kept", {512}, {Ids{512}, "00512", {}, {}}, 512, 0, {Ids{}, "00512", {}, {}}},
        {"directory already gone: nothing at all is done", {}, {Ids{512, 513}, {}, Ids{512}, "00510"}, 512, 0,
         {Ids{512, 513}, {}, Ids{512}, "00510"}},
    };
    runRemovalCases(cases, J2ME_VEXU_Remove);
}

TEST(Remove, IdsOutsideEveryRange)
{
    PhoneTree tree;
    for (int id : {0, 499, 90000})
        EXPECT_EQ(J2ME_VEXU_Remove(id), -4) << id;
}

TEST(Remove, ASuiteOnTheMemoryCard)
{
    PhoneTree tree;
    const QString card = J2ME_VEXU_GetJavaHome(AM_Global::MemoryCard1);
    ASSERT_FALSE(card.isEmpty());
    const QString home = card + "/DownloadApps/MIDlet20001";
    ASSERT_TRUE(PhoneTree::writeFile(home + "/registry.txt", "x"));
    ASSERT_TRUE(PhoneTree::writeFile(card + "/JAMInfo/index", "20001||G||A||1||" + home.toUtf8() + "||D\n"));
    ASSERT_TRUE(PhoneTree::writeFile(card + "/JAMInfo/maxsuiteid", "20001"));
    // Only the ID is passed, so the removal itself has to find that 20001 lies on the card and
    // work on the card's JAMInfo files.
    EXPECT_EQ(J2ME_VEXU_Remove(20001), 0);
    EXPECT_FALSE(QFileInfo::exists(home));
    EXPECT_EQ(PhoneTree::readFile(card + "/JAMInfo/index"), QByteArray());
    EXPECT_EQ(PhoneTree::readFile(card + "/JAMInfo/maxsuiteid"), QByteArray("20001"));
}

TEST(Cleanups, DeleteNotifyList)
{
    PhoneTree tree;
    // A list that does not exist counts as removed.
    EXPECT_EQ(J2ME_VEXU_RemoveDeleteNotifyList(), 0);
    ASSERT_TRUE(PhoneTree::writeFile(J2ME_VEXU_GetDeleteNotifyListPath(), "http://a/\n"));
    EXPECT_EQ(J2ME_VEXU_RemoveDeleteNotifyList(), 0);
    EXPECT_FALSE(QFileInfo::exists(J2ME_VEXU_GetDeleteNotifyListPath()));
    // A directory in its place cannot be deleted as a file.
    ASSERT_TRUE(QDir().mkpath(J2ME_VEXU_GetDeleteNotifyListPath() + "/x"));
    EXPECT_EQ(J2ME_VEXU_RemoveDeleteNotifyList(), -2);
}

TEST(Cleanups, MidpSystemDirectory)
{
    PhoneTree tree;
    const QString sys = tree.path("/kavlocal/download/java/sys");
    ASSERT_TRUE(PhoneTree::writeFile(sys + "/a/b", "x"));
    EXPECT_EQ(J2ME_VEXU_CleanMidpSys(), 0);
    EXPECT_FALSE(QFileInfo::exists(sys));
    // Only the sys directory itself goes; its parent has to stay.
    EXPECT_TRUE(QFileInfo::exists(tree.path("/kavlocal/download/java")));
    EXPECT_EQ(J2ME_VEXU_CleanMidpSys(), 0);  // nothing there is no failure

    // Settings that would name the root or a relative directory are refused.
    // Should the refusal fail, a stand-in rm on PATH only records the call.
    const QString fakeBin = tree.path("/fakebin");
    ASSERT_TRUE(PhoneTree::writeFile(fakeBin + "/rm", "#!/bin/sh\necho \"$@\" >> " + tree.path("/rm-called").toUtf8() + "\n"));
    ASSERT_TRUE(QFile::setPermissions(fakeBin + "/rm", QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // PATH now holds nothing but the recording script, which still works because it names /bin/sh
    // in full and uses only the shell's own echo. This comes after the real clean-ups above, which
    // had to delete files.
    tree.setEnv("PATH", fakeBin);
    // The first four all come down to the root, "/kavlocal/.." by way of its parent step; the last
    // two are relative.
    for (const char* bad : {"/", "//", "/./", "/kavlocal/..", "kavlocal", "./kavlocal/download"}) {
        SCOPED_TRACE(bad);
        tree.setEnv("MIDP_SYSDIR", QString::fromLatin1(bad));
        EXPECT_EQ(J2ME_VEXU_CleanMidpSys(), -2);
    }
    // File() means no file: the script creates rm-called on its first run, so its absence shows
    // that no refused setting got as far as calling rm.
    EXPECT_EQ(fileAt(tree.path("/rm-called")), File()) << "rm was run";
}

}  // namespace
