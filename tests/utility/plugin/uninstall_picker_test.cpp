// The uninstall picker: which applications it lists (kinds, devices, the
// running suite's row disabled), its soft keys and options menu, and the run
// that uninstalls every ticked suite through the plug-in.
#include "AM_UninstallAppDlg.h"
#include "AM_UninstallManager.h"
#include "AppListBoxItem.h"

#include "MainMenuApp.h"
#include "PhoneTree.h"
#include "PluginSuite.h"
#include "ScriptedUser.h"

#include "AM_AppStore.h"
#include "AM_Mutex.h"
#include "VexuPlatform.h"
#include "ZKeyDef.h"
#include "ZListBox.h"
#include "ZOptionsMenu.h"
#include "ZSoftKey.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

// The tests that make a full run build a PhoneTree, put applications into it, queue a
// ScriptedUser's answers and only then call performUninstall, which shows its dialogs to that
// script. What was shown is read from the transcript, the outcome from the result and status(),
// and the effect from the files left in the tree. One test skips the manager and sends keys
// straight to the dialog. In the key lists, the left soft key opens the options menu and Select
// takes its first entry.
const QList<int> kSelectAll{Z_KEY_SOFT_LEFT, Qt::Key_Select};
const QList<int> kDeleteKey{Z_KEY_SOFT_RIGHT};

