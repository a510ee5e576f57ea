// The install notices: what each result code shows, the message, notice and
// choice dialogs, and the double-screen dialog with its end-key modes.
#include "J2ME_VEXU_DoubleScreenDlg.h"
#include "J2ME_VEXU_Utilities_Tarsivel.h"

#include "CLI_AMClient.h"
#include "OutputCapture.h"
#include "PhoneTree.h"
#include "RES_ICON_Reader.h"
#include "ScriptedUser.h"
#include "ZKeyDef.h"
#include "ZNoticeDlg.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// The tree member is built before SetUp runs, so a test body starts with its own phone tree and
// with an application object in place. The application has to come first because a widget dialog
// cannot be created without one.
class NoticesTest : public ::testing::Test {
protected:
    void SetUp() override { ScriptedUser::ensureApplication(); }
    PhoneTree tree;
};

// Chooses the set of checks in everyCodeShowsItsNotice. A Message row is compared by header and
// text; a Notice row by text, with the sub text expected to be null.
enum Kind { Message, Notice };

struct CodeRow {
    VEXU_INSTALL_RESULT_T code;  // a plain int: negative helper codes travel in it too
    Kind kind;
    // Null in the Notice rows, where it is not read. A Message row needs a real string here, since
    // it is compared with the dialog's header.
    const char* header;
    const char* text;
    // Set for 956 alone. That row expects one record on the outer display with a null text; a row
    // with false expects no record at all, so an extra mirror fails the test too.
    bool externalDisplay;
};

// kFailed is a header and kInstallationFailed a body. They differ in the capital F and the full
// stop, so they cannot be swapped or merged.
const char* const kFailed = "Installation Failed";
const char* const kError = "Error";
const char* const kDownload = "Download Failed";
const char* const kInstallationFailed = "Installation failed.";
const char* const kInvalidFile = "The installation you are attempting failed due to an invalid file. Please try again.";

// Every code with a notice, with its exact English texts.
const CodeRow kCodeTable[] = {
    {-11, Message, kFailed, kInstallationFailed, false},
    {-8, Message, kFailed, kInstallationFailed, false},
    {-5, Message, kFailed, kInstallationFailed, false},
    {-3, Message, kFailed, kInstallationFailed, false},
    {-2, Message, kFailed, kInstallationFailed, false},
    {-1, Message, kFailed, kInstallationFailed, false},
    {901, Message, kFailed, kInstallationFailed, false},
    {903, Message, kFailed, kInstallationFailed, false},
    {913, Message, kFailed, kInstallationFailed, false},
    {999, Message, kFailed, kInstallationFailed, false},
    {-4, Message, kFailed, kInvalidFile, false},
    {904, Message, kFailed, kInvalidFile, false},
    {905, Message, kFailed, kInvalidFile, false},
    {906, Message, kFailed, kInvalidFile, false},
    {961, Message, kFailed, kInvalidFile, false},
    {1603, Message, kFailed, kInvalidFile, false},
    {1604, Message, kFailed, kInvalidFile, false},
    {907, Message, kFailed,
     "This application cannot be installed because one or more of the required files are missing.", false},
    {908, Message, kFailed,
     "The installation you are attempting failed because this application is not compatible with this device. "
     "Please try again.",
     false},
    {909, Message, kFailed, "This installation failed because the certificate is invalid. Please try again.", false},
    {910, Message, kError, "The installation failed due to an authorization error.", false},
    {911, Message, kFailed,
     "The installation you are attempting failed because the application was unable to register with the "
     "network. Please try again.",
     false},
    {951, Message, kFailed, "This application cannot be installed because the installer files are corrupt.", false},
    {953, Message, kFailed,
     "The installation you are attempting failed because the installer file is not accessible. Please try again.",
     false},
    {956, Notice, nullptr, "This application already exists on your phone.", true},
    {958, Notice, nullptr, "You have successfully moved the selected application.", false},
    {960, Notice, nullptr, "The selected application was not able to be moved. Please try again.", false},
    {962, Notice, nullptr, "There is no newer version available.", false},
    {965, Message, kError, "Cannot install while the application is running.", false},
    {970, Message, kError, "Installation failed: invalid descriptor.", false},
    {971, Message, kError, "Installation failed: invalid port.", false},
    {972, Message, kError, "Installation failed: protocol is not supported.", false},
    {973, Message, kError, "Installation failed: Push conflict.", false},
    {1601, Message, kDownload, "The download you are attempting failed due to an invalid file. Please try again.",
     false},
    {1602, Message, kDownload,
     "The download you are attempting failed due to an invalid file locaion. Please try again.", false},
};

