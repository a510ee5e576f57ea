// The verification outcome of an install and the trust dialogs: what the
// suite check decided becomes the install's result, its domain, levels and
// trust; the user accepts an unsigned suite and sees the signer of a signed one.

#include "install/J2ME_VEXU_Manager.h"

#include "J2ME_SEC_Suite.h"
#include "J2ME_VEXU_Utilities_Tarsivel.h"
#include "install/J2ME_VEXU_CancelQuestions.h"
#include "platform/J2ME_VEXU_ByteText.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "RES_TEXT_Reader.h"
#include "ZMessageDlg.h"

#include <new>

namespace {

// The security library's accessors fill zero-ended text into a buffer of
// this size; the text is kept one character per byte.
QString textOf(const char (&buffer)[J2ME_SEC_SUITE_TEXT_SIZE])
{
    // The length stops at the first zero byte or at the buffer's end, so a text that fills all of
    // the buffer without a terminator is not read past it.
    return QString::fromLatin1(buffer, qstrnlen(buffer, J2ME_SEC_SUITE_TEXT_SIZE));
}

// `id` looks up the translated text and `english` is the wording that goes with it; the title is
// the same for every failure shown through here.
void failureMessage(const char* id, const char* english)
{
    J2ME_VEXU_MessageBox(RES_TEXT_Reader::tr("TXT_RID_HEADER_INSTALLATION_FAILED", "Installation Failed"),
                         RES_TEXT_Reader::tr(id, english));
}

}  // namespace

// Maps a non-zero result of the suite check to the code that verifySuite returns as the install's
// result. Several causes share one code, so the dialog is where the user can tell them apart;
// `interactive` decides only whether a dialog appears, never which code is returned.
int J2ME_VEXU_Manager::verificationFailure(int verifyResult, bool interactive)
{
    switch (verifyResult) {
    // A mismatch is logged and returned without a dialog, even in an interactive install; the
    // permission cases below are silent in the same way.
    case J2ME_SEC_ERR_ATTR_MISMATCH:
        VEXU_LOG(VEXU_LOG_ERROR, "Attribute Mismatch for signed MIDlet suite: %d\n", verifyResult);
        return VEXU_OTA_ATTRIBUTE_MISMATCH;
    case J2ME_SEC_ERR_CERT_ROOT:
        if (interactive)
            failureMessage("TXT_RID_INSTRUCTIONALTXT_THE_INSTALLATION_FAILED_BECAUSE_THE_ROOT_CERTIFICATE_IS_MISSED",
                           "The installation failed because the root certificate is missed.");
        return VEXU_OTA_AUTHENTICATION_FAILURE;
    case J2ME_SEC_ERR_CERT_EXPIRED:
        if (interactive)
            failureMessage("TXT_RID_INSTRUCTIONALTXT_THE_INSTALLATION_FAILED_BECAUSE_THE_CERTIFICATE_IS_EXPIRED",
                           "The installation failed because the the certificate is expired.");
        return VEXU_OTA_AUTHENTICATION_FAILURE;
    // A bad signature and a bad chain give the user the same message and the caller the same code.
    case J2ME_SEC_ERR_SIGNATURE:
    case J2ME_SEC_ERR_CERT_CHAIN:
        if (interactive)
            failureMessage("TXT_RID_INSTRUCTIONALTXT_THE_INSTALLATION_FAILED_BECAUSE_OF_THE_AUTHENTICATION_ERROR",
                           "The installation failed because of the authentication error.");
        return VEXU_OTA_AUTHENTICATION_FAILURE;
    case J2ME_SEC_ERR_NOCERT:
        if (interactive)
            failureMessage("TXT_RID_INSTRUCTIONALTXT_INSTALLATION_FAILED_BECAUSE_AN_INVALID_FILE_WAS_FOUND",
                           "The installation failed because an invalid file was found.");
        return VEXU_OTA_AUTHENTICATION_FAILURE;
    case J2ME_SEC_ERR_PERMISSION_NOT_IDENTICAL:
        return VEXU_INSTALL_PERMISSION_ATTRIBUTES_DIFFER;
    case J2ME_SEC_ERR_UNKNOWN_PERMISSION:
        return VEXU_OTA_AUTHORIZATION_FAILURE;
    case J2ME_SEC_ERR_PERMISSION:
        VEXU_LOG(VEXU_LOG_ERROR, "Application authorization failure: %d\n", verifyResult);
        return VEXU_OTA_AUTHORIZATION_FAILURE;
    // Any result not listed above still ends as a failure, so a new error code of the security
    // library cannot pass for success.
    default:
        if (interactive)
            J2ME_VEXU_Error_Message(VEXU_OTA_AUTHENTICATION_FAILURE, QString());
        VEXU_LOG(VEXU_LOG_ERROR, "Application authentication failure: %d\n", verifyResult);
        return VEXU_OTA_AUTHENTICATION_FAILURE;
    }
}

