/*
 * Previews a local JAD and reports whether to install it, without installing anything. Control
 * runs from the shared descriptor checks through the JAR name and the lookup of an installed
 * version to the install question, then the update question if a version was found, and last the
 * space check. Any step can end the preview with its own result. The answer comes back in two
 * parts, the return value and `accepted`, and the caller has to look at both.
 */
#include "preview/J2ME_VEXU_ViewJad.h"

#include "platform/J2ME_VEXU_ByteText.h"
#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "platform/J2ME_VEXU_Version.h"
#include "preview/J2ME_VEXU_InstallSpace.h"
#include "preview/J2ME_VEXU_JadJar.h"
#include "preview/J2ME_VEXU_PreviewSteps.h"
#include "preview/J2ME_VEXU_PreviewTexts.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "J2ME_VEXU_Utilities_Tarsivel.h"
#include "VexuPlatform.h"
#include "ZMessageDlg.h"


namespace {

// Where the descriptor lies, as the install question names it.
QString locationOf(const QString& jadPath)
{
    // The prefixes are tried in turn and the first match wins. Files under the platform's /tmp/
    // count as lying on the phone; a path below none of the roots gives an empty status in the
    // question.
    if (jadPath.startsWith(J2ME_VEXU_GetDeviceRoot(AM_Global::Device(1)))
        || jadPath.startsWith(VexuPlatform::path(QStringLiteral("/tmp/"))))
        return ZMessageDlg::tr("TXT_RID_LIST_A_PHONE", "Phone");
    if (jadPath.startsWith(J2ME_VEXU_GetDeviceRoot(AM_Global::Device(2))))
        return ZMessageDlg::tr("TXT_RID_LIST_A_REMOVABLE_MEMORY_CARD", "Removable memory card");
    if (jadPath.startsWith(J2ME_VEXU_GetDeviceRoot(J2ME_VEXU_GetMegaSimDevice())))
        return QStringLiteral("MegaSim card");
    return QString();
}

QString installQuestion(const QString& name, const QString& vendor, const QString& version, int size,
                        const QString& location)
{
    // Only the name goes through arg. Vendor, version and location are appended afterwards, so a
    // percent marker inside them is shown as it stands and not replaced.
    return ZMessageDlg::tr("FMT_RID_INSTRUCTIONALTXT_1_IS_NOT_CURRENTLY_INSTALLED_WOULD_YOU_LIKE_TO_INSTALL_THIS_"
                           "APPLICATION",
                           "%1 is not currently installed. Would you like to install this application?")
               .arg(name)
        + QLatin1String("\n") + ZMessageDlg::tr("TXT_RID_EMPHASIS_VENDOR", "Vendor: ") + vendor
        + QLatin1String("\n") + ZMessageDlg::tr("TXT_RID_EMPHASIS_VERSION", "Version: ") + version
        + QLatin1String("\n") + ZMessageDlg::tr("TXT_RID_EMPHASIS_SIZE", "Size: ") + QString::number(size)
        + QLatin1String(" bytes\n") + ZMessageDlg::tr("TXT_RID_EMPHASIS_STATUS", "Status: ") + location;
}

}  // namespace

