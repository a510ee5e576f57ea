// The scripted user that answers the dialogs of a test.
#include "PhoneTree.h"
#include "ScriptedUser.h"
#include "ZKeyDef.h"
#include "ZMessageDlg.h"
#include "ZNoticeDlg.h"
#include "ZProgressDlg.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// Runs a question dialog and gives its result. A ScriptedUser must be alive, as exec() otherwise
// waits in a real modal loop.
int ask(const QString& text)
{
    ZMessageDlg dialog("Question", text, ZMessageDlg::TypeQuestion);
    return dialog.exec();
}

TEST(ScriptedUserTest, answersInOrderAndRecordsATranscript)
{
    PhoneTree tree;
    ScriptedUser user;
    user.answer(1).answer(0);
    EXPECT_EQ(ask("first"), 1);
    EXPECT_EQ(ask("second"), 0);
    ASSERT_EQ(user.transcript().size(), 2);
    EXPECT_EQ(user.transcript()[0].info.text, "first");
    EXPECT_EQ(user.transcript()[0].result, 1);
    EXPECT_EQ(user.transcript()[1].info.text, "second");
    EXPECT_EQ(user.transcript()[1].result, 0);
    EXPECT_EQ(user.pending(), 0);
}

// The match is looked for within the dialog's text, so "Install" fits "Install Game?". The second
// row has a key and no answer: the right soft key closes the dialog with 0 and the record says so.
TEST(ScriptedUserTest, tableOfAnswersWithMatches)
{
    PhoneTree tree;
    ScriptedUser user({{"Install", {}, 1}, {"Keep", {Z_KEY_SOFT_RIGHT}, std::nullopt}});
    EXPECT_EQ(ask("Install Game?"), 1);
    EXPECT_EQ(ask("Keep data?"), 0);
    EXPECT_TRUE(user.transcript()[1].closedByKey);
}

TEST(ScriptedUserTest, unscriptedDialogFailsAtOnceWithoutBlocking)
{
    PhoneTree tree;
    ScriptedUser user;
    // A value that the dialogs here do not return, so the 0 checked below must have come from the
    // rejected dialog. The macro around the call expects the failure, which keeps this test itself
    // passing.
    int result = -2;
    EXPECT_NONFATAL_FAILURE(result = ask("nobody expected me"), "unscripted dialog #1");
    EXPECT_EQ(result, 0);
    ASSERT_EQ(user.transcript().size(), 1);
    EXPECT_EQ(user.transcript()[0].info.text, "nobody expected me");
}

TEST(ScriptedUserTest, wrongDialogFailsAndIsRejected)
{
    PhoneTree tree;
    ScriptedUser user;
    // The answer 1 is meant for another dialog; on the mismatch it is not given, and the dialog
    // ends with 0.
    user.answer(1, "Install");
    int result = -2;
    EXPECT_NONFATAL_FAILURE(result = ask("Delete everything?"), "is not the scripted \"Install\"");
    EXPECT_EQ(result, 0);
}

TEST(ScriptedUserTest, keysThatLeaveTheDialogUpFail)
{
    PhoneTree tree;
    ScriptedUser user;
    // A digit does not close a message dialog and no answer is scripted to follow it, so the user
    // reports the dialog instead of waiting.
    user.press({Qt::Key_5});
    EXPECT_NONFATAL_FAILURE(ask("text"), "stayed up after the scripted keys");
}

TEST(ScriptedUserTest, leftoverAnswersFailAtTheEnd)
{
    PhoneTree tree;
    // The user lives in a block inside the macro because the unused answers are reported by its
    // destructor, which has to run while the failure is being caught.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUser user;
            user.answer(1, "Install");
        },
        "never used (match \"Install\")");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUser user;
            user.cancelProgressAt(3);
        },
        "cancel at 3 never happened");
}

// A user makes itself the popups' responder when it is built and withdraws when it is destroyed;
// otherwise a later dialog would call an object that is gone.
TEST(ScriptedUserTest, responderIsRemovedWithTheUser)
{
    PhoneTree tree;
    {
        ScriptedUser user;
        EXPECT_EQ(ZPopup::responder(), &user);
    }
    EXPECT_EQ(ZPopup::responder(), nullptr);
}

TEST(ScriptedUserTest, hiddenProgressDialogCancelledUntilReset)
{
    PhoneTree tree;
    ScriptedUser user;
    // Cancelling at 0 takes effect without any progress, even on a dialog that was never shown.
    // Asking does not use the cancel up; only the reset clears it.
    user.cancelProgressAt(0);
    ZProgressDlg dialog("Installing", "", 20);
    ASSERT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.wasCancelled());
    EXPECT_TRUE(dialog.wasCancelled());
    dialog.reset();
    EXPECT_FALSE(dialog.wasCancelled());
    EXPECT_TRUE(user.transcript().isEmpty()) << "a progress dialog is not a question";
}

TEST(ScriptedUserTest, progressCancelledOnceItReachesTheValue)
{
    PhoneTree tree;
    ScriptedUser user;
    user.cancelProgressAt(3);
    ZProgressDlg dialog("Installing", "", 20);
    int cancelledSignals = 0;
    QObject::connect(&dialog, &ZProgressDlg::cancelled, [&] { ++cancelledSignals; });
    dialog.setProgress(2);
    EXPECT_FALSE(dialog.wasCancelled());
    // The progress jumps from 2 to 4 and never equals 3: the cancel comes once the value is
    // reached or passed.
    dialog.setProgress(4);
    EXPECT_TRUE(dialog.wasCancelled());
    EXPECT_EQ(cancelledSignals, 1);
    dialog.reset();
    dialog.setProgress(15);
    EXPECT_FALSE(dialog.wasCancelled()) << "one scripted cancel, one cancel";
}

}  // namespace
