/*
 * Runs the location and space stage of an install alone, by calling chooseLocation on a manager
 * built straight from source files. LocationFixture prepares the phone tree, the suite and the
 * manager; a test scripts the dialogs, calls run and reads the device, folder, java home and
 * update flag back from the manager. Free space comes from a global figure through a hook, which
 * lets the space tests bring up the Memory Full question and end it again. The last tests follow
 * the AM_Mutex busy flag, which the install holds, gives up around the uninstall offer and must
 * get back before it goes on.
 */
#include "InstalledSuite.h"
#include "ManagerFixture.h"
#include "PhoneTree.h"
#include "ScriptedUser.h"

#include "AM_UninstallManager.h"
#include "install/J2ME_VEXU_Manager.h"
#include "platform/J2ME_VEXU_Device.h"
#include "suite/J2ME_VEXU_MidletSuite.h"

#include "AM_Mutex.h"
#include "AM_SelectFolderDlg.h"
#include "DmtTreeFactory.h"
#include "SETUP_SET_Manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

const char* const kDefaultFolder = "2a58c0d6-05c6-45aa-8938-63059d41a4e9";
const char* const kOperatorFolder = "67dc1191-2928-4938-abce-1a73cb5ce490";
const QList<int> kTickFirst{Qt::Key_Down, Qt::Key_Select};
// The folder chooser starts on its first row.
const QList<int> kFolderSecond{Qt::Key_Down};

// Free bytes the file system would report, per device, while a test runs.
unsigned long g_free = 0xFFFFFFFFul;
// The hook is a plain function and cannot carry state, so the figure sits in a global. The device
// is ignored: every storage reports the same free space.
unsigned long freeSpace(AM_Global::Device)
{
    return g_free;
}

// One install's location stage: a phone tree with the folder rows, a JAR
// (and JAD) of the suite "Game" by Acme, the free-space figure under the
// test's control and no uninstall script left behind.
struct LocationFixture {
    PhoneTree tree;
    std::unique_ptr<SourceSuite> source;
    std::unique_ptr<J2ME_VEXU_MidletSuite> suite;
    std::unique_ptr<J2ME_VEXU_Manager> manager;

    explicit LocationFixture(const QByteArray& jad = QByteArray(), int device = AM_Global::NoDevice,
                             const QByteArray& manifestExtra = QByteArray())
    {
        // The figure outlives a fixture, so each one starts again from 4294967295 bytes. A test
        // that wants little space must set g_free after building its fixture.
        g_free = 0xFFFFFFFFul;
        J2ME_VEXU_SetFreeSpaceHook(freeSpace);
        tree.setState("am", "folders", QStringList{"uid-games", "uid-tools"});
        tree.setState("am", "folder/uid-games/name", "Games");
        tree.setState("am", "folder/uid-tools/name", "Tools");
        source = std::make_unique<SourceSuite>(descriptor("Game", "1.0", "MIDlet-1: Game, , Main\n" + manifestExtra),
                                               jad);
        EXPECT_TRUE(source->write(tree.root() + "/src"));
        suite = std::make_unique<J2ME_VEXU_MidletSuite>(source->jarPath, source->jadPath);
        manager = std::make_unique<J2ME_VEXU_Manager>(source->jarPath, source->jadPath, QString(), QString(),
                                                      static_cast<AM_Global::Device>(device));
    }
    ~LocationFixture()
    {
        J2ME_VEXU_SetFreeSpaceHook(nullptr);
    }
    // Only points the mount path at a file name. makeAbsent has to write the plain file, so a test
    // that takes a device away calls both.
    void noCard() { tree.setEnv("CARD1_MOUNT_PATH", tree.path("/mmc/card-file")); }
    void noMegaSim() { tree.setEnv("MEGASIM1_MOUNT_PATH", tree.path("/mmc/sim-file")); }
    int run(bool interactive) { return manager->chooseLocation(*suite, interactive); }
};

// A device root that is a plain file: nothing can be mounted there.
void makeAbsent(PhoneTree& tree)
{
    PhoneTree::writeFile(tree.path("/mmc/card-file"), "x");
    PhoneTree::writeFile(tree.path("/mmc/sim-file"), "x");
}

