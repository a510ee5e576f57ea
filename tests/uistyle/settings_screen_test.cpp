// The Java settings screen: the rows it builds from registry.txt, the
// platform's profiles and flag bit 159, the two pickers and what they write
// into registry.txt, and the screen shown again for another suite.
#include "ScreenFixture.h"

#include "J2ME_VEXU_AllowDeletionDialog.h"
#include "J2ME_VEXU_AppSettingsDialog.h"
#include "J2ME_VEXU_DataConnectionDialog.h"
#include "J2ME_VEXU_PermissionDialog.h"
#include "interface/J2ME_VEXU_APIs.h"

#include "SETUP_SET_Manager.h"
#include "ZKeyDef.h"
#include "ZSoftKey.h"

#include <QFile>

#include <functional>

namespace {

// Tests set the platform's profiles and the deletion flag, install a suite with chosen registry
// lines, then display the screen and compare its rows. Changes are driven by real key events:
// openRow() presses Return on a row, and a ScriptedUser answers the picker that opens. The result
// is then read from registry.txt as well as from the row. All tests share the instance behind
// getInstance(), so a suite has to be displayed before its rows are used.
class SettingsScreenTest : public ScreenTest {
protected:
    J2ME_VEXU_AppSettingsDialog* screen() { return J2ME_VEXU_AppSettingsDialog::getInstance(); }

    void profiles(const QStringList& names) { tree.setState("napi", "profiles", names); }
    void offerDeletion(bool on) { SETUP_Utility::setFlexBit(159, on); }

    // The picker opens and is answered within key(), so a ScriptedUser must exist before this
    // call. A failed assertion here leaves only this helper, not the test that called it.
    void openRow(int row)
    {
        ASSERT_NE(screen()->list, nullptr);
        screen()->list->setCurrentRow(row);
        key(screen()->list, Z_KEY_RETURN);
    }
    // The reserved number identifies a row whatever its position: 1 is the data connection, 2
    // allowing deletion, 3 the permissions. Without the deletion row the list reads 1, 3, so
    // Permissions keeps its 3 while moving up a place.
    QList<int> reserved()
    {
        QList<int> data;
        for (int i = 0; i < screen()->list->count(); ++i)
            data << screen()->list->itemAt(i)->getReservedData();
        return data;
    }
};

TEST_F(SettingsScreenTest, rowsShowTheProfileInUseAndTheDeletionSetting)
{
    struct Case {
        const char* name;
        QStringList profiles;
        QByteArray registry;  // lines added to registry.txt
        bool flag159;
        QStringList rows;
        bool profileFixed;
    };
    // The cases run down the order of choice: the descriptor's profile, the only profile there is,
    // the stored one if it still exists, Java Session, and last the prompt to choose. In the first
    // case both WAP and Internet exist, yet WAP wins because the descriptor names it. An empty
    // profile list shows None even though a profile is stored. A suite without a ProtectMode line
    // counts as deletable.
    const Case cases[] = {
        {"descriptor profile wins and is fixed", {"Internet", "WAP", "Other"},
         "Qel-MIDlet-Web-Session: WAP\nConnection-Profile: Internet\n", false,
         {"Data Connection\nWAP", "Permissions"}, true},
        {"the only profile, whatever is stored", {"Only"}, "Connection-Profile: Gone\n", false,
         {"Data Connection\nOnly", "Permissions"}, true},
        {"a stored profile that still exists", {"A", "B"}, "Connection-Profile: B\n", false,
         {"Data Connection\nB", "Permissions"}, false},
        {"Java Session when nothing else applies", {"A", "Java Session"}, "Connection-Profile: Gone\n", false,
         {"Data Connection\nJava Session", "Permissions"}, false},
        {"nothing stored, no Java Session", {"A", "B"}, "", false,
         {"Data Connection\nChoose Data Connection", "Permissions"}, false},
        {"no profile at all", {}, "Connection-Profile: A\n", false, {"Data Connection\nNone", "Permissions"}, true},
        {"deletion offered, protected suite", {"A", "B"}, "Connection-Profile: A\nProtectMode: 1\n", true,
         {"Data Connection\nA", "Allow Deletion\nNo", "Permissions"}, false},
        {"deletion offered, unprotected suite", {"A", "B"}, "Connection-Profile: A\n", true,
         {"Data Connection\nA", "Allow Deletion\nYes", "Permissions"}, false},
    };
    int id = 512;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are made anew on each pass, before the display, because they would
        // otherwise carry over from the previous case.
        profiles(c.profiles);
        offerDeletion(c.flag159);
        const InstalledSuite suite = install(id++, "Game", "Untrusted", QByteArray(), c.registry);
        EXPECT_EQ(J2ME_VEXU_DisplayJavaSetting(suite.id, false), 0);
        EXPECT_TRUE(screen()->isVisible());
        EXPECT_EQ(screen()->title(), "Game");
        EXPECT_EQ(rows(screen()->list), c.rows);
        EXPECT_EQ(reserved(), c.flag159 ? QList<int>({1, 2, 3}) : QList<int>({1, 3}));
        // A row that leaves no choice is disabled: a descriptor profile, a single profile, or
        // none.
        EXPECT_EQ(screen()->list->itemAt(0)->isEnabled(), !c.profileFixed);
        EXPECT_EQ(screen()->softKeys->text(ZSoftKey::RIGHT), "Back");
        render(screen(), QString("settings-%1").arg(id - 512));
    }
}