// Returns 0 to go on with the install or VEXU_OTA_USER_CANCELLED to end it. Without interaction
// nothing is asked and the result is 0.
int J2ME_VEXU_Manager::confirmUnsignedSuite(const QString& name, int midletCount, bool interactive)
{
    VEXU_LOG(VEXU_LOG_DBG, "It's a untrusted MIDlet suite!\n");
    if (interactive) {
        // Only a count of exactly 1 gets the single-application wording; a count of 0, which
        // verifySuite passes when there is no manifest, gets the suite wording.
        const QString text =
            midletCount == 1
                ? RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_THE_APPLICATION_YOU_ARE_INSTALLING_IS_NOT_A_SIGNED_APPLICATION_ARE_YOU_SURE_YOU_WANT_TO_CONTINUE",
                                      "The application you are installing is not a signed application. Are you sure "
                                      "you want to continue?")
                : RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_THE_APPLICATION_SUITE_YOU_ARE_INSTALLING_IS_NOT_A_SIGNED_APPLICATION_SUITE",
                                      "The application suite you are installing is not a signed application suite. "
                                      "Are you sure you want to continue?");
        // Only an answer of 1 accepts. Any other answer leads to the cancel question, and when
        // that returns 0 the first question is asked again, so the loop ends only by a clear
        // choice.
        for (;;) {
            int endKey = 0;
            if (J2ME_VEXU_DoubleScreenChooseDialog(ZMessageDlg::TypeConfirm, name, text,
                                                   RES_TEXT_Reader::tr("TXT_RID_OPTION_CONTINUE", "Continue"),
                                                   RES_TEXT_Reader::tr("TXT_RID_SOFTKEY_CANCEL", "Cancel"), endKey,
                                                   1) == 1)
                break;
            if (J2ME_VEXU_AskCancelInstall(name) != 0)
                return VEXU_OTA_USER_CANCELLED;
        }
    }
    VEXU_LOG(VEXU_LOG_DBG, "User want to install even if it's untrust!\n");
    return 0;
}

// Builds the dialog text from a signer string of labelled parts. "CN=Test;O=Lab;;C=DE" splits into
// three parts, the empty one dropped, and gives Test, Lab and DE in the order name, organization,
// country.
QString J2ME_VEXU_Manager::signerText(const QString& signer)
{
    QString organization, country, commonName;
    // Parts are not trimmed: a blank before a label hides it, as on the phone.
    const QStringList parts = signer.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Labels are case-sensitive and may come in any order; "CN=" does not match "C=" because its
    // second character differs. A repeated label keeps its last value, an unknown one is ignored,
    // and a missing one leaves its field empty.
    for (const QString& part : parts) {
        if (part.startsWith(QLatin1String("O=")))
            organization = part.mid(2);
        else if (part.startsWith(QLatin1String("C=")))
            country = part.mid(2);
        else if (part.startsWith(QLatin1String("CN=")))
            commonName = part.mid(3);
    }
    // Each arg() fills its own string before the pieces are joined, so a "%1" inside the
    // organization is not replaced by the country.
    return RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_CERTIFICATE_INFORMATION", "Certificate information") +
           QLatin1Char('\n') + QLatin1String("Common Name:") + commonName + QLatin1Char('\n') +
           RES_TEXT_Reader::tr("TXT_RID_LIST_A_ORGANIZATION", "Organization: %1").arg(organization) +
           QLatin1Char('\n') + RES_TEXT_Reader::tr("TXT_RID_LIST_A_COUNTRY", "Country: %1").arg(country);
}

// Returns 0 when the install may go on. A failed check returns before any member is set; after a
// passed one the domain, levels and trust are already stored when the user is asked, and stay so
// if the user cancels.
int J2ME_VEXU_Manager::verifySuite(J2ME_VEXU_MidletSuite& suite, J2ME_SEC_Suite& verification, bool interactive)
{
    const int verified = verification.verify(0);
    if (verified != 0)
        return verificationFailure(verified, interactive);

    // Taken before the trust test because signed and unsigned suites both need their domain and
    // levels.
    takeDomain(verification);
    VEXU_LOG(VEXU_LOG_DBG, "Domain name: %s\n", domainName.toLatin1().constData());
    isTrusted = verification.isSigned();

    // The manifest may be null; the dialogs then get an empty name.
    const J2ME_VEXU_SuiteProperties* manifest = suite.getJarProps();
    const QString name = manifest != nullptr ? J2ME_VEXU_FromUtf8Bytes(manifest->midletName) : QString();
    if (isTrusted == 0)
        return confirmUnsignedSuite(name, manifest != nullptr ? manifest->midletCount : 0, interactive);

    VEXU_LOG(VEXU_LOG_DBG, "It's a trusted MIDlet suite!\n");
    char signerBuffer[J2ME_SEC_SUITE_TEXT_SIZE] = {};
    verification.getSignerInfo(signerBuffer);
    signerName = textOf(signerBuffer);
    showSigner(name, signerName, interactive);
    return 0;
}

// Copies the domain name, its CA name and the default levels out of the checked suite, so
// verifySuite calls it only once verify has returned 0.
void J2ME_VEXU_Manager::takeDomain(J2ME_SEC_Suite& verification)
{
    // Zeroed first, so the text is empty if the accessor writes nothing.
    char buffer[J2ME_SEC_SUITE_TEXT_SIZE] = {};
    verification.getDomainName(buffer);
    domainName = textOf(buffer);
    char caBuffer[J2ME_SEC_SUITE_TEXT_SIZE] = {};
    verification.getDomainCAName(caBuffer);
    domainCaName = textOf(caBuffer);
    verification.getDefault(reinterpret_cast<char*>(permissions));
    // Read from the levels just filled in, so this must stay after getDefault.
    pushLevel = permissions[10];
    ssReserved = 0;
}

void J2ME_VEXU_Manager::showSigner(const QString& name, const QString& signer, bool interactive)
{
    if (!interactive)
        return;
    ZMessageDlg* dialog = new (std::nothrow)
        ZMessageDlg(name, signerText(signer), ZMessageDlg::TypeError, 0, nullptr, nullptr, true, 0);
    // If the dialog cannot be allocated, the signer is simply not shown and the install continues.
    if (dialog != nullptr) {
        // Only shown: the install goes on whatever the answer.
        dialog->exec();
        delete dialog;
    }
    VEXU_LOG(VEXU_LOG_DBG, "User want to install trusted app!\n");
}
