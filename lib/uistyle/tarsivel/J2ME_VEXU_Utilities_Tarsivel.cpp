/*
 * Turns install result codes into texts on the screen and puts the install flow's questions to the
 * user. J2ME_VEXU_Error_Message() has noticeOf() map the code to a CodeNotice, whose kind then
 * picks the dialog class; the other functions get their texts from the caller. Dialogs that only
 * inform live on the stack, while the questions are allocated with a non-throwing new, so that
 * running out of memory becomes an answer other than yes. Once a dialog is up, the caller is
 * blocked in exec() until it closes. Nothing is kept here between two calls.
 */
#include "J2ME_VEXU_Utilities_Tarsivel.h"

#include "J2ME_VEXU_DoubleScreenDlg.h"
#include "platform/J2ME_VEXU_Log.h"

#include "CLI_AMClient.h"
#include "RES_ICON_Reader.h"
#include "RES_TEXT_Reader.h"
#include "ZNoticeDlg.h"

#include <memory>
#include <new>

namespace {

// ShowMessage leads to a ZMessageDlg with a header, ShowNotice to a ZNoticeDlg without one.
enum NoticeKind { ShowNothing, ShowMessage, ShowNotice };

// The default member value together with the braced returns below needs C++14 or later; in C++11
// such a struct is no aggregate.
struct CodeNotice {
    NoticeKind kind = ShowNothing;
    QString header;
    QString text;
};

// The header helpers look their text up at each call and hold no static copy, so no text is cached
// here.
QString headerInstallationFailed()
{
    return RES_TEXT_Reader::tr("TXT_RID_HEADER_INSTALLATION_FAILED", "Installation Failed");
}

QString headerError()
{
    return RES_TEXT_Reader::tr("TXT_RID_HEADER_ERROR", "Error");
}

QString headerDownloadFailed()
{
    return RES_TEXT_Reader::tr("TXT_RID_HEADER_DOWNLOAD_FAILED", "Download Failed");
}

CodeNotice message(const QString& header, const QString& text)
{
    return {ShowMessage, header, text};
}

// The header stays null because the notice branch of J2ME_VEXU_Error_Message() does not read it.
CodeNotice notice(const QString& text)
{
    return {ShowNotice, QString(), text};
}

// The notice of each result code; a code not named here shows nothing.
CodeNotice noticeOf(int code)
{
    // Two case labels of equal value do not compile, so a new code that reuses a number listed
    // here is caught at build time.
    switch (code) {
    // -11 and -8 have no name: nothing here returns them, yet they are shown.
    case -11:
    case -8:
    // These codes share one general text, so the reason is lost to the user: J2ME_VEXU_ERR_IO
    // falls through to "Installation failed." just as VEXU_OTA_LOSS_OF_SERVICE does.
    case J2ME_VEXU_ERR_SUITE_RUNNING:
    case J2ME_VEXU_ERR_NO_DEVICE:
    case J2ME_VEXU_ERR_IO:
    case J2ME_VEXU_ERR_NOT_FOUND:
    case VEXU_OTA_INSUFFICIENT_MEMORY:
    case VEXU_OTA_LOSS_OF_SERVICE:
    case VEXU_OTA_REQUIRED_PACKAGE_NOT_SUPPORTED:
    case VEXU_INSTALL_GENERAL_FAILURE:
        return message(headerInstallationFailed(),
                       RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_INSTALLATION_FAILED", "Installation failed."));
    // Unlike the other J2ME_VEXU_ERR_ codes, this one is grouped with the damaged or mismatched
    // files and so reads as an invalid file.
    case J2ME_VEXU_ERR_NO_SUITE:
    case VEXU_OTA_JAR_SIZE_MISMATCH:
    case VEXU_OTA_ATTRIBUTE_MISMATCH:
    case VEXU_OTA_INVALID_DESCRIPTOR:
    case VEXU_INSTALL_INVALID_FILE:
    case VEXU_INSTALL_INVALID_FILE_1603:
    case VEXU_INSTALL_INVALID_FILE_1604:
        return message(headerInstallationFailed(),
                       RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_THE_INSTALLATION_YOU_ARE_ATTEMPTING_FAILED_DUE_TO_AN_INVALID_FILE_TYPE",
                                           "The installation you are attempting failed due to an invalid file. Please try again."));
    case VEXU_OTA_INVALID_JAR:
        return message(headerInstallationFailed(),
                       RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_APPLICATION_CANNOT_BE_INSTALLED_BECAUSE_ONE_OR_MORE_OF_THE_REQUIRED_FILES_ARE_MISSING",
                                           "This application cannot be installed because one or more of the required files are missing."));
    case VEXU_OTA_INCOMPATIBLE_CONFIGURATION_OR_PROFILE:
        return message(headerInstallationFailed(),
                       RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_INSTALLATION_YOU_ARE_ATTEMPTING_FAILED_BECAUSE_THIS_APPLICATION_IS_NOT_COMPATIBLE_WITH_THIS_DEVICE",
                                           "The installation you are attempting failed because this application is not compatible with this device. Please try again."));
    case VEXU_OTA_AUTHENTICATION_FAILURE:
        return message(headerInstallationFailed(),
                       RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_THE_INSTALLATION_FAILED_BECAUSE_THE_CERTIFICATE_IS_INVALID",
                                           "This installation failed because the certificate is invalid. Please try again."));
    // The header here is the plain "Error", not "Installation Failed"; the header is chosen per
    // case and does not follow from the code's prefix.
    case VEXU_OTA_AUTHORIZATION_FAILURE:
        return message(headerError(),
                       RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_THE_INSTALLATION_FAILED_DUE_TO_AN_AUTHORIZATION_ERROR",
                                           "The installation failed due to an authorization error."));
    case VEXU_OTA_PUSH_REGISTRATION_FAILURE:
        return message(headerInstallationFailed(),
                       RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_INSTALLATION_YOU_ARE_ATTEMPTING_FAILED_BECAUSE_THE_APPLICATION_WAS_UNABLE_TO_REGISTER",
                                           "The installation you are attempting failed because the application was unable to register with the network. Please try again."));
    case VEXU_INSTALL_INSTALLER_CORRUPT:
        return message(headerInstallationFailed(),
                       RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_APPLICATION_CANNOT_BE_INSTALLED_BECAUSE_THE_INSTALLER_FILES_ARE_CORRUPT",
                                           "This application cannot be installed because the installer files are corrupt."));
    case VEXU_INSTALL_FILE_NOT_ACCESSIBLE:
        return message(headerInstallationFailed(),
                       RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_THE_INSTALLATION_YOU_ARE_ATTEMPTING_FAILED_BECAUSE_THE_INSTALLER_FILE_IS_NOT_ACCESSIBLE",
                                           "The installation you are attempting failed because the installer file is not accessible. Please try again."));
    // This case and the next three are notices without a header. One of them,
    // VEXU_INSTALL_MOVE_SUCCESS, reports a success, so a code that shows something is not
    // necessarily a failure.
    case VEXU_INSTALL_ALREADY_EXISTS:
        return notice(RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_THIS_APPLICATION_ALREADY_EXISTS_ON_YOUR_PHONE",
                                          "This application already exists on your phone."));
    case VEXU_INSTALL_MOVE_SUCCESS:
        return notice(RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_YOU_HAVE_SUCCESSFULLY_MOVED_THE_SELECTED_APPLICATION",
                                          "You have successfully moved the selected application."));
    case VEXU_INSTALL_MOVE_FAILED:
        return notice(RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_THE_SELECTED_APPLICATION_WAS_NOT_ABLE_TO_BE_MOVED",
                                          "The selected application was not able to be moved. Please try again."));
    case VEXU_INSTALL_NO_NEWER_VERSION:
        return notice(RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_THERE_IS_NO_NEWER_VERSION_AVAILABLE",
                                          "There is no newer version available."));
    // Not the same as J2ME_VEXU_ERR_SUITE_RUNNING above, which gives only the general text; this
    // code tells the user the reason.
    case VEXU_INSTALL_SUITE_RUNNING:
        return message(headerError(),
                       RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_CANNOT_INSTALL_WHILE_THE_APPLICATION_IS_RUNNING",
                                           "Cannot install while the application is running."));
    // The four push codes from here on put their reason after a colon under "Error", while
    // VEXU_OTA_PUSH_REGISTRATION_FAILURE has a full sentence under "Installation Failed".
    case VEXU_INSTALL_PUSH_INVALID_DESCRIPTOR:
        return message(headerError(),
                       RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_INSTALLATION_FAILED_COLON_INVALID_DESCRIPTOR",
                                           "Installation failed: invalid descriptor."));
    case VEXU_INSTALL_PUSH_INVALID_PORT:
        return message(headerError(),
                       RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_INSTALLATION_FAILED_COLON_INVALID_PORT",
                                           "Installation failed: invalid port."));
    case VEXU_INSTALL_PUSH_PROTOCOL_NOT_SUPPORTED:
        return message(headerError(),
                       RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_INSTALLATION_FAILED_COLON_PROTOCOL_IS_NOT_SUPPORTED",
                                           "Installation failed: protocol is not supported."));
    case VEXU_INSTALL_PUSH_CONFLICT:
        return message(headerError(),
                       RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_INSTALLATION_FAILED_COLON_PUSH_CONFLICT",
                                           "Installation failed: Push conflict."));
    // The two download codes have a header of their own, so that the user can tell a failed
    // download from a failed installation.
    case VEXU_INSTALL_DOWNLOAD_INVALID_FILE:
        return message(headerDownloadFailed(),
                       RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_THE_DOWNLOAD_YOU_ARE_ATTEMPTING_FAILED_DUE_TO_AN_INVALID_FILE_TYPE",
                                           "The download you are attempting failed due to an invalid file. Please try again."));
    case VEXU_INSTALL_DOWNLOAD_INVALID_LOCATION:
        // "locaion" is the phone's English text as shipped.
        return message(headerDownloadFailed(),
                       RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_THE_DOWNLOAD_YOU_ARE_ATTEMPTING_FAILED_DUE_TO_AN_INVALID_FILE_LOCATION",
                                           "The download you are attempting failed due to an invalid file locaion. Please try again."));
    case VEXU_OTA_USER_CANCELLED:
        // The user knows: an empty text, which is never shown.
        return {ShowMessage, QString(), QString("")};
    // A default CodeNotice has the kind ShowNothing: a new result code stays silent until it gets
    // a case here.
    default:
        return {};
    }
}

}  // namespace

