// The install engine's entry points: the result mapping, the refusals made
// before any install object exists, what is handed back to the caller, and
// the preload of one factory suite.
#include "InstallScenario.h"
#include "OutputCapture.h"
#include "PhoneTree.h"
#include "PushDaemon.h"
#include "ScriptedUser.h"

#include "install/J2ME_VEXU_InstallEntry.h"
#include "platform/J2ME_VEXU_Device.h"
#include "store/J2ME_VEXU_AuxQueue.h"

#include "SETUP_SET_Manager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

// Success has two spellings on the engine's side, 0 and 900, and both come out as 900. Other codes
// either pass unchanged or collapse into 999, and the rows sit on both sides of the edges: 913
// passes and 914 becomes 999, 973 passes and 974 does not. Negative values and codes such as 1605
// and 1801 also give 999, while 1901 keeps its number.
TEST(InstallResultCode, EngineResultsMapToInstallResults)
{
    const struct {
        int engine;
        int result;
    } rows[] = {
        {0, 900},      {900, 900},  {901, 901},  {907, 907},  {912, 912},  {913, 913},  {914, 999},
        {899, 999},    {951, 999},  {953, 999},  {956, 956},  {965, 965},  {970, 970},  {971, 971},
        {972, 972},    {973, 973},  {974, 999},  {1605, 999}, {1901, 1901}, {-1, 999},  {-2, 999},
        {-6, 999},     {-7, 999},   {1801, 999},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.engine);
        EXPECT_EQ(J2ME_VEXU_InstallResultCode(row.engine), row.result);
    }
}

// The twenty arguments of one J2ME_VEXU_Install_New call.
struct EntryCall {
    // Many of these members start with values that the tests do not expect back: an id of 7, the
    // name x, isUpdate true. A test can then tell an output that was reset from one that was left
    // alone.
    QString jar, jad, jarUrl, jadUrl = "http://h/game.jad";
    int device = AM_Global::PhoneMemory;
    QString folder = "F1";
    bool isUpdate = true;
    int suiteId = 7, oldSuiteId = 7, size = 7;
    QString name = "x", directory = "x", icon = "x";
    int shared = 0, result = 0;
    QString notifyUrl = "x";
    int timeout = 0;
    QList<QString> reports = {"stale"};
    QString nextUrl = "untouched";
    bool noLocation = false;

    // Passes the members themselves, so the call's outputs land in this object. After one run the
    // starting values are gone; a second call needs a new EntryCall.
    void run()
    {
        J2ME_VEXU_Install_New(jar, jad, jarUrl, jadUrl, device, folder, isUpdate, suiteId, oldSuiteId, size, name,
                              directory, icon, shared, result, notifyUrl, timeout, reports, nextUrl, noLocation);
    }
};

class InstallEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(daemon.start());
        ASSERT_TRUE(writeUntrustedPolicy(tree.root()));
        ASSERT_TRUE(sample.write(tree.root() + "/src"));
        ASSERT_TRUE(QDir().mkpath(tree.javaHomeFlash()));
        // The report comes back in another order than it goes in: URL first, then name, vendor and
        // the code as text, as kReports has it. The size and the count are not handed back.
        int code = 912, times = 3;
        const int size = 10;
        // One pending delete report, which every call hands back.
        ASSERT_EQ(J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_ADD, VEXU_AUX_TYPE_DELETE, 2, "AES", "AES", "AES", size,
                                               "Old", "Acme", "http://h/deleted", code, times),
                  VEXU_AUX_DONE);
    }

    ScriptedUser user;
    PhoneTree tree;
    PushDaemon daemon;
    SampleSuite sample;
    const QList<QString> kReports = {"http://h/deleted", "Old", "Acme", "912"};
};

