// Moving an installed suite between phone memory, memory card and MegaSIM:
// the records the target gets, byte for byte, the main-menu entry, the push
// daemon's move, the re-keyed secure files; and every way a move stops, after
// which both devices, the menu and the daemon are as they were and the
// process is back to its own user and group.
#include "plugin/J2ME_VEXU_PackageManager.h"

#include "InstallScenario.h"
#include "OutputCapture.h"
#include "PhoneTree.h"
#include "PluginTree.h"
#include "PushDaemon.h"
#include "ScriptedUser.h"

#include "J2ME_SEC_SecureFile.h"
#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Faults.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include "AM_AppRegistryEntry.h"
#include "AM_AppStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drives moveJavaApp, moveToCard and moveToPhone on a World, a phone with one installed suite, and
// compares the result with the records expected on the target or with a snapshot taken before the
// move. A test prepares the tree, takes World::state(), queues the answers, makes the move,
// usually waits for the push daemon, and then checks. Failures come either from what was prepared
// in the tree or from a FaultHook that makes a chosen operation fail. The last dialog, kMoved or
// kNotMoved, shows what the user was told.
const QString kMoved = QStringLiteral("You have successfully moved the selected application.");
const QString kNotMoved = QStringLiteral("The selected application was not able to be moved. Please try again.");

// The free space the test's devices report, when set.
unsigned long g_freeSpace = 0;
// The device is ignored, so source and target report the same space, and the test sets the figure
// through g_freeSpace before it installs this function.
unsigned long reportedFreeSpace(AM_Global::Device)
{
    return g_freeSpace;
}

// The hook is process-wide, and clearing it in the destructor covers tests that leave early on a
// failed ASSERT_. Declare it after the World, so that it is gone before the World is torn down,
// and keep one alive at a time, because the destructor clears whatever hook is set.
class FaultHook {
public:
    explicit FaultHook(J2ME_VEXU_FaultHook hook) { J2ME_VEXU_SetFaultHook(std::move(hook)); }
    ~FaultHook() { J2ME_VEXU_SetFaultHook(nullptr); }
};

// The key comes from the identifier, not from the file's path, so the same bytes read under
// another suite's identifier do not give the record. A failure returns a null array; a caller
// comparing two results must first know that one is not empty, or two failures would look equal.
QByteArray recordOf(const QByteArray& secureFileId, const QString& path)
{
    QByteArray key, plain;
    if (J2ME_VEXU_GetSecureFileKey(QString::fromLatin1(secureFileId), key) != 0 ||
        J2ME_VEXU_DecryptBuffer(key, PhoneTree::readFile(path), plain) < 0)
        return QByteArray();
    return plain;
}

// A phone with the push daemon running and one suite "Game" installed on
// `from`, with a push entry, a main-menu entry, a root-key hash record, a
// record store and a dot-file in its directory.
struct World {
    ScriptedUser user;
    PhoneTree tree;
    PushDaemon daemon;
    InstallRun suite;
    QString uid;
    QByteArray rootHash = QByteArray::fromHex("0123456789abcdef0123456789abcdef01234567");