QStringList classes(const ScriptedUser& user)
{
    QStringList names;
    for (const ShownDialog& d : user.transcript())
        names.append(d.info.className + ":" + d.info.header);
    return names;
}

TEST(Location, WithoutCardOrMegaSimOnlyTheFolderIsAsked)
{
    struct Case {
        const char* name;
        bool operatorBit;
        QList<ScriptedAnswer> answers;
        QString folder;
        QStringList shown;
    };
    // In the second row the first cancel is taken back with a 0 to Install Cancel, so the folder
    // chooser comes up again and its first row, uid-games, is accepted.
    const Case cases[] = {
        {"folder chosen", false, {{QString(), kFolderSecond, 1}}, "uid-tools", {"AM_SelectFolderDlg:Game"}},
        {"folder cancelled, no, then chosen",
         false,
         {{QString(), {}, 0}, {"Install Cancel", {}, 0}, {QString(), {}, 1}},
         "uid-games",
         {"AM_SelectFolderDlg:Game", "ZMessageDlg:Install Cancel", "AM_SelectFolderDlg:Game"}},
        {"operator folder without a question", true, {}, kOperatorFolder, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocationFixture f;
        makeAbsent(f.tree);
        f.noCard();
        f.noMegaSim();
        SETUP_Utility::setFlexBit(174, c.operatorBit);
        ScriptedUser user(c.answers);
        EXPECT_EQ(f.run(true), 0);
        EXPECT_EQ(f.manager->device, AM_Global::PhoneMemory);
        EXPECT_EQ(f.manager->folder, c.folder);
        EXPECT_EQ(f.manager->javaHome, f.tree.javaHomeFlash());
        EXPECT_FALSE(f.manager->isUpdate);
        EXPECT_EQ(classes(user), c.shown);
    }
}

TEST(Location, DeviceQuestionLoopsUntilAChoiceOrAConfirmedCancel)
{
    struct Case {
        const char* name;
        QList<ScriptedAnswer> answers;
        int result;
        int device;
        QStringList shown;
    };
    const QString chooser = "ZSingleSelectDlg:Choose Location";
    const QString cancel = "ZMessageDlg:Install Cancel";
    const QString folder = "AM_SelectFolderDlg:Game";
    // Continuing without a ticked row is neither a choice nor a cancel, so the chooser returns
    // with no other dialog between. In the last row the device is already set to the card when the
    // folder is cancelled: after 902 the device field may hold a value, and the result alone tells
    // whether to go on.
    const Case cases[] = {
        {"cancel, no, cancel, yes",
         {{QString(), {}, 0}, {"Install Cancel", {}, 0}, {QString(), {}, 0}, {"Install Cancel", {}, 1}},
         902,
         -1,
         {chooser, cancel, chooser, cancel}},
        {"continue with no row ticked asks again",
         {{QString(), {}, 1}, {QString(), kTickFirst, 1}, {QString(), {}, 1}},
         0,
         AM_Global::MegaSim,
         {chooser, chooser, folder}},
        {"card chosen, folder cancelled and confirmed",
         {{QString(), {Qt::Key_Up, Qt::Key_Select}, 1}, {QString(), {}, 0}, {"Install Cancel", {}, 1}},
         902,
         AM_Global::MemoryCard1,
         {chooser, folder, cancel}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocationFixture f;
        // Gives the MegaSIM the same label as the phone, so the first two rows read alike. Ticking
        // the first must still give MegaSim, which shows that the choice goes by the row's
        // position and not by its text.
        DmtTreeFactory::setNode("./DevDetail/Ext/Conf/MegaSIM/MegaSIMName", "Phone");
        ScriptedUser user(c.answers);
        EXPECT_EQ(f.run(true), c.result);
        EXPECT_EQ(f.manager->device, c.device);
        EXPECT_EQ(classes(user), c.shown);
        ASSERT_FALSE(user.transcript().isEmpty());
        EXPECT_EQ(user.transcript().at(0).info.rows, QStringList({"Phone", "Phone", "Removable memory card"}));
    }
}

TEST(Location, UpdatesAndCallerDevicesAskNothing)
{
    struct Case {
        const char* name;
        bool installed;
        int callerDevice;
        bool interactive;
        int device;
        bool update;
    };
    // The second and third rows have the same suite and caller's device and differ only in
    // interactive: with a user present the suite stays on the phone, without one it moves to the
    // card.
    const Case cases[] = {
        {"interactive update stays where the suite is", true, AM_Global::NoDevice, true, AM_Global::PhoneMemory, true},
        {"interactive update ignores the caller's device", true, AM_Global::MemoryCard1, true, AM_Global::PhoneMemory,
         true},
        {"silent update goes to the caller's device", true, AM_Global::MemoryCard1, false, AM_Global::MemoryCard1,
         true},
        {"new suite with a device from the caller", false, AM_Global::MegaSim, true, AM_Global::MegaSim, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocationFixture f(QByteArray(), c.callerDevice);
        if (c.installed) {
            // The helper object is gone before the stage runs, but what it installed stays in the
            // tree, where the update rows find it.
            InstalledSuite old;
            ASSERT_TRUE(old.install());
        }
        // Set beforehand to show that the stage neither asks for a folder nor replaces the
        // caller's one.
        f.manager->folder = "caller-folder";
        ScriptedUser user;
        EXPECT_EQ(f.run(c.interactive), 0);
        EXPECT_EQ(f.manager->device, c.device);
        EXPECT_EQ(f.manager->isUpdate, c.update);
        EXPECT_EQ(f.manager->folder, "caller-folder");
        EXPECT_EQ(f.manager->javaHome, J2ME_VEXU_GetJavaHome(static_cast<AM_Global::Device>(c.device)));
        EXPECT_TRUE(user.transcript().isEmpty());
    }
}

TEST(Location, AnUnmountedTargetGives999)
{
    LocationFixture f(QByteArray(), AM_Global::MemoryCard1);
    makeAbsent(f.tree);
    f.noCard();
    EXPECT_EQ(f.run(false), 999);
}

TEST(Space, NeededBytesFromTheAttributesOrTheJar)
{
    struct Case {
        int programSpace, dataSpace, jarSize, dataSize;
        // -1 stands for an invalid figure. The type is wider than int because the last row needs
        // 4294967294.
        long long needed;
    };
    // With attributes the need is their sum plus 20480: 30000 + 10000 + 20480 = 60480. Without
    // them the JAR decides: at 20480 bytes, size + 20480 and twice the size agree on 40960, and
    // the data size of 1000 makes 41960. The limit for attributes is exact, as INT_MAX - 20480 is
    // accepted and INT_MAX is refused. In the last row the JAR's part stops at INT_MAX instead of
    // growing by 102400.
    const Case cases[] = {
        {30000, 10000, 5, 7, 60480},           // the attributes win over the JAR
        {0, 0, 20480, 1000, 41960},            // small JAR: size + 20480, then the data size
        {0, 0, 50000, 0, 100000},              // middle JAR: twice its size
        {0, 0, 200000, 0, 302400},             // large JAR: size + 102400
        {-1, 0, 100, 0, -1},                   // not a number
        {-1, 1, 100, 0, -1},                   // not a number, though the sum would be 0
        {0, 0, 100, -1, -1},                   // a data size that was not a number
        {INT_MAX, INT_MAX, 1, 1, -1},          // would wrap in int arithmetic
        {INT_MAX, 0, 1, 1, -1},                // a need past what the phone can state
        {INT_MAX - 20480, 0, 1, 1, INT_MAX},
        {0, 0, INT_MAX, INT_MAX, static_cast<long long>(INT_MAX) * 2},  // never wraps to a small need
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.programSpace << "/" << c.dataSpace << "/" << c.jarSize << "/"
                                        << c.dataSize);
        EXPECT_EQ(J2ME_VEXU_Manager::neededSpace(c.programSpace, c.dataSpace, c.jarSize, c.dataSize), c.needed);
    }
}

TEST(Space, BadSpaceAttributesGive906)
{
    // JAD lines, then manifest lines. A size too large for an int is an
    // invalid descriptor, never a small need, wherever it stands.
    const QPair<QByteArray, QByteArray> cases[] = {
        {"Qel-Program-Space-Requirement: lots\n", ""},
        {"Qel-Program-Space-Requirement: 2147483647\nQel-Data-Space-Requirement: 2147483647\n", ""},
        {"Qel-Program-Space-Requirement: 99999999999\n", ""},
        {"Qel-Program-Space-Requirement: 99999999999\nQel-Data-Space-Requirement: 1\n", ""},
        // The record keeps what was read before the failing line: the data
        // space after it was never read.
        {"MIDlet-Data-Size: 99999999999999\nQel-Data-Space-Requirement: 99999999999999\n", ""},
        {"Qel-Data-Space-Requirement: 99999999999999\nMIDlet-Data-Size: 99999999999999\n", ""},
        {"", "MIDlet-Data-Size: 99999999999999\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.first + c.second).constData());
        // The device is given and free space is plentiful, so neither a question nor a lack of
        // room can be the reason for the result.
        LocationFixture f(descriptor("Game", "1.0", "MIDlet-Jar-Size: 1\nMIDlet-Jar-URL: game.jar\n" + c.first),
                          AM_Global::PhoneMemory, c.second);
        ScriptedUser user;
        EXPECT_EQ(f.run(false), 906);
    }
}

TEST(Space, MemoryFullTextsAreExact)
{
    EXPECT_EQ(J2ME_VEXU_Manager::memoryFullText(AM_Global::PhoneMemory, 60480, 10000, 30000),
              "your phone memory is full.\n\nAdditional memory required:60480bytes\nData space:10000bytes\n"
              "Program space:30000bytes\n\nWould you like to delete any existing applications?");
    // Without space attributes the whole block of sizes is left out, the required 41960 bytes
    // included.
    EXPECT_EQ(J2ME_VEXU_Manager::memoryFullText(AM_Global::MemoryCard1, 41960, 0, 0),
              "your memory card is full.\n\nWould you like to delete any existing applications?");
    EXPECT_EQ(J2ME_VEXU_Manager::memoryFullText(AM_Global::MegaSim, 1, 0, 0),
              "your megaSIM card is full.\n\nWould you like to delete any existing applications?");
}

// Java suites in the main menu, one on each storage device, and an
// application of another kind: which of them the uninstall offer lists
// shows the kind and device masks it was given.
void presetApps(PhoneTree& tree)
{
    const struct {
        const char* uid;
        int kind;
        // on-1 and other share device 1 and differ in kind, so an offer for the phone that ignored
        // the kind would list both.
        int device;
    } apps[] = {{"on-1", 5, 1}, {"on-2", 5, 2}, {"on-5", 5, 5}, {"other", 4, 1}};
    QStringList uids;
    for (const auto& a : apps) {
        uids << a.uid;
        tree.setState("am", QString("app/%1/appType").arg(a.uid), a.kind);
        tree.setState("am", QString("app/%1/type").arg(a.uid), a.kind == 5 ? 2 : 1);
        tree.setState("am", QString("app/%1/javaID").arg(a.uid), 600 + a.device);
        tree.setState("am", QString("app/%1/device").arg(a.uid), a.device);
        tree.setState("am", QString("app/%1/name").arg(a.uid), a.uid);
    }
    tree.setState("am", "uids", uids);
}

TEST(Space, MemoryFullOffersTheUninstallWithTheFlagReleasedAroundIt)
{
    struct Case {
        const char* name;
        int device;
        bool interactive;
        int freeAfterOffer;  // 1: the last offer frees enough room
        QList<int> answers;  // to the Memory Full question
        int result;
        int offers;
        const char* listed;  // the application the offer lists
    };
    // After an agreed offer the space is measured again, and the question returns until there is
    // room or the user declines. Agreed with nothing freed therefore takes two answers and one
    // offer; agreed twice has two offers, and the second frees the room.
    const Case cases[] = {
        {"declined at once", AM_Global::MemoryCard1, true, 0, {0}, 901, 0, ""},
        {"agreed, nothing freed, then declined", AM_Global::MemoryCard1, true, 0, {1, 0}, 901, 1, "on-2"},
        {"agreed twice, freed the second time", AM_Global::MegaSim, false, 1, {1, 1}, 0, 2, "on-5"},
        {"asked also when silent", AM_Global::PhoneMemory, false, 0, {0}, 901, 0, ""},
        {"agreed once, enough afterwards", AM_Global::PhoneMemory, true, 1, {1}, 0, 1, "on-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocationFixture f(descriptor("Game", "1.0",
                                     "MIDlet-Jar-Size: 1\nMIDlet-Jar-URL: game.jar\n"
                                     "Qel-Program-Space-Requirement: 30000\nQel-Data-Space-Requirement: 10000\n"),
                          c.device);
        presetApps(f.tree);
        // One byte less than the need of 30000 + 10000 + 20480 = 60480. The offer that frees room
        // sets exactly 60480, so a free space equal to the need is enough.
        g_free = 60479;
        QList<bool> flagHeld;  // the offer holds the busy flag while it runs
        ASSERT_TRUE(AM_Mutex::setBusy()) << "the plug-in holds the flag for the install";
        ScriptedUser user;
        // Each yes to Memory Full is followed by the uninstall list, so its answer is queued right
        // behind; a no ends the stage.
        for (int a : c.answers) {
            user.answer(a, "Memory Full");
            if (a == 1) {
                // The offer: looked at, then closed without deleting.
                user.answer(0, "Delete").setMeanwhile([&] {
                    flagHeld.append(AM_Mutex::isBusy());
                    if (c.freeAfterOffer != 0 && flagHeld.size() == c.offers)
                        g_free = 60480;
                });
            }
        }
        EXPECT_EQ(f.run(c.interactive), c.result);
        ASSERT_EQ(flagHeld.size(), c.offers);
        for (bool held : flagHeld)
            EXPECT_TRUE(held);
        QList<QStringList> listed;
        for (const ShownDialog& d : user.transcript())
            if (d.info.className == "AM_UninstallAppDlg")
                listed.append(d.info.rows);
        ASSERT_EQ(listed.size(), c.offers);
        for (const QStringList& rows : listed)
            EXPECT_EQ(rows, QStringList{c.listed});
        EXPECT_TRUE(AM_Mutex::isBusy()) << "the install has the flag back";
        ASSERT_EQ(user.transcript().size(), c.answers.size() + c.offers);
        const ZDialogInfo& info = user.transcript().at(0).info;
        EXPECT_EQ(info.header, "Memory Full");
        EXPECT_EQ(info.text, J2ME_VEXU_Manager::memoryFullText(c.device, 60480, 10000, 30000));
    }
}

TEST(Space, TheFlagTakenByAnotherProgramDuringTheOfferStopsTheInstall)
{
    LocationFixture f(QByteArray(), AM_Global::PhoneMemory);
    presetApps(f.tree);
    g_free = 0;
    ASSERT_TRUE(AM_Mutex::setBusy());
    ScriptedUser user;
    user.answer(1, "Memory Full");
    // While the offer is up another program waits for the flag, and takes it
    // the moment the offer gives it back.
    user.answer(0, "Delete");
    // Set while the offer is open and not before run: the install gives up its own hold to let the
    // offer start, and that release must not be the one taken.
    user.setMeanwhile([&] { f.tree.setState("appbase", "takenOnRelease", true); });
    EXPECT_EQ(f.run(false), 999);
    EXPECT_EQ(user.transcript().size(), 2);
}

TEST(Space, AnOfferThatFindsTheFlagTakenShowsTheBusyNotice)
{
    // The install must release its own hold, or the offer could never run:
    // with the flag held by someone else the offer shows the busy notice.
    LocationFixture f(QByteArray(), AM_Global::PhoneMemory);
    presetApps(f.tree);
    g_free = 0;
    ScriptedUser user;
    // Nothing is freed, so the question comes a second time and is declined, which gives 901.
    user.answer(1, "Memory Full").answer(0, "Delete").answer(0, "Memory Full");
    ASSERT_TRUE(AM_Mutex::setBusy());
    EXPECT_EQ(f.run(false), 901);
    EXPECT_EQ(user.transcript().size(), 3);
    EXPECT_EQ(user.transcript().at(1).info.className, "AM_UninstallAppDlg");
    // The stage returned holding the flag. It is released and taken again so that the test itself
    // now plays the other program.
    AM_Mutex::setNotBusy();
    AM_UninstallManager manager;
    ASSERT_TRUE(AM_Mutex::setBusy());
    user.answer(1, "System busy");
    // The refused call must report false and add one dialog, the notice, to the three of the
    // install.
    EXPECT_FALSE(manager.performUninstall(4, 2));
    EXPECT_EQ(user.transcript().size(), 4) << "the busy notice, and no offer";
}

}  // namespace
