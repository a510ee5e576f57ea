/*
 * Checks what the install code answers, and which dialogs it opens, when a suite's signature
 * fails, is missing or is good. The tests call J2ME_VEXU_Manager's static helpers directly, and
 * the last one runs a whole verifySuite against a jar in a temporary phone tree. ScriptedUser
 * stands in for the person at the phone: answers are queued before the call, and the transcript
 * afterwards holds the dialogs in the order shown. The final bool of each call under test, except
 * in signerText, says whether the install is interactive; with false the same decision must come
 * back with an empty transcript.
 */
#include "ManagerFixture.h"
#include "PhoneTree.h"
#include "ScriptedUser.h"

#include "J2ME_SEC_Suite.h"
#include "install/J2ME_VEXU_Manager.h"
#include "platform/J2ME_VEXU_Results.h"
#include "suite/J2ME_VEXU_MidletSuite.h"

#include "ZMessageDlg.h"

#include <gtest/gtest.h>

namespace {

const char* const kFailed = "Installation Failed";

// Each result goes through verificationFailure twice, interactive and silent. The code must be the
// same both times, since only the notice depends on the flag.
TEST(VerificationOutcome, EachResultGivesItsCodeAndItsNoticeOnlyWhenInteractive)
{
    struct Case {
        int verifyResult;
        int code;
        const char* text;  // null: no notice even when interactive
    };
    // Several results share one code: the certificate and signature errors give 909 and differ
    // only in their text, while -1, the domain and the certificate path errors share the general
    // wording as well. Texts are compared whole, so a change of wording in the manager must be
    // repeated here.
    const Case cases[] = {
        {J2ME_SEC_ERR_ATTR_MISMATCH, 905, nullptr},
        {J2ME_SEC_ERR_CERT_ROOT, 909, "The installation failed because the root certificate is missed."},
        {J2ME_SEC_ERR_CERT_EXPIRED, 909, "The installation failed because the the certificate is expired."},
        {J2ME_SEC_ERR_SIGNATURE, 909, "The installation failed because of the authentication error."},
        {J2ME_SEC_ERR_CERT_CHAIN, 909, "The installation failed because of the authentication error."},
        {J2ME_SEC_ERR_NOCERT, 909, "The installation failed because an invalid file was found."},
        {J2ME_SEC_ERR_PERMISSION_NOT_IDENTICAL, 1901, nullptr},
        {J2ME_SEC_ERR_UNKNOWN_PERMISSION, 910, nullptr},
        {J2ME_SEC_ERR_PERMISSION, 910, nullptr},
        {-1, 909, "This installation failed because the certificate is invalid. Please try again."},
        {J2ME_SEC_ERR_DOMAIN, 909, "This installation failed because the certificate is invalid. Please try again."},
        {J2ME_SEC_ERR_CERTPATH, 909, "This installation failed because the certificate is invalid. Please try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verifyResult);
        {
            // The inner block ends this user before the silent one is created, so each transcript
            // covers one call.
            ScriptedUser user;
            // An answer is queued only where a notice is due; the three permission results and the
            // attribute mismatch open none.
            if (c.text != nullptr)
                user.answer(1);
            EXPECT_EQ(J2ME_VEXU_Manager::verificationFailure(c.verifyResult, true), c.code);
            // A fatal check, because the lines below read entry 0, which must exist.
            ASSERT_EQ(user.transcript().size(), c.text != nullptr ? 1 : 0);
            if (c.text != nullptr) {
                const ZDialogInfo& info = user.transcript().at(0).info;
                EXPECT_EQ(info.className, "ZMessageDlg");
                EXPECT_EQ(info.type, ZMessageDlg::TypeError);
                EXPECT_EQ(info.header, kFailed);
                EXPECT_EQ(info.text, c.text);
            }
        }
        ScriptedUser silent;
        EXPECT_EQ(J2ME_VEXU_Manager::verificationFailure(c.verifyResult, false), c.code);
        // The streamed description is evaluated only when the check fails, so at(0) is not reached
        // on an empty transcript.
        EXPECT_TRUE(silent.transcript().isEmpty()) << describeDialog(silent.transcript().at(0).info).toStdString();
    }
}

// Wording for a count of exactly one MIDlet; other counts, zero included, get the text below it.
const char* const kOneMidlet =
    "The application you are installing is not a signed application. Are you sure you want to continue?";
const char* const kSeveral =
    "The application suite you are installing is not a signed application suite. Are you sure you want to "
    "continue?";
const char* const kCancelText =
    "Canceling this installation will delete all installation files for: Spiel \xC3\xBC. Are you sure you want to "
    "continue?";

// Answer 0 is the right soft key and 1 the left. Cancel (0) leads to the cancel question, No (0)
// returns to the suite question, and only Cancel followed by Yes (1) ends the loop, here with 902
// after four dialogs.
TEST(UnsignedSuite, CancelLoopAsksAgainUntilTheCancelIsConfirmed)
{
    ScriptedUser user;
    user.answer(0).answer(0).answer(0).answer(1);  // Cancel, No, Cancel, Yes
    EXPECT_EQ(J2ME_VEXU_Manager::confirmUnsignedSuite(QString::fromUtf8("Spiel \xC3\xBC"), 1, true), 902);
    const QList<ShownDialog>& shown = user.transcript();
    ASSERT_EQ(shown.size(), 4);
    // Entries 0 and 2 are the suite question. It must come back unchanged after No, with the suite
    // name as its header.
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown.at(i).info.type, ZMessageDlg::TypeConfirm);
        EXPECT_EQ(shown.at(i).info.header, QString::fromUtf8("Spiel \xC3\xBC"));
        EXPECT_EQ(shown.at(i).info.text, kOneMidlet);
        EXPECT_EQ(shown.at(i).info.leftKey, "Continue");
        EXPECT_EQ(shown.at(i).info.rightKey, "Cancel");
    }
    // Entries 1 and 3 are the cancel question. Its left key is the one that gives up the install,
    // whereas on the suite question the left key goes on with it.
    for (int i : {1, 3}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown.at(i).info.header, "Install Cancel");
        EXPECT_EQ(shown.at(i).info.text, QString::fromUtf8(kCancelText));
        EXPECT_EQ(shown.at(i).info.leftKey, "Yes");
        EXPECT_EQ(shown.at(i).info.rightKey, "No");
    }
}