// Runs the picker over one fixed set of seven applications with different masks and compares the
// rows shown. Answering 0 closes it at once, so nothing is removed and each case tests only the
// filter.
TEST(UninstallPicker, ListsTheKindsAndDevicesAsked)
{
    struct Case {
        const char* name;
        // Kinds 3, 4 and 5 answer to bits 0, 1 and 2. Mask 5 is binary 101, so it lists Three and
        // the kind 5 suites but not Four.
        int kindMask;
        // A device is listed when bit 1 << device is set. 63 covers bits 0 to 5, so devices 1, 2
        // and 5 pass, while device 6 would need 64.
        int deviceMask;
        QStringList rows;
    } cases[] = {
        {"Java suites only", 4, 63, {"Five phone", "Five card", "Five SIM"}},
        {"other suites and Java suites", 5, 63, {"Three", "Five phone", "Five card", "Five SIM"}},
        {"everything", 7, 63, {"Three", "Four", "Five phone", "Five card", "Five SIM"}},
        {"the card alone", 4, 1 << 2, {"Five card"}},
        {"phone and MegaSIM", 4, (1 << 1) | (1 << 5), {"Five phone", "Five SIM"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        presetMainMenuApp(tree, "u3", 3, 700, 1, "Three");
        presetMainMenuApp(tree, "u4", 4, -1, 1, "Four");
        presetMainMenuApp(tree, "u5a", 5, 512, 1, "Five phone");
        presetMainMenuApp(tree, "u5b", 5, 20001, 2, "Five card");
        presetMainMenuApp(tree, "u5c", 5, 60001, 5, "Five SIM");
        // This entry and the next must stay out of every case: device 6 lies outside mask 63, and
        // kind 9 has no bit in the widest kind mask, 7.
        presetMainMenuApp(tree, "u5d", 5, 513, 6, "Nowhere");
        presetMainMenuApp(tree, "u9", 9, 514, 1, "Unknown kind");
        ScriptedUser user;
        user.answer(0);
        AM_UninstallManager manager;
        EXPECT_FALSE(manager.performUninstall(c.kindMask, c.deviceMask));
        EXPECT_EQ(manager.status(), AM_UninstallManager::StatusCancelled);
        ASSERT_EQ(user.transcript().size(), 1);
        const ZDialogInfo& info = user.transcript().at(0).info;
        EXPECT_EQ(info.className, "AM_UninstallAppDlg");
        EXPECT_EQ(info.header, "Delete");
        EXPECT_EQ(info.leftKey, "Options");
        EXPECT_EQ(info.rightKey, "Cancel");
        EXPECT_EQ(info.rows, c.rows);
        // A cancelled run must give the busy flag back, or the next one would be turned away as
        // busy.
        EXPECT_FALSE(AM_Mutex::isBusy());
    }
}

TEST(UninstallPicker, RowsCarryTheSuiteIdTheJavaIconAndTheRunningSuiteDisabled)
{
    PhoneTree tree;
    presetMainMenuApp(tree, "u4", 4, 900, 1, "Four");
    presetMainMenuApp(tree, "u5a", 5, 512, 1, "Running");
    presetMainMenuApp(tree, "u5b", 5, 513, 1, "Idle");
    // The running suite is named by the id in this file. It has to be written before the run,
    // because the rows get their disabled state while the picker is filled.
    PhoneTree::writeFile(tree.path("/tmp/.javarunningid"), "512\n");
    PhoneTree::writeFile(tree.path("/usr/data_resource/icons/fm_java_midlet_small.gif"), QByteArray());
    ScriptedUser user;
    user.answer(0);
    AM_UninstallManager manager;
    manager.performUninstall(7, 63);
    ASSERT_EQ(user.transcript().size(), 1);
    // Row numbers count from 0 in list order: Four is row 0, so the running suite 512 is row 1.
    EXPECT_EQ(user.transcript().at(0).info.disabledRows, QList<int>({1}));
    // The manager keeps its dialog after the run has ended, which is what lets the list be
    // inspected here.
    ZListBox* list = manager.dialog()->listBox();
    ASSERT_EQ(list->count(), 3);
    // Only the Java suites carry their own id. Four was registered with 900, yet its row holds 0.
    const int ids[] = {0, 512, 513};
    for (int i = 0; i < 3; ++i) {
        const auto* row = dynamic_cast<const AppListBoxItem*>(list->itemAt(i));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getId(), ids[i]);
        EXPECT_FALSE(row->getFlag());
    }
    EXPECT_EQ(list->itemType(), "%C%M150%I");
}

TEST(UninstallPicker, TheRightKeyFollowsTheTicks)
{
    // No ScriptedUser is created in this test, so the application is set up explicitly before the
    // dialog is built.
    ScriptedUser::ensureApplication();
    AM_UninstallAppDlg dialog;
    ASSERT_TRUE(dialog.initDialog());
    dialog.addAppItem(512, "A", QString(), false);
    dialog.addAppItem(513, "B", QString(), true);
    dialog.addAppItem(514, "C", QString(), false);
    ZSoftKey* keys = dialog.getSoftKey();
    EXPECT_EQ(keys->text(ZSoftKey::RIGHT), "Cancel");

    // Ticking with the keypad: the disabled row cannot be ticked.
    dialog.deliverKey(Qt::Key_Down);
    // The first Down lands on A and the second on B. The highlight does stop on a disabled row; it
    // is Select that has no effect there.
    dialog.deliverKey(Qt::Key_Down);
    dialog.deliverKey(Qt::Key_Select);
    EXPECT_FALSE(dialog.isAnyChecked());
    EXPECT_EQ(keys->text(ZSoftKey::RIGHT), "Cancel");
    dialog.deliverKey(Qt::Key_Down);
    dialog.deliverKey(Qt::Key_Select);
    EXPECT_TRUE(dialog.isAnyChecked());
    EXPECT_EQ(keys->text(ZSoftKey::RIGHT), "Delete");
    QVector<int> ids;
    dialog.getCheckedIds(ids);
    // The result has one slot per row, with -1 for a row that is not ticked, so positions match
    // the list: C is row 2 and its 514 comes third.
    EXPECT_EQ(ids, QVector<int>({-1, -1, 514}));
    // The highlight is still on C, so a second Select unticks it and the key falls back to Cancel.
    dialog.deliverKey(Qt::Key_Select);
    EXPECT_EQ(keys->text(ZSoftKey::RIGHT), "Cancel");

    // The options menu is filled as it opens.
    ZOptionsMenu* menu = dialog.optionsMenu();
    dialog.deliverKey(Z_KEY_SOFT_LEFT);
    ASSERT_TRUE(menu->isOpen());
    ASSERT_EQ(menu->count(), 3);
    EXPECT_EQ(menu->text(0), "Select All");
    EXPECT_EQ(menu->text(1), "Deselect All");
    EXPECT_EQ(menu->text(2), "Cancel");
    dialog.deliverKey(Qt::Key_Select);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(keys->text(ZSoftKey::RIGHT), "Delete");
    dialog.getCheckedIds(ids);
    // Select All passes over the disabled row, which keeps its -1. The vector still holds the
    // earlier result, so three entries also show that it is refilled and not appended to.
    EXPECT_EQ(ids, QVector<int>({512, -1, 514}));

    dialog.deliverKey(Z_KEY_SOFT_LEFT);
    EXPECT_EQ(menu->count(), 3) << "refilled, not appended to";
    dialog.deliverKey(Qt::Key_Down);
    dialog.deliverKey(Qt::Key_Select);
    EXPECT_FALSE(dialog.isAnyChecked());
    EXPECT_EQ(keys->text(ZSoftKey::RIGHT), "Cancel");
}

// Covers the endings in which nothing is removed, and tells apart the statuses behind the same
// false result. An empty list gives StatusNoApps, a busy system StatusFailed, and the user backing
// out StatusCancelled.
TEST(UninstallPicker, HowTheRunEnds)
{
    struct Case {
        const char* name;
        int kindMask;
        bool apps;
        bool busy;
        // An answer with keys leaves its result as nullopt, so the keys themselves have to close
        // the dialog. Kind mask 2 has no answers because that run ends without showing the picker.
        QList<ScriptedAnswer> answers;
        bool result;
        int status;
    } cases[] = {
        {"kind mask 2", 2, true, false, {}, false, AM_UninstallManager::StatusCancelled},
        {"busy", 4, true, true, {{"System busy", {}, 1}}, false, AM_UninstallManager::StatusFailed},
        {"nothing to list", 4, false, false, {{QString(), {}, 0}}, false, AM_UninstallManager::StatusNoApps},
        {"Cancel with nothing ticked", 4, true, false, {{QString(), kDeleteKey, std::nullopt}}, false,
         AM_UninstallManager::StatusCancelled},
        {"Cancel in the options menu", 4, true, false,
         {{QString(), {Z_KEY_SOFT_LEFT, Qt::Key_Down, Qt::Key_Down, Qt::Key_Select}, std::nullopt}}, false,
         AM_UninstallManager::StatusCancelled},
        {"end key after ticking", 4, true, false, {{QString(), {Qt::Key_Down, Qt::Key_Select, Z_KEY_END}, std::nullopt}},
         false, AM_UninstallManager::StatusCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        PluginSuite suite;
        if (c.apps)
            suite.install();
        if (c.busy)
            AM_Mutex::setBusy();
        ScriptedUser user(c.answers);
        AM_UninstallManager manager;
        EXPECT_EQ(manager.performUninstall(c.kindMask, 63), c.result);
        EXPECT_EQ(manager.status(), c.status);
        // A run turned away as busy must not clear the flag, since it belongs to whoever set it.
        EXPECT_EQ(AM_Mutex::isBusy(), c.busy) << "the flag is as it was before";
        if (c.apps) {
            EXPECT_TRUE(QFileInfo::exists(suite.home()));
        }
    }
}

// One suite's refusal does not stop the loop over the others. With answers 1, 0, 1, suites 512 and
// 514 go and 513 stays, and the run still counts as uninstalled. Refusing all three gives
// StatusFailed, not StatusCancelled.
TEST(UninstallPicker, EveryTickedSuiteIsTriedAndOneSuccessIsEnough)
{
    struct Case {
        const char* name;
        QList<int> confirm;  // answer to each suite's question, in row order
        bool result;
        int status;
    } cases[] = {
        {"the second refused", {1, 0, 1}, true, AM_UninstallManager::StatusUninstalled},
        {"all refused", {0, 0, 0}, false, AM_UninstallManager::StatusFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        QList<PluginSuite> suites;
        for (int i = 0; i < 3; ++i) {
            PluginSuite s;
            s.id = 512 + i;
            s.name = "Game" + QByteArray::number(i);
            s.midlets = {{s.name, "g.Game"}};
            s.install();
            suites.append(s);
        }
        ScriptedUser user;
        // Ticking comes first because the right soft key means Delete only while something is
        // ticked; otherwise the same key would cancel.
        user.press(kSelectAll + kDeleteKey);
        for (int i = 0; i < 3; ++i) {
            user.answer(c.confirm[i], "Would you like to delete " + QString::fromLatin1(suites[i].name));
            // Only an accepted question is followed by a success message, so the queue differs by
            // case: 1, 0, 1 needs five answers after the picker, 0, 0, 0 needs three.
            if (c.confirm[i] == 1)
                user.answer(1, "successfully deleted");
        }
        AM_UninstallManager manager;
        EXPECT_EQ(manager.performUninstall(4, 63), c.result);
        EXPECT_EQ(manager.status(), c.status);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(QFileInfo::exists(suites[i].home()), c.confirm[i] == 0) << i;
        EXPECT_FALSE(AM_Mutex::isBusy());
    }
}

TEST(UninstallPicker, ASecondRunReplacesThePopup)
{
    PhoneTree tree;
    PluginSuite suite;
    suite.install();
    ScriptedUser user;
    user.answer(0).answer(0);
    AM_UninstallManager manager;
    manager.performUninstall(4, 63);
    ASSERT_NE(manager.dialog(), nullptr);
    // The second run makes a new dialog, so it has to be fetched from the manager again. A reused
    // list would hold the suite twice and count 2.
    manager.performUninstall(4, 63);
    ASSERT_NE(manager.dialog(), nullptr);
    EXPECT_EQ(manager.dialog()->listBox()->count(), 1) << "a new popup, not the first one refilled";
}

}  // namespace
