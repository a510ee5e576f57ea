// The launch offer after an install: the text naming the main-menu folder,
// the launcher's arguments for one and for several MIDlets, and the ways it
// ends without launching.
#include "plugin/J2ME_VEXU_PackageManager.h"

#include "PhoneTree.h"
#include "PluginSuite.h"
#include "ScriptedUser.h"

#include "AM_LauncherClient.h"
#include "ZKeyDef.h"
#include "ZMessageDlg.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Checks what popupLaunchDlg asks, what it returns and what it hands to the launcher. A test
// builds a new PhoneTree, installs a PluginSuite on it, queues the user's answers in ScriptedUser
// and then makes the call, so the answers are in place before a dialog opens. Afterwards the
// return value, the dialogs in the transcript and the launches recorded by AM_LauncherClient are
// compared: a launch gives 1 and one record, the endings without a launch give 0 and no record.
const QString kQuestion =
    "Game has been successfully installed. The application is now located in the %1 folder on the Main Menu. "
    "Would you like to launch the application now?";

TEST(LaunchDialog, OneMidletNamesItsFolderAndLaunchesWithoutArguments)
{
    // The suite's folder identifier decides the name put into the text. The first four have a
    // name; the last two, one of them not even in the form of the others, give an empty one, so
    // the expected sentence keeps both spaces around the gap.
    struct Case {
        const char* folderUid;
        const char* folderName;
    } cases[] = {
        {"67dc1191-2928-4938-abce-1a73cb5ce490", "Games"},
        {"b18dbbd2-503a-4442-9308-5575ee38c210", "Multimedia"},
        {"e8c83dac-db4e-4fb5-98a6-61de1998b277", "Office Tools"},
        {"fe948c2a-b7a6-4dac-a1d1-915b3ba57168", "Dialing Services"},
        {"2a58c0d6-05c6-45aa-8938-63059d41a4e9", ""},
        {"TVRNFlexBitGroup", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderUid);
        PhoneTree tree;
        PluginSuite suite;
        suite.folderUid = c.folderUid;
        const QString uid = suite.install();
        ScriptedUser user;
        user.answer(1);
        J2ME_VEXU_PackageManager pm;
        EXPECT_EQ(pm.popupLaunchDlg(suite.id), 1);
        // Fatal, because at(0) below needs an entry to read; the check of the launch count guards
        // launches[0] in the same way.
        ASSERT_EQ(user.transcript().size(), 1);
        const ZDialogInfo& info = user.transcript().at(0).info;
        EXPECT_EQ(info.className, "ZMessageDlg");
        EXPECT_EQ(info.type, ZMessageDlg::TypeConfirm);
        EXPECT_EQ(info.header, "Install Successful");
        EXPECT_EQ(info.text, kQuestion.arg(c.folderName));
        const QList<AM_LauncherClient::LaunchRecord> launches = AM_LauncherClient::launches();
        ASSERT_EQ(launches.size(), 1);
        EXPECT_EQ(launches[0].uid, uid);
        // Null, not merely empty: a single MIDlet is launched with no argument string at all,
        // while one chosen from several is passed as "-class" and its class name.
        EXPECT_TRUE(launches[0].args.isNull());
        EXPECT_EQ(launches[0].initiator, 0);
        EXPECT_TRUE(launches[0].first);
        EXPECT_TRUE(launches[0].second);
    }
}

TEST(LaunchDialog, SeveralMidletsAreChosenFromTheirNamesAndLaunchedByClass)
{
    PhoneTree tree;
    PluginSuite suite;
    suite.midlets = {{"Alpha", "a.A"}, {"Beta", "b.B"}, {"Gamma", "c.C"}};
    const QString uid = suite.install();
    ScriptedUser user;
    // Two dialogs follow each other here: accepting the question with 1 does not launch yet but
    // opens the list of MIDlets, which the key presses below answer.
    user.answer(1, "Would you like to launch");
    // The cursor to the second row, tick it, take the left soft key.
    user.press({Qt::Key_Down, Qt::Key_Down, Qt::Key_Select, Z_KEY_SOFT_LEFT});
    J2ME_VEXU_PackageManager pm;
    EXPECT_EQ(pm.popupLaunchDlg(suite.id), 1);
    ASSERT_EQ(user.transcript().size(), 2);
    const ZDialogInfo& choice = user.transcript().at(1).info;
    EXPECT_EQ(choice.className, "ZSingleSelectDlg");
    EXPECT_EQ(choice.header, "Install Successful");
    EXPECT_EQ(choice.instruction,
              "Game has been successfully installed. The application is now located in the  folder on the Main "
              "Menu. Please select an application to launch.");
    EXPECT_EQ(choice.rows, QStringList({"Alpha", "Beta", "Gamma"}));
    const QList<AM_LauncherClient::LaunchRecord> launches = AM_LauncherClient::launches();
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches[0].uid, uid);
    EXPECT_EQ(launches[0].args, "-class b.B");
}

TEST(LaunchDialog, EndsWithoutLaunching)
{
    struct Case {
        const char* name;
        std::optional<int> id;  // none: the suite's own
        bool withEntry;
        QList<QPair<QByteArray, QByteArray>> midlets;
        // An answer holds the text to match, the keys to press and the result to close with.
        // Without a result the keys themselves have to end the dialog, as the left soft key does
        // in the last two cases.
        QList<ScriptedAnswer> answers;
        int dialogs;
    } cases[] = {
        {"suite ID 0", 0, true, {{"Game", "g.Game"}}, {}, 0},
        {"negative suite ID", -1, true, {{"Game", "g.Game"}}, {}, 0},
        {"no such suite", 600, true, {{"Game", "g.Game"}}, {}, 0},
        {"no main-menu object", std::nullopt, false, {{"Game", "g.Game"}}, {}, 0},
        {"question declined", std::nullopt, true, {{"Game", "g.Game"}}, {{QString(), {}, 0}}, 1},
        {"choice rejected", std::nullopt, true, {{"A", "a.A"}, {"B", "b.B"}}, {{QString(), {}, 1}, {QString(), {Qt::Key_Down, Qt::Key_Select}, 0}}, 2},
        {"choice accepted with no row ticked", std::nullopt, true, {{"A", "a.A"}, {"B", "b.B"}},
         {{QString(), {}, 1}, {QString(), {Z_KEY_SOFT_LEFT}, std::nullopt}}, 2},
        {"chosen MIDlet without class", std::nullopt, true, {{"A", "a.A"}, {"B", ""}},
         {{QString(), {}, 1}, {QString(), {Qt::Key_Down, Qt::Key_Down, Qt::Key_Select, Z_KEY_SOFT_LEFT}, std::nullopt}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        PluginSuite suite;
        suite.withEntry = c.withEntry;
        suite.midlets = c.midlets;
        // The entry flag and the MIDlets are set before this call because the install is what puts
        // them on the phone.
        suite.install();
        ScriptedUser user(c.answers);
        J2ME_VEXU_PackageManager pm;
        EXPECT_EQ(pm.popupLaunchDlg(c.id.value_or(suite.id)), 0);
        EXPECT_EQ(user.transcript().size(), c.dialogs);
        EXPECT_TRUE(AM_LauncherClient::launches().isEmpty());
    }
}

}  // namespace