TEST_F(SettingsScreenTest, choosingAnotherProfileRewritesOnlyThatLine)
{
    profiles({"A", "B", "C"});
    // B is the middle of three profiles, so the picker opens on row 1 and one step down reaches C.
    const InstalledSuite suite =
        install(512, "Game", "Untrusted", QByteArray(), "Connection-Profile: B\nAutoLaunchMode: 1\n");
    const QByteArray before = PhoneTree::readFile(registryPath(suite));
    ASSERT_EQ(J2ME_VEXU_DisplayJavaSetting(suite.id, false), 0);
    {
        // The same profile again: nothing written.
        ScriptedUser user;
        // The left soft key accepts the row the picker opens on, which is the stored profile.
        user.press({Z_KEY_SOFT_LEFT}, std::nullopt, "Data Connection");
        openRow(0);
        ASSERT_EQ(user.transcript().size(), 1);
        const ZDialogInfo& info = user.transcript().first().info;
        EXPECT_EQ(info.rows, QStringList({"A", "B", "C"}));
        EXPECT_EQ(info.checkedRow, 1);
        EXPECT_EQ(info.instruction, "Select a data connection for Game");
        EXPECT_EQ(info.leftKey, "Select");
        EXPECT_EQ(info.rightKey, "Cancel");
    }
    // Comparing bytes catches even a rewrite of the same value, because the screen writes its line
    // without the space after the colon that the installed text has.
    EXPECT_EQ(PhoneTree::readFile(registryPath(suite)), before);
    {
        // A fresh user in its own scope, so the answers and transcript of the first picker play no
        // part here.
        ScriptedUser user;
        user.press({Z_KEY_DOWN, Z_KEY_RETURN}, std::nullopt, "Data Connection");
        openRow(0);
    }
    const QByteArray after = PhoneTree::readFile(registryPath(suite));
    // The written line has no space after the colon. The line break in front shows that it still
    // starts a line of its own.
    EXPECT_TRUE(after.contains("\nConnection-Profile:C\n")) << after.constData();
    EXPECT_FALSE(after.contains("Connection-Profile: B"));
    EXPECT_TRUE(after.contains("AutoLaunchMode: 1\n"));
    // Everything ahead of the old profile line must be unchanged, so the new line may not be put
    // in earlier.
    EXPECT_TRUE(after.startsWith(before.left(before.indexOf("Connection-Profile"))));
    // The row is updated in place; the screen is not displayed again between the choice and this
    // check.
    EXPECT_EQ(screen()->list->itemAt(0)->shownText(), "Data Connection\nC");
    EXPECT_EQ(screen()->currentProfile, "C");
}