void J2ME_VEXU_Error_Message(int code, const QString& name)
{
    (void)name;
    const CodeNotice shown = noticeOf(code);
    // Both tests are needed: VEXU_OTA_USER_CANCELLED comes back as ShowMessage and is held back
    // only by its empty text. A resource text that turns out empty is dropped the same way, so no
    // blank dialog appears.
    if (shown.kind == ShowNothing || shown.text.isEmpty())
        return;

    if (shown.kind == ShowMessage) {
        ZMessageDlg dialog(shown.header, shown.text, ZMessageDlg::TypeError, 0, nullptr, nullptr, true, 0);
        dialog.exec();
        return;
    }

    // The text is the second argument here, whereas J2ME_VEXU_NoticeBox() leaves the second empty
    // and passes its text as the third.
    ZNoticeDlg dialog(ZNoticeDlg::Notice, shown.text, QString(), nullptr, nullptr, true, 0, true);
    // Only "already exists" is mirrored on the outer display, while it is up:
    // the client goes before the dialog.
    std::unique_ptr<CLI::AMClient> client;
    // For the other notices the pointer stays empty and no client is made.
    if (code == VEXU_INSTALL_ALREADY_EXISTS) {
        client = std::make_unique<CLI::AMClient>(nullptr, nullptr);
        // Has to come before exec(), which returns only when the dialog is closed. The client then
        // lives to the end of the function and so outlasts the modal loop.
        client->displayInfo(CLI::AM_INFO_NOTICE, QString());
    }
    dialog.exec();
}

