/*
 * Previews a downloaded JAD and decides whether its JAR should be fetched. It takes the
 * check-for-update mark first, then parses and verifies the descriptor, looks for an installed
 * version, asks the user and checks the space. The mark changes two later steps: it stands in for
 * the download question, and it makes an installed version that is not older a refusal. Results
 * are download status codes or the general failure, with otaCode translating those of the parser
 * and the lookup. URLs, size and timeout go out through pointers as the steps reach them.
 */
#include "preview/J2ME_VEXU_ViewJadOta.h"

#include "platform/J2ME_VEXU_ByteText.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Process.h"
#include "platform/J2ME_VEXU_Results.h"
#include "platform/J2ME_VEXU_Version.h"
#include "preview/J2ME_VEXU_InstallSpace.h"
#include "preview/J2ME_VEXU_PreviewSteps.h"
#include "preview/J2ME_VEXU_PreviewTexts.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "J2ME_SEC_Suite.h"
#include "J2ME_VEXU_DoubleScreenDlg.h"
#include "J2ME_VEXU_Utilities_Tarsivel.h"
#include "SETUP_SET_Manager.h"
#include "VexuPlatform.h"
#include "ZMessageDlg.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <new>

namespace {

// Another program asks for a check for update by making this file.
const char* const CHECK_UPDATE_MARK = "/tmp/.javacheckupdate.dat";
// In seconds; stands whenever J2ME's timeout setting is not written over it by
// SETUP_Utility::getJavaOTATimeout.
constexpr int NOTIFY_TIMEOUT_DEFAULT = 5;
// Counted in characters of the URL as read: 256 still passes, 257 is refused.
constexpr int INSTALL_NOTIFY_MAX = 256;

// Consumes the mark: removed whatever it is, honoured only as a regular file
// (not a link) of root or of this process's user, since anyone may write
// under /tmp and the mark skips the download question.
bool takeCheckUpdateMark()
{
    const QString mark = VexuPlatform::path(QLatin1String(CHECK_UPDATE_MARK));
    const QByteArray encoded = QFile::encodeName(mark);
    struct stat st {};
    // No mark is the ordinary case: the preview then asks the download question.
    if (::lstat(encoded.constData(), &st) != 0)
        return false;
    // Decided from the status read before the removal, as there is nothing left to examine
    // afterwards.
    const bool honoured = S_ISREG(st.st_mode) && (st.st_uid == 0 || st.st_uid == ::getuid());
    // unlink does not remove a directory, so one under this name is removed with its contents;
    // otherwise it would be met again at every preview.
    if (S_ISDIR(st.st_mode))
        J2ME_VEXU_RmRf(mark);
    else
        ::unlink(encoded.constData());
    if (!honoured)
        VEXU_LOG(VEXU_LOG_ERROR, "Check-for-update mark %s ignored: not a regular file of a trusted owner\n",
                 qPrintable(mark));
    return honoured;
}

// Parse and lookup failures: a download status code passes, -4 is a bad
// descriptor, anything else a general failure.
int otaCode(int result)
{
    // Both ends belong to the range. The callers come here only with a non-zero result, so this
    // function never has to stand for their success case.
    if (result >= VEXU_OTA_SUCCESS && result <= VEXU_OTA_REQUIRED_PACKAGE_NOT_SUPPORTED)
        return result;
    if (result == -4)
        return VEXU_OTA_INVALID_DESCRIPTOR;
    return VEXU_INSTALL_GENERAL_FAILURE;
}

QString downloadQuestion(const QString& name, int size, const QString& vendor, const QString& version)
{
    // The two-argument arg fills %1 and %2 in one pass: a size of 5000 gives "Size: 5000 bytes".
    // The other lines are filled one by one before joining, because each of them uses %1.
    return ZMessageDlg::tr("FMT_RID_INSTRUCTIONALTXT_INFORMATION_FOR_THE_FOLLOWING_APPLICATION_HAS_BEEN_RECEIVED_1",
                           "Information for the following application has been received: %1")
               .arg(name)
        + QLatin1String("\n")
        + ZMessageDlg::tr("FMT_RID_INSTRUCTIONALTXT_SIZE_1_2", "Size: %1 %2")
              .arg(QString::number(size), QStringLiteral("bytes"))
        + QLatin1String("\n") + ZMessageDlg::tr("FMT_RID_INSTRUCTIONALTXT_VENDOR_1", "Vendor: %1").arg(vendor)
        + QLatin1String("\n") + ZMessageDlg::tr("FMT_RID_INSTRUCTIONALTXT_VERSION_1", "Version: %1").arg(version)
        + QLatin1String("\n")
        + ZMessageDlg::tr("TXT_RID_INSTRUCTIONALTXT_WOULD_YOU_LIKE_TO_DOWNLOAD_INSTALLATION_FILES_NOW",
                          "Would you like to download installation files now?");
}

// The newer-version question, mirrored on the outer display.
int askNewerOnBothScreens(const QString& text)
{
    J2ME_VEXU_DoubleScreenDlg* dialog = new (std::nothrow)
        J2ME_VEXU_DoubleScreenDlg(VEXU_DS_MODE_NEWER_VERSION, ZMessageDlg::TypeQuestion, J2ME_VEXU_UpdateHeader(),
                                  text, J2ME_VEXU_YesText(), J2ME_VEXU_NoText(), QString(""), nullptr, nullptr,
                                  true, 0);
    // 0 is not the 1 that stands for Yes, so a dialog that could not be allocated counts as a
    // declined update.
    if (!dialog)
        return 0;
    const int answer = dialog->exec();
    delete dialog;
    return answer;
}

}  // namespace