TEST_F(InstallEntry, RefusalsBeforeTheEngineGive999AndTellTheUserOnlyOfAMissingJar)
{
    struct Case {
        const char* name;
        QString jar;
        QString jad;
        bool noLocation;
        bool notice;
    };
    const QString jar = sample.jarPath;
    const QString missing = tree.root() + "/src/none";
    ASSERT_TRUE(PhoneTree::writeFile(tree.root() + "/src/upper.JAD", sample.jadPath.toUtf8()));
    // The last two rows differ only in noLocation, so the notice needs both a missing JAR and that
    // flag. The JAD rows set the flag as well and must still stay silent.
    const Case cases[] = {
        {"JAD in capitals", jar, tree.root() + "/src/upper.JAD", true, false},
        {"JAD named but missing", jar, missing + ".jad", true, false},
        {"JAR missing, location given", missing + ".jar", QString(), false, false},
        {"JAR missing, no location", missing + ".jar", QString(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.notice)
            user.answer(1, "one or more of the required files are missing");
        EntryCall call;
        call.jar = c.jar;
        call.jad = c.jad;
        call.noLocation = c.noLocation;
        call.run();
        EXPECT_EQ(call.result, 999);
        EXPECT_EQ(user.pending(), 0);
        // The report is stored once in SetUp and still comes back in each of the four calls, so a
        // refused call does not use it up.
        EXPECT_EQ(call.reports, kReports);
        // The device, folder and next URL keep the caller's values, while the outputs below are
        // reset even though no install took place: shared from 0 to 1, suiteId from 7 to -1,
        // isUpdate from true to false, name from x to empty.
        EXPECT_EQ(call.device, AM_Global::PhoneMemory);
        EXPECT_EQ(call.folder, "F1");
        EXPECT_EQ(call.nextUrl, "untouched");
        EXPECT_EQ(call.shared, 1);
        EXPECT_EQ(call.suiteId, -1);
        EXPECT_FALSE(call.isUpdate);
        EXPECT_TRUE(call.name.isEmpty());
        EXPECT_GT(call.timeout, 0);
        EXPECT_FALSE(QFileInfo::exists(tree.javaHomeFlash() + "/JAMInfo/index"));
    }
}

TEST_F(InstallEntry, ASilentInstallHandsBackWhatWasInstalled)
{
    SETUP_Utility::setFlexBit(VEXU_FLEX_BIT_NEXT_URL, true);
    sample.extraJad = "Qel-MIDlet-Next-URL: http://h/next\n";
    ASSERT_TRUE(sample.write(tree.root() + "/src"));
    EntryCall call;
    call.jar = sample.jarPath;
    call.jad = sample.jadPath;
    call.run();
    EXPECT_EQ(call.result, 900);
    EXPECT_FALSE(call.isUpdate);
    // The first id on an empty phone is 500, and the directory carries it padded to five digits,
    // MIDlet00500. An oldSuiteId of -1 means that nothing was replaced.
    EXPECT_EQ(call.suiteId, 500);
    EXPECT_EQ(call.oldSuiteId, -1);
    EXPECT_EQ(call.name, "Game");
    EXPECT_EQ(call.directory, tree.javaHomeFlash() + "/DownloadApps/MIDlet00500");
    EXPECT_EQ(call.icon, "Files/suiteicon.png");
    EXPECT_EQ(call.notifyUrl, "http://h/notify");
    EXPECT_EQ(call.nextUrl, "http://h/next");
    EXPECT_EQ(call.device, AM_Global::PhoneMemory);
    EXPECT_EQ(call.folder, "F1");
    EXPECT_EQ(call.shared, 1);
    EXPECT_EQ(call.reports, kReports);
    EXPECT_GT(call.size, 0);

    // Installed again: the same suite and version is refused, and the JAR
    // alone hands back no next URL.
    SampleSuite again = sample;
    again.withJad = false;
    ASSERT_TRUE(again.write(tree.root() + "/src", "again"));
    EntryCall second;
    second.jar = again.jarPath;
    second.run();
    // The flex bit is still on and nextUrl started as untouched, so an empty value means that this
    // call cleared it, unlike the early refusals, which leave it as it was.
    EXPECT_TRUE(second.nextUrl.isEmpty());
    SETUP_Utility::setFlexBit(VEXU_FLEX_BIT_NEXT_URL, false);
}

// The preload of one factory suite into the phone's SystemApps.
class Preload : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(daemon.start());
        ASSERT_TRUE(writeUntrustedPolicy(tree.root()));
    }
    // The starting values stand for "not written". A refusal must leave them in place, and the 907
    // and 956 tests look for the -7.
    struct Out {
        int result = -100, suiteId = -7, size = -7;
        QString name = "x", directory = "x", icon = "x";
    };
    Out preload(const SampleSuite& s)
    {
        Out o;
        o.result = J2ME_VEXU_Install_Preload(s.jarPath, s.jadPath, AM_Global::PhoneMemory, o.suiteId, o.size, o.name,
                                             o.directory, o.icon);
        // The push entries reach the daemon apart from the call's return, so it is given time to
        // finish before a test reads its entries or takes a snapshot.
        daemon.waitUntilIdle();
        return o;
    }
    QByteArray index() const { return PhoneTree::readFile(tree.javaHomeFlash() + "/JAMInfo/index"); }

    ScriptedUser user;
    PhoneTree tree;
    PushDaemon daemon;
};