void J2ME_VEXU_MessageBox(const QString& header, const QString& text)
{
    // Only the text decides: a header with an empty text opens nothing.
    if (text.isEmpty())
        return;
    // Same type and trailing arguments as the ShowMessage branch of J2ME_VEXU_Error_Message(), so
    // keep the two in step if messages are to look alike.
    ZMessageDlg dialog(header, text, ZMessageDlg::TypeError, 0, nullptr, nullptr, true, 0);
    dialog.exec();
}

void J2ME_VEXU_NoticeBox(const QString& title, const QString& text)
{
    (void)title;
    if (text.isEmpty())
        return;
    ZNoticeDlg dialog(ZNoticeDlg::Notice, QString(""), text, nullptr, nullptr, true, 0, true);
    dialog.exec();
}

// Hands back the result of exec() unchanged. Callers should compare it with 1 and take any other
// value as "not the left key", which also covers the 0 of a dialog that could not be made.
int J2ME_VEXU_GeneralChooseDialog(const QString& header, const QString& text, const QString& leftText,
                                  const QString& rightText)
{
    // A dialog that cannot be made answers 0.
    std::unique_ptr<ZMessageDlg> dialog(
        new (std::nothrow) ZMessageDlg(header, text, ZMessageDlg::TypeQuestion, 0, nullptr, nullptr, true, 0));
    // The non-throwing new gives null only when the memory for the object is missing; an exception
    // thrown inside the constructor would still reach the caller.
    if (!dialog)
        return 0;
    dialog->setSoftkeyText(leftText, rightText);
    const int result = dialog->exec();
    // The result was copied out first, so the dialog can be gone before the log line is written.
    dialog.reset();
    VEXU_LOG(VEXU_LOG_INFO, "J2ME_VEXU_GeneralChooseDialog: end:  result=%d\n\n", result);
    return result;
}

