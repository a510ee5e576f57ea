// The plug-in's uninstall: the confirmation naming the suite or listing its
// MIDlets, the entry removed with the suite, and the refusals that leave both
// as they were (running suite, absent card or MegaSIM, no main-menu object).
#include "plugin/J2ME_VEXU_PackageManager.h"

#include "OutputCapture.h"
#include "PhoneTree.h"
#include "PluginSuite.h"
#include "ScriptedUser.h"

#include "AM_AppStore.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <optional>

namespace {

// The tests install a PluginSuite into a PhoneTree, call uninstall on the package manager, and
// check three things: the return value, 1 for removed and 0 for refused; the suite's directory;
// and its main-menu entry. Directory and entry must go together or stay together. Dialogs are
// answered by a ScriptedUser queued before the call, and this text is the message that closes a
// confirmed removal.
const char* const kDone = "You have successfully deleted the selected application.";

// Looks at the suite's directory only. The main-menu entry is checked separately through
// AM_AppStore::exists with the uid that install returned.
bool suiteIsThere(const PluginSuite& suite)
{
    return QFileInfo::exists(suite.home());
}

// With several MIDlets the question lists their names, one per line in suite order, and asks about
// the entire suite. With one or none it names the suite instead.
TEST(Uninstall, TheQuestionNamesTheSuiteOrListsItsMidlets)
{
    struct Case {
        const char* name;
        QList<QPair<QByteArray, QByteArray>> midlets;
        bool indexLine;
        const char* question;
    } cases[] = {
        {"one MIDlet", {{"Game", "g.Game"}}, true, "Would you like to delete Game?"},
        {"no MIDlet", {}, true, "Would you like to delete Game?"},
        {"three MIDlets", {{"Alpha", "a.A"}, {"Beta", "b.B"}, {"Gamma", "c.C"}}, true,
         "Alpha\nBeta\nGamma\nWould you like to delete the entire suite and all data?"},
        {"no index line", {{"Game", "g.Game"}}, false, "Would you like to delete ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        PluginSuite suite;
        suite.midlets = c.midlets;
        const QString uid = suite.install();
        // Emptied after install, which would otherwise have filled it. The name in the question
        // comes from this index, so it turns out blank, yet the removal itself still returns 1.
        if (!c.indexLine)
            PhoneTree::writeFile(suite.home() + "/../../JAMInfo/index", "");
        ScriptedUser user;
        // The first answer is Yes to the question, the second closes the success message.
        user.answer(1).answer(1, kDone);
        J2ME_VEXU_PackageManager pm;
        EXPECT_EQ(pm.uninstall(suite.id, true, 0), 1);
        ASSERT_EQ(user.transcript().size(), 2);
        const ZDialogInfo& question = user.transcript().at(0).info;
        EXPECT_EQ(question.header, "Delete");
        EXPECT_EQ(question.text, c.question);
        EXPECT_EQ(question.leftKey, "Yes");
        EXPECT_EQ(question.rightKey, "No");
        EXPECT_EQ(user.transcript().at(1).info.subText, kDone);
        EXPECT_FALSE(suiteIsThere(suite));
        EXPECT_FALSE(AM_AppStore::exists(uid));
    }
}

// With confirmation off, the success message is dropped along with the question, so the transcript
// stays empty.
TEST(Uninstall, WithoutConfirmationNothingIsShown)
{
    PhoneTree tree;
    PluginSuite suite;
    const QString uid = suite.install();
    ScriptedUser user;
    J2ME_VEXU_PackageManager pm;
    EXPECT_EQ(pm.uninstall(suite.id, false, 0), 1);
    EXPECT_TRUE(user.transcript().isEmpty());
    EXPECT_FALSE(suiteIsThere(suite));
    EXPECT_FALSE(AM_AppStore::exists(uid));
}

// Each case blocks the removal in a different way and expects 0 with the directory still in place.
// The card case answers the question with 1 and is refused all the same, so a Yes does not
// override a missing card. The running suite brings up its message even though no confirmation was
// asked for.
TEST(Uninstall, RefusalsLeaveTheSuiteAndItsEntry)
{
    struct Case {
        const char* name;
        AM_Global::Device device;
        const char* absentMount;  // mount variable made a plain file
        bool withEntry;
        bool running;
        // Zero in every case, so the running suite is refused; the next test passes 1 to get past
        // that check.
        unsigned int flags;
        QList<ScriptedAnswer> answers;
        bool askConfirm;
        const char* logLine;
    } cases[] = {
        {"answered No", AM_Global::PhoneMemory, nullptr, true, false, 0, {{QString(), {}, 0}}, true, nullptr},
        {"no main-menu object", AM_Global::PhoneMemory, nullptr, false, false, 0, {}, false,
         "J2ME_VEXU_PackageManager::uninstall, failed to get uid by javaID=[512]"},
        {"memory card out", AM_Global::MemoryCard1, "CARD1_MOUNT_PATH", true, false, 0, {{QString(), {}, 1}}, true,
         "uninstall: on card, but card is out !! [property error]"},
        {"MegaSIM out", AM_Global::MegaSim, "MEGASIM1_MOUNT_PATH", true, false, 0, {}, false,
         "uninstall: on card, but card is out !! [property error]"},
        {"running suite", AM_Global::PhoneMemory, nullptr, true, true, 0,
         {{"Cannot uninstall while the application is running.", {}, 1}}, false,
         "java return error when java uninstall java application: -5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        PluginSuite suite;
        suite.device = c.device;
        // The id has to suit the device: 20001 for the card, 60001 for the MegaSIM, 512 for phone
        // memory. The log line expected for the missing main-menu object quotes the 512.
        suite.id = c.device == AM_Global::MemoryCard1 ? 20001 : c.device == AM_Global::MegaSim ? 60001 : 512;
        suite.withEntry = c.withEntry;
        const QString uid = suite.install();
        // The card goes only after install, which needs it to write the suite. The suite's
        // directory outlasts this, so it can still be checked after the refusal.
        if (c.absentMount != nullptr)
            tree.removeCard(c.absentMount);
        if (c.running)
            PhoneTree::writeFile(tree.path("/tmp/.javarunningid"), QByteArray::number(suite.id) + "\n");
        // Opened after the setup, so that the lines searched below come from the uninstall and not
        // from installing the suite.
        LogCapture log;
        ScriptedUser user(c.answers);
        J2ME_VEXU_PackageManager pm;
        EXPECT_EQ(pm.uninstall(suite.id, c.askConfirm, c.flags), 0);
        EXPECT_TRUE(suiteIsThere(suite));
        // Without an entry there is nothing to look up, so that case checks the directory alone.
        if (c.withEntry) {
            EXPECT_TRUE(AM_AppStore::exists(uid));
        }
        if (c.logLine != nullptr) {
            EXPECT_TRUE(log.contains(c.logLine)) << log.text().constData();
        }
    }
}

// The same running-id file as in the refusal, but flags is 1, so the suite and its entry both go
// and the result is 1.
TEST(Uninstall, TheRunningSuiteGoesWithTheOverride)
{
    PhoneTree tree;
    PluginSuite suite;
    const QString uid = suite.install();
    PhoneTree::writeFile(tree.path("/tmp/.javarunningid"), "512\n");
    ScriptedUser user;
    J2ME_VEXU_PackageManager pm;
    EXPECT_EQ(pm.uninstall(suite.id, false, 1), 1);
    EXPECT_FALSE(suiteIsThere(suite));
    EXPECT_FALSE(AM_AppStore::exists(uid));
}

// The entry may be dropped only when the suite's files are really gone. If a missing JAR were
// taken as proof of removal, the call would return 1 and leave a directory behind with no
// main-menu entry leading to it.
TEST(Uninstall, AFailedRemovalIsNoSuccessWhileFilesRemain)
{
    PhoneTree tree;
    PluginSuite suite;
    const QString uid = suite.install();
    // The index names another directory than the suite's own: the removal
    // refuses, and the JAR is gone, so only the directory still tells.
    PhoneTree::writeFile(suite.home() + "/../../JAMInfo/index",
                         "00512||Game||Acme||1.0||" + tree.path("/elsewhere").toUtf8() + "||x\n");
    QFile::remove(suite.jarPath());
    LogCapture log;
    J2ME_VEXU_PackageManager pm;
    EXPECT_EQ(pm.uninstall(suite.id, false, 0), 0);
    // The entry stays because the removal failed, so the suite can still be found from the main
    // menu.
    EXPECT_TRUE(AM_AppStore::exists(uid));
}

}  // namespace