TEST(UnsignedSuite, WordingFollowsTheMidletCountAndContinueGoesOn)
{
    struct Case {
        int midlets;
        const char* text;
    };
    // A count of 0 takes the wording for several, so the choice is "exactly one or not" rather
    // than "more than one".
    for (const Case& c : {Case{1, kOneMidlet}, Case{0, kSeveral}, Case{2, kSeveral}}) {
        SCOPED_TRACE(c.midlets);
        ScriptedUser user;
        // Declining the cancel must leave Continue usable: the third answer accepts and the result
        // is 0, not 902.
        user.answer(0).answer(0).answer(1);  // Cancel, No, Continue
        EXPECT_EQ(J2ME_VEXU_Manager::confirmUnsignedSuite("Game", c.midlets, true), 0);
        ASSERT_EQ(user.transcript().size(), 3);
        EXPECT_EQ(user.transcript().at(0).info.text, c.text);
        EXPECT_EQ(user.transcript().at(2).info.text, c.text);
    }
    // Without a user to ask, an unsigned suite is accepted with 0, the same result as Continue.
    ScriptedUser silent;
    EXPECT_EQ(J2ME_VEXU_Manager::confirmUnsignedSuite("Game", 1, false), 0);
    EXPECT_TRUE(silent.transcript().isEmpty());
}

