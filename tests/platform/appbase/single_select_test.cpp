/*
 * Drives a list box and the single-choice dialog around it by keys, and checks which row ends up
 * ticked. Rows made by one helper go into the dialog's list box; keys then reach the dialog either
 * directly through deliverKey() or from a scripted user while exec() runs. The cursor and the tick
 * are separate: moving changes only the cursor, and Select or Return ticks the row under it. A
 * filter in a derived dialog comes before this handling and can keep a key from it.
 */
#include "ScriptedUser.h"

#include "ZKeyDef.h"
#include "ZListBox.h"
#include "ZSingleSelectDlg.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QKeyEvent>

namespace {

// A null second text leaves sub-item one unset, so that asking for it gives null and not an empty
// string.
ZListBoxItem* row(const QString& main, const QString& sub = QString())
{
    auto* item = new ZListBoxItem(nullptr, main);
    if (!sub.isNull())
        item->setSubItem(1, sub);
    return item;
}

TEST(ListBox, RowsShowTheirMainTextOrElseSubItemOne)
{
    ScriptedUser::ensureApplication();
    ZListBox list;
    list.insertItem(row(QString(), "Phone"));
    list.insertItem(row("Main", "Sub"));
    // Position 0 puts the row before the two already there, and 99, far past the end, simply
    // appends: Phone, Main becomes First, Phone, Main, Last.
    list.insertItem(row("First"), 0);
    list.insertItem(row("Last"), 99);
    ASSERT_EQ(list.count(), 4);
    const QStringList shown{"First", "Phone", "Main", "Last"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list.itemAt(i)->shownText(), shown.at(i)) << i;
    EXPECT_EQ(list.itemAt(2)->getSubItemText(1), "Sub");
    EXPECT_TRUE(list.itemAt(0)->getSubItemText(1).isNull());
}

// The cursor starts on no row, so Select alone ticks nothing, the first Down goes to row 0 and Up
// goes to the last. Four Downs over three rows pass 0, 1, 2 and wrap to 0.
TEST(SingleSelect, KeysMoveTheCursorAndSelectTicksOneRow)
{
    struct Case {
        const char* name;
        QList<int> keys;
        int checked;
    };
    const Case cases[] = {
        {"nothing pressed", {}, -1},
        {"select before any move", {Qt::Key_Select}, -1},
        {"down select", {Qt::Key_Down, Qt::Key_Select}, 0},
        {"down down return", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 1},
        {"up from the start wraps to the last", {Qt::Key_Up, Qt::Key_Select}, 2},
        {"down past the end wraps", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Select}, 0},
        {"a later tick replaces", {Qt::Key_Down, Qt::Key_Select, Qt::Key_Down, Qt::Key_Select}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUser::ensureApplication();
        ZSingleSelectDlg dialog("Pick");
        for (const char* text : {"a", "b", "c"})
            dialog.getListBox()->insertItem(row(text));
        for (int key : c.keys)
            dialog.deliverKey(key);
        EXPECT_EQ(dialog.getCheckedIndex(), c.checked);
        EXPECT_EQ(dialog.getCheckedItem() == nullptr, c.checked < 0);
        if (c.checked >= 0) {
            EXPECT_EQ(dialog.getCheckedItem(), dialog.getListBox()->itemAt(c.checked));
        }
    }
}

TEST(SingleSelect, ScriptedUserSeesTheRowsAndTheSoftKeysClose)
{
    ScriptedUser user;
    user.press({Qt::Key_Down, Qt::Key_Down, Qt::Key_Select, Z_KEY_SOFT_LEFT});
    ZSingleSelectDlg dialog("Pick");
    dialog.setSoftkeyTextLeft("Go");
    dialog.setSoftkeyTextRight("Back");
    dialog.getListBox()->insertItem(row("a"));
    dialog.getListBox()->insertItem(row(QString(), "b"));
    // Ticks the first row without moving the cursor: the two Downs still go from no row to 0 and
    // then 1, so Select ticks "b".
    dialog.setCheckedItem(0);
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_EQ(dialog.getCheckedIndex(), 1);
    ASSERT_EQ(user.transcript().size(), 1);
    const ZDialogInfo& info = user.transcript().at(0).info;
    EXPECT_EQ(info.className, "ZSingleSelectDlg");
    EXPECT_EQ(info.header, "Pick");
    EXPECT_EQ(info.rows, QStringList({"a", "b"}));
    // The record shows the dialog as it was before the keys, with row 0 ticked, while the dialog
    // itself now has row 1.
    EXPECT_EQ(info.checkedRow, 0);
    EXPECT_EQ(info.leftKey, "Go");
    EXPECT_EQ(info.rightKey, "Back");
    // An index outside the rows takes the tick away instead of keeping the earlier one.
    dialog.setCheckedItem(7);
    EXPECT_EQ(dialog.getCheckedItem(), nullptr);
}

// A dialog's own filter sees a key before the dialog handles it.
class FilteringDialog : public ZSingleSelectDlg {
public:
    int seen = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type is checked before the cast, since only a key event may be read as a QKeyEvent.
        // Returning true ends the handling of the key; other events go on to the base class.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
            ++seen;
            return true;
        }
        return ZSingleSelectDlg::eventFilter(watched, event);
    }
};

TEST(SingleSelect, DerivedFilterTakesKeysFirst)
{
    ScriptedUser::ensureApplication();
    FilteringDialog dialog;
    dialog.getListBox()->insertItem(row("a"));
    dialog.deliverKey(Qt::Key_Down);
    dialog.deliverKey(Qt::Key_Select);
    EXPECT_EQ(dialog.seen, 1);
    EXPECT_EQ(dialog.getCheckedIndex(), -1) << "the filter consumed the move";
}

}  // namespace
