// The plug-in's install: the busy flag, the location from the flags word, the
// main-menu entry of a new or updated suite, the result the user sees and
// the caller gets, the over-the-air reports, the source files consumed.
#include "plugin/J2ME_VEXU_PackageManager.h"

#include "InstallScenario.h"
#include "OutputCapture.h"
#include "PhoneTree.h"
#include "PushDaemon.h"
#include "ScriptedUser.h"

#include "platform/J2ME_VEXU_Device.h"
#include "store/J2ME_VEXU_AuxQueue.h"

#include "AM_AppRegistryEntry.h"
#include "AM_AppStore.h"
#include "AM_Mutex.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

// No bit of 0x0F00 is set, so the install counts as one without a location. It then shows its
// dialogs to the user, and the tests have to script the answers.
constexpr short kNoLocation = 0x0000;
// 0x0100 marks the location as given, 3 is the phone and the folder bits are 0, the default
// folder. With 0x0113 in its place the folder bits name Games.
constexpr short kPhone = 0x0103;
// The parent folder uid expected in the entry when the flags give no folder, whether or not they
// give a location.
const char* const kDefaultFolder = "2a58c0d6-05c6-45aa-8938-63059d41a4e9";

// The fourteen arguments of one call of the application manager's install.
struct Call {
    QString jar, jad, jarUrl, jadUrl = "http://h/game.jad";
    // The numbers start at -100, a value none of the tests expects from an install, so an output
    // that was not written stands out.
    int result = -100;
    QString notifyUrl, name, vendor;
    // The list goes in with one element so that the test can see whether the install leaves the
    // caller's content alone.
    QList<QString> list = {"kept"};
    int timeout = 0;
    QList<QString> reports;
    QString nextUrl;
    int suiteId = -100;
    int installed = -100;

    void run(J2ME_VEXU_PackageManager& pm, short flags)
    {
        // The return value says whether the suite was installed, 1 or 0, while the code for the
        // caller comes back through the result argument. Both are kept because the tests check
        // that they agree.
        installed = pm.install(jar, jad, jarUrl, jadUrl, result, notifyUrl, name, vendor, list, timeout, reports,
                               nextUrl, suiteId, flags);
    }
};

// One pending report of the notification store, as it stands.
struct Report {
    int result = 0;
    int times = 0;
};

// Looks up one report by its type, name and URL, with the vendor fixed to that of the sample
// suite. A report of another vendor would therefore not be found. No value means that the store
// holds no such report.
std::optional<Report> report(int type, const QString& name, const QString& url)
{
    Report r;
    if (J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_QUERY, type, 2, "AES", "AES", "AES", 0, name, "Acme", url, r.result,
                                     r.times) != VEXU_AUX_FOUND)
        return std::nullopt;
    return r;
}

// Returns nothing because the ASSERT macros need a void function. A failure inside ends this
// helper but not the test that called it.
void queueDeleteReport(const QString& name, int times)
{
    int code = 912;
    ASSERT_EQ(J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_ADD, VEXU_AUX_TYPE_DELETE, 2, "AES", "AES", "AES", 0, name,
                                           "Acme", "http://h/deleted/" + name, code, times),
              VEXU_AUX_DONE);
}

// A phone for one install: the registry stand-ins, the push daemon, the
// Untrusted policy, and neither card in, so that an install without a
// location goes to the phone memory without asking where.
struct Phone {
    Phone()
    {
        // The install's progress dialog is a widget, shown or not.
        ScriptedUser::ensureApplication();
        // A constructor cannot use the ASSERT macros, so a failed preparation is recorded here and
        // the test still runs on.
        EXPECT_TRUE(daemon.start());
        EXPECT_TRUE(writeUntrustedPolicy(tree.root()));
        EXPECT_TRUE(QDir().mkpath(tree.javaHomeFlash()));
        tree.removeCard("CARD1_MOUNT_PATH");
        tree.removeCard("MEGASIM1_MOUNT_PATH");
    }