TEST_F(Preload, AnEmptyJarPathIs907WithTheOutputsUntouched)
{
    Out o;
    EXPECT_EQ(J2ME_VEXU_Install_Preload(QString(), QString(), AM_Global::PhoneMemory, o.suiteId, o.size, o.name,
                                        o.directory, o.icon),
              907);
    EXPECT_EQ(o.suiteId, -7);
    EXPECT_EQ(o.name, "x");
}

TEST_F(Preload, FreshSuitesGoIntoSystemAppsOneAfterTheOther)
{
    SampleSuite first;
    first.push = {"sms://:5000, a.Game, *"};
    ASSERT_TRUE(first.write(tree.root() + "/fw", "first"));
    const Out a = preload(first);
    ASSERT_EQ(a.result, 0);
    const QString home = tree.javaHomeFlash() + "/SystemApps/MIDlet00500";
    EXPECT_EQ(a.suiteId, 500);
    EXPECT_EQ(a.directory, home);
    EXPECT_EQ(a.name, "Game");
    EXPECT_EQ(a.icon, "Files/suiteicon.png");
    EXPECT_EQ(PhoneTree::readFile(tree.javaHomeFlash() + "/JAMInfo/maxsuiteid"), "00500");
    // An index line holds id, name, vendor, version, the absolute suite home and the JAR's path
    // below the java home without its extension, joined by double bars.
    EXPECT_EQ(index(), "00500||Game||Acme||1.0||" + home.toUtf8() + "||SystemApps/MIDlet00500/Files/first\n");
    EXPECT_TRUE(QFileInfo::exists(home + "/registry.txt"));
    // The firmware's files stay where they are.
    EXPECT_TRUE(QFileInfo::exists(first.jarPath));
    // Unlike a downloaded suite, a preloaded one gets no copy of its JAR in its home.
    EXPECT_FALSE(QFileInfo::exists(home + "/Files/first.jar"));
    EXPECT_EQ(daemon.entries().value(500), QList<QByteArray>{"a.Game\nsms://:5000\n*"});

    SampleSuite second;
    second.name = "Tool";
    ASSERT_TRUE(second.write(tree.root() + "/fw", "second"));
    const Out b = preload(second);
    ASSERT_EQ(b.result, 0);
    EXPECT_EQ(b.suiteId, 501);
    EXPECT_EQ(index().count('\n'), 2);
    EXPECT_EQ(PhoneTree::readFile(tree.javaHomeFlash() + "/JAMInfo/maxsuiteid"), "00501");
    for (const char* name : {"maxsuiteid_bak", "index_bak"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(QFileInfo::exists(tree.javaHomeFlash() + "/JAMInfo/" + name));
    }
}

TEST_F(Preload, AnInstalledSuiteIsNotPreloadedAgain)
{
    SampleSuite s;
    ASSERT_TRUE(s.write(tree.root() + "/fw"));
    ASSERT_EQ(preload(s).result, 0);
    // Taken once the first preload is complete and the daemon idle, so a difference found later
    // can come only from the second attempt.
    const auto before = snapshotTree(tree.root());
    const Out again = preload(s);
    EXPECT_EQ(again.result, 956);
    EXPECT_EQ(again.suiteId, -7);
    const QStringList diff = treeDifferences(before, snapshotTree(tree.root()));
    EXPECT_TRUE(diff.isEmpty()) << qPrintable(diff.join("\n"));
}

TEST_F(Preload, ARefusedPushEntryLeavesTheSuiteInstalled)
{
    SampleSuite s;
    // The preload does not take cell broadcasts.
    s.push = {"cbs://:50, a.Game, *"};
    ASSERT_TRUE(s.write(tree.root() + "/fw"));
    const Out o = preload(s);
    // A non-zero result does not mean that nothing was installed: 911 comes with a valid id, a
    // registry file and an index line, and only the push entry is absent.
    EXPECT_EQ(o.result, 911);
    EXPECT_EQ(o.suiteId, 500);
    EXPECT_TRUE(QFileInfo::exists(tree.javaHomeFlash() + "/SystemApps/MIDlet00500/registry.txt"));
    EXPECT_EQ(index().count('\n'), 1);
    EXPECT_TRUE(daemon.entries().isEmpty());
}

}  // namespace