// Sends each listed code through J2ME_VEXU_Error_Message and compares the one dialog it opens,
// then the outer display records, with the row.
TEST_F(NoticesTest, everyCodeShowsItsNotice)
{
    for (const CodeRow& row : kCodeTable) {
        SCOPED_TRACE(row.code);
        // The records outlive a loop round. Without this, the record made by 956 would still be
        // there for 958, which expects none.
        CLI::AMClient::clearRecorded();
        ScriptedUser user;
        user.answer(1);
        J2ME_VEXU_Error_Message(row.code, "Some Suite");
        // A fatal check, because first() on an empty transcript is invalid. It also catches a code
        // that opens a second dialog.
        ASSERT_EQ(user.transcript().size(), 1);
        const ZDialogInfo& info = user.transcript().first().info;
        if (row.kind == Message) {
            EXPECT_EQ(info.className, "ZMessageDlg");
            EXPECT_EQ(info.type, ZMessageDlg::TypeError);
            EXPECT_EQ(info.header, row.header);
            EXPECT_EQ(info.text, row.text);
        } else {
            EXPECT_EQ(info.className, "ZNoticeDlg");
            EXPECT_EQ(info.type, ZNoticeDlg::Notice);
            EXPECT_EQ(info.text, row.text);
            // isNull is stricter than isEmpty: a sub text set to "" would fail here although it
            // would look the same on screen.
            EXPECT_TRUE(info.subText.isNull()) << "second string is null";
        }
        EXPECT_FALSE(info.text.contains("Some Suite")) << "the name is not shown";

        const QList<CLI::DisplayRecord> shown = CLI::AMClient::recorded();
        if (row.externalDisplay) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].type, CLI::AM_INFO_NOTICE);
            EXPECT_TRUE(shown[0].textIsNull);
        } else {
            EXPECT_TRUE(shown.isEmpty());
        }
    }
}

// Complements the table test: codes that the table leaves out must open no dialog and write
// nothing to the outer display. The sweep takes in 963, 964, 975 and 2901, which
// doubleScreenModesMirrorAndEndKey uses as dialog modes but which are silent as result codes.
TEST_F(NoticesTest, everyOtherCodeShowsNothing)
{
    QSet<int> listed;
    for (const CodeRow& row : kCodeTable)
        listed.insert(row.code);
    ScriptedUser user;  // any dialog would fail the test
    for (int code = -40; code <= 3000; ++code) {
        if (!listed.contains(code))
            J2ME_VEXU_Error_Message(code, "Some Suite");
    }
    // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int,
    // and a wider literal would break the list's single element type. These calls also pass a null
    // name.
    for (int code : {-1000, 5000, 2147483647, -2147483647 - 1})
        J2ME_VEXU_Error_Message(code, QString());
    EXPECT_TRUE(user.transcript().isEmpty());
    EXPECT_TRUE(CLI::AMClient::recorded().isEmpty());
}

// The outer display shows "already exists" while the notice is up, not after.
class DisplayWatcher : public ZResponder {
public:
    // Runs while the popup is up. The count has to be taken before done(1), which ends the popup
    // and lets J2ME_VEXU_Error_Message go on.
    void respond(ZPopup& popup, const ZDialogInfo&) override
    {
        displaysWhileUp = CLI::AMClient::recorded().size();
        popup.done(1);
    }
    // Stays -1 if no popup ever reaches the responder, which keeps "no dialog" apart from "dialog,
    // but nothing displayed", which gives 0.
    int displaysWhileUp = -1;
};