    // Writes the suite under the tree's /src/<dir> and installs it.
    Call install(SampleSuite& suite, short flags, const QString& dir = QStringLiteral("src"))
    {
        // A fresh set of arguments for each install, so that no output of an earlier one on the
        // same phone can pass for a new value.
        Call call;
        // Writing the suite comes first because the paths of the JAR and the JAD are read from it
        // straight afterwards. Two installs on one phone use different directories to keep their
        // sources apart.
        EXPECT_TRUE(suite.write(tree.root() + "/" + dir));
        call.jar = suite.jarPath;
        call.jad = suite.jadPath;
        call.run(pm, flags);
        // The push daemon works beside the test. Waiting here lets it finish what the install
        // handed to it before the test looks at the results or takes the phone down.
        daemon.waitUntilIdle();
        return call;
    }

    QString home(int id) const
    {
        // The ID is padded to five digits: suite 500 lives in MIDlet00500.
        return tree.javaHomeFlash() + QString::asprintf("/DownloadApps/MIDlet%05d", id);
    }

    // The order of these members counts. They are destroyed from the last to the first, so the
    // plug-in object goes before the daemon, and the directory tree they work in goes last.
    PhoneTree tree;
    PushDaemon daemon;
    J2ME_VEXU_PackageManager pm;
};

// The uid of the only entry of the main menu, or empty.
QString onlyEntry()
{
    const QStringList uids = AM_AppStore::uids();
    // Empty also when there are several entries, so a caller that checks for a uid has shown that
    // there is exactly one.
    return uids.size() == 1 ? uids.first() : QString();
}

