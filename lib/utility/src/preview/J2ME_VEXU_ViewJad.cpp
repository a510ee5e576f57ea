#include "preview/J2ME_VEXU_ViewJad.h"

#include "platform/J2ME_VEXU_ByteText.h"
#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "platform/J2ME_VEXU_Version.h"
#include "preview/J2ME_VEXU_InstallSpace.h"
#include "preview/J2ME_VEXU_JadJar.h"
#include "preview/J2ME_VEXU_PreviewTexts.h"
#include "store/J2ME_VEXU_SuiteIds.h"
#include "store/J2ME_VEXU_SuiteIndex.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "J2ME_VEXU_Utilities_Tarsivel.h"
#include "VexuPlatform.h"
#include "ZMessageDlg.h"

#include <QFileInfo>

namespace {

// Where the descriptor lies, as the install question names it.
QString locationOf(const QString& jadPath)
{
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
    return ZMessageDlg::tr("FMT_RID_INSTRUCTIONALTXT_1_IS_NOT_CURRENTLY_INSTALLED_WOULD_YOU_LIKE_TO_INSTALL_THIS_"
                           "APPLICATION",
                           "%1 is not currently installed. Would you like to install this application?")
               .arg(name)
        + QLatin1String("\n") + ZMessageDlg::tr("TXT_RID_EMPHASIS_VENDOR", "Vendor: ") + vendor
        + QLatin1String("\n") + ZMessageDlg::tr("TXT_RID_EMPHASIS_VERSION", "Version: ") + version
        + QLatin1String("\n") + ZMessageDlg::tr("TXT_RID_EMPHASIS_SIZE", "Size: ") + QString::number(size)
        + QLatin1String(" bytes\n") + ZMessageDlg::tr("TXT_RID_EMPHASIS_STATUS", "Status: ") + location;
}

int askUpdate(const QString& text)
{
    return J2ME_VEXU_GeneralChooseDialog(J2ME_VEXU_UpdateHeader(), text, J2ME_VEXU_YesText(), J2ME_VEXU_NoText());
}

int failDescriptor(const char* line)
{
    VEXU_LOG(VEXU_LOG_ERROR, "%s", line);
    J2ME_VEXU_Error_Message(VEXU_INSTALL_INVALID_FILE_1603, QString());
    return VEXU_OTA_INVALID_DESCRIPTOR;
}

int failPath()
{
    J2ME_VEXU_Error_Message(VEXU_INSTALL_INVALID_FILE_1604, QString());
    return VEXU_OTA_INVALID_DESCRIPTOR;
}

}  // namespace

int J2ME_VEXU_ViewJad(const QString& jadPath, QString& jarName, int& jarSize, bool& accepted, int /*source*/)
{
    jarName.clear();
    accepted = false;
    jarSize = 0;

    if (jadPath.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "Jad file path is empty!\n");
        return failPath();
    }
    if (jadPath.right(4) != QLatin1String(".jad")) {
        VEXU_LOG(VEXU_LOG_ERROR, "%s is not a Jad file!\n", qPrintable(jadPath));
        return failPath();
    }
    if (!QFileInfo::exists(jadPath)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Jad file %s doesn't exist!\n", qPrintable(jadPath));
        return failPath();
    }

    J2ME_VEXU_SuiteProperties jad;
    const int parsed = jad.parse(jadPath);
    if (parsed != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error while parsing Jad, result code: %d\n", parsed);
        J2ME_VEXU_Error_Message(VEXU_INSTALL_INVALID_FILE_1603, QString());
        return parsed;
    }
    if (jad.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "Jad properties empty, result code: %d\n", VEXU_OTA_INVALID_DESCRIPTOR);
        J2ME_VEXU_Error_Message(VEXU_INSTALL_INVALID_FILE_1603, QString());
        return VEXU_OTA_INVALID_DESCRIPTOR;
    }

    if (jad.midletName.isEmpty())
        return failDescriptor("Error: MIDlet-Name empty!\n");
    if (jad.midletVersion.isEmpty())
        return failDescriptor("Error: MIDlet-Version empty!\n");
    if (jad.midletVendor.isEmpty())
        return failDescriptor("Error: MIDlet-Vendor empty!\n");
    const QString jarUrl = J2ME_VEXU_FromUtf8Bytes(jad.jarUrl);
    if (jarUrl.isEmpty())
        return failDescriptor("Error: MIDlet-Jar-URL empty!\n");
    jarSize = jad.drmFileSize != 0 ? jad.drmFileSize : jad.jarSize;
    if (jarSize <= 0)
        return failDescriptor("Error: MIDlet Jar OTA Size invalid!\n");

    if (J2ME_VEXU_JarNameFromUrl(jarUrl, jarName) != VEXU_JAR_NAME_FOUND)
        return 0;
    VEXU_LOG(VEXU_LOG_DBG, "Jar name is: %s\n", qPrintable(jarName));

    bool found = false;
    int suiteId = 0;
    QString installedVersion;
    AM_Global::Device device = AM_Global::Device(-1);
    const int looked = J2ME_VEXU_CheckExist(jad, found, suiteId, installedVersion, device);
    if (looked != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error while checking with existing MIDlet suites!\n");
        return looked;
    }
    if (found) {
        VEXU_LOG(VEXU_LOG_DBG, "Found old app on device: %d\n", static_cast<int>(device));
        const int running = J2ME_VEXU_CheckRunningUpdate(suiteId);
        if (running != 0) {
            VEXU_LOG(VEXU_LOG_ERROR, "Check running/Update error in ViewJad\n\n");
            if (running == VEXU_INSTALL_SUITE_RUNNING)
                J2ME_VEXU_Error_Message(VEXU_INSTALL_SUITE_RUNNING, QString());
            return VEXU_INSTALL_GENERAL_FAILURE;
        }
    }

    const QString name = J2ME_VEXU_FromUtf8Bytes(jad.midletName);
    const QString vendor = J2ME_VEXU_FromUtf8Bytes(jad.midletVendor);
    J2ME_VEXU_InstallConfirmDialog(
        installQuestion(name, vendor, jad.midletVersion, jarSize, locationOf(jadPath)),
        ZMessageDlg::tr("TXT_RID_HEADER_INSTALL_APPLICATION", "Install Application"),
        ZMessageDlg::tr("TXT_RID_OPTION_INSTALL", "Install"), J2ME_VEXU_CancelText(),
        accepted);
    if (!accepted) {
        VEXU_LOG(VEXU_LOG_DBG, "User want to cancel!\n");
        return 0;
    }

    if (found) {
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
        if (askUpdate(question) != 1)
            return VEXU_OTA_USER_CANCELLED;
    }

    VEXU_LOG(VEXU_LOG_DBG, "User want to install/update!\n");
    int code = 0;
    if (checkInstallSpace(jad.programSpace, jad.dataSpace, jarSize, jad.dataSize, code) != 0)
        return 0;
    return code;
}