TEST_F(SettingsScreenTest, allowingDeletionRemovesTheProtectLineOnly)
{
    struct Case {
        const char* name;
        QStringList profiles;
    };
    // Without profiles the connection row is disabled, but allowing deletion must still work and
    // must keep the stored profile.
    const Case cases[] = {{"with profiles", {"A", "B"}}, {"without any profile", {}}};
    int id = 512;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        profiles(c.profiles);
        offerDeletion(true);
        const InstalledSuite suite = install(id++, "Game", "Untrusted", QByteArray(),
                                             "Connection-Profile: A\nAutoLaunchMode: 1\nProtectMode: 1\n");
        ASSERT_EQ(J2ME_VEXU_DisplayJavaSetting(suite.id, false), 0);
        ASSERT_EQ(screen()->list->itemAt(1)->shownText(), "Allow Deletion\nNo");
        {
            ScriptedUser user;
            // The suite is protected, so the picker opens on No in row 1; one step up reaches Yes
            // in row 0.
            user.press({Z_KEY_UP, Z_KEY_SOFT_LEFT}, std::nullopt, "Allow Deletion");
            openRow(1);
            ASSERT_EQ(user.transcript().size(), 1);
            EXPECT_EQ(user.transcript().first().info.rows, QStringList({"Yes", "No"}));
            EXPECT_EQ(user.transcript().first().info.checkedRow, 1);
        }
        const QByteArray after = PhoneTree::readFile(registryPath(suite));
        EXPECT_FALSE(after.contains("ProtectMode")) << after.constData();
        // The profile keeps its value but loses the space after the colon, so this line is written
        // anew while AutoLaunchMode stays as it was.
        EXPECT_TRUE(after.contains("Connection-Profile:A\n"));
        EXPECT_TRUE(after.contains("AutoLaunchMode: 1\n"));
        EXPECT_EQ(screen()->list->itemAt(1)->shownText(), "Allow Deletion\nYes");
        // Starts as true so that the check below passes only if the call really stores false.
        bool protect = true;
        EXPECT_EQ(J2ME_VEXU_IsProtected(suite.id, protect), 0);
        EXPECT_FALSE(protect);
    }
}

TEST_F(SettingsScreenTest, cancelledPickersAndFixedRowsWriteNothing)
{
    profiles({"A", "B"});
    offerDeletion(true);
    const InstalledSuite suite = install(512, "Game", "Untrusted", QByteArray(), "Connection-Profile: A\n");
    const QByteArray before = PhoneTree::readFile(registryPath(suite));
    ASSERT_EQ(J2ME_VEXU_DisplayJavaSetting(suite.id, false), 0);
    {
        ScriptedUser user;
        // The cursor is moved off the current row before each cancel. A picker that kept the
        // cursor's row on cancelling would store B or protect the suite, and the file would
        // differ.
        user.press({Z_KEY_DOWN, Z_KEY_SOFT_RIGHT}, std::nullopt, "Data Connection")
            .press({Z_KEY_DOWN, Z_KEY_CLEAR}, std::nullopt, "Allow Deletion");
        openRow(0);
        openRow(1);
    }
    EXPECT_EQ(PhoneTree::readFile(registryPath(suite)), before);

    // A profile fixed by the descriptor opens no picker.
    const InstalledSuite fixed = install(513, "Fixed", "Untrusted", QByteArray(), "Qel-MIDlet-Web-Session: B\n");
    ASSERT_EQ(J2ME_VEXU_DisplayJavaSetting(fixed.id, false), 0);
    // No answers are prepared; this user is there to record any dialog that opens.
    ScriptedUser none;
    openRow(0);
    EXPECT_TRUE(none.transcript().isEmpty());
}

TEST_F(SettingsScreenTest, anUnreadableRegistryIsNeverWritten)
{
    profiles({"A", "B"});
    offerDeletion(true);
    const InstalledSuite suite = install(512, "Game", "Untrusted");
    // A registry.txt the parser refuses.
    QByteArray text = PhoneTree::readFile(registryPath(suite));
    // A word where a number belongs makes the parser refuse the file, while the text remains there
    // to be compared afterwards.
    text.replace("Num-MIDlets: 1", "Num-MIDlets: one");
    ASSERT_TRUE(PhoneTree::writeFile(registryPath(suite), text));
    ASSERT_EQ(J2ME_VEXU_DisplayJavaSetting(suite.id, false), 0);
    // The screen still opens, with the rows of a suite that has no stored profile and no
    // protection.
    EXPECT_EQ(rows(screen()->list),
              QStringList({"Data Connection\nChoose Data Connection", "Allow Deletion\nYes", "Permissions"}));
    ScriptedUser user;
    openRow(0);
    openRow(1);
    // Neither row may open a picker, since a choice could not be saved without rebuilding a file
    // that was never understood.
    EXPECT_TRUE(user.transcript().isEmpty());
    EXPECT_EQ(PhoneTree::readFile(registryPath(suite)), text);
}