// The code for the caller depends on the flags. An unsupported push protocol gives 972 when a
// location is given, without a dialog, but 908 when none is given and the user has seen the
// message. A busy system gives 999 in both cases and shows a dialog even with a location.
TEST(PluginInstall, ResultsShownAndGivenBack)
{
    struct Case {
        const char* name;
        short flags;
        bool busy;
        QStringList push;
        bool installTwice;      // the JAR alone of an older version again
        bool runningUpdate;     // an update of the suite the VM runs
        QStringList answers;    // dialogs answered with the left key, in order
        int result;
        int installed;
    };
    // A registration for a socket, used to make the install fail because its protocol is not
    // supported.
    const QStringList pushUnknown = {"socket://:80, a.Game, *"};
    const Case cases[] = {
        {"no location, installed", kNoLocation, false, {}, false, false, {"not a signed application", "Main Menu"}, 900, 1},
        {"location given, installed", kPhone, false, {}, false, false, {}, 900, 1},
        {"busy, no location", kNoLocation, true, {}, false, false, {"System busy", "Installation failed."}, 999, 0},
        {"busy, location given", kPhone, true, {}, false, false, {"System busy"}, 999, 0},
        {"push protocol, no location", kNoLocation, false, pushUnknown, false, false,
         {"not a signed application", "Main Menu", "protocol is not supported"}, 908, 0},
        {"push protocol, location given", kPhone, false, pushUnknown, false, false, {}, 972, 0},
        {"newer version installed, no location", kNoLocation, false, {}, true, false,
         {"already exists on your phone"}, 999, 0},
        {"running suite, no location", kNoLocation, false, {}, false, true,
         {"not a signed application", "while the application is running"}, 999, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Phone phone;
        // Both of these cases need a suite that is already on the phone. It is installed with a
        // location, so this preparation asks nothing and the scripted user can be set up later for
        // the second install alone.
        if (c.installTwice || c.runningUpdate) {
            SampleSuite first;
            if (c.installTwice)
                first.version = "2.0";
            const Call call = phone.install(first, kPhone, "src/first");
            ASSERT_EQ(call.result, 900);
            // The file holds the ID of the suite the VM is running. It can be written only after
            // the first install, which decides that ID, and it must be there before the update
            // begins.
            if (c.runningUpdate)
                PhoneTree::writeFile(phone.tree.path("/tmp/.javarunningid"), QByteArray::number(call.suiteId) + "\n");
        }
        SampleSuite suite;
        suite.push = c.push;
        // An older JAR alone is refused from its manifest (956).
        suite.withJad = !c.installTwice;
        if (c.runningUpdate)
            suite.version = "2.0";
        // The test takes the flag itself, in place of another install in progress, and has to give
        // it back below so that it does not stay set for the next case.
        if (c.busy) {
            ASSERT_TRUE(AM_Mutex::setBusy());
        }
        // The answers must be waiting before the install starts, since its dialogs come up during
        // the call.
        ScriptedUser user;
        for (const QString& match : c.answers)
            user.answer(1, match);
        const Call call = phone.install(suite, c.flags);
        EXPECT_EQ(call.result, c.result);
        EXPECT_EQ(call.installed, c.installed);
        // No pending answer means that every expected dialog came, and the size of the transcript
        // means that no other one did. Either check alone would miss half of the errors.
        EXPECT_EQ(user.pending(), 0);
        EXPECT_EQ(user.transcript().size(), c.answers.size());
        // The name and the vendor are filled in even when the install is turned away as busy or
        // fails, so the caller can still say which suite it was about.
        EXPECT_EQ(call.name, "Game");
        EXPECT_EQ(call.vendor, "Acme");
        EXPECT_EQ(call.list, QList<QString>{"kept"});
        if (c.busy) {
            EXPECT_TRUE(AM_Mutex::isBusy()) << "the flag stays with whoever holds it";
            AM_Mutex::setNotBusy();
            EXPECT_TRUE(call.notifyUrl.isEmpty());
        } else {
            EXPECT_FALSE(AM_Mutex::isBusy()) << "the install gives the flag back";
            // The notification URL comes from the JAD, so the case that installs the JAR alone has
            // none. The busy case has none either, although its suite has a JAD.
            EXPECT_EQ(call.notifyUrl, suite.withJad ? "http://h/notify" : "");
        }
        EXPECT_EQ(QFileInfo::exists(suite.jarPath), c.installed == 0) << "a successful install consumes its source";
    }
}

TEST(PluginInstall, ANewSuiteGetsItsEntryInTheFolderTheFlagsName)
{
    struct Case {
        const char* name;
        short flags;
        // With this switch on, the entry goes to the operator's folder even though the flags
        // 0x0113 name Games: the switch wins over the folder bits.
        bool operatorSwitch;
        const char* folder;
    } cases[] = {
        {"no location", kNoLocation, false, kDefaultFolder},
        {"phone, default folder", kPhone, false, kDefaultFolder},
        {"phone, Games", 0x0113, false, "67dc1191-2928-4938-abce-1a73cb5ce490"},
        {"phone, operator's folder", 0x0113, true, "TVRNFlexBitGroup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Phone phone;
        phone.tree.setState("appbase", "tvrnFlexBit", c.operatorSwitch);
        ScriptedUser user;
        // An install without a location brings up two dialogs, one about the missing signature and
        // one about the main menu. With a location there is none to answer.
        if (c.flags == kNoLocation)
            user.answer(1, "not a signed application").answer(1, "Main Menu");
        SampleSuite suite;
        const Call call = phone.install(suite, c.flags);
        ASSERT_EQ(call.result, 900);
        // The first suite in an empty phone memory gets the ID 500. The directory and the Java ID
        // of the entry follow from it.
        EXPECT_EQ(call.suiteId, 500);
        const QString uid = onlyEntry();
        ASSERT_FALSE(uid.isEmpty());
        // The object keeps what the last install did in its own fields, and these must agree with
        // the entry in the registry.
        EXPECT_EQ(phone.pm.installedUid, uid);
        EXPECT_EQ(phone.pm.lastJavaId, 500);
        EXPECT_EQ(phone.pm.targetDevice, AM_Global::PhoneMemory);
        AM_JavaAppRegistryEntry entry;
        AM_AppStore::read(uid, entry);
        EXPECT_EQ(entry.javaID, 500);
        EXPECT_EQ(entry.name, "Game");
        EXPECT_EQ(entry.directory, phone.home(500));
        EXPECT_EQ(entry.bigIcon, "Files/suiteicon.png");
        EXPECT_EQ(entry.smallIcon, "Files/suiteicon.png");
        EXPECT_GT(entry.size, 0);
        EXPECT_EQ(entry.parentFolderUid, c.folder);
        EXPECT_EQ(entry.device, AM_Global::PhoneMemory);
        EXPECT_TRUE(entry.isShared);
        EXPECT_TRUE(entry.isErasable);
        EXPECT_FALSE(entry.isLockEnabled);
        EXPECT_FALSE(entry.isPreloaded);
        // The engine copied the files from outside the phone memory: the
        // install removes the sources.
        EXPECT_TRUE(QFileInfo::exists(phone.home(500) + "/Files/game.jar"));
        EXPECT_FALSE(QFileInfo::exists(suite.jarPath));
        EXPECT_FALSE(QFileInfo::exists(suite.jadPath));
    }
}

TEST(PluginInstall, ANewSuiteWhoseEntryCannotBeAddedIsRemovedAgain)
{
    Phone phone;
    // The add is the last thing that can still fail here: the files are already in place when the
    // registry refuses the entry.
    phone.tree.setState("am", "addResult", 3);
    SampleSuite suite;
    const Call call = phone.install(suite, kPhone);
    EXPECT_EQ(call.result, 999);
    EXPECT_EQ(call.installed, 0);
    // Without an entry the user could not reach the suite, so a new one is undone completely, with
    // its directory and its line in the index. An update in the same situation is kept.
    EXPECT_FALSE(QFileInfo::exists(phone.home(500)));
    EXPECT_EQ(PhoneTree::readFile(phone.tree.javaHomeFlash() + "/JAMInfo/index"), QByteArray());
    EXPECT_TRUE(AM_AppStore::uids().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(suite.jarPath)) << "a failed install leaves its source";
    EXPECT_FALSE(AM_Mutex::isBusy());
}

// An update replaces a suite the user already has, with its data, so a registry failure must not
// undo it. The install still gives 900, and what changes is the set of registry calls: an entry
// that can be read is modified, one that cannot is added anew, and without an object in the menu
// no entry call is made.
TEST(PluginInstall, AnUpdateStandsWhateverBecomesOfItsEntry)
{
    struct Case {
        const char* name;
        // Several switches are separated by commas. Each is set to 5, a failure, after the first
        // version has been installed without trouble.
        const char* failing;   // registry switches set for the update
        bool entryRemoved;     // the main-menu object was deleted meanwhile
        QStringList calls;     // the registry calls of the update
        const char* logLine;
    } cases[] = {
        {"entry modified", nullptr, false, {"get $uid", "modify $uid"}, nullptr},
        {"modification refused", "modifyResult", false, {"get $uid", "modify $uid"}, nullptr},
        {"entry unreadable: a new one", "getResult", false, {"get $uid", "add Game"}, nullptr},
        {"entry unreadable, add refused", "getResult,addResult", false, {"get $uid", "add Game"},
         "add app registry entry of updated suite 500 failed, the update stands"},
        {"no main-menu object", nullptr, true, {},
         "UPDATE installed java,getInstalledJavaUid by javaID=[500] failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Phone phone;
        SampleSuite v1;
        // The first version names an address for delete reports. If the update were carried out as
        // a removal and a new install, a report to this address would be queued, and the check
        // below would find it.
        v1.extraJad = "MIDlet-Delete-Notify: http://h/deleted\n";
        ASSERT_EQ(phone.install(v1, kPhone, "src/v1").result, 900);
        const QString uid = onlyEntry();
        ASSERT_FALSE(uid.isEmpty());
        // Stands for data the suite has saved. It must be readable after the update, which shows
        // that the directory was not emptied.
        PhoneTree::writeFile(phone.home(500) + "/rms/scores.db", "high scores");
        if (c.entryRemoved)
            AM_AppStore::remove(uid);
        if (c.failing != nullptr)
            for (const QString& key : QString(c.failing).split(','))
                phone.tree.setState("am", key, 5);
        // Forgets the calls of the first install and of the removal above, so that the list holds
        // those of the update alone.
        AM_AppStore::clearCalls();

        // The copy keeps the name, the vendor and the extra JAD line. The version alone is raised,
        // which makes this an update of the same suite.
        SampleSuite v2 = v1;
        v2.version = "2.0";
        LogCapture log;
        const Call update = phone.install(v2, kPhone, "src/v2");
        EXPECT_EQ(update.result, 900);
        EXPECT_EQ(update.installed, 1);
        EXPECT_EQ(update.suiteId, 500);
        EXPECT_EQ(PhoneTree::readFile(phone.home(500) + "/rms/scores.db"), "high scores");
        EXPECT_TRUE(PhoneTree::readFile(phone.tree.javaHomeFlash() + "/JAMInfo/index").contains("||Game||Acme||2.0||"));
        EXPECT_FALSE(report(VEXU_AUX_TYPE_DELETE, "Game", "http://h/deleted").has_value())
            << "no delete report for a suite that stays";
        QStringList calls = AM_AppStore::calls();
        // Initialisations are dropped from the list because the test is about the calls that touch
        // an entry.
        calls.removeAll("init");
        // The uid is made up by the registry at the first install, so the table holds a
        // placeholder that is filled in here. The replacement works on a copy, as the table itself
        // is const.
        EXPECT_EQ(calls, QStringList(c.calls).replaceInStrings("$uid", uid));
        if (c.logLine != nullptr) {
            EXPECT_TRUE(log.contains(c.logLine)) << log.text().constData();
        }
        // The content of the entry is checked just for the case without a failure. In the others
        // it may be missing, out of date or unreadable.
        if (c.failing == nullptr && !c.entryRemoved) {
            AM_JavaAppRegistryEntry entry;
            AM_AppStore::read(uid, entry);
            EXPECT_EQ(entry.directory, phone.home(500));
            EXPECT_EQ(entry.name, "Game");
            EXPECT_EQ(phone.pm.installedUid, uid);
        }
    }
}

// A suite on the memory card updated onto the phone gets a new ID there; its
// main-menu entry follows it, and none is left on the old ID.
TEST(PluginInstall, AnUpdateOntoAnotherDeviceTakesItsEntryAlong)
{
    struct Case {
        const char* name;
        const char* failing;  // registry switch set for the update
        // A refused modification has other consequences here than for an update in place. There
        // the old entry still names the right ID and directory and can stay. Here it would point
        // to the copy removed from the card, so it is taken out and a new one is added.
        QStringList calls;    // the registry calls of the update
    } cases[] = {
        {"entry moved", nullptr, {"get $uid", "modify $uid"}},
        {"modification refused: a new entry", "modifyResult", {"get $uid", "modify $uid", "remove $uid", "add Game"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Phone phone;
        // The phone starts without cards, so the first one is put in before the suite can be
        // installed on it.
        phone.tree.setEnv("CARD1_MOUNT_PATH", phone.tree.root() + "/mmc/mmca1");
        SampleSuite v1;
        const Call first = phone.install(v1, 0x0100 | VEXU_LOCATION_DEVICE_CARD1, "src/v1");
        ASSERT_EQ(first.result, 900);
        // IDs on the card start at 20000 and those of the phone at 500, so the suite cannot keep
        // its ID when it changes the device.
        ASSERT_GE(first.suiteId, 20000);
        const QString uid = onlyEntry();
        AM_JavaAppRegistryEntry before;
        AM_AppStore::read(uid, before);
        ASSERT_EQ(before.device, AM_Global::MemoryCard1);
        // Set after the first install, which must get its entry normally, and before the update
        // that is to meet the failure.
        if (c.failing != nullptr)
            phone.tree.setState("am", c.failing, 5);
        AM_AppStore::clearCalls();

        SampleSuite v2 = v1;
        v2.version = "2.0";
        const Call update = phone.install(v2, kPhone, "src/v2");
        ASSERT_EQ(update.result, 900);
        EXPECT_EQ(update.installed, 1);
        EXPECT_EQ(update.suiteId, 500);
        // The directory was read from the entry before the update, because afterwards no entry
        // names it any more.
        EXPECT_FALSE(QFileInfo::exists(before.directory)) << "the card's copy is gone";
        QStringList calls = AM_AppStore::calls();
        calls.removeAll("init");
        EXPECT_EQ(calls, QStringList(c.calls).replaceInStrings("$uid", uid));

        const QStringList uids = AM_AppStore::uids();
        ASSERT_EQ(uids.size(), 1) << "one entry, for the updated suite";
        AM_JavaAppRegistryEntry entry;
        AM_AppStore::read(uids.first(), entry);
        // The ID, the device and the directory have to change together. An entry with the new ID
        // and the old directory would open nothing.
        EXPECT_EQ(entry.javaID, 500);
        EXPECT_EQ(entry.device, AM_Global::PhoneMemory);
        EXPECT_EQ(entry.directory, phone.home(500));
        EXPECT_EQ(entry.name, "Game");
        // Holds for both ways: after a move this is the old uid, after the remove and add it is
        // the new one.
        EXPECT_EQ(phone.pm.installedUid, uids.first());
    }
}

// The server is told the same code as the caller. For the refused push this is 908, the code after
// the user has seen the dialog, and not the 972 that an install with a location gives for the same
// suite.
TEST(PluginInstall, TheInstallReportIsQueuedWithTheResultTheCallerGets)
{
    struct Case {
        const char* name;
        QStringList push;
        QStringList answers;
        int result;
    } cases[] = {
        {"installed", {}, {"not a signed application", "Main Menu"}, 900},
        {"push refused", {"socket://:80, a.Game, *"}, {"not a signed application", "Main Menu", "protocol is not supported"}, 908},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Phone phone;
        ScriptedUser user;
        for (const QString& match : c.answers)
            user.answer(1, match);
        SampleSuite suite;
        suite.push = c.push;
        ASSERT_EQ(phone.install(suite, kNoLocation).result, c.result);
        // The suite's JAD names this URL. Together with the name and the vendor it is the key
        // under which the report is stored.
        const std::optional<Report> queued = report(VEXU_AUX_TYPE_INSTALL, "Game", "http://h/notify");
        ASSERT_TRUE(queued.has_value());
        EXPECT_EQ(queued->result, c.result);
        // A new report starts with the full number of attempts.
        EXPECT_EQ(queued->times, VEXU_AUX_DEFAULT_POST_TIMES);
    }
}

TEST(PluginInstall, ASuiteWithoutInstallNotifyQueuesNoReport)
{
    Phone phone;
    SampleSuite suite;
    // The address for install reports stands in the JAD, so an install from the JAR alone has
    // nowhere to send one. It still succeeds, and the log notes the missing value.
    suite.withJad = false;
    LogCapture log;
    const Call call = phone.install(suite, kPhone);
    ASSERT_EQ(call.result, 900);
    EXPECT_TRUE(call.notifyUrl.isEmpty());
    QList<QString> installReports;
    // The report is looked for by listing the whole type, since a query would need the URL that is
    // missing here.
    J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_LIST, VEXU_AUX_TYPE_INSTALL, 2, installReports);
    EXPECT_TRUE(installReports.isEmpty());
    EXPECT_TRUE(log.contains("Aux[javapack]: MIDlet-Vendor/name/installurlnotifyreal = null !!"));
}

TEST(PluginInstall, EveryPendingDeleteReportIsCountedDownOnce)
{
    Phone phone;
    // The two reports differ in the attempts left. One install takes one from each: 3 becomes 2
    // and the report stays, 1 becomes 0 and the report goes.
    queueDeleteReport("Old", 3);
    queueDeleteReport("Last", 1);
    SampleSuite suite;
    const Call call = phone.install(suite, kPhone);
    ASSERT_EQ(call.result, 900);
    // A report takes four strings in the list, so the two queued above make 8. The one whose
    // attempts run out is still among them, because the list is taken before the count goes down.
    EXPECT_EQ(call.reports.size(), 8) << "the reports as they stood before the install";
    const std::optional<Report> old = report(VEXU_AUX_TYPE_DELETE, "Old", "http://h/deleted/Old");
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(old->times, 2);
    EXPECT_FALSE(report(VEXU_AUX_TYPE_DELETE, "Last", "http://h/deleted/Last").has_value())
        << "a report whose attempts ran out is removed";
}

TEST(PluginInstall, TheIbpReportOfTheLocalEntryCarriesTheCoreResult)
{
    Phone phone;
    SampleSuite suite;
    ASSERT_TRUE(suite.write(phone.tree.root() + "/src"));
    // These two fields choose the way of the local entry, where the install is not called by the
    // application manager and the JAR was saved over the air. They have to be set before the call.
    phone.pm.viaAppManager = false;
    phone.pm.jarOtaSaved = true;
    // A retry count of 0 counts as none given, and the report then gets 21 attempts.
    phone.tree.setState("settings", "SYS_JAVA/Ota-Post-Times", 0);
    int result = 0, timeout = 0, suiteId = 0;
    QString notifyUrl, nextUrl, name, vendor;
    QList<QString> reports, list;
    // This is the longer form of the install. Its arguments come in another order, with the name,
    // the vendor and the list after the suite ID, so the helper for the other form cannot be used.
    EXPECT_EQ(phone.pm.install(suite.jarPath, suite.jadPath, QString(), QString(), result, notifyUrl, timeout, reports,
                               nextUrl, suiteId, name, vendor, list, true, true, kPhone),
              1);
    const std::optional<Report> queued = report(VEXU_AUX_TYPE_INSTALL, "Game", "http://h/notify");
    ASSERT_TRUE(queued.has_value());
    EXPECT_EQ(queued->result, 900);
    EXPECT_EQ(queued->times, 21) << "no retry count from the platform";
}

TEST(SaveIbpPostData, NeedsNameVendorAndUrl)
{
    PhoneTree tree;
    // The report store keeps its data below this directory, which has to exist before the first
    // report is saved.
    ASSERT_TRUE(QDir().mkpath(tree.javaHomeFlash()));
    struct Case {
        QString name, vendor, url;
        bool queued;
    } cases[] = {
        {"Game", "Acme", "http://h/notify", true},
        {"", "Acme", "http://h/notify", false},
        {"Game", "", "http://h/notify", false},
        {"Game", "Acme", "", false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.name + "/" + c.vendor + "/" + c.url));
        // Saved as a number and listed as text: the code 907 comes back as the string "907", the
        // last of the four.
        int code = 907;
        saveIBPPostData(code, c.url, c.name, c.vendor);
        QList<QString> listed;
        J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_LIST, VEXU_AUX_TYPE_INSTALL, 2, listed);
        // One report gives four strings, and a call with any of the three values empty must add
        // none.
        EXPECT_EQ(listed.size(), c.queued ? 4 : 0);
        if (c.queued) {
            EXPECT_EQ(listed, (QList<QString>{"http://h/notify", "Game", "Acme", "907"}));
            // The cases share one tree, so the queued report is removed again. Left in place, it
            // would be listed in the next case, which expects nothing.
            int removedCode = 0, times = 0;
            J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_REMOVE, VEXU_AUX_TYPE_INSTALL, 2, "AES", "AES", "AES", 0,
                                         c.name, c.vendor, c.url, removedCode, times);
        }
    }
}

TEST(ClearInstallMarker, RemovesTheMarkerOfItsKindOnly)
{
    PhoneTree tree;
    const QString jamInfo = tree.midpHome() + "/JAMInfo";
    for (bool isUpdate : {false, true}) {
        SCOPED_TRACE(isUpdate);
        // Both markers are written in each round, so the one that must stay is known to have been
        // there before the call.
        ASSERT_TRUE(PhoneTree::writeFile(jamInfo + "/.installingid", "500"));
        ASSERT_TRUE(PhoneTree::writeFile(jamInfo + "/.updatingid", "500"));
        // False removes the marker of an install and true that of an update. Taking the wrong one
        // would leave the finished operation looking as if it were still under way.
        clearInstallMarker(isUpdate);
        EXPECT_EQ(QFileInfo::exists(jamInfo + "/.updatingid"), !isUpdate);
        EXPECT_EQ(QFileInfo::exists(jamInfo + "/.installingid"), isUpdate);
    }
    clearInstallMarker(false);  // nothing there: nothing happens
}

TEST(MemoryFull, TheTargetDevicesTextWithTheSpacesAsked)
{
    struct Case {
        const char* name;
        int device;
        // The figures are shown when a device is set and both spaces are known. One space of 0, or
        // no device, leaves the first sentence alone.
        int programSpace, dataSpace;
        const char* text;
    } cases[] = {
        {"no device", AM_Global::NoDevice, 100, 200, "Your phone memory is full."},
        {"memory card with spaces", AM_Global::MemoryCard1, 100, 200,
         "your memory card is full.\n\nAdditional memory required:20780bytes\nData space:200bytes\n"
         "Program space:100bytes"},
        {"MegaSIM, one space missing", AM_Global::MegaSim, 100, 0, "your megaSIM card is full."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUser user;
        user.answer(1, "Memory Full");
        J2ME_VEXU_PackageManager pm;
        // The fields are set by hand here. The message takes its text from them and not from
        // arguments, so they must be filled before the call.
        pm.targetDevice = c.device;
        pm.programSpace = c.programSpace;
        pm.dataSpace = c.dataSpace;
        // The needed space is the two spaces plus 20480 bytes: 100 + 200 + 20480 gives the 20780
        // in the expected text.
        pm.neededSpace = c.programSpace + c.dataSpace + 20480;
        pm.showMemoryFull();
        // Checked with ASSERT because the next line reads the first dialog, which would not exist
        // if none had come up.
        ASSERT_EQ(user.transcript().size(), 1);
        EXPECT_EQ(user.transcript().at(0).info.text, c.text);
    }
}

}  // namespace