TEST(SignedSuite, SignerTextTakesCommonNameOrganizationAndCountry)
{
    struct Case {
        const char* name;
        const char* signer;
        const char* text;
    };
    // The signer is split at semicolons and each part is matched by its label. In the third row
    // O=Second replaces O=First, " CN=Hidden" is not recognised because of its leading blank, and
    // the empty part between the two semicolons is passed over. The three lines of text appear
    // even when their values are empty, and only "Common Name:" has no blank after its colon.
    const Case cases[] = {
        {"full signer", "C=DE;L=;O=Example Org;OU=;CN=Example Signer;SN=01",
         "Certificate information\nCommon Name:Example Signer\nOrganization: Example Org\nCountry: DE"},
        {"no organization", "C=FI;CN=Solo",
         "Certificate information\nCommon Name:Solo\nOrganization: \nCountry: FI"},
        {"later part wins, blank hides a label", "O=First;O=Second; CN=Hidden;;C=SE",
         "Certificate information\nCommon Name:\nOrganization: Second\nCountry: SE"},
        {"empty signer", "", "Certificate information\nCommon Name:\nOrganization: \nCountry: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(J2ME_VEXU_Manager::signerText(c.signer), c.text);
    }
}

TEST(SignedSuite, SignerIsShownUnderTheNameOnlyWhenInteractive)
{
    // Either answer must leave one dialog and no further question, as the signer is shown for
    // information only.
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        ScriptedUser user;
        user.answer(answer);
        J2ME_VEXU_Manager::showSigner("Game", "C=DE;O=Org;CN=Signer", true);
        ASSERT_EQ(user.transcript().size(), 1);
        const ZDialogInfo& info = user.transcript().at(0).info;
        EXPECT_EQ(info.type, ZMessageDlg::TypeError);
        EXPECT_EQ(info.header, "Game");
        EXPECT_EQ(info.text, "Certificate information\nCommon Name:Signer\nOrganization: Org\nCountry: DE");
    }
    ScriptedUser silent;
    J2ME_VEXU_Manager::showSigner("Game", "C=DE", false);
    EXPECT_TRUE(silent.transcript().isEmpty());
}

TEST(VerifySuite, AFailedVerificationStopsWithItsCodeAndLeavesTheTrustFields)
{
    // No policy in a fresh phone: the Untrusted domain cannot be set up.
    PhoneTree tree;
    SourceSuite source(descriptor("Game", "1.0", "MIDlet-1: Game, , Main\nMicroEdition-Profile: MIDP-2.0\n"
                                                 "MicroEdition-Configuration: CLDC-1.1\n"));
    // The jar has to be on disk before the suite and the manager are built from its path.
    ASSERT_TRUE(source.write(tree.root()));
    J2ME_VEXU_MidletSuite suite(source.jarPath, QString());
    // The properties are handed to the verification below, so a missing set has to end the test
    // here.
    ASSERT_NE(suite.getJarProps(), nullptr);
    J2ME_VEXU_Manager m(source.jarPath, QString(), QString(), QString(), AM_Global::NoDevice);
    // A named array keeps the bytes alive while the verification may still use the pointer taken
    // from it; a temporary would be gone after the constructor call.
    const QByteArray jar = source.jarPath.toUtf8();
    J2ME_SEC_Suite verification(nullptr, suite.getJarProps(), jar.constData());
    ScriptedUser user;
    // The fragment belongs to the general wording that the table in the first test pairs with -1,
    // the domain error and the certificate path error, all of them 909.
    user.answer(1, "certificate is invalid");
    EXPECT_EQ(m.verifySuite(suite, verification, true), 909);
    EXPECT_EQ(user.transcript().size(), 1);
    // A stopped verification must not leave a half-set result: the manager still counts as not
    // trusted and has no domain name.
    EXPECT_EQ(m.isTrusted, 0);
    EXPECT_TRUE(m.domainName.isEmpty());
}

}  // namespace