TEST_F(NoticesTest, alreadyExistsIsOnTheOuterDisplayBeforeTheNoticeRuns)
{
    DisplayWatcher watcher;
    ZPopup::setResponder(&watcher);
    J2ME_VEXU_Error_Message(956, "Game");
    // The responder is a local object registered by address, so it is taken out before it goes out
    // of scope; a later popup would otherwise call into a dead object.
    ZPopup::setResponder(nullptr);
    EXPECT_EQ(watcher.displaysWhileUp, 1);
}

// An empty body suppresses the box: four calls are made, two answers are queued and two dialogs
// are recorded. The first and second calls are the silent ones.
TEST_F(NoticesTest, messageAndNoticeBoxes)
{
    ScriptedUser user;
    user.answer(1).answer(1);
    J2ME_VEXU_MessageBox("Header", "");
    J2ME_VEXU_NoticeBox("Title", "");
    J2ME_VEXU_MessageBox("Header", "Body");
    J2ME_VEXU_NoticeBox("Title", "Moved.");
    ASSERT_EQ(user.transcript().size(), 2);

    const ZDialogInfo& message = user.transcript()[0].info;
    EXPECT_EQ(message.className, "ZMessageDlg");
    EXPECT_EQ(message.type, ZMessageDlg::TypeError);
    EXPECT_EQ(message.header, "Header");
    EXPECT_EQ(message.text, "Body");

    const ZDialogInfo& notice = user.transcript()[1].info;
    EXPECT_EQ(notice.className, "ZNoticeDlg");
    EXPECT_EQ(notice.type, ZNoticeDlg::Notice);
    // J2ME_VEXU_NoticeBox puts its body in the sub text and leaves the main text empty, the
    // reverse of the notices from J2ME_VEXU_Error_Message. The title it is given does not reach
    // the header.
    EXPECT_TRUE(notice.text.isEmpty());
    EXPECT_EQ(notice.subText, "Moved.");
    EXPECT_FALSE(notice.header.contains("Title"));
}

// Runs the dialog once with each answer, since the same number must come back as the return value
// and appear in the log line.
TEST_F(NoticesTest, generalChooseDialogReturnsTheAnswerAndLogsIt)
{
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        // Created inside the loop and before the call, so the text it holds is from this round.
        // With one capture for both rounds, the line from answer 1 could hide a missing line for
        // answer 0.
        LogCapture log;
        ScriptedUser user;
        user.answer(answer);
        EXPECT_EQ(J2ME_VEXU_GeneralChooseDialog("Keep data?", "Keep the saved data?", "Keep", "Delete"), answer);
        const ZDialogInfo& info = user.transcript().first().info;
        EXPECT_EQ(info.type, ZMessageDlg::TypeQuestion);
        EXPECT_EQ(info.header, "Keep data?");
        EXPECT_EQ(info.text, "Keep the saved data?");
        EXPECT_EQ(info.leftKey, "Keep");
        EXPECT_EQ(info.rightKey, "Delete");
        const QString expected = QString("[jInfo_port]J2ME_VEXU_GeneralChooseDialog: end:  result=%1").arg(answer);
        EXPECT_TRUE(stripLogPrefixes(log.lines()).contains(expected)) << log.text().toStdString();
        // Checked on the raw text, prefixes and all, because the closing blank line is part of
        // what is expected.
        EXPECT_TRUE(log.text().endsWith(QString("result=%1\n\n").arg(answer).toUtf8())) << "ends in two line feeds";
    }
}