    explicit World(AM_Global::Device from, bool otherOnPhone = false)
    {
        EXPECT_TRUE(daemon.start());
        EXPECT_TRUE(writeUntrustedPolicy(tree.root()));
        // "Other" is installed first and takes ID 500 on the phone, so that a suite moved there
        // later gets 501 and finds an index that already has a line.
        if (otherOnPhone) {
            SampleSuite other;
            other.name = "Other";
            EXPECT_TRUE(other.write(tree.root() + "/src", "other"));
            EXPECT_EQ(installSilently(other, AM_Global::PhoneMemory).result, 0);
        }
        SampleSuite game;
        game.push = {"datagram://:5000, a.Game, *"};
        EXPECT_TRUE(game.write(tree.root() + "/src", "game"));
        suite = installSilently(game, from);
        EXPECT_EQ(suite.result, 0);
        daemon.waitUntilIdle();
        QFile::remove(tree.midpHome() + "/JAMInfo/.installingid");
        EXPECT_TRUE(PhoneTree::writeFile(suite.directory + "/rms/store.db", "records"));
        // The move copies the record store but leaves dot-files behind; the tests look for one and
        // for the absence of the other.
        EXPECT_TRUE(PhoneTree::writeFile(suite.directory + "/.hidden", "not moved"));
        QByteArray key, enciphered;
        EXPECT_EQ(J2ME_VEXU_GetSecureFileKey(QString::fromLatin1(secureFileId(suite.suiteId)), key), 0);
        // The enciphered form is one byte longer than the plain one: the 20 bytes of the hash
        // become 21.
        EXPECT_EQ(J2ME_VEXU_EncryptBuffer(key, rootHash, enciphered), rootHash.size() + 1);
        EXPECT_TRUE(PhoneTree::writeFile(suite.directory + "/Files/game.rh", enciphered));

        J2ME_VEXU_PackageManager plugin;
        AM_JavaAppRegistryEntry entry;
        entry.javaID = suite.suiteId;
        entry.name = "Game";
        entry.directory = suite.directory;
        entry.device = from;
        entry.smallIcon = "Files/suiteicon.png";
        entry.parentFolderUid = "F1";
        entry.isShared = true;
        entry.isErasable = true;
        EXPECT_EQ(plugin.updateAppRegistry(ADD_APPLICATION_ENTRY, entry), 0);
        // The identifier is filled in by the add, so it is read afterwards. It stays the same
        // through a move, which lets the tests find the entry again when its suite ID and
        // directory have changed.
        uid = entry.uid;
        // Comes last, when the constructor has written its files; a test that changes files later
        // may have to call it again.
        handTreeToKav(tree.root());
    }

    // For suite 500 this gives DownloadApps/MIDlet00500/Files/game. The suite ID is part of it, so
    // a move to a new ID changes the key and both secure files have to be enciphered anew.
    static QByteArray secureFileId(int id) { return QString::asprintf("DownloadApps/MIDlet%05d/Files/game", id).toLatin1(); }
    static QString home(AM_Global::Device d) { return J2ME_VEXU_GetJavaHome(d); }
    static QByteArray index(AM_Global::Device d) { return PhoneTree::readFile(home(d) + "/JAMInfo/index"); }
    static QByteArray maxSuiteId(AM_Global::Device d) { return PhoneTree::readFile(home(d) + "/JAMInfo/maxsuiteid"); }

    // The whole observable state: both trees, the menu's entry, the daemon's registrations.
    struct State {
        QMap<QString, QByteArray> files;
        QMap<int, QList<QByteArray>> push;
        AM_JavaAppRegistryEntry entry;
    };
    // Reads the daemon's registrations as they are at this moment, so a move that involves the
    // daemon should be awaited with waitUntilIdle() before the state is taken.
    State state() const
    {
        State s;
        s.files = snapshotTree(tree.root());
        s.push = daemon.entries();
        AM_AppStore::read(uid, s.entry);
        return s;
    }
    // Of the menu entry, the three fields that a move rewrites are compared. The effective user
    // and group must equal the real ones, since a move that stopped while acting as the phone's
    // user would leave the process with the wrong identity.
    void expectUnchanged(const State& before) const
    {
        const State after = state();
        const QStringList diff = treeDifferences(before.files, after.files);
        EXPECT_TRUE(diff.isEmpty()) << qPrintable(diff.join("\n"));
        EXPECT_EQ(after.push, before.push);
        EXPECT_EQ(after.entry.javaID, before.entry.javaID);
        EXPECT_EQ(after.entry.directory, before.entry.directory);
        EXPECT_EQ(after.entry.device, before.entry.device);
        EXPECT_EQ(::geteuid(), ::getuid());
        EXPECT_EQ(::getegid(), ::getgid());
    }
};

// The index line has six fields separated by "||": the padded ID, three describing the suite, its
// full directory and its secure-file identifier. For 20000 on the card it begins with 20000||Game
// and ends with DownloadApps/MIDlet20000/Files/game and a newline.
QByteArray expectedLine(int id, AM_Global::Device d)
{
    return QString::asprintf("%05d", id).toLatin1() + "||Game||Acme||1.0||" + World::home(d).toUtf8() +
           QString::asprintf("/DownloadApps/MIDlet%05d", id).toLatin1() + "||" + World::secureFileId(id) + "\n";
}

