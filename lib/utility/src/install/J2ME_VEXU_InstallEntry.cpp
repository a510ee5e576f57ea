/*
 * Wraps one install object per call and turns what it returns into what the plug-in expects. The
 * interactive entry first gives its outputs defined values and collects the pending delete
 * reports, then checks the source paths, and only then builds the manager, runs it and translates
 * its result. The preload entry skips the translation and passes the manager's result on. The
 * manager holds all state of a run, so the device and folder must be read back before it is
 * destroyed.
 */
#include "install/J2ME_VEXU_InstallEntry.h"

#include "J2ME_VEXU_Utilities_Tarsivel.h"
#include "install/J2ME_VEXU_Manager.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "store/J2ME_VEXU_AuxQueue.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "SETUP_SET_Manager.h"

#include <QFileInfo>

#include <memory>
#include <new>

// Folds the engine's results into the caller's codes: 0 becomes 900, 907 stays 907, and an
// internal -2 falls through to 999.
int J2ME_VEXU_InstallResultCode(int engineResult)
{
    if (engineResult == 0)
        return VEXU_OTA_SUCCESS;
    if (engineResult >= VEXU_OTA_SUCCESS && engineResult <= VEXU_OTA_REQUIRED_PACKAGE_NOT_SUPPORTED)
        return engineResult;
    switch (engineResult) {
    case VEXU_INSTALL_ALREADY_EXISTS:
    case VEXU_INSTALL_SUITE_RUNNING:
    case VEXU_INSTALL_PUSH_INVALID_DESCRIPTOR:
    case VEXU_INSTALL_PUSH_INVALID_PORT:
    case VEXU_INSTALL_PUSH_PROTOCOL_NOT_SUPPORTED:
    case VEXU_INSTALL_PUSH_CONFLICT:
    case VEXU_INSTALL_PERMISSION_ATTRIBUTES_DIFFER:
        return engineResult;
    default:
        return VEXU_INSTALL_GENERAL_FAILURE;
    }
}

void J2ME_VEXU_Install_New(const QString& jarPath, const QString& jadPath, const QString& jarUrl,
                           const QString& jadUrl, int& device, QString& folder, bool& isUpdate, int& suiteId,
                           int& oldSuiteId, int& size, QString& name, QString& directory, QString& icon,
                           int& sharedFlag, int& result, QString& installNotifyUrl, int& notifyTimeout,
                           QList<QString>& deleteReports, QString& nextUrl, bool noLocation)
{
    // These values are set before the first return, so a refused path still leaves them defined.
    // The device and folder keep the caller's choice until an install has run.
    isUpdate = false;
    suiteId = -1;
    oldSuiteId = -1;
    size = 0;
    name = QString();
    directory = QString();
    icon = QString();
    installNotifyUrl = QString();
    sharedFlag = 1;
    // The early returns below deliver this value as it stands.
    result = VEXU_INSTALL_GENERAL_FAILURE;

    notifyTimeout = VEXU_DEFAULT_OTA_NOTIFY_TIMEOUT;
    SETUP_Utility::getJavaOTATimeout(notifyTimeout);
    // Filled ahead of the path checks, so that a refused install still hands over the pending
    // reports.
    deleteReports.clear();
    J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_LIST, VEXU_AUX_TYPE_DELETE, 2, deleteReports);
    if (jadUrl.isEmpty())
        VEXU_LOG(VEXU_LOG_ERROR, "Original Jad URL is empty!\n");

    if (!jadPath.isEmpty()) {
        // The match is case-sensitive: "game.JAD" is refused.
        if (!jadPath.endsWith(QLatin1String(".jad"), Qt::CaseSensitive)) {
            VEXU_LOG(VEXU_LOG_ERROR, "%s is not a Jad file!\n", jadPath.toUtf8().constData());
            VEXU_LOG(VEXU_LOG_ERROR, "Postcode: %d\n", result);
            return;
        }
        if (!QFileInfo::exists(jadPath)) {
            VEXU_LOG(VEXU_LOG_ERROR, "Jad file %s doesn't exist!\n", jadPath.toUtf8().constData());
            VEXU_LOG(VEXU_LOG_ERROR, "Postcode: %d\n", result);
            return;
        }
    }
    if (!QFileInfo::exists(jarPath)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Jar file %s doesn't exist!\n", jarPath.toUtf8().constData());
        if (noLocation)
            J2ME_VEXU_Error_Message(VEXU_OTA_INVALID_JAR, QString());
        VEXU_LOG(VEXU_LOG_ERROR, "Postcode: %d\n", result);
        return;
    }

    // Parsed here only for the next URL; the manager is given the path, not these properties.
    J2ME_VEXU_SuiteProperties jad;
    if (!jadPath.isEmpty())
        jad.parse(jadPath);
    nextUrl = QString();
    bool handNextUrl = false;
    SETUP_Utility::getFlexBit(VEXU_FLEX_BIT_NEXT_URL, handNextUrl);
    if (handNextUrl)
        nextUrl = jad.nextUrl;

    // With nothrow a failed allocation gives null, the run is skipped and the preset general
    // failure is reported.
    std::unique_ptr<J2ME_VEXU_Manager> manager(new (std::nothrow) J2ME_VEXU_Manager(
        jarPath, jadPath, jarUrl, jadUrl, static_cast<AM_Global::Device>(device)));
    int engine = VEXU_INSTALL_GENERAL_FAILURE;
    if (manager) {
        // When the location is still to be chosen, the folder is not handed in and the same flag
        // makes the install interactive.
        if (!noLocation) {
            manager->setDevice(device);
            manager->setFolder(folder);
        }
        engine = manager->install(isUpdate, suiteId, oldSuiteId, size, name, directory, icon, sharedFlag,
                                  installNotifyUrl, noLocation);
        device = manager->getDevice();
        folder = manager->getFolder();
        manager.reset();
    }
    result = J2ME_VEXU_InstallResultCode(engine);
    VEXU_LOG(VEXU_LOG_ERROR, "Postcode: %d\n", result);
    VEXU_LOG(VEXU_LOG_ERROR, "Old suite id: %d\nNew suite id: %d\n", oldSuiteId, suiteId);
}

int J2ME_VEXU_Install_Preload(const QString& jarPath, const QString& jadPath, AM_Global::Device device,
                              int& suiteId, int& size, QString& name, QString& directory, QString& icon)
{
    if (jarPath.isEmpty())
        return J2ME_VEXU_INVALID_JAR;
    std::unique_ptr<J2ME_VEXU_Manager> manager(
        new (std::nothrow) J2ME_VEXU_Manager(jarPath, jadPath, QString(), QString(), device));
    if (!manager)
        return J2ME_VEXU_ERR_FAILED;
    // Success stays 0 here, not 900.
    return manager->preload(suiteId, size, name, directory, icon);
}