int J2ME_VEXU_ViewJad(const QString& jadPath, QString& jarName, int& jarSize, bool& accepted, int /*source*/)
{
    // Reset before the first check, so that an early return cannot leave the caller with values
    // from an earlier preview.
    jarName.clear();
    accepted = false;
    jarSize = 0;

    const int usable = J2ME_VEXU_CheckJadPath(jadPath, VEXU_INSTALL_INVALID_FILE_1604);
    if (usable != 0)
        return usable;

    J2ME_VEXU_SuiteProperties jad;
    const int parsed = jad.parse(jadPath);
    if (parsed != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error while parsing Jad, result code: %d\n", parsed);
        J2ME_VEXU_Error_Message(VEXU_INSTALL_INVALID_FILE_1603, QString());
        return parsed;
    }
    const int filled = J2ME_VEXU_RefuseEmptyDescriptor(jad, VEXU_INSTALL_INVALID_FILE_1603);
    if (filled != 0)
        return filled;

    QString jarUrl;
    const int complete = J2ME_VEXU_CheckJadAttributes(jad, VEXU_INSTALL_INVALID_FILE_1603, false, jarUrl, jarSize);
    if (complete != 0)
        return complete;

    // The URL is decoded from its one-character-per-byte form before the name is cut out. A URL
    // that yields no name ends the preview with 0 while `accepted` is still false, which the
    // caller reads as nothing to install.
    if (J2ME_VEXU_JarNameFromUrl(J2ME_VEXU_FromUtf8Bytes(jarUrl), jarName) != VEXU_JAR_NAME_FOUND)
        return 0;
    VEXU_LOG(VEXU_LOG_DBG, "Jar name is: %s\n", qPrintable(jarName));

    VEXU_INSTALLED_VERSION_T installed;
    const int looked = J2ME_VEXU_FindInstalled(jad, installed);
    if (looked != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error while checking with existing MIDlet suites!\n");
        return looked;
    }
    // Comes before the install question, so that the user is not asked about a suite that cannot
    // be replaced at the moment.
    const int replaceable = J2ME_VEXU_RefuseRunningUpdate(installed, "Check running/Update error in ViewJad\n\n");
    if (replaceable != 0)
        return replaceable;

    // Decoded for display only; `jad` keeps the attributes as they were read.
    const QString name = J2ME_VEXU_FromUtf8Bytes(jad.midletName);
    const QString vendor = J2ME_VEXU_FromUtf8Bytes(jad.midletVendor);
    J2ME_VEXU_InstallConfirmDialog(
        installQuestion(name, vendor, jad.midletVersion, jarSize, locationOf(jadPath)),
        ZMessageDlg::tr("TXT_RID_HEADER_INSTALL_APPLICATION", "Install Application"),
        ZMessageDlg::tr("TXT_RID_OPTION_INSTALL", "Install"), J2ME_VEXU_CancelText(),
        accepted);
    // Cancelling here returns 0 with `accepted` false. Declining the update further down returns
    // VEXU_OTA_USER_CANCELLED although `accepted` is already true.
    if (!accepted) {
        VEXU_LOG(VEXU_LOG_DBG, "User want to cancel!\n");
        return 0;
    }

    if (installed.found) {
        const QString& installedVersion = installed.version;
        // Positive when the installed version is the higher one: installed 1.2.0 against an
        // offered 1.1.0 is refused, 1.2.0 against 1.2.0 asks the same-version question, and 1.2.0
        // against 1.3.0 asks the newer-version question.
        const int order = J2ME_VEXU_CompareVersion(installedVersion, jad.midletVersion);
        const QByteArray oldVersion = installedVersion.toLatin1();
        const QByteArray newVersion = jad.midletVersion.toLatin1();
        if (order > 0) {
            VEXU_LOG(VEXU_LOG_ERROR, "Local view jad version conflict ! o=%s,n=%s\n\n", oldVersion.constData(),
                     newVersion.constData());
            J2ME_VEXU_Error_Message(VEXU_INSTALL_ALREADY_EXISTS, QString());
            return VEXU_INSTALL_GENERAL_FAILURE;
        }
        QString question;
        if (order == 0) {
            VEXU_LOG(VEXU_LOG_ERROR, "Local view jad version equal! o=%s,n=%s\n\n", oldVersion.constData(),
                     newVersion.constData());
            question = J2ME_VEXU_SameVersionQuestion(name);
        } else {
            VEXU_LOG(VEXU_LOG_ERROR, "OTA view jad version newer ! o=%s,n=%s\n\n", oldVersion.constData(),
                     newVersion.constData());
            question = J2ME_VEXU_NewerVersionQuestion(name, installedVersion, jad.midletVersion);
        }
        if (J2ME_VEXU_AskUpdate(question) != 1)
            return VEXU_OTA_USER_CANCELLED;
    }

    VEXU_LOG(VEXU_LOG_DBG, "User want to install/update!\n");
    int code = 0;
    // Unlike the checks above, a non-zero return is the go-ahead here. On zero, what the call left
    // in `code` becomes the result of the preview.
    if (checkInstallSpace(jad.programSpace, jad.dataSpace, jarSize, jad.dataSize, code) != 0)
        return 0;
    return code;
}