// C linkage keeps the symbol name free of C++ mangling, so it can be looked up by its plain name.
// The pointers are used without a null test, so the caller must pass an existing object for each.
extern "C" int J2ME_VEXU_ViewJad_OTA(const QString* jadPath, const QString* jadSourceUrl, QString* jarUrl,
                                     int* jarSize, bool* accepted, QString* installNotifyUrl,
                                     QString* deliveryNotifyUrl, int* notifyTimeout)
{
    // Taken before anything can return, so that a descriptor refused below does not leave the mark
    // to act on the next download.
    const bool checkUpdate = takeCheckUpdateMark();

    jarUrl->clear();
    installNotifyUrl->clear();
    *jarSize = 0;
    *accepted = false;
    *notifyTimeout = NOTIFY_TIMEOUT_DEFAULT;
    SETUP_Utility::getJavaOTATimeout(*notifyTimeout);
    VEXU_LOG(VEXU_LOG_DBG, "Notify timeout is: %ds\n", *notifyTimeout);

    if (jadSourceUrl->isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "Original Jad URL is empty!\n");
    } else {
        VEXU_LOG(VEXU_LOG_ERROR, "Original Jad URL is: %s\n", qPrintable(*jadSourceUrl));
        VEXU_LOG(VEXU_LOG_DBG, "Original Jad URL is: %s\n", qPrintable(*jadSourceUrl));
    }

    const int usable = J2ME_VEXU_CheckJadPath(*jadPath, VEXU_INSTALL_DOWNLOAD_INVALID_LOCATION);
    if (usable != 0)
        return usable;

    J2ME_VEXU_SuiteProperties jad;
    const int parsed = jad.parse(*jadPath);
    if (parsed != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error while parsing Jad file!\nResult code is: %d\n", parsed);
        J2ME_VEXU_Error_Message(VEXU_INSTALL_DOWNLOAD_INVALID_FILE, QString());
        // The parser has its own result codes, so they are translated here; the shared checks
        // around this one already return status codes.
        return otaCode(parsed);
    }
    const int filled = J2ME_VEXU_RefuseEmptyDescriptor(jad, VEXU_INSTALL_DOWNLOAD_INVALID_FILE);
    if (filled != 0)
        return filled;

    *installNotifyUrl = jad.installNotify;
    // The URL is handed out before the checks that follow, so the caller has it even when one of
    // them refuses the suite. This includes the length check, which leaves the long URL in place.
    VEXU_LOG(VEXU_LOG_DBG, "Install notify URL is: %s\n", qPrintable(*installNotifyUrl));
    if (installNotifyUrl->size() > INSTALL_NOTIFY_MAX)
        return J2ME_VEXU_RefuseDescriptor("Error: MIDlet-Install-Notify too long!\n",
                                          VEXU_INSTALL_DOWNLOAD_INVALID_FILE);

    // Works on the address of `jad`, which is declared earlier and so is destroyed later than
    // `security`.
    J2ME_SEC_Suite security(&jad, nullptr, nullptr);
    // Runs before the suite's name, version or size is used and before the user is asked.
    // J2ME_SEC_ERR_NOCERT ends as an authentication failure, any other non-zero result as an
    // authorization failure, each with its own message.
    const int verified = security.verifyJAD();
    if (verified == J2ME_SEC_ERR_NOCERT) {
        J2ME_VEXU_MessageBox(
            ZMessageDlg::tr("TXT_RID_HEADER_INSTALLATION_FAILED", "Installation Failed"),
            ZMessageDlg::tr("TXT_RID_INSTRUCTIONALTXT_INSTALLATION_FAILED_BECAUSE_AN_INVALID_FILE_WAS_FOUND",
                            "The installation failed because an invalid file was found."));
        return VEXU_OTA_AUTHENTICATION_FAILURE;
    }
    if (verified != 0) {
        J2ME_VEXU_MessageBox(
            ZMessageDlg::tr("TXT_RID_HEADER_ERROR", "Error"),
            ZMessageDlg::tr("TXT_RID_INSTRUCTIONALTXT_THE_INSTALLATION_FAILED_DUE_TO_AN_AUTHORIZATION_ERROR",
                            "The installation failed due to an authorization error."));
        return VEXU_OTA_AUTHORIZATION_FAILURE;
    }

    *deliveryNotifyUrl = jad.drmDeliveryNotify;
    VEXU_LOG(VEXU_LOG_DBG, "Delivery notify URL is: %s\n", qPrintable(*deliveryNotifyUrl));

    // Writes straight into the caller's `jarUrl` and `jarSize`. The URL stays whole and undecoded
    // here, where the local preview cuts it down to a file name.
    const int complete =
        J2ME_VEXU_CheckJadAttributes(jad, VEXU_INSTALL_DOWNLOAD_INVALID_FILE, true, *jarUrl, *jarSize);
    if (complete != 0)
        return complete;

    VEXU_INSTALLED_VERSION_T installed;
    const int looked = J2ME_VEXU_FindInstalled(jad, installed);
    if (looked != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error while checking with existing MIDlet suites!\nResult code is: %d\n", looked);
        return otaCode(looked);
    }
    // Settled before the download question, so that the user does not agree to a download that a
    // running suite would block. The result is already one the caller knows and needs no otaCode.
    const int replaceable =
        J2ME_VEXU_RefuseRunningUpdate(installed, "Check running/update error in ViewJad_OTA\n\n");
    if (replaceable != 0)
        return replaceable;

    const QString name = J2ME_VEXU_FromUtf8Bytes(jad.midletName);
    const QString vendor = J2ME_VEXU_FromUtf8Bytes(jad.midletVendor);
    // The mark answers just the download question. When a version is installed, the update
    // question below is still asked.
    if (checkUpdate) {
        *accepted = true;
    } else {
        J2ME_VEXU_InstallConfirmDialog(downloadQuestion(name, *jarSize, vendor, jad.midletVersion),
                                       ZMessageDlg::tr("TXT_RID_HEADER_DOWNLOAD_FILES", "Download Files"),
                                       ZMessageDlg::tr("TXT_RID_OPTION_DOWNLOAD", "Download"),
                                       J2ME_VEXU_CancelText(), *accepted);
    }
    // Cancelling has a status code of its own here, whereas the local preview returns 0 for it.
    if (!*accepted) {
        VEXU_LOG(VEXU_LOG_DBG, "User want to cancel!\nResult code is: %d\n", VEXU_OTA_USER_CANCELLED);
        return VEXU_OTA_USER_CANCELLED;
    }

    // `accepted` is already true from here on, so a refusal or a declined update shows only in the
    // return value.
    if (installed.found) {
        const QString& installedVersion = installed.version;
        const int order = J2ME_VEXU_CompareVersion(installedVersion, jad.midletVersion);
        const QByteArray oldVersion = installedVersion.toLatin1();
        const QByteArray newVersion = jad.midletVersion.toLatin1();
        // Built ahead of the branches because two of them ask it: the check for update and the
        // ordinary download of a newer version.
        const QString newer = J2ME_VEXU_NewerVersionQuestion(name, installedVersion, jad.midletVersion);
        if (checkUpdate) {
            // A check for update wants a strictly newer version. With 1.2.0 installed and 1.2.0
            // offered, `order` is 0 and the notice says there is none, while an ordinary download
            // would go on to ask the same-version question.
            if (order >= 0) {
                VEXU_LOG(VEXU_LOG_ERROR, "OTA view jad (checkupdate) version conflict ! o=%s,n=%s\n\n",
                         oldVersion.constData(), newVersion.constData());
                J2ME_VEXU_Error_Message(VEXU_INSTALL_NO_NEWER_VERSION, QString());
                return VEXU_INSTALL_GENERAL_FAILURE;
            }
            if (J2ME_VEXU_AskUpdate(newer) != 1)
                return VEXU_OTA_USER_CANCELLED;
        } else if (order > 0) {
            VEXU_LOG(VEXU_LOG_ERROR, "OTA view jad version conflict ! o=%s,n=%s\n\n", oldVersion.constData(),
                     newVersion.constData());
            J2ME_VEXU_Error_Message(VEXU_INSTALL_ALREADY_EXISTS, QString());
            return VEXU_INSTALL_GENERAL_FAILURE;
        } else if (order == 0) {
            if (J2ME_VEXU_AskUpdate(J2ME_VEXU_SameVersionQuestion(name)) != 1)
                return VEXU_OTA_USER_CANCELLED;
        } else if (askNewerOnBothScreens(newer) != 1) {
            return VEXU_OTA_USER_CANCELLED;
        }
    }

    VEXU_LOG(VEXU_LOG_DBG, "User want to download!\nResult code is: %d\n", VEXU_OTA_SUCCESS);
    int code = 0;
    // Non-zero means the download may go ahead; on zero the result left in `code` is returned
    // instead.
    if (checkInstallSpace(jad.programSpace, jad.dataSpace, *jarSize, jad.dataSize, code) != 0)
        return VEXU_OTA_SUCCESS;
    return code;
}