TEST_F(SettingsScreenTest, aSecondSuiteReplacesRowsAndKeysActOnce)
{
    profiles({"A", "B"});
    offerDeletion(false);
    const InstalledSuite first = install(512, "Game", "Untrusted", QByteArray(), "Connection-Profile: A\n");
    const InstalledSuite second = install(513, "Chess", "Untrusted", QByteArray(), "Connection-Profile: B\n");
    ASSERT_EQ(J2ME_VEXU_DisplayJavaSetting(first.id, false), 0);
    ASSERT_EQ(J2ME_VEXU_DisplayJavaSetting(second.id, false), 0);
    EXPECT_EQ(screen()->title(), "Chess");
    // The second display replaces the rows; appending them would give four.
    EXPECT_EQ(rows(screen()->list), QStringList({"Data Connection\nB", "Permissions"}));
    {
        ScriptedUser user;
        user.press({Z_KEY_SOFT_RIGHT}, std::nullopt, "Data Connection");
        openRow(0);
        // The same screen has been displayed twice by now. A select key connected anew on each
        // display would open two pickers for one press.
        EXPECT_EQ(user.transcript().size(), 1) << "one picker per select key";
    }

    // Each way out hides the screen.
    struct Way {
        const char* name;
        QWidget* target;
        int key;
    };
    // The list pointer is taken once, while the loop displays the screen again on each pass, so
    // the table relies on the list widget outliving a display.
    const Way ways[] = {{"right soft key", screen(), Z_KEY_SOFT_RIGHT},
                        {"C key", screen(), Z_KEY_CLEAR},
                        {"Right on the list", screen()->list, Z_KEY_RIGHT},
                        {"F3 on the list", screen()->list, Z_KEY_F3}};
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        ASSERT_EQ(J2ME_VEXU_DisplayJavaSetting(second.id, false), 0);
        ASSERT_TRUE(screen()->isVisible());
        key(w.target, w.key);
        EXPECT_FALSE(screen()->isVisible());
    }
    // With true as the second argument the call still returns 0 but does not bring the hidden
    // screen back.
    EXPECT_EQ(J2ME_VEXU_DisplayJavaSetting(second.id, true), 0);
    EXPECT_FALSE(screen()->isVisible());
}

TEST_F(SettingsScreenTest, thePermissionsRowOpensThePermissionScreen)
{
    profiles({});
    // With deletion not offered, Permissions is row 1; if it were offered, row 1 would be Allow
    // Deletion.
    offerDeletion(false);
    const InstalledSuite suite = install(512, "Game", "Untrusted", groupLevels({}));
    ASSERT_EQ(J2ME_VEXU_DisplayJavaSetting(suite.id, false), 0);
    // The permission screen is shared too, so it is hidden first; otherwise one left open earlier
    // would satisfy the check below.
    J2ME_VEXU_PermissionDialog::getInstance()->hide();
    openRow(1);
    EXPECT_TRUE(J2ME_VEXU_PermissionDialog::getInstance()->isVisible());
    EXPECT_EQ(J2ME_VEXU_PermissionDialog::getInstance()->suiteID, suite.id);
    J2ME_VEXU_PermissionDialog::getInstance()->hide();
}

// A held centre key repeats its press: a picker takes the first press only,
// so that a repeat cannot pick a row the cursor merely passed.
TEST_F(SettingsScreenTest, pickersTakeAHeldCentreKeyOnce)
{
    profiles({"A", "B"});
    // Created as protected, so the current row is No and row 0, Yes, is the other one. Picking it
    // turns chosenProtect to false.
    J2ME_VEXU_AllowDeletionDialog deletion(nullptr, true);
    // The current profile is A in row 0, so row 1 stands for B.
    J2ME_VEXU_DataConnectionDialog connection(nullptr, "Game", "A");
    const struct {
        const char* name;
        ZSingleSelectDlg* picker;
        int row;  // not the current one
        std::function<bool()> picked;
    } pickers[] = {
        {"allow deletion", &deletion, 0, [&] { return !deletion.chosenProtect; }},
        {"data connection", &connection, 1, [&] { return connection.chosenProfile == "B"; }},
    };
    for (const auto& p : pickers) {
        SCOPED_TRACE(p.name);
        p.picker->setCursorRow(p.row);
        // The last argument marks the press as an auto-repeat, which is how a held key looks to
        // the picker.
        QKeyEvent repeat(QEvent::KeyPress, Z_KEY_RETURN, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(p.picker, &repeat);
        EXPECT_FALSE(p.picker->isFinished());
        // Staying open is not enough: the repeat must also leave the chosen value untouched.
        EXPECT_FALSE(p.picked());
        // An ordinary press on the same row is accepted, which shows that the repeat was ignored
        // for being a repeat and not because of the row or the key.
        key(p.picker, Z_KEY_RETURN);
        EXPECT_TRUE(p.picker->isFinished());
        EXPECT_EQ(p.picker->result(), ZPopup::AcceptedResult);
        EXPECT_TRUE(p.picked());
    }
}

}  // namespace
