// The toolkit's list, picker, main widget, detail view and soft-key pieces:
// what the keypad does to them and what they report.
#include "ScriptedUser.h"
#include "ZDetailView.h"
#include "ZKbMainWidget.h"
#include "ZKeyDef.h"
#include "ZListBox.h"
#include "ZSingleSelectDlg.h"
#include "ZSoftKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

class WidgetsTest : public ::testing::Test {
protected:
    // Widgets need a QApplication to exist before the first one is constructed, so this runs ahead
    // of each test body.
    void SetUp() override { ScriptedUser::ensureApplication(); }
    // Delivers a key press straight to the widget, without focus or a visible window. No release
    // event follows, so the tests using it show what the press alone does.
    static void key(QWidget* target, int code)
    {
        // The event can live on the stack because sendEvent() returns only after it has been
        // handled and does not take ownership, unlike postEvent().
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
};

TEST_F(WidgetsTest, listRowsShowTheirTextOrFirstSubItemAndKeepTheirData)
{
    // The rows are made without a parent and handed over by insertItem(). Without a position a row
    // goes to the end, so inserting first at 0 moves second to row 1. The null item is ignored and
    // the count stays 2.
    ZListBox list(QStringLiteral("%M"), nullptr, 59);
    auto* first = new ZListBoxItem(nullptr, "Label\nValue");
    first->setReservedData(7);
    auto* second = new ZListBoxItem(nullptr);
    second->setSubItem(1, "from sub-item");
    second->setSubItem(2, "second");
    EXPECT_EQ(list.count(), 0) << "making a row does not insert it";
    list.insertItem(second);
    list.insertItem(first, 0);
    list.insertItem(nullptr);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.itemAt(0)->shownText(), "Label\nValue");
    EXPECT_EQ(list.itemAt(0)->text(), "Label\nValue");
    EXPECT_EQ(list.itemAt(0)->getReservedData(), 7);
    // This row has no text of its own, so what it shows comes from sub-item 1, while sub-item 2
    // stays readable by its number.
    EXPECT_EQ(list.itemAt(1)->shownText(), "from sub-item");
    EXPECT_EQ(list.itemAt(1)->getSubItemText(2), "second");
    // A sub-item that was never set gives a null string, which isNull() tells apart from one set
    // to empty text.
    EXPECT_TRUE(list.itemAt(1)->getSubItemText(3).isNull());
    EXPECT_EQ(list.index(second), 1);
    EXPECT_EQ(list.index(nullptr), -1);

    first->setEnabled(false);
    first->setSelectable(false);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(first->isSelectable());
    first->setEnabled(true);
    EXPECT_TRUE(first->isEnabled());
}

TEST_F(WidgetsTest, theSelectKeyPressesTheCurrentRow)
{
    ZListBox list;
    QList<ZListItem*> pressed;
    QObject::connect(&list, &ZListBox::pressed, [&](ZListItem* item) { pressed << item; });
    key(&list, Z_KEY_RETURN);
    EXPECT_TRUE(pressed.isEmpty()) << "an empty list presses nothing";
    list.insertItem(new ZListBoxItem(nullptr, "a"));
    list.insertItem(new ZListBoxItem(nullptr, "b"));
    // The cursor goes to the second row, so that a list that reported its first row whatever the
    // cursor would fail here.
    list.setCurrentRow(1);
    key(&list, Z_KEY_RETURN);
    // This has to be an ASSERT, since first() on an empty list is not allowed.
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed.first(), list.itemAt(1));
}

TEST_F(WidgetsTest, pickerCursorPlacedOnARowReachesDisabledRows)
{
    ZSingleSelectDlg dialog("Title");
    dialog.addItemsList({"zero", "one (disabled)", "two"});
    dialog.getListBox()->itemAt(1)->setEnabled(false);
    // The keys go in through deliverKey() without exec(). Starting on row 0, one step down lands
    // on row 1 although that row is disabled, so the cursor does not skip to row 2.
    dialog.setCursorRow(0);
    dialog.deliverKey(Z_KEY_DOWN);
    EXPECT_EQ(dialog.getListBox()->currentRow(), 1);
    // Only rows 0 to 2 exist. Row 9 is not clamped to the last row but leaves no current row.
    dialog.setCursorRow(9);
    EXPECT_EQ(dialog.getListBox()->currentRow(), -1) << "a row past the end: before the first";
}

TEST_F(WidgetsTest, pickerReportsItsRowsAndTickToTheUser)
{
    ScriptedUser user;
    // The keys are scripted before exec(), because exec() does not return until the dialog has
    // ended and the test cannot act in between.
    user.press({Z_KEY_DOWN, Z_KEY_SOFT_LEFT});
    ZSingleSelectDlg dialog("Choose");
    dialog.setInstructText("Pick one");
    dialog.setSoftkeyText("Select", "Cancel");
    dialog.addItemsList({"a", "b", "c"});
    dialog.setCheckedItem(1);
    EXPECT_EQ(dialog.getCheckedItem(), dialog.getListBox()->itemAt(1));
    EXPECT_EQ(dialog.getListBox()->itemAt(1)->checkState(), Qt::Checked);
    EXPECT_EQ(dialog.exec(), 1);
    // The one exec() call gives one transcript entry. The ASSERT protects the first() below from
    // an empty list.
    ASSERT_EQ(user.transcript().size(), 1);
    const ZDialogInfo& info = user.transcript().first().info;
    EXPECT_EQ(info.rows, QStringList({"a", "b", "c"}));
    EXPECT_EQ(info.checkedRow, 1);
    EXPECT_EQ(info.header, "Choose");
    EXPECT_EQ(info.instruction, "Pick one");

    // Row 1 was ticked until now, so this also shows that an index out of range removes the old
    // tick instead of being ignored.
    dialog.setCheckedItem(9);
    EXPECT_EQ(dialog.getCheckedIndex(), -1) << "a row past the end unticks";
    EXPECT_EQ(dialog.getCheckedItem(), nullptr);
}

