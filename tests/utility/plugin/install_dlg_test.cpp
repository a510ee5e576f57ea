/*
 * Exercises the dialog that asks where to install a suite: the rows it offers, the device number
 * behind each row, the MegaSIM name lookup and the keys. The environment and the name node are set
 * up before a dialog is built, because its rows depend on them. The device numbers are 1 for the
 * phone, 2 for the memory card and 5 for the MegaSIM. Each lookup must also leave the device
 * management tree closed.
 */
#include "PhoneTree.h"
#include "ScriptedUser.h"

#include "AM_InstallDlg.h"

#include "DmtTreeFactory.h"
#include "ZKeyDef.h"
#include "ZListBox.h"
#include "ZSoftKey.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// getMegaSIMName() takes no path, so the tests must set their node at exactly the path that it
// reads.
const char* const kNamePath = "./DevDetail/Ext/Conf/MegaSIM/MegaSIMName";

QStringList rowsOf(const AM_InstallDlg& dialog)
{
    QStringList rows;
    for (int i = 0; i < dialog.getListBox()->count(); ++i) {
        const ZListBoxItem* item = dialog.getListBox()->itemAt(i);
        // The visible label is taken from sub-item 1. The item's own text may be empty, but if set
        // it must agree with the label.
        EXPECT_TRUE(item->text().isEmpty() || item->text() == item->getSubItemText(1)) << "row " << i;
        rows.append(item->getSubItemText(1));
    }
    return rows;
}