// The return value is 0 whether the user accepts, declines or presses the end key, so a caller has
// to read the decision from the accepted reference. The end key counts as declined.
TEST_F(NoticesTest, installConfirmReportsThroughAcceptedOnly)
{
    const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
                                 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00,
                                 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02,
                                 0x44, 0x01, 0x00, 0x3b};
    struct Row {
        const char* name;
        int answer;
        bool icon;
        bool accepted;
    };
    const Row rows[] = {
        {"accepted, with icon", 1, true, true},
        {"declined, with icon", 0, true, false},
        {"end key, no icon", ZPopup::EndKeyResult, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString iconPath = RES_ICON_Reader::iconDir() + "/fm_java_midlet_small.gif";
        // The rows share one tree, so the icon written for the first two is still there for the
        // third and has to be deleted. Whether this file exists decides hasTitleIcon, and a
        // missing icon does not stop the dialog.
        if (row.icon)
            ASSERT_TRUE(PhoneTree::writeFile(iconPath, QByteArray(reinterpret_cast<const char*>(gif), sizeof gif)));
        else
            QFile::remove(iconPath);
        ScriptedUser user;
        user.answer(row.answer);
        // Starts as the opposite of the expected value, so a call that never writes the reference
        // fails in the accepted row and in the declined ones.
        bool accepted = !row.accepted;
        EXPECT_EQ(J2ME_VEXU_InstallConfirmDialog("Install Game?", "Install", "Yes", "No", accepted), 0);
        EXPECT_EQ(accepted, row.accepted);
        const ZDialogInfo& info = user.transcript().first().info;
        EXPECT_EQ(info.header, "Install") << "header is the second argument";
        EXPECT_EQ(info.text, "Install Game?");
        EXPECT_EQ(info.type, ZMessageDlg::TypeQuestion);
        EXPECT_EQ(info.leftKey, "Yes");
        EXPECT_EQ(info.rightKey, "No");
        EXPECT_EQ(info.hasTitleIcon, row.icon);
    }
}