int J2ME_VEXU_InstallConfirmDialog(const QString& text, const QString& header, const QString& leftText,
                                   const QString& rightText, bool& accepted)
{
    // Written before any return, so an old `true` in the caller's variable cannot pass for a yes.
    accepted = false;
    // A dialog that cannot be made leaves `accepted` false.
    std::unique_ptr<ZMessageDlg> dialog(
        new (std::nothrow) ZMessageDlg(header, text, ZMessageDlg::TypeQuestion, 0, nullptr, nullptr, true, 0));
    if (!dialog)
        return 0;
    dialog->setSoftkeyText(leftText, rightText);
    // The icon is decoration: if it cannot be read, the question is still asked, without it.
    const QPixmap icon = RES_ICON_Reader::getIcon("fm_java_midlet_small.gif", true);
    if (!icon.isNull())
        dialog->setTitleIcon(icon);
    // Only a result of exactly 1 is a yes; with 0 or 2, `accepted` becomes false. The return value
    // is 0 in each case, so it says nothing about the answer.
    accepted = dialog->exec() == 1;
    return 0;
}

int J2ME_VEXU_DoubleScreenChooseDialog(ZMessageDlg::MessageDlgType type, const QString& header,
                                       const QString& text, const QString& leftText,
                                       const QString& rightText, int& endKeyFlag, int endKeyMode)
{
    // Cleared first, so that the early return below does not leave the caller with the flag of an
    // earlier question.
    endKeyFlag = 0;
    // A dialog that cannot be made answers 0 with the end-key flag 0.
    std::unique_ptr<J2ME_VEXU_DoubleScreenDlg> dialog(new (std::nothrow) J2ME_VEXU_DoubleScreenDlg(
        VEXU_DS_MODE_CHOOSE, type, header, text, leftText, rightText, QString(""), nullptr, nullptr, true, 0));
    if (!dialog)
        return 0;
    // Set before exec(), since the mode has to be in force while the dialog is running.
    dialog->setEndKeyMode(endKeyMode);
    const int result = dialog->exec();
    // Read after exec(), when the user has answered, and before the return destroys the dialog.
    // The result goes back separately, so a caller that cares about the end key has to look at
    // both.
    endKeyFlag = dialog->isEndKeyPressed();
    return result;
}
