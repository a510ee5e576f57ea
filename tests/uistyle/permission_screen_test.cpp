// The permission screen: its rows per domain and stored levels, the mode
// picker and what it writes into the suite's .ss, the refusals that write
// nothing, and a second suite shown on the same screen.
#include "ScreenFixture.h"

#include "J2ME_VEXU_PermissionDialog.h"
#include "J2ME_VEXU_PermissionSettingDialog.h"
#include "interface/J2ME_VEXU_APIs.h"

#include "ZKeyDef.h"

#include <QFile>

namespace {

using P = J2ME_SEC_Permission;

// The picker opens with its cursor on the current mode (`from`); Down goes
// round to `row` and the left soft key accepts it.
QList<int> chooseRow(int row, int from = 1)
{
    // The picker has four rows and wraps. From row 1, row 3 takes (3 - 1 + 4) % 4 = 2 Downs and
    // row 0 takes (0 - 1 + 4) % 4 = 3. The added 4 matters because % keeps a negative sign in C++.
    // Choosing the current row gives no Down, just the soft key.
    QList<int> keys;
    for (int i = 0; i < (row - from + 4) % 4; ++i)
        keys << Z_KEY_DOWN;
    keys << Z_KEY_SOFT_LEFT;
    return keys;
}

// Tests install a suite, show it with J2ME_VEXU_DisplayPermission, then call openRow with a
// ScriptedUser already in place. The picker and its follow-up dialogs run inside that key press,
// so the transcript can be read as soon as openRow returns.
class PermissionScreenTest : public ScreenTest {
protected:
    J2ME_VEXU_PermissionDialog* screen() { return J2ME_VEXU_PermissionDialog::getInstance(); }

    // Opens row `row` of the screen with the select key.
    void openRow(int row)
    {
        // A fatal check here leaves openRow, not the calling test, so the caller still runs its
        // own checks afterwards.
        ASSERT_NE(screen()->list, nullptr);
        // The cursor may be anywhere after an earlier use of the screen. Starting from 0 makes the
        // number of Downs equal to the row number.
        screen()->list->setCurrentRow(0);
        for (int i = 0; i < row; ++i)
            key(screen()->list, Z_KEY_DOWN);
        // Stops before the select key if the cursor did not arrive, for example when the list is
        // shorter than expected; otherwise a different group's picker would open and take the
        // script.
        ASSERT_EQ(screen()->list->currentRow(), row);
        key(screen()->list, Z_KEY_RETURN);
    }
    // The whole file, including the bytes ahead of the levels, so a comparison also notices a
    // rewritten header.
    QByteArray ss(const InstalledSuite& suite) { return PhoneTree::readFile(suite.recordPath(".ss")); }
};

// Domain and stored levels decide the rows together. With the same groupLevels({}), Untrusted
// shows eight rows with default modes while Manufacturer shows nine with Full Access, so the
// stored NEVER is not what is displayed there.
TEST_F(PermissionScreenTest, showsTheAllowedGroupsInOrderWithTheirModes)
{
    struct Case {
        const char* name;
        const char* domain;
        QByteArray levels;
        QStringList rows;
    };
    const Case cases[] = {
        {"untrusted: nothing requested reads as the defaults, User Data Read hidden", "Untrusted",
         groupLevels({}),
         {"Network\nAsk Once Per Application", "Messaging\nAlways Ask", "Phone Calls\nAlways Ask",
          "Application Auto-Start\nAsk Once Per Application", "Connectivity\nAsk Once Per Application",
          "User Data Write\nAlways Ask", "Multimedia Recording\nAlways Ask", "Location Based Services\nAlways Ask"}},
        {"trusted: stored levels per group", "Trusted Third Party",
         groupLevels({{1, P::BLANKET_GRANTED}, {2, P::USER_DENIED}, {0, P::DENY}, {3, P::BLANKET},
                      {4, P::DENY_SESSION}, {6, P::SESSION}, {7, P::ONE_SHOT}, {5, P::BLANKET_GRANTED},
                      {8, P::USER_DENIED}}),
         {"Network\nNever Ask", "Messaging\nNo Access", "Phone Calls\nAlways Ask",
          "Application Auto-Start\nAsk Once Per Application", "Connectivity\nAsk Once Per Application",
          "User Data Read\nAsk Once Per Application", "User Data Write\nAlways Ask",
          "Multimedia Recording\nNever Ask", "Location Based Services\nNo Access"}},
        {"manufacturer: everything full access", "Manufacturer", groupLevels({}),
         {"Network\nFull Access", "Messaging\nFull Access", "Phone Calls\nFull Access",
          "Application Auto-Start\nFull Access", "Connectivity\nFull Access", "User Data Read\nFull Access",
          "User Data Write\nFull Access", "Multimedia Recording\nFull Access",
          "Location Based Services\nFull Access"}},
    };
    // The cases get 512, 513 and 514 in turn, so the 512 used after the loop is the Untrusted
    // suite.
    int id = 512;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InstalledSuite suite = install(id++, "Game", c.domain, c.levels);
        // The call also returns 0 for a suite it cannot read, as
        // anUnreadableSuiteLeavesTheEarlierDisplay shows, so the visibility and row checks carry
        // the proof.
        EXPECT_EQ(J2ME_VEXU_DisplayPermission(suite.id, false), 0);
        EXPECT_TRUE(screen()->isVisible());
        EXPECT_EQ(screen()->title(), "Permissions");
        EXPECT_EQ(rows(screen()->list), c.rows);
        EXPECT_EQ(screen()->rowCount, c.rows.size());
        EXPECT_EQ(screen()->getSoftKey()->text(ZSoftKey::RIGHT), "Cancel");
        render(screen(), QString("permission-%1").arg(QString::fromLatin1(c.domain).replace(' ', '-')));
    }
    // With true as the second argument the call still returns 0, but the screen, visible since the
    // last case, must end up hidden.
    EXPECT_EQ(J2ME_VEXU_DisplayPermission(512, true), 0);
    EXPECT_FALSE(screen()->isVisible());
}