// Drives the choice box by real key presses. Modes 1 and 2 let the end key close it, with 0 and
// EndKeyResult; modes 0 and 3 leave it up, and it ends through a later answer or another key.
TEST_F(NoticesTest, choiceBoxEndKeyModes)
{
    struct Row {
        const char* name;
        QList<int> keys;
        int endKeyMode;
        std::optional<int> laterAnswer;  // when the keys leave it up
        int result;
        // Reports that the end key was pressed, not that it closed the box. In the last row End is
        // swallowed under mode 3 and sets this to 1, then the left soft key closes with result 1,
        // and the flag is still 1.
        int endKeyFlag;
        // False where the keys left the box up and laterAnswer ended it. This tells a swallowed
        // end key from one that happened to give the same result.
        bool closedByKey;
    };
    const Row rows[] = {
        {"mode 1 rejects", {Z_KEY_END}, 1, std::nullopt, 0, 1, true},
        {"mode 2 ordinary handling", {Z_KEY_END}, 2, std::nullopt, ZPopup::EndKeyResult, 1, true},
        {"mode 3 swallows, still reported", {Z_KEY_END}, 3, 1, 1, 1, false},
        {"mode 0 swallows too", {Z_KEY_END}, 0, 0, 0, 1, false},
        {"left soft key", {Z_KEY_SOFT_LEFT}, 1, std::nullopt, 1, 0, true},
        {"right soft key", {Z_KEY_SOFT_RIGHT}, 1, std::nullopt, 0, 0, true},
        {"swallowed end, then continue", {Z_KEY_END, Z_KEY_SOFT_LEFT}, 3, std::nullopt, 1, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedUser user;
        user.press(row.keys, row.laterAnswer);
        // Neither 0 nor 1, so the soft key rows prove that the call itself writes 0 when the end
        // key was not used.
        int flag = -1;
        const int result = J2ME_VEXU_DoubleScreenChooseDialog(ZMessageDlg::TypeConfirm, "Warning", "Go on?",
                                                              "Continue", "Cancel", flag, row.endKeyMode);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(flag, row.endKeyFlag);
        const ShownDialog& shown = user.transcript().first();
        EXPECT_EQ(shown.closedByKey, row.closedByKey);
        EXPECT_EQ(shown.info.className, "ZMessageDlg");
        EXPECT_EQ(shown.info.type, ZMessageDlg::TypeConfirm);
        EXPECT_EQ(shown.info.leftKey, "Continue");
        EXPECT_EQ(shown.info.rightKey, "Cancel");
    }
    EXPECT_TRUE(CLI::AMClient::recorded().isEmpty()) << "a choice box mirrors nothing";
}

// Builds the dialog directly for five modes. 964, 963 and 975 mirror to the outer display, each
// with its own record type; 2901 and 0 do not, and have no externalClient.
TEST_F(NoticesTest, doubleScreenModesMirrorAndEndKey)
{
    struct Row {
        int mode;
        ZMessageDlg::MessageDlgType type;
        int displayed;  // -1: nothing on the outer display
        QString displayText;  // null: a null string
        // Modes 964 and 975 share the type and the other constructor arguments, yet the end key
        // gives EndKeyResult for one and 0 for the other. The result therefore depends on the
        // mode, although endKeyMode is 1 in all five rows.
        int endKeyResult;
    };
    const Row rows[] = {
        {964, ZMessageDlg::TypeInformation, CLI::AM_INFO_NOTICE, QString(), ZPopup::EndKeyResult},
        {963, ZMessageDlg::TypeQuestion, CLI::AM_INFO_QUESTION, QString(), ZPopup::EndKeyResult},
        {975, ZMessageDlg::TypeInformation, CLI::AM_INFO_APP_NAME, "Game", 0},
        {2901, ZMessageDlg::TypeConfirm, -1, QString(), 0},
        {0, ZMessageDlg::TypeError, -1, QString(), ZPopup::EndKeyResult},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        CLI::AMClient::clearRecorded();
        ScriptedUser user;
        user.press({Z_KEY_END});
        // Owned by the test: its flag is read after exec() returns, so it has to outlive the call,
        // and it is deleted at the end of the round.
        auto* dialog = new J2ME_VEXU_DoubleScreenDlg(row.mode, row.type, "Header", "Text", "OK", "", "Game",
                                                     nullptr, nullptr, true, 0);
        EXPECT_EQ(dialog->endKeyFlag, 0);
        EXPECT_EQ(dialog->endKeyMode, 1);
        EXPECT_EQ(dialog->externalClient != nullptr, row.displayed >= 0);
        // Read before exec(), so the mirroring must already have happened in the constructor.
        const QList<CLI::DisplayRecord> shown = CLI::AMClient::recorded();
        if (row.displayed >= 0) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].type, row.displayed);
            // Nullness needs its own check because QString treats a null and an empty string as
            // equal in the comparison below. Only 975 passes on the name "Game".
            EXPECT_EQ(shown[0].textIsNull, row.displayText.isNull());
            EXPECT_EQ(shown[0].text, row.displayText);
        } else {
            EXPECT_TRUE(shown.isEmpty());
        }
        EXPECT_EQ(dialog->exec(), row.endKeyResult);
        EXPECT_EQ(dialog->isEndKeyPressed(), 1);
        const ZDialogInfo& info = user.transcript().first().info;
        EXPECT_EQ(info.className, "ZMessageDlg") << "keeps its base's class name";
        EXPECT_EQ(info.leftKey, "OK");
        EXPECT_TRUE(info.rightKeyIsBack) << "an empty right text makes it the back key";
        // A plain dialog of the same type supplies the expected right key, so the test follows the
        // type's default and has no fixed label of its own.
        const ZMessageDlg plain("Header", "Text", row.type);
        EXPECT_EQ(info.rightKey, plain.dialogInfo().rightKey) << "no right text of its own";
        delete dialog;
    }
}

// The reverse of the empty right text above: a given right text replaces the label and clears
// rightKeyIsBack. The left text is empty this time, so the question type's "Yes" remains.
TEST_F(NoticesTest, doubleScreenRightKeyTextReplacesTheBackKey)
{
    ScriptedUser user;
    user.answer(0);
    J2ME_VEXU_DoubleScreenDlg dialog(963, ZMessageDlg::TypeQuestion, "New version", "Download?", "", "Later", "",
                                     nullptr, nullptr, true, 0);
    dialog.exec();
    const ZDialogInfo& info = user.transcript().first().info;
    EXPECT_EQ(info.rightKey, "Later");
    EXPECT_FALSE(info.rightKeyIsBack);
    EXPECT_EQ(info.leftKey, "Yes") << "an empty left text keeps the type's own";
}

}  // namespace
