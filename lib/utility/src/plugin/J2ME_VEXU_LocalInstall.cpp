// The plug-in's install of files chosen on the phone: a JAD with the JAR
// beside it, a plain JAR, or an IBP JAR unpacked first; the result shown to
// the user and, after a success, the offer to launch the new suite.
#include "plugin/J2ME_VEXU_PackageManager.h"

#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Process.h"
#include "platform/J2ME_VEXU_Results.h"
#include "preview/J2ME_VEXU_IbpJarCheck.h"
#include "preview/J2ME_VEXU_JadJar.h"
#include "J2ME_VEXU_Utilities_Tarsivel.h"

#include <QFile>

int J2ME_VEXU_PackageManager::showLocalInstallResult(int result)
{
    switch (result) {
    case VEXU_INSTALL_PERMISSION_ATTRIBUTES_DIFFER:
        // The engine shows nothing for it; the user learns of the refusal as
        // an authorization failure.
        J2ME_VEXU_Error_Message(VEXU_OTA_AUTHORIZATION_FAILURE, QString());
        return VEXU_OTA_ATTRIBUTE_MISMATCH;
    case VEXU_INSTALL_PUSH_INVALID_DESCRIPTOR:
    case VEXU_INSTALL_PUSH_INVALID_PORT:
    case VEXU_INSTALL_PUSH_PROTOCOL_NOT_SUPPORTED:
    case VEXU_INSTALL_PUSH_CONFLICT:
        // Shown as they are; only the application manager's entry folds them.
        J2ME_VEXU_Error_Message(result, QString());
        return result;
    default:
        return showInstallResult(result);
    }
}

int J2ME_VEXU_PackageManager::install(const QString& jarPath, const QString& jadPath, int, short flags)
{
    VEXU_LOG(VEXU_LOG_DBG, "---- install java source-m !\n");
    viaAppManager = false;
    QString jar = jarPath;
    QString jad = jadPath;
    QString tmpDir;
    bool fromIbpJar = false;

    if (!jadPath.isEmpty()) {
        VEXU_LOG(VEXU_LOG_INFO, "will call J2ME_VEXU_CheckIBPJAD\n");
        if (!J2ME_VEXU_CheckIBPJAD(jadPath, jar)) {
            VEXU_LOG(VEXU_LOG_ERROR, "Error in J2ME_VEXU_CheckIBPJAD: %s\n", qPrintable(jadPath));
            J2ME_VEXU_Error_Message(VEXU_OTA_INVALID_DESCRIPTOR, QString());
            return 0;
        }
    } else if (!jarPath.isEmpty()) {
        jarOtaSaved = false;
        VEXU_LOG(VEXU_LOG_INFO, "will call  J2ME_VEXU_CheckIBPJAR\n");
        QString innerJad;
        const int kind = J2ME_VEXU_CheckIBPJAR(jarPath, jar, innerJad, tmpDir, jarOtaSaved);
        VEXU_LOG(VEXU_LOG_INFO, "jarOtaSaved is %s\n", jarOtaSaved ? "true" : "false");
        if (kind == VEXU_OTA_USER_CANCELLED)
            return 0;
        if (kind == J2ME_VEXU_ERR_FAILED) {
            VEXU_LOG(VEXU_LOG_ERROR, "Error in J2ME_VEXU_CheckIBPJAR: %s\n", qPrintable(jarPath));
            J2ME_VEXU_Error_Message(VEXU_OTA_INVALID_JAR, QString());
            return 0;
        }
        if (kind == 1) {
            fromIbpJar = true;
            jad = innerJad;
        }
    }

    const bool noLocation = isNoLocationFlag(flags);
    if (noLocation)
        flags = 0;
    int result = 0, notifyTimeout = 0, suiteId = -1;
    QString installNotifyUrl, nextUrl, name, vendor;
    QList<QString> deleteReports, list;
    install(jar, jad, QString(), QString(), result, installNotifyUrl, notifyTimeout, deleteReports, nextUrl,
            suiteId, name, vendor, list, true, true, flags);

    if (noLocation)
        result = showLocalInstallResult(result);

    if (result == VEXU_OTA_SUCCESS) {
        if (noLocation)
            popupLaunchDlg(suiteId);
        if (fromIbpJar) {
            // The wrapper has served its purpose once its suite is installed.
            QFile::remove(jarPath);
            J2ME_VEXU_RmRf(tmpDir);
        }
        return 1;
    }
    if (!tmpDir.isEmpty())
        J2ME_VEXU_RmRf(tmpDir);
    return 0;
}