TEST(MoveSuite, ASuiteMovesWithAllItsRecords)
{
    struct Case {
        const char* name;
        AM_Global::Device from, to;
        bool otherOnPhone;
        // The new ID belongs to the target's own numbering: the first suite on the card is 20000
        // and the first on the MegaSIM 60000, while the phone, where "Other" holds 500, gives 501.
        int oldId, newId;
        // CardRegistry is expected in the target's Java home just when the move was the first to
        // put a suite there.
        bool newDevice;  // the target held no suite before
        const char* question;
    };
    const Case cases[] = {
        {"phone to a new card", AM_Global::PhoneMemory, AM_Global::MemoryCard1, false, 500, 20000, true,
         "Would you like to move this application to the removable memory card?"},
        {"card to the phone", AM_Global::MemoryCard1, AM_Global::PhoneMemory, true, 20000, 501, false,
         "Would you like to move this application to the phone?"},
        {"phone to a new MegaSIM", AM_Global::PhoneMemory, AM_Global::MegaSim, false, 500, 60000, true,
         "Would you like to move this application to megasim?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(c.from, c.otherOnPhone);
        ASSERT_EQ(w.suite.suiteId, c.oldId);
        // Taken before the move so that the target's older lines can be shown to stay, with the
        // new line appended after them.
        const QByteArray indexBefore = World::index(c.to);
        const QByteArray oldRegistry = PhoneTree::readFile(w.suite.directory + "/registry.txt");
        const QByteArray oldSs = recordOf(World::secureFileId(c.oldId), w.suite.directory + "/Files/game.ss");
        // recordOf() returns an empty array on failure; without this check an unreadable record
        // before and after the move would compare as equal.
        ASSERT_FALSE(oldSs.isEmpty());
        w.user.answer(1, c.question).answer(1, kMoved);

        J2ME_VEXU_PackageManager plugin;
        ASSERT_EQ(plugin.moveJavaApp(c.oldId, c.from, c.to), 1);
        w.daemon.waitUntilIdle();

        const QString newDir = World::home(c.to) + QString::asprintf("/DownloadApps/MIDlet%05d", c.newId);
        EXPECT_EQ(World::maxSuiteId(c.to), QString::asprintf("%05d", c.newId).toLatin1());
        EXPECT_EQ(World::index(c.to), indexBefore + expectedLine(c.newId, c.to));
        EXPECT_FALSE(World::index(c.from).contains(QString::asprintf("%05d||", c.oldId).toLatin1()));
        EXPECT_FALSE(QFileInfo::exists(w.suite.directory));
        EXPECT_EQ(QFileInfo::exists(World::home(c.to) + "/CardRegistry"), c.newDevice);

        QByteArray registry = oldRegistry;
        // Every occurrence of the old directory is replaced by the new one; beyond that the moved
        // registry must match byte for byte.
        registry.replace(w.suite.directory.toUtf8(), newDir.toUtf8());
        EXPECT_EQ(PhoneTree::readFile(newDir + "/registry.txt"), registry);
        EXPECT_EQ(PhoneTree::readFile(newDir + "/rms/store.db"), "records");
        EXPECT_FALSE(QFileInfo::exists(newDir + "/.hidden"));
        // Deciphered under the new identifier and compared as plain content, because the
        // enciphered bytes differ under the new key.
        EXPECT_EQ(recordOf(World::secureFileId(c.newId), newDir + "/Files/game.ss"), oldSs);
        EXPECT_EQ(recordOf(World::secureFileId(c.newId), newDir + "/Files/game.rh"), w.rootHash);

        AM_JavaAppRegistryEntry e;
        AM_AppStore::read(w.uid, e);
        EXPECT_EQ(e.javaID, c.newId);
        EXPECT_EQ(e.directory, newDir);
        EXPECT_EQ(e.device, c.to);
        EXPECT_EQ(e.name, "Game");
        EXPECT_EQ(e.smallIcon, "Files/suiteicon.png");
        EXPECT_EQ(e.parentFolderUid, "F1");
        EXPECT_TRUE(e.isShared);

        QByteArray newIdBytes(4, '\0');
        // The daemon's move packet names the old suite in its header and carries the new ID as
        // four bytes, lowest first: 20000 is 0x4E20, sent as 20 4E 00 00.
        qToLittleEndian<qint32>(c.newId, newIdBytes.data());
        bool moved = false;
        // The packet list also holds what was sent during the install, so the move's packet is
        // searched for rather than expected at a fixed place.
        for (const PushDaemon::Packet& p : w.daemon.packets())
            moved = moved || (p.code == 9 && p.suiteId == c.oldId && p.text == newIdBytes);
        EXPECT_TRUE(moved);
        EXPECT_EQ(w.daemon.entries().value(c.newId).size(), 1);
        EXPECT_FALSE(w.daemon.entries().contains(c.oldId));

        // Handing files to another user needs root, so ownership is checked only when the tests
        // run as root.
        if (c.to == AM_Global::PhoneMemory && ::geteuid() == 0) {
            for (const QString& path : {newDir, newDir + "/Files/game.jar", newDir + "/rms"}) {
                SCOPED_TRACE(qPrintable(path));
                Owner o;
                ASSERT_TRUE(ownerOf(path, o));
                EXPECT_EQ(o.user, 2000u);
                EXPECT_EQ(o.group, 233u);
                EXPECT_EQ(o.mode, 0775u);
            }
        }
        EXPECT_EQ(::geteuid(), ::getuid());
        EXPECT_EQ(::getegid(), ::getgid());
        ASSERT_EQ(w.user.transcript().size(), 2);
        EXPECT_EQ(w.user.transcript()[0].info.leftKey, "Yes");
    }
}

TEST(MoveSuite, FreeSpaceMustHoldTheJarTheJadAndAMargin)
{
    // The limit is inclusive: with exactly the JAR, the JAD and 20480 bytes free the move
    // succeeds, and with one byte less it is refused.
    for (const int shortBy : {0, 1}) {
        SCOPED_TRACE(shortBy);
        World w(AM_Global::PhoneMemory);
        const qint64 needed = QFileInfo(w.suite.directory + "/Files/game.jar").size() +
                              QFileInfo(w.suite.directory + "/Files/game.jad").size() + 20480;
        g_freeSpace = static_cast<unsigned long>(needed - shortBy);
        // Set after the World is built, so the install that prepares the suite does not see the
        // limited space.
        J2ME_VEXU_SetFreeSpaceHook(reportedFreeSpace);
        const World::State before = w.state();
        w.user.answer(1).answer(1, shortBy == 0 ? kMoved : kNotMoved);
        J2ME_VEXU_PackageManager plugin;
        const int r = plugin.moveJavaApp(500, AM_Global::PhoneMemory, AM_Global::MemoryCard1);
        // Taken back before the checks, so that the next World is installed without the limit.
        J2ME_VEXU_SetFreeSpaceHook(nullptr);
        EXPECT_EQ(r, shortBy == 0 ? 1 : 0);
        if (shortBy != 0)
            w.expectUnchanged(before);
    }
}

TEST(MoveSuite, MovesThatStopBeforeTheQuestionOrAtItChangeNothing)
{
    struct Case {
        const char* name;
        // May be left empty; it is tested before the call, since calling an empty std::function
        // throws.
        std::function<void(World&)> prepare;
        std::function<int(J2ME_VEXU_PackageManager&)> move;
        // The list gives both the answers and the number of dialogs. An unsupported pair of
        // devices is refused silently, while a move that finds the suite unusable shows just the
        // failure notice and does not ask the question first.
        QList<ScriptedAnswer> dialogs;  // what the user sees and answers
    };
    const auto onCard = [](J2ME_VEXU_PackageManager& p) {
        return p.moveJavaApp(500, AM_Global::PhoneMemory, AM_Global::MemoryCard1);
    };
    const Case cases[] = {
        {"the same device", {}, [](J2ME_VEXU_PackageManager& p) {
             return p.moveJavaApp(500, AM_Global::PhoneMemory, AM_Global::PhoneMemory);
         }, {}},
        {"memory card 2", {}, [](J2ME_VEXU_PackageManager& p) {
             return p.moveJavaApp(500, AM_Global::PhoneMemory, AM_Global::MemoryCard2);
         }, {}},
        {"the preload area", {}, [](J2ME_VEXU_PackageManager& p) {
             return p.moveJavaApp(500, AM_Global::PreloadArea, AM_Global::MemoryCard1);
         }, {}},
        {"moveToCard to MegaSIM", {}, [](J2ME_VEXU_PackageManager& p) { return p.moveToCard(500, AM_Global::MegaSim); },
         {}},
        {"moveToPhone to the card", {}, [](J2ME_VEXU_PackageManager& p) {
             return p.moveToPhone(500, AM_Global::MemoryCard1);
         }, {}},
        {"the question declined", {}, onCard, {{"removable memory card", {}, 0}}},
        {"a running suite", [](World& w) { PhoneTree::writeFile(w.tree.path("/tmp/.javarunningid"), "500\n"); },
         onCard, {{kNotMoved, {}, 1}}},
        {"a suite without MIDlets",
         [](World& w) {
             QByteArray r = PhoneTree::readFile(w.suite.directory + "/registry.txt");
             // The registry keeps its other lines but no longer has a first MIDlet.
             r.replace("MIDlet-1:", "Other-1:");
             PhoneTree::writeFile(w.suite.directory + "/registry.txt", r);
         },
         onCard, {{kNotMoved, {}, 1}}},
        {"a suite that is not there", {}, [](J2ME_VEXU_PackageManager& p) {
             return p.moveJavaApp(777, AM_Global::PhoneMemory, AM_Global::MemoryCard1);
         }, {{kNotMoved, {}, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(AM_Global::PhoneMemory);
        if (c.prepare)
            c.prepare(w);
        // Taken after prepare, so what the case itself altered belongs to the state that must
        // stay.
        const World::State before = w.state();
        // The result is dereferenced without a check, so a dialog added to this table must have
        // one; an answer that relies on keys alone would be undefined behaviour here.
        for (const ScriptedAnswer& a : c.dialogs)
            w.user.answer(*a.result, a.match);
        J2ME_VEXU_PackageManager plugin;
        EXPECT_EQ(c.move(plugin), 0);
        w.daemon.waitUntilIdle();
        EXPECT_EQ(w.user.transcript().size(), c.dialogs.size());
        w.expectUnchanged(before);
    }
}

TEST(MoveSuite, AMoveThatFailsOnTheWayLeavesBothDevicesAsTheyWere)
{
    // Each failure says what stopped the move (a .ss that does not decipher
    // is told on standard error).
    struct Case {
        const char* name;
        std::function<void(World&)> prepare;
        const char* logLine;
    };
    const Case cases[] = {
        {"cancelled", [](World& w) { w.user.cancelProgressAt(20); },
         "am_javapackage: moveJavaApp:: cancelled by the user !"},
        {"card not mounted",
         [](World& w) {
             // Its mount point cannot even be made.
             PhoneTree::writeFile(w.tree.root() + "/blocked", "x");
             // "blocked" is a regular file, so no directory can be created below it, not even by
             // root.
             w.tree.setEnv("CARD1_MOUNT_PATH", w.tree.root() + "/blocked/card");
         },
         "am_javapackage: moveJavaApp:: device not mounted !"},
        {"new suite directory there already",
         [](World&) {
             // 20000 is the ID a card without suites gives out first, so the move runs into this
             // directory; its content must still be there afterwards.
             PhoneTree::writeFile(World::home(AM_Global::MemoryCard1) + "/DownloadApps/MIDlet20000/x", "other");
         },
         "/DownloadApps/MIDlet20000 exists already !"},
        {"target maxsuiteid at the range's end",
         [](World&) {
             // The card's IDs end at 59999, as 60000 is where the MegaSIM's begin, so the next ID
             // would leave the range.
             PhoneTree::writeFile(World::home(AM_Global::MemoryCard1) + "/JAMInfo/maxsuiteid", "59999");
             PhoneTree::writeFile(World::home(AM_Global::MemoryCard1) + "/JAMInfo/index", "");
         },
         "am_javapackage: moveJavaApp:: no suite ID left on the target device !"},
        // An empty index without maxsuiteid is a device with no suite, which
        // takes the suite; one that lists suites has lost its last ID.
        {"target index listing a suite without a usable maxsuiteid",
         [](World&) {
             PhoneTree::writeFile(World::home(AM_Global::MemoryCard1) + "/JAMInfo/index",
                                  "20003||Other||Acme||1.0||/x/MIDlet20003||DownloadApps/MIDlet20003/Files/o\n");
         },
         "am_javapackage: moveJavaApp:: no usable maxsuiteid beside "},
        {"main-menu entry not modified", [](World& w) { w.tree.setState("am", "modifyResult", 5); },
         "movoJavaApp, updateAppRegistry failed!"},
        {"main-menu entry on another device",
         [](World& w) { w.tree.setState("am", "app/" + w.uid + "/device", 5); }, " is on device 5 !"},
        {"not a downloaded suite",
         [](World& w) {
             QByteArray index = World::index(AM_Global::PhoneMemory);
             // The leading "||" limits the replacement to the identifier field. In the directory
             // field DownloadApps follows a slash, so the suite's path still leads to its files.
             index.replace("||DownloadApps/MIDlet00500/", "||Downloads/MIDlet00500/");
             PhoneTree::writeFile(w.tree.javaHomeFlash() + "/JAMInfo/index", index);
         },
         "am_javapackage: moveJavaApp:: no secure-file identifier of suite 500 !"},
        {"a .ss that does not decipher",
         [](World& w) {
             QByteArray ss = PhoneTree::readFile(w.suite.directory + "/Files/game.ss");
             // One bit of the last byte is turned, so the length is still that of a valid record
             // and the deciphering itself has to notice the damage.
             ss[ss.size() - 1] = static_cast<char>(ss.back() ^ 1);
             PhoneTree::writeFile(w.suite.directory + "/Files/game.ss", ss);
         },
         nullptr},
        // Sized by seeking, a directory claimed LONG_MAX bytes and the read
        // threw in the middle of the move.
        {"a directory in place of the .ss",
         [](World& w) {
             QFile::remove(w.suite.directory + "/Files/game.ss");
             // The file was removed first because mkpath() cannot put a directory where a file of
             // that name exists.
             QDir().mkpath(w.suite.directory + "/Files/game.ss");
         },
         nullptr},
        {"a .ss larger than any record",
         [](World& w) { PhoneTree::writeFile(w.suite.directory + "/Files/game.ss", QByteArray(1 << 20, 'x')); },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(AM_Global::PhoneMemory);
        c.prepare(w);
        // Repeated because prepare has written files since the World's constructor called it; the
        // snapshot below then holds the final state.
        handTreeToKav(w.tree.root());
        const World::State before = w.state();
        w.user.answer(1, "removable memory card").answer(1, kNotMoved);
        J2ME_VEXU_PackageManager plugin;
        LogCapture log;
        EXPECT_EQ(plugin.moveJavaApp(500, AM_Global::PhoneMemory, AM_Global::MemoryCard1), 0);
        w.daemon.waitUntilIdle();
        w.expectUnchanged(before);
        // Shows that the question was asked and accepted and that the failure was reported, so the
        // move really stopped on the way and not before it began.
        EXPECT_EQ(w.user.pending(), 0);
        if (c.logLine != nullptr) {
            EXPECT_TRUE(log.contains(c.logLine)) << log.text().constData();
        }
    }
}

TEST(MoveSuite, EveryFailingOperationBeforeTheOldSuitesRemovalIsUndone)
{
    struct Call {
        J2ME_VEXU_FAULT_T kind;
        QString what;
    };
    // A first move that succeeds records the operations passing through the hook, in order. The
    // later moves start from an equal World, so the operation with the same number is the same
    // step and can be made to fail.
    QList<Call> calls;
    QString sourceIndex;
    {
        World w(AM_Global::PhoneMemory);
        // Each world has a tree of its own: the path below its root.
        sourceIndex = (World::home(AM_Global::PhoneMemory) + "/JAMInfo/index").mid(w.tree.root().size());
        w.user.answer(1).answer(1, kMoved);
        FaultHook hook([&calls](J2ME_VEXU_FAULT_T kind, const QString& what) {
            calls.append({kind, what});
            // False lets the operation go on; true, as used further down, makes it fail.
            return false;
        });
        J2ME_VEXU_PackageManager plugin;
        ASSERT_EQ(plugin.moveJavaApp(500, AM_Global::PhoneMemory, AM_Global::MemoryCard1), 1);
    }
    // Guards against an empty run: if the hook were no longer called, the loop below would have
    // nothing to test and would pass.
    ASSERT_GE(calls.size(), 5);
    // Once the index of the old device is being rewritten, the old suite is
    // going: the move's records stay, whatever fails.
    int removal = 0;
    // Finds the first operation that touches the old device's index or removes a tree. The index
    // is compared by its path below the root, which the card's index does not share, so writing
    // the target's records does not end the search.
    while (removal < calls.size() && !calls[removal].what.endsWith(sourceIndex) &&
           !calls[removal].what.startsWith("rm -rf"))
        ++removal;
    // Without such an operation the loop below would also cover steps after the point of no
    // return, where nothing is undone.
    ASSERT_LT(removal, calls.size());

    for (int i = 0; i < removal; ++i) {
        const Call& c = calls[i];
        SCOPED_TRACE(QString("operation %1 (%2): %3").arg(i).arg(c.kind).arg(c.what).toStdString());
        World w(AM_Global::PhoneMemory);
        const World::State before = w.state();
        w.user.answer(1).answer(1, kNotMoved);
        int n = 0;
        // Fails exactly one operation: with i = 2 the first two pass, the third fails, and the
        // later ones succeed again, including those that undo the move.
        FaultHook hook([&n, i](J2ME_VEXU_FAULT_T, const QString&) { return n++ == i; });
        J2ME_VEXU_PackageManager plugin;
        EXPECT_EQ(plugin.moveJavaApp(500, AM_Global::PhoneMemory, AM_Global::MemoryCard1), 0);
        w.daemon.waitUntilIdle();
        w.expectUnchanged(before);
    }

    // The old device's index cannot be rewritten: the move is past its point
    // of no return, so the suite keeps its new place and records, and the
    // user is told it was not moved.
    World w(AM_Global::PhoneMemory);
    w.user.answer(1).answer(1, kNotMoved);
    FaultHook hook([&sourceIndex](J2ME_VEXU_FAULT_T kind, const QString& what) {
        // Limited to opening the old index, so copying, re-keying, the menu entry and the daemon's
        // move have gone through by the time the failure comes.
        return kind == VEXU_FAULT_OPEN && what.endsWith(sourceIndex);
    });
    J2ME_VEXU_PackageManager plugin;
    EXPECT_EQ(plugin.moveJavaApp(500, AM_Global::PhoneMemory, AM_Global::MemoryCard1), 0);
    w.daemon.waitUntilIdle();
    const QString newDir = World::home(AM_Global::MemoryCard1) + "/DownloadApps/MIDlet20000";
    // The target's line stays although the move returned 0: from here on a failure result does not
    // mean that the suite is still at its old place.
    EXPECT_EQ(World::index(AM_Global::MemoryCard1), expectedLine(20000, AM_Global::MemoryCard1));
    EXPECT_EQ(recordOf(World::secureFileId(20000), newDir + "/Files/game.rh"), w.rootHash);
    AM_JavaAppRegistryEntry e;
    AM_AppStore::read(w.uid, e);
    EXPECT_EQ(e.javaID, 20000);
    // The daemon also follows the new ID; going back to 500 here would part the registration from
    // the menu entry.
    EXPECT_EQ(w.daemon.entries().value(20000).size(), 1);
    EXPECT_EQ(::geteuid(), ::getuid());
    EXPECT_EQ(::getegid(), ::getgid());
}

TEST(MoveSuite, TheVariantsMoveBetweenPhoneAndCardWithTheStandardRecords)
{
    World w(AM_Global::PhoneMemory);
    w.user.answer(1, "Move to Card").answer(1, kMoved);
    J2ME_VEXU_PackageManager plugin;
    ASSERT_EQ(plugin.moveToCard(500, AM_Global::MemoryCard1), 1);
    EXPECT_EQ(World::maxSuiteId(AM_Global::MemoryCard1), "20000");
    EXPECT_EQ(World::index(AM_Global::MemoryCard1), expectedLine(20000, AM_Global::MemoryCard1));
    // The suite's directory is found from the ID alone, so the records written by this variant can
    // be read by the ordinary lookup.
    EXPECT_EQ(J2ME_VEXU_GetSuiteHome(20000), World::home(AM_Global::MemoryCard1) + "/DownloadApps/MIDlet20000");
    // The records must be in the common index and maxsuiteid files, not in copies with a card
    // suffix.
    for (const char* name : {"/JAMInfo/index_card1", "/JAMInfo/maxsuiteid_card1"})
        EXPECT_FALSE(QFileInfo::exists(World::home(AM_Global::MemoryCard1) + name)) << name;

    // The way back uses the same World, so it starts from the records that the first move left on
    // the card.
    w.user.answer(1, "Move to Phone").answer(1, kMoved);
    ASSERT_EQ(plugin.moveToPhone(20000, AM_Global::PhoneMemory), 1);
    w.daemon.waitUntilIdle();
    // The suite does not get its old ID back: maxsuiteid still stood at 500 after the suite had
    // left the phone, so the next one is 501.
    EXPECT_EQ(World::maxSuiteId(AM_Global::PhoneMemory), "00501");
    // The whole index is this one line, which also shows that the line of suite 500 went away with
    // the first move.
    EXPECT_EQ(World::index(AM_Global::PhoneMemory), expectedLine(501, AM_Global::PhoneMemory));
    EXPECT_FALSE(World::index(AM_Global::MemoryCard1).contains("20000||"));
    const QString home = World::home(AM_Global::PhoneMemory) + "/DownloadApps/MIDlet00501";
    // The record has been enciphered anew twice, from 500 to 20000 to 501, and still gives the
    // original hash.
    EXPECT_EQ(recordOf(World::secureFileId(501), home + "/Files/game.rh"), w.rootHash);
    AM_JavaAppRegistryEntry e;
    AM_AppStore::read(w.uid, e);
    EXPECT_EQ(e.javaID, 501);
    EXPECT_EQ(e.device, AM_Global::PhoneMemory);
    EXPECT_EQ(w.daemon.entries().value(501).size(), 1);
    EXPECT_EQ(::geteuid(), ::getuid());
}

// A device that is there but out of reach of the phone's user is no absent
// device: the move says which directory it could not reach.
TEST(MoveSuite, ADeviceOutOfReachIsNotReportedAsUnmounted)
{
    // Without root the chown() below would fail and the move would not act as another user, so
    // there would be nothing to observe.
    if (::geteuid() != 0)
        GTEST_SKIP() << "the moves switch identity only as root";
    World w(AM_Global::MemoryCard1);
    const QByteArray phone = QFile::encodeName(w.tree.root() + "/diska");
    ASSERT_EQ(::chown(phone.constData(), 0, 0), 0);
    // Root alone may enter the phone's directory now. The test, running as root, can still read it
    // for the snapshots, while the move is refused once it acts as user 2000.
    ASSERT_EQ(::chmod(phone.constData(), 0700), 0);
    const World::State before = w.state();
    w.user.answer(1, "Move to Phone").answer(1, kNotMoved);
    LogCapture log;
    J2ME_VEXU_PackageManager plugin;
    EXPECT_EQ(plugin.moveToPhone(20000, AM_Global::PhoneMemory), 0);
    // errno 13 is EACCES: the directory exists but may not be entered. The double slash is part of
    // the message as it is logged.
    EXPECT_TRUE(log.contains("am_javapackage: moveTophone:: cannot reach " + w.tree.root() +
                             "/diska//.system as user 2000, errno=[13] !"))
        << log.text().constData();
    // The two causes must stay apart in the log: a missing device would send the reader looking
    // for a mount, not for permissions.
    EXPECT_FALSE(log.contains("device not mounted")) << log.text().constData();
    w.expectUnchanged(before);
    EXPECT_EQ(w.user.pending(), 0);
}

}  // namespace