// Picks one mode per case and compares all 53 stored levels, so a write that spills into another
// group is caught as well as a wrong level.
TEST_F(PermissionScreenTest, aChoiceWritesOnlyThatGroup)
{
    struct Case {
        const char* name;
        int row;         // screen row (Trusted Third Party: all nine shown)
        // Index into functionGroups, which is not the screen row. Rows 0 to 8 show groups 1, 2, 0,
        // 3, 4, 6, 7, 5, 8, so User Data Write is row 6 but group 7.
        int group;
        // 0 is Always Ask, 1 Ask Once Per Application, 2 Never Ask and 3 No Access.
        int pickerRow;
        unsigned char written;
        const char* notice;  // null: none
        const char* rowText;
    };
    const Case cases[] = {
        {"network to always ask", 0, 1, 0, P::ONE_SHOT, nullptr, "Network\nAlways Ask"},
        {"connectivity ask once writes session", 4, 4, 1, P::SESSION, nullptr,
         "Connectivity\nAsk Once Per Application"},
        {"location to never ask", 8, 8, 2, P::BLANKET_GRANTED, "Full access granted", "Location Based Services\nNever Ask"},
        {"user data write to no access", 6, 7, 3, P::USER_DENIED, "No permissions granted", "User Data Write\nNo Access"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same id is installed again in the same tree for each case, so the index left by the
        // previous case goes first. In the first case there may be nothing to remove, and the
        // result is ignored.
        QFile::remove(J2ME_VEXU_GetIndexPath(InstalledSuite().javaHome()));
        // Only Net Access and the group under test were requested; the others
        // stay NEVER in the file and must stay so.
        const QByteArray before = groupLevels({{1, P::SESSION}, {c.group, P::SESSION}});
        const InstalledSuite suite = install(512, "Game", "Trusted Third Party", before);
        ASSERT_EQ(J2ME_VEXU_DisplayPermission(suite.id, false), 0);
        {
            ScriptedUser user;
            // chooseRow may rely on its default start of 1 because the group under test is stored
            // as SESSION, which the picker shows on row 1.
            user.press(chooseRow(c.pickerRow), std::nullopt, "Permissions");
            if (c.notice)
                user.answer(0, c.notice);
            openRow(c.row);
            ASSERT_GE(user.transcript().size(), 1);
            // A dialog is recorded when it closes: the picker after its notice.
            EXPECT_EQ(user.transcript().last().info.checkedRow, 1) << "the current mode is ticked";
        }
        // Built from the old levels with one group overwritten. For User Data Write set to No
        // Access, group 7 becomes USER_DENIED while Net Access must still read SESSION.
        QByteArray expected = before;
        for (const unsigned char* m = P::functionGroups[c.group]; *m != 0; ++m)
            expected[*m] = static_cast<char>(c.written);
        // Skips the 5 bytes ahead of the levels and takes the 53 level bytes. Hex keeps a failure
        // readable.
        EXPECT_EQ(suite.readRecord(".ss").mid(5, 53).toHex(), expected.toHex());
        EXPECT_EQ(screen()->list->itemAt(c.row)->shownText(), c.rowText);
    }
}

TEST_F(PermissionScreenTest, refusedChangesLeaveThePermissionFileByteIdentical)
{
    struct Case {
        const char* name;
        QByteArray levels;
        int row;
        // Listed in the order the dialogs open. An entry holds the text to look for, the keys to
        // press and the answer used if the keys leave the dialog up. The picker has 0 there where
        // it stays open after a refusal, and nullopt where a key closes it: the conflict answered
        // with 0 closes the picker, with 1 it does not.
        QList<ScriptedAnswer> answers;
        const char* rowText;
    };
    const QString picker = "Permissions";
    const Case cases[] = {
        {"picker cancelled", groupLevels({{1, P::SESSION}}), 0,
         {{picker, {Z_KEY_DOWN, Z_KEY_SOFT_RIGHT}, std::nullopt}}, "Network\nAsk Once Per Application"},
        {"current mode chosen again", groupLevels({{1, P::SESSION}}), 0, {{picker, chooseRow(1), std::nullopt}},
         "Network\nAsk Once Per Application"},
        {"disabled rows do nothing", groupLevels({{0, P::ONE_SHOT}}), 2,
         {{picker, {Z_KEY_DOWN, Z_KEY_SOFT_LEFT, Z_KEY_DOWN, Z_KEY_SOFT_LEFT, Z_KEY_RETURN}, 0}},
         "Phone Calls\nAlways Ask"},
        {"higher risk refused", groupLevels({{1, P::SESSION}, {6, P::BLANKET_GRANTED}}), 0,
         {{picker, chooseRow(2), 0}, {"personal data", {}, 0}}, "Network\nAsk Once Per Application"},
        {"never ask conflict dismissed", groupLevels({{1, P::SESSION}, {3, P::BLANKET_GRANTED}}), 0,
         {{picker, chooseRow(2), std::nullopt}, {"cannot be both set to Never Ask", {}, 0}},
         "Network\nAsk Once Per Application"},
        {"never ask conflict kept open", groupLevels({{1, P::SESSION}, {3, P::BLANKET_GRANTED}}), 0,
         {{picker, chooseRow(2), 0}, {"cannot be both set to Never Ask", {}, 1}},
         "Network\nAsk Once Per Application"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(J2ME_VEXU_GetIndexPath(InstalledSuite().javaHome()));
        const InstalledSuite suite = install(512, "Game", "Trusted Third Party", c.levels);
        // Taken before the screen is shown, so merely displaying the suite must not alter the file
        // either.
        const QByteArray before = ss(suite);
        ASSERT_EQ(J2ME_VEXU_DisplayPermission(suite.id, false), 0);
        {
            ScriptedUser user(c.answers);
            openRow(c.row);
            // Equal sizes mean that each scripted dialog appeared and no further one did, such as
            // a notice for a change that was refused.
            EXPECT_EQ(user.transcript().size(), c.answers.size());
        }
        EXPECT_EQ(ss(suite), before);
        EXPECT_EQ(screen()->list->itemAt(c.row)->shownText(), c.rowText);
    }
}

TEST_F(PermissionScreenTest, aFailedWriteShowsNoNoticeAndKeepsTheRow)
{
    const InstalledSuite suite = install(512, "Game", "Trusted Third Party", groupLevels({{1, P::SESSION}}));
    ASSERT_EQ(J2ME_VEXU_DisplayPermission(suite.id, false), 0);
    // Removed after the screen has loaded the levels: the picker can still open from memory, and
    // the failure is confined to the write.
    ASSERT_TRUE(QFile::remove(suite.recordPath(".ss")));
    {
        // "No Access" would be announced; the write fails, so nothing is.
        ScriptedUser user;
        user.press(chooseRow(3), std::nullopt, "Network Permissions");
        openRow(0);
        EXPECT_EQ(user.transcript().size(), 1);
        EXPECT_TRUE(user.transcript().first().closedByKey) << "the picker closes all the same";
    }
    EXPECT_EQ(screen()->list->itemAt(0)->shownText(), "Network\nAsk Once Per Application");
    // The level held in memory must stay SESSION too; otherwise the screen would later act on a
    // mode that was never stored.
    EXPECT_EQ(static_cast<unsigned char>(screen()->settings[1][1]), P::SESSION);
}

// Network set to Never Ask while group 6 is already granted raises the personal data question.
// Answering 1 lets the write proceed; the "higher risk refused" case is the same setup answered
// with 0.
TEST_F(PermissionScreenTest, higherRiskAcceptedGrantsNeverAsk)
{
    const InstalledSuite suite =
        install(512, "Game", "Trusted Third Party", groupLevels({{1, P::SESSION}, {6, P::BLANKET_GRANTED}}));
    ASSERT_EQ(J2ME_VEXU_DisplayPermission(suite.id, false), 0);
    {
        ScriptedUser user;
        // Queued in opening order, picker first, whereas the transcript lists the picker last at
        // index 2.
        user.press(chooseRow(2), std::nullopt, "Network Permissions")
            .answer(1, "Game can access the personal data and connect to the data network. Would you like to proceed?")
            .answer(0, "Full access granted");
        openRow(0);
        ASSERT_EQ(user.transcript().size(), 3);
        // Recorded as they closed: the question, the notice, then the picker.
        EXPECT_EQ(user.transcript()[0].info.header, "Permissions");
        EXPECT_EQ(user.transcript()[0].info.type, 1);
        EXPECT_EQ(user.transcript()[1].info.className, "ZNoticeDlg");
        EXPECT_EQ(user.transcript()[2].info.className, "J2ME_VEXU_PermissionSettingDialog");
    }
    // Reads the level back through the API, so the test does not depend on the row text alone.
    EXPECT_EQ(J2ME_VEXU_GetPermission(suite.id, 2), static_cast<char>(P::BLANKET_GRANTED));
    EXPECT_EQ(screen()->list->itemAt(0)->shownText(), "Network\nNever Ask");
}

// The file holds NEVER throughout, yet the domain gives full access, so there is nothing to
// choose: selecting the row gives a single message and leaves the file as it was.
TEST_F(PermissionScreenTest, aFullAccessRowShowsTheNoticeInsteadOfThePicker)
{
    const InstalledSuite suite = install(512, "Game", "Manufacturer", groupLevels({}));
    ASSERT_EQ(J2ME_VEXU_DisplayPermission(suite.id, false), 0);
    const QByteArray before = ss(suite);
    ScriptedUser user;
    user.answer(1, "Game has full access to Messaging");
    openRow(1);
    ASSERT_EQ(user.transcript().size(), 1);
    EXPECT_EQ(user.transcript().first().info.header, "Messaging Permissions");
    EXPECT_EQ(user.transcript().first().info.type, 2);
    EXPECT_EQ(ss(suite), before);
}

// Showing another suite must replace the rows, not add to them: nine for the first suite, then
// eight, since Untrusted hides User Data Read.
TEST_F(PermissionScreenTest, aSecondSuiteReplacesTheRowsAndOpensOnePicker)
{
    const InstalledSuite first = install(512, "Game", "Trusted Third Party", groupLevels({}));
    const InstalledSuite second = install(513, "Chess", "Untrusted", groupLevels({}));
    ASSERT_EQ(J2ME_VEXU_DisplayPermission(first.id, false), 0);
    ASSERT_EQ(J2ME_VEXU_DisplayPermission(second.id, false), 0);
    EXPECT_EQ(screen()->suiteID, second.id);
    EXPECT_EQ(screen()->list->count(), 8);
    ScriptedUser user;
    user.press({Z_KEY_SOFT_RIGHT}, std::nullopt, "Network Permissions");
    openRow(0);
    // Guards against the select key being hooked up again on each display, which would open two
    // pickers after two displays.
    EXPECT_EQ(user.transcript().size(), 1) << "one picker per select key";
}

// Covers a suite without levels, for which install() writes no .ss, and two ids that were never
// installed. The call returns 0 for all three, so the unchanged suiteID and rows are the sign that
// nothing was loaded.
TEST_F(PermissionScreenTest, anUnreadableSuiteLeavesTheEarlierDisplay)
{
    const InstalledSuite suite = install(512, "Game", "Untrusted", groupLevels({}));
    const InstalledSuite noSs = install(513, "Broken", "Untrusted");
    ASSERT_EQ(J2ME_VEXU_DisplayPermission(suite.id, false), 0);
    const QStringList shown = rows(screen()->list);
    for (int id : {noSs.id, 514, 99999}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(J2ME_VEXU_DisplayPermission(id, false), 0);
        EXPECT_EQ(screen()->suiteID, suite.id);
        EXPECT_EQ(rows(screen()->list), shown);
    }
}

// Needs no fixture, since both mappings are static functions. They are not inverses: DENY reads as
// row 0, but row 0 writes ONE_SHOT; NEVER reads as row 3, but row 3 writes USER_DENIED.
TEST(PermissionModes, levelsMapToPickerRowsAndBack)
{
    struct Case {
        unsigned char level;
        int row;
    };
    const Case toRow[] = {{P::ONE_SHOT, 0}, {P::DENY, 0},          {P::BLANKET, 1}, {P::SESSION, 1},
                          {P::DENY_SESSION, 1}, {P::BLANKET_GRANTED, 2}, {P::NEVER, 3},   {P::USER_DENIED, 3},
                          {0x03, 0}};
    for (const Case& c : toRow) {
        // Cast to int because an unsigned char would be printed as a character.
        SCOPED_TRACE(int(c.level));
        EXPECT_EQ(J2ME_VEXU_PermissionSettingDialog::permToIndex(static_cast<char>(c.level)), c.row);
    }
    // The mask matters for row 1: SESSION is written if the mask contains it, even beside BLANKET,
    // and BLANKET otherwise, so a mask of DENY_SESSION gives BLANKET. Row 2 gives BLANKET_GRANTED
    // and row 3 USER_DENIED although the masks used here do not contain those levels.
    struct Write {
        int row;
        unsigned char mask;
        unsigned char level;
    };
    const Write writes[] = {
        {0, P::ONE_SHOT, P::ONE_SHOT},
        {1, P::ONE_SHOT | P::SESSION | P::BLANKET, P::SESSION},
        {1, P::BLANKET, P::BLANKET},
        {1, P::DENY_SESSION, P::BLANKET},
        {2, P::BLANKET, P::BLANKET_GRANTED},
        {3, P::ONE_SHOT, P::USER_DENIED},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(testing::Message() << "row " << w.row << " mask " << int(w.mask));
        EXPECT_EQ(static_cast<unsigned char>(
                      J2ME_VEXU_PermissionSettingDialog::levelOfRow(w.row, static_cast<char>(w.mask))),
                  w.level);
    }
}

}  // namespace