TEST(InstallDlg, RowsFollowTheDevicesThatArePresent)
{
    struct Case {
        const char* name;
        bool card, megaSim;
        const char* dmName;  // null: no node
        QStringList rows;
        QList<int> devices;
    };
    // The rows run MegaSIM, phone, card, with absent devices left out, so row 0 is device 5 or
    // device 1 depending on the case. A name in the tree does not make a row by itself, as "phone
    // alone" shows. Two rows may both read "Phone" and must still give 5 and 1, so a device cannot
    // be told by its label.
    const Case cases[] = {
        {"phone alone", false, false, "Big SIM", {"Phone"}, {1}},
        {"card and MegaSIM", true, true, "Big SIM", {"Big SIM", "Phone", "Removable memory card"}, {5, 1, 2}},
        {"card only", true, false, nullptr, {"Phone", "Removable memory card"}, {1, 2}},
        {"MegaSIM without its node", false, true, nullptr, {"MegaSIM", "Phone"}, {5, 1}},
        {"MegaSIM named like the phone", false, true, "Phone", {"Phone", "Phone"}, {5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case matters: "MegaSIM without its node" relies on the name from
        // earlier cases being gone.
        PhoneTree tree;
        ScriptedUser::ensureApplication();
        // A device is taken away by pointing its mount variable at a path that does not exist.
        if (!c.card)
            tree.setEnv("CARD1_MOUNT_PATH", tree.path("/mmc/absent-card"));
        if (!c.megaSim)
            tree.setEnv("MEGASIM1_MOUNT_PATH", tree.path("/mmc/absent-sim"));
        if (c.dmName != nullptr)
            DmtTreeFactory::setNode(kNamePath, c.dmName);
        AM_InstallDlg dialog(2, "Game", 0, nullptr, nullptr);
        EXPECT_EQ(dialog.title(), "Choose Location");
        EXPECT_EQ(dialog.instructText(), "Please select the location to install Game?");
        EXPECT_EQ(dialog.getSoftKey()->text(0), "Continue");
        EXPECT_EQ(dialog.getSoftKey()->text(1), "Cancel");
        EXPECT_EQ(rowsOf(dialog), c.rows);
        // Until a row is ticked the result is -1, which is no device.
        EXPECT_EQ(dialog.getSelectedDevice(), -1) << "no row ticked yet";
        for (int i = 0; i < c.devices.size(); ++i) {
            dialog.setCheckedItem(i);
            EXPECT_EQ(dialog.getSelectedDevice(), c.devices.at(i)) << "row " << i;
        }
        EXPECT_EQ(DmtTreeFactory::openCount(), 0) << "each read leaves the tree closed";
    }
}

TEST(InstallDlg, ChosenMegaSimRowStaysTheMegaSimWhenTheNameChanges)
{
    PhoneTree tree;
    ScriptedUser::ensureApplication();
    DmtTreeFactory::setNode(kNamePath, "Old name");
    AM_InstallDlg dialog(2, "Game", 0, nullptr, nullptr);
    // The name changes after the rows were built, so comparing the row's label with the current
    // name would no longer find the MegaSIM.
    DmtTreeFactory::setNode(kNamePath, "New name");
    dialog.setCheckedItem(0);
    EXPECT_EQ(dialog.getSelectedDevice(), 5);
}

TEST(InstallDlg, MegaSimNameFromTheTreeOrItsFallback)
{
    struct Case {
        const char* name;
        std::function<void(PhoneTree&)> setUp;
        int result;
        QString value;
    };
    const Case cases[] = {
        {"string node", [](PhoneTree&) { DmtTreeFactory::setNode(kNamePath, QString::fromUtf8("SIM \xC3\xA9")); }, 0,
         QString::fromUtf8("SIM \xC3\xA9")},
        {"empty string", [](PhoneTree&) { DmtTreeFactory::setNode(kNamePath, ""); }, 0, ""},
        {"no such node", [](PhoneTree&) { DmtTreeFactory::setNode("./DevDetail/Ext/Conf/MegaSIM/Other", "x"); }, 1,
         "untouched"},
        {"no subtree", [](PhoneTree&) {}, 1, "untouched"},
        {"not a string", [](PhoneTree&) { DmtTreeFactory::setIntegerNode(kNamePath, 7); }, 1, "untouched"},
        {"tree cannot start",
         [](PhoneTree& tree) {
             // The node exists here, so the failure can only come from the tree not starting.
             DmtTreeFactory::setNode(kNamePath, "SIM");
             tree.setState("dmt", "initResult", false);
         },
         1, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        c.setUp(tree);
        // The preset value shows that a failed read, result 1, leaves the caller's string as it
        // was.
        QString value = "untouched";
        EXPECT_EQ(AM_InstallDlg::readDmTreeString(kNamePath, value), c.result);
        EXPECT_EQ(value, c.value);
        // An empty name counts as a successful read and is returned as it is; the fallback is used
        // only when the read fails.
        EXPECT_EQ(AM_InstallDlg::getMegaSIMName(), c.result == 0 ? c.value : QString("MegaSIM"));
        EXPECT_EQ(DmtTreeFactory::openCount(), 0);
    }
}

TEST(InstallDlg, EndKeyRejectsOtherKeysReachTheList)
{
    ScriptedUser user;
    // Each press() call serves one exec(): the first ticks a row and confirms it, the second
    // closes the dialog with the end key.
    user.press({Qt::Key_Down, Qt::Key_Select, Z_KEY_SOFT_LEFT}).press({Z_KEY_END});
    PhoneTree tree;
    // Without the MegaSIM the list has two rows, and the phone is the first of them.
    tree.setEnv("MEGASIM1_MOUNT_PATH", tree.path("/mmc/absent-sim"));
    AM_InstallDlg dialog(2, "Game", 0, nullptr, nullptr);
    EXPECT_EQ(dialog.exec(), 1);
    // The ticked row is the phone, device 1, which shows that the keys before the soft key reached
    // the list.
    EXPECT_EQ(dialog.getSelectedDevice(), 1);
    EXPECT_EQ(dialog.exec(), 0) << "the end key is a reject, not the popup's end-key result";
    // Both exec() calls on the one dialog are recorded separately, the confirmed one at 0 and the
    // rejected one at 1.
    ASSERT_EQ(user.transcript().size(), 2);
    EXPECT_EQ(user.transcript().at(0).info.header, "Choose Location");
    EXPECT_EQ(user.transcript().at(0).info.rows, QStringList({"Phone", "Removable memory card"}));
    EXPECT_TRUE(user.transcript().at(1).closedByKey);
}

}  // namespace