TEST_F(WidgetsTest, popupClearKeyOnlySignals)
{
    ZSingleSelectDlg dialog;
    int clear = 0;
    QObject::connect(&dialog, &ZPopup::signalClearKeyPressed, [&] { ++clear; });
    ScriptedUser user;
    // The 5 is the result the script ends the dialog with when its keys have not closed it.
    // Getting it back from exec() therefore proves that the clear key left the dialog open.
    user.press({Z_KEY_CLEAR}, 5);
    EXPECT_EQ(dialog.exec(), 5) << "the C key alone closes nothing";
    EXPECT_EQ(clear, 1);
}

TEST_F(WidgetsTest, mainWidgetAnnouncesItsKeysAndSwapsItsContent)
{
    ZKbMainWidget screen;
    EXPECT_EQ(screen.size(), QSize(240, 320));
    auto* bar = new ZSoftKey("CST_2A", nullptr);
    // The bar is made without a parent, and setSoftKey() makes the screen its parent. From then on
    // the screen deletes it, which is why it is on the heap and is not deleted here.
    screen.setSoftKey(bar);
    EXPECT_EQ(bar->parentWidget(), &screen);
    int right = 0, left = 0, clear = 0, barRight = 0;
    QObject::connect(&screen, &ZKbMainWidget::rightSoftkeyClicked, [&] { ++right; });
    QObject::connect(&screen, &ZKbMainWidget::leftSoftkeyClicked, [&] { ++left; });
    QObject::connect(&screen, &ZKbMainWidget::clearKeyClicked, [&] { ++clear; });
    QObject::connect(bar, &ZSoftKey::rightClicked, [&] { ++barRight; });
    // Pairs a key with the counter its signal raises, so that one loop can check the three
    // connections.
    struct Case {
        int key;
        int* count;
    };
    const Case cases[] = {{Z_KEY_SOFT_RIGHT, &right}, {Z_KEY_SOFT_LEFT, &left}, {Z_KEY_CLEAR, &clear}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const int before = *c.count;
        key(&screen, c.key);
        EXPECT_EQ(*c.count, before + 1);
    }
    // Only one of the three keys sent was the right soft key, so a count of 1 shows that the press
    // reached the bar once and that the other keys did not trigger it.
    EXPECT_EQ(barRight, 1) << "the soft key presses the bar's key too";

    auto* first = new QLabel("first");
    auto* second = new QLabel("second");
    screen.setContentWidget(first);
    // Replacing the content does not delete the earlier label. The second label is now a child of
    // the screen and goes with it, so the test deletes only the first.
    screen.setContentWidget(second);
    EXPECT_EQ(screen.getContentWidget(), second);
    EXPECT_EQ(second->parentWidget(), &screen);
    delete first;  // the caller still owns a replaced content
    screen.setTitle("Title");
    EXPECT_EQ(screen.title(), "Title");
}

TEST_F(WidgetsTest, disabledSoftKeyDoesNothing)
{
    ZSoftKey bar("CST_2A", nullptr);
    int clicks = 0;
    QObject::connect(&bar, &ZSoftKey::leftClicked, [&] { ++clicks; });
    bar.setKeyEnabled(ZSoftKey::LEFT, false);
    bar.click(ZSoftKey::LEFT);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(bar.isKeyEnabled(ZSoftKey::LEFT));
    // The count goes from 0 to 1, not 2: the click made while the key was disabled is dropped and
    // not replayed when the key is enabled again.
    bar.setKeyEnabled(ZSoftKey::LEFT, true);
    bar.click(ZSoftKey::LEFT);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetsTest, detailViewOpensOnlyAUrlRowWithAValue)
{
    // The third argument of ZDetailItem marks a row as a URL. The three rows cover a plain value,
    // a URL with a value and a URL without one, and only the middle one may emit returnPressed.
    ZDetailView view(nullptr, nullptr, 73);
    view.addDetailItem(new ZDetailItem("Name:", "Game"));
    view.addDetailItem(new ZDetailItem("URL:", "http://example.com/", true));
    view.addDetailItem(new ZDetailItem("Empty URL:", QString(), true));
    QStringList opened;
    QObject::connect(&view, &ZDetailView::returnPressed,
                     [&](const ZDetailItem*, const QString& kind, const QString& text, const QString&) {
                         opened << kind + " " + text;
                     });
    struct Case {
        int row;
        QStringList opened;
    };
    const Case cases[] = {{0, {}}, {1, {"text/x-url http://example.com/"}}, {2, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The list is shared by the cases, so it is emptied first; otherwise the signal from row 1
        // would still be counted for row 2.
        opened.clear();
        view.setCurrentRow(c.row);
        key(&view, Z_KEY_RETURN);
        EXPECT_EQ(opened, c.opened);
    }
    // The text is the label, a line break and the value. Without a value the line break is left
    // out too, so the last row gives the label alone.
    EXPECT_EQ(view.detailItem(0)->text(), "Name:\nGame");
    EXPECT_EQ(view.detailItem(2)->text(), "Empty URL:");
}

}  // namespace
