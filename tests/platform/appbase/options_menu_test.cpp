// The options menu of a soft key: filled as it opens, worked with the keypad
// while open, and what a press of its key does instead of the key's click.
// And the busy flag's switch for a program that takes it on its release.
#include "ScriptedUser.h"

#include "AM_Mutex.h"
#include "PhoneTree.h"
#include "ZKeyDef.h"
#include "ZOptionsMenu.h"
#include "ZSoftKey.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Each case opens a new menu by a click of the left soft key and feeds it keys directly. The
// highlight starts on row 0 and wraps: Up goes from 0 to 2, so Return then runs "three". Running
// an entry closes the menu, and so do the right soft key and the end key.
TEST(OptionsMenu, OpensFilledAndRunsTheChosenEntry)
{
    struct Case {
        const char* name;
        QList<int> keys;
        const char* ran;  // null: nothing ran
        bool open;
    } cases[] = {
        {"Select runs the first entry", {Qt::Key_Select}, "one", false},
        {"Down, Select the second", {Qt::Key_Down, Qt::Key_Select}, "two", false},
        {"Up wraps to the last", {Qt::Key_Up, Qt::Key_Return}, "three", false},
        {"the right soft key closes it", {Z_KEY_SOFT_RIGHT}, nullptr, false},
        {"the end key closes it", {Z_KEY_END}, nullptr, false},
        {"a digit is not the menu's", {Qt::Key_5}, nullptr, true},
    };
    ScriptedUser::ensureApplication();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZSoftKey keys;
        ZOptionsMenu menu(QRect(), nullptr, nullptr, 0, 55);
        QStringList ran;
        int shown = 0;
        QObject::connect(&menu, &ZOptionsMenu::aboutToShow, [&] {
            ++shown;
            // The menu is filled each time it is about to show; without the clear a second opening
            // would add the three entries again.
            menu.clear();
            // The entry's name is captured by value because the action runs only after this loop
            // has ended.
            for (const char* entry : {"one", "two", "three"})
                menu.insertItem(entry, nullptr, [&ran, entry] { ran << entry; });
        });
        bool clicked = false;
        QObject::connect(&keys, &ZSoftKey::leftClicked, [&] { clicked = true; });
        keys.setOptMenu(ZSoftKey::LEFT, &menu);
        keys.click(ZSoftKey::LEFT);
        EXPECT_FALSE(clicked) << "a key with a menu opens it instead";
        ASSERT_TRUE(menu.isOpen());
        EXPECT_EQ(shown, 1);
        ASSERT_EQ(menu.count(), 3);
        EXPECT_EQ(menu.highlighted(), 0);
        for (int key : c.keys)
            menu.handleKey(key);
        EXPECT_EQ(ran, c.ran != nullptr ? QStringList{c.ran} : QStringList());
        EXPECT_EQ(menu.isOpen(), c.open);
        if (!c.open) {
            EXPECT_FALSE(menu.handleKey(Qt::Key_Select)) << "a closed menu takes no key";
        }
    }
}

// Setting a null menu takes the earlier one off the key, and the key's own click signal comes
// back. A side that never had a menu gives null.
TEST(OptionsMenu, AKeyWithoutMenuClicksAgain)
{
    ScriptedUser::ensureApplication();
    ZSoftKey keys;
    ZOptionsMenu menu(QRect(), nullptr);
    keys.setOptMenu(ZSoftKey::LEFT, &menu);
    keys.setOptMenu(ZSoftKey::LEFT, nullptr);
    bool clicked = false;
    QObject::connect(&keys, &ZSoftKey::leftClicked, [&] { clicked = true; });
    keys.click(ZSoftKey::LEFT);
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(menu.isOpen());
    EXPECT_EQ(keys.getOptMenu(ZSoftKey::RIGHT), nullptr);
}

TEST(BusyFlag, AnotherProgramTakesItOnItsRelease)
{
    PhoneTree tree;
    ASSERT_TRUE(AM_Mutex::setBusy());
    // With this switch the flag passes to another program at the moment it is released: it still
    // reads busy after setNotBusy(), and a new setBusy() is refused. The switch works for a single
    // release, so the next setNotBusy() leaves the flag free.
    tree.setState("appbase", "takenOnRelease", true);
    AM_Mutex::setNotBusy();
    EXPECT_TRUE(AM_Mutex::isBusy()) << "taken by the other program";
    EXPECT_FALSE(AM_Mutex::setBusy());
    AM_Mutex::setNotBusy();
    EXPECT_FALSE(AM_Mutex::isBusy()) << "once only";
}

}  // namespace
