#include "plugin/J2ME_VEXU_PackageManager.h"

#include "J2ME_VEXU_Utilities_Tarsivel.h"
#include "install/J2ME_VEXU_Deinstall.h"
#include "install/J2ME_VEXU_InstallEntry.h"
#include "install/J2ME_VEXU_Recovery.h"
#include "platform/J2ME_VEXU_ByteText.h"
#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "store/J2ME_VEXU_AuxQueue.h"
#include "store/J2ME_VEXU_AuxSuiteInfo.h"
#include "store/J2ME_VEXU_RegistryQueries.h"
#include "store/J2ME_VEXU_SuiteIndex.h"
#include "suite/J2ME_VEXU_JarReader.h"

#include "AM_AppRegistry.h"
#include "AM_AppRegistryEntry.h"
#include "AM_LauncherClient.h"
#include "AM_Mutex.h"
#include "RES_TEXT_Reader.h"
#include "ZListBox.h"
#include "ZMessageDlg.h"
#include "ZSingleSelectDlg.h"

#include <QFile>
#include <QFileInfo>

#include <memory>


J2ME_VEXU_PackageManager::J2ME_VEXU_PackageManager()
    : lastInstallCode(0),
      reserved{0, 0, 0},
      neededSpace(0),
      programSpace(0),
      dataSpace(0),
      targetDevice(AM_Global::NoDevice),
      lastJavaId(0),
      viaAppManager(true),
      jarOtaSaved(false)
{
    // The application manager creates the plug-in when it starts: what a
    // crash left half done is finished or undone before anything else runs.
    J2ME_VEXU_Recover(false);
}

J2ME_VEXU_PackageManager::~J2ME_VEXU_PackageManager() = default;

namespace {

// The folder a suite goes into when the operator's switch is on.
const char* const kOperatorFolderUid = "TVRNFlexBitGroup";

// Retry count of an IBP JAR's install report when the platform gives none.
constexpr int kIbpPostTimes = 21;

// What a report's maker does not know (JAD path and URLs, a delete report's
// URL) is written as "AES".
const QString kUnknown = QStringLiteral("AES");

}  // namespace

void clearInstallMarker(bool isUpdate)
{
    const QString marker = J2ME_VEXU_GetMidpHome() +
                           (isUpdate ? QLatin1String("/JAMInfo/.updatingid") : QLatin1String("/JAMInfo/.installingid"));
    J2ME_VEXU_RemoveFile(marker);
}

void saveIBPPostData(int& resultCode, QString& postUrl, QString& name, QString& vendor)
{
    VEXU_LOG(VEXU_LOG_INFO, "returnCode is %d, postUrl is %s\n", resultCode, postUrl.toUtf8().constData());
    VEXU_LOG(VEXU_LOG_INFO, "suiteName is [%s],suiteVendor is[%s]\n", name.toUtf8().constData(),
             vendor.toUtf8().constData());
    if (vendor.isEmpty() || name.isEmpty() || postUrl.isEmpty())
        return;
    int times = 0;
    J2ME_VEXU_GetOtaPostTimes(times);
    if (times <= 0)
        times = kIbpPostTimes;
    // The store hands back the values of a report it replaces: the caller's
    // result code must not become an earlier install's.
    int code = resultCode;
    if (J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_ADD, VEXU_AUX_TYPE_INSTALL, 2, kUnknown, kUnknown, kUnknown, 0, name,
                                     vendor, postUrl, code, times) != VEXU_AUX_DONE)
        VEXU_LOG(VEXU_LOG_WARNING, "Aux[javapack]:: Operating aux data (add install item) fail !\n");
}

void J2ME_VEXU_PackageManager::saveIBPReport(int& result, QString& installNotifyUrl, QString& name, QString& vendor)
{
    // Only a suite that the local entry installed from an IBP JAR whose
    // manifest asks for it.
    if (viaAppManager || !jarOtaSaved)
        return;
    VEXU_LOG(VEXU_LOG_INFO, "wil call saveIBPPostData\n");
    saveIBPPostData(result, installNotifyUrl, name, vendor);
    VEXU_LOG(VEXU_LOG_INFO, "return from saveIBPPostData\n");
}

int J2ME_VEXU_PackageManager::install(const QString& jarPath, const QString& jadPath, const QString& jarUrl,
                                      const QString& jadUrl, int& result, QString& installNotifyUrl,
                                      int& notifyTimeout, QList<QString>& deleteReports, QString& nextUrl,
                                      int& suiteId, QString& name, QString& vendor, QList<QString>& list, bool, bool,
                                      short flags)
{
    VEXU_LOG(VEXU_LOG_DBG, "---- install java source-c. \n");
    // The plug-in's reading of the JAR and the engine's share one reading.
    const J2ME_VEXU_SharedJarReads sharedReads;
    // The caller's list owns what it holds; the install adds nothing to it.
    (void)list;
    result = VEXU_OTA_SUCCESS;
    if (isNoLocationFlag(flags))
        flags = 0;

    {
        QString jarUrlRead, installRead, deleteRead;
        int jarSize = 0;
        parseJadJarFile(jadPath, jarPath, jarUrlRead, jarSize, name, vendor, installRead, deleteRead);
    }

    if (!AM_Mutex::setBusy()) {
        VEXU_LOG(VEXU_LOG_WARNING, "system busy when install. \n");
        AM_Global::systemBusyMessageBox();
        result = VEXU_INSTALL_GENERAL_FAILURE;
        return 0;
    }
    J2ME_VEXU_Recover(true);

    int device = AM_Global::NoDevice;
    QString folder = QLatin1String(VEXU_FOLDER_UID_DEFAULT);
    const bool noLocation = isNoLocationFlag(flags);
    if (!noLocation) {
        device = AM_Global::PhoneMemory;
        getDeviceFromFlag(flags, device);
        if (AM_Global::TVRNFlexBitEnable())
            folder = QLatin1String(kOperatorFolderUid);
        else
            getFolderFromFlag(flags, folder);
    }

    bool isUpdate = false;
    int oldSuiteId = -1;
    int size = 0;
    QString engineName, directory, icon;
    int sharedFlag = 1;
    J2ME_VEXU_Install_New(jarPath, jadPath, jarUrl, jadUrl, device, folder, isUpdate, suiteId, oldSuiteId, size,
                          engineName, directory, icon, sharedFlag, result, installNotifyUrl, notifyTimeout,
                          deleteReports, nextUrl, noLocation);

    lastJavaId = suiteId;
    if (!engineName.isEmpty())
        suiteName = engineName;
    lastInstallCode = result;
    if (result == VEXU_INSTALL_ALREADY_EXISTS)
        result = VEXU_INSTALL_GENERAL_FAILURE;
    if (!jadPath.isEmpty() && QFile::exists(jadPath))
        neededSpace = J2ME_VEXU_GetNeedSpaceInformation(1, jadPath, programSpace, dataSpace);
    targetDevice = device;

    const bool installed = result == VEXU_OTA_SUCCESS;
    QString uid;
    bool needsEntry = installed;
    if (installed && isUpdate) {
        // The update stands whatever becomes of its entry: removing it for a
        // main-menu fault would take the user's data with it. The entry is
        // the old version's: an update onto another device gives the suite a
        // new ID.
        AM_JavaAppRegistryEntry entry;
        const bool otherDevice = oldSuiteId > 0 && oldSuiteId != suiteId;
        if (!getInstalledJavaUid(suiteId, uid) && !(otherDevice && getInstalledJavaUid(oldSuiteId, uid))) {
            VEXU_LOG(VEXU_LOG_ERROR,
                     "in J2ME_VEXU_PackageManager::install, UPDATE installed java,getInstalledJavaUid by "
                     "javaID=[%d] failed! \n",
                     suiteId);
            needsEntry = false;
        } else if (getAppRegistryEntry(uid, entry) == 0) {
            entry.javaID = suiteId;
            entry.device = static_cast<AM_Global::Device>(device);
            entry.size = size;
            entry.bigIcon = icon;
            entry.smallIcon = icon;
            entry.directory = directory;
            needsEntry = false;
            if (updateAppRegistry(MODIFY_APPLICATION_ENTRY, entry) != 0) {
                VEXU_LOG(VEXU_LOG_DBG, "modify app registry entry of updated suite %d failed\n", suiteId);
                if (otherDevice) {
                    // An entry left on the old ID would open a removed suite:
                    // the updated suite gets a new one instead.
                    VEXU_LOG(VEXU_LOG_ERROR, "entry of suite %d replaced by one of updated suite %d\n", oldSuiteId,
                             suiteId);
                    updateAppRegistry(REMOVE_APPLICATION_ENTRY, entry);
                    uid.clear();
                    needsEntry = true;
                }
            }
        } else {
            // The entry was deleted: the updated suite gets a new one.
            uid.clear();
        }
    }
    bool addFailed = false;
    if (needsEntry) {
        AM_JavaAppRegistryEntry entry;
        entry.javaID = suiteId;
        entry.size = size;
        entry.bigIcon = icon;
        entry.smallIcon = icon;
        entry.directory = directory;
        entry.name = J2ME_VEXU_FromUtf8Bytes(engineName);
        entry.isLockEnabled = false;
        entry.isShared = sharedFlag != 0;
        entry.isErasable = true;
        entry.parentFolderUid = folder;
        entry.isPreloaded = false;
        entry.device = static_cast<AM_Global::Device>(device);
        if (updateAppRegistry(ADD_APPLICATION_ENTRY, entry) == 0)
            uid = entry.uid;
        else if (isUpdate)
            VEXU_LOG(VEXU_LOG_ERROR, "add app registry entry of updated suite %d failed, the update stands\n",
                     suiteId);
        else
            addFailed = true;
    }

    if (!installed || addFailed) {
        if (!installed && suiteId != oldSuiteId) {
            // What is left of a new suite; the suite an update replaced is as
            // the engine restored it.
            J2ME_VEXU_Deinstall(suiteId, 0);
            J2ME_VEXU_SyncAll();
        }
        if (addFailed) {
            // No suite stays installed without its main-menu entry.
            J2ME_VEXU_Deinstall(suiteId, 0);
            J2ME_VEXU_SyncAll();
            result = VEXU_INSTALL_GENERAL_FAILURE;
        }
        saveIBPReport(result, installNotifyUrl, name, vendor);
        clearInstallMarker(isUpdate);
        AM_Mutex::setNotBusy();
        return 0;
    }

    saveIBPReport(result, installNotifyUrl, name, vendor);
    // The index and the entry reach storage before the marker goes: until
    // then a cut-off install is removed again by the recovery.
    J2ME_VEXU_SyncAll();
    clearInstallMarker(isUpdate);
    AM_Mutex::setNotBusy();
    // A successful install consumes its source files (the engine may have
    // copied rather than moved them).
    J2ME_VEXU_RemoveFile(jarPath);
    if (!jadPath.isEmpty())
        J2ME_VEXU_RemoveFile(jadPath);
    installedUid = uid;
    return 1;
}

void J2ME_VEXU_PackageManager::showMemoryFull()
{
    const QString header = RES_TEXT_Reader::tr("TXT_RID_HEADER_MEMORY_FULL", "Memory Full");
    const int slot = J2ME_VEXU_GetDeviceIndex(static_cast<AM_Global::Device>(targetDevice));
    QString text;
    if (slot < 0) {
        text = RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_YOUR_PHONE_MEMORY_IS_FULL", "Your phone memory is full.");
    } else {
        const VEXU_DEVICE_SLOT_T& row = VEXU_DEVICE_SLOTS[slot];
        const QByteArray english = QByteArray("your ") + row.name + " is full.";
        text = RES_TEXT_Reader::tr(row.fullTextId, english.constData());
        if (programSpace > 0 && dataSpace > 0) {
            text += QStringLiteral("\n\n") +
                    RES_TEXT_Reader::tr("TXT_RID_LABEL_FORMITEM_ADDITIONAL_MEMORY_REQUIRED",
                                        "Additional memory required:") +
                    QString::number(neededSpace) + QStringLiteral("bytes\n") +
                    RES_TEXT_Reader::tr("TXT_RID_LABEL_FORMITEM_DATA_SPACE", "Data space:") +
                    QString::number(dataSpace) + QStringLiteral("bytes\n") +
                    RES_TEXT_Reader::tr("TXT_RID_LABEL_FORMITEM_PROGRAM_SPACE", "Program space:") +
                    QString::number(programSpace) + QStringLiteral("bytes");
        }
    }
    J2ME_VEXU_MessageBox(header, text);
}

int J2ME_VEXU_PackageManager::showInstallResult(int result)
{
    switch (result) {
    case VEXU_OTA_INSUFFICIENT_MEMORY:
        showMemoryFull();
        return result;
    case VEXU_OTA_INVALID_JAR:
    case VEXU_OTA_INCOMPATIBLE_CONFIGURATION_OR_PROFILE:
        J2ME_VEXU_Error_Message(result, suiteName.isEmpty() ? QString() : suiteName);
        return result;
    case VEXU_OTA_AUTHENTICATION_FAILURE:
        return result;
    case VEXU_INSTALL_SUITE_RUNNING:
        J2ME_VEXU_Error_Message(result, QString());
        return VEXU_INSTALL_GENERAL_FAILURE;
    case VEXU_INSTALL_GENERAL_FAILURE:
        // The core gives 956 (installed already) as 999; the user still
        // learns why.
        J2ME_VEXU_Error_Message(lastInstallCode == VEXU_INSTALL_ALREADY_EXISTS ? VEXU_INSTALL_ALREADY_EXISTS
                                                                                : VEXU_INSTALL_GENERAL_FAILURE,
                                QString());
        return VEXU_INSTALL_GENERAL_FAILURE;
    case VEXU_INSTALL_PUSH_INVALID_DESCRIPTOR:
    case VEXU_INSTALL_PUSH_INVALID_PORT:
    case VEXU_INSTALL_PUSH_PROTOCOL_NOT_SUPPORTED:
    case VEXU_INSTALL_PUSH_CONFLICT:
        J2ME_VEXU_Error_Message(result, QString());
        return VEXU_OTA_INCOMPATIBLE_CONFIGURATION_OR_PROFILE;
    default:
        J2ME_VEXU_Error_Message(result, QString());
        return result;
    }
}

int J2ME_VEXU_PackageManager::install(const QString& jarPath, const QString& jadPath, const QString& jarUrl,
                                      const QString& jadUrl, int& result, QString& installNotifyUrl, QString& name,
                                      QString& vendor, QList<QString>& list, int& notifyTimeout,
                                      QList<QString>& deleteReports, QString& nextUrl, int& suiteId, short flags)
{
    VEXU_LOG(VEXU_LOG_DBG, "---- install java source-b ! \n");
    const bool noLocation = isNoLocationFlag(flags);
    if (noLocation)
        flags = 0;
    const int installed = install(jarPath, jadPath, jarUrl, jadUrl, result, installNotifyUrl, notifyTimeout,
                                  deleteReports, nextUrl, suiteId, name, vendor, list, true, true, flags);
    // With a location from the application manager it tells the user itself.
    if (noLocation)
        result = showInstallResult(result);

    if (!vendor.isEmpty() && !name.isEmpty() && !installNotifyUrl.isEmpty()) {
        int times = 0;
        J2ME_VEXU_GetOtaPostTimes(times);
        if (times <= 0)
            times = VEXU_AUX_DEFAULT_POST_TIMES;
        // A copy: replacing an earlier report hands its code back.
        int code = result;
        if (J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_ADD, VEXU_AUX_TYPE_INSTALL, 2, kUnknown, kUnknown, kUnknown, 0,
                                         name, vendor, installNotifyUrl, code, times) != VEXU_AUX_DONE)
            VEXU_LOG(VEXU_LOG_WARNING, "Aux[javapack]:: Operating aux data (add install item) fail !\n");
    } else {
        VEXU_LOG(VEXU_LOG_WARNING, "Aux[javapack]: MIDlet-Vendor/name/installurlnotifyreal = null !!\n");
    }

    // Each pending delete report had one more post attempt with this install:
    // four strings a report (URL, name, vendor, result), an incomplete last
    // group left alone.
    for (int i = 0; i + 3 < deleteReports.size(); i += 4) {
        int storedResult = 0;
        int storedCount = 0;
        J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_DECREASE, VEXU_AUX_TYPE_DELETE, 2, kUnknown, kUnknown, kUnknown, 0,
                                     deleteReports.at(i + 1), deleteReports.at(i + 2), kUnknown, storedResult,
                                     storedCount);
    }
    return installed;
}

namespace {

// Main-menu folders that the launch offer names; any other folder is named by
// nothing.
struct FolderName {
    const char* uid;
    const char* id;
    const char* english;
};
const FolderName kFolderNames[] = {
    {"b18dbbd2-503a-4442-9308-5575ee38c210", "TXT_RID_HEADER_MULTIMEDIA", "Multimedia"},
    {"67dc1191-2928-4938-abce-1a73cb5ce490", "TXT_RID_HEADER_GAMES", "Games"},
    {"e8c83dac-db4e-4fb5-98a6-61de1998b277", "TXT_RID_HEADER_OFFICE_TOOLS", "Office Tools"},
    {"fe948c2a-b7a6-4dac-a1d1-915b3ba57168", "TXT_RID_HEADER_DIALING_SERVICES", "Dialing Services"},
};

QString folderName(const QString& uid)
{
    for (const FolderName& f : kFolderNames)
        if (uid == QLatin1String(f.uid))
            return RES_TEXT_Reader::tr(f.id, f.english);
    return QString();
}

}  // namespace

int J2ME_VEXU_PackageManager::popupLaunchDlg(int javaID)
{
    if (javaID < 1)
        return 0;
    QString name;
    if (J2ME_VEXU_GetSuiteNameBySuiteID(javaID, name) == J2ME_VEXU_ERR_FAILED)
        return 0;
    QString uid;
    if (!getInstalledJavaUid(javaID, uid))
        return 0;
    VEXU_LOG(VEXU_LOG_DBG, "in J2ME_VEXU_PackageManager::popupLaunchDlg, javaID=[%d], app_uid is [%s]  \n", javaID,
             qPrintable(uid));

    QString folder;
    AM_JavaAppRegistryEntry entry;
    if (getAppRegistryEntry(uid, entry) == 0)
        folder = folderName(entry.parentFolderUid);
    else
        VEXU_LOG(VEXU_LOG_ERROR, "popupLaunchDlg, failed to get app registry entry!\n");

    QList<QString> names;
    QList<QString> classes;
    const int count = J2ME_VEXU_GetMIDlets(javaID, names);
    J2ME_VEXU_GetMIDletClass(javaID, classes);

    const QString suite = J2ME_VEXU_FromUtf8Bytes(name);
    const QString header = RES_TEXT_Reader::tr("TXT_RID_HEADER_INSTALL_SUCCESSFUL", "Install Successful");
    const QString question =
        RES_TEXT_Reader::tr("FMT_RID_INSTRUCTIONALTXT_1_HAS_BEEN_SUCCESSFULLY_INSTALLED_THE_APPLICATION_IS_NOW_"
                            "LOCATED_IN_THE_2_FOLDER_ON_THE_MAIN_MENU",
                            "%1 has been successfully installed. The application is now located in the %2 folder "
                            "on the Main Menu. Would you like to launch the application now?")
            .arg(suite, folder);
    std::unique_ptr<ZMessageDlg> ask(new ZMessageDlg(header, question, ZMessageDlg::TypeConfirm));
    const int answer = ask->exec();
    ask.reset();
    if (answer != ZPopup::AcceptedResult)
        return 0;

    if (count == 1) {
        VEXU_LOG(VEXU_LOG_DBG, "popupLaunchDlg, launching %s\n", qPrintable(uid));
        AM_LauncherClient::launchAppObject(uid, QString(), AM_LAUNCHER_INITIATOR_USER, true, true);
        return 1;
    }

    const QString prompt =
        RES_TEXT_Reader::tr("FMT_RID_INSTRUCTIONALTXT_1_INSTALLED_2_SELECT_APP",
                            "%1 has been successfully installed. The application is now located in the %2 folder "
                            "on the Main Menu. Please select an application to launch.")
            .arg(suite, folder);
    std::unique_ptr<ZSingleSelectDlg> choose(new ZSingleSelectDlg(header, nullptr, "Select_to_run_dlg"));
    choose->setInstructText(prompt);
    ZListBox* list = choose->getListBox();
    if (list == nullptr)
        return 0;
    for (const QString& midlet : names) {
        VEXU_LOG(VEXU_LOG_INFO, "Midlet in suite: %s\n", midlet.toLatin1().constData());
        auto* row = new ZListBoxItem(nullptr, QString());
        row->setSubItem(1, midlet);
        list->insertItem(row, -1);
    }
    // The popup's own soft keys: the left one accepts, the right one rejects.
    if (choose->exec() != ZPopup::AcceptedResult)
        return 0;
    const ZListBoxItem* ticked = choose->getCheckedItem();
    const int index = ticked != nullptr ? choose->getCheckedIndex() : -1;
    const QString chosen = ticked != nullptr ? ticked->getSubItemText(1) : QString();
    choose.reset();
    if (index < 0 || chosen.isEmpty())
        return 0;
    // A record whose class list is shorter than its name list names no
    // class for this row: launching "-class " with nothing would start
    // whatever the launcher picks.
    if (index >= classes.size() || classes.at(index).isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "popupLaunchDlg, no class for MIDlet %d of suite %d\n", index + 1, javaID);
        return 0;
    }
    const QString args = QStringLiteral("-class ") + classes.at(index);
    VEXU_LOG(VEXU_LOG_DBG, "popupLaunchDlg, launching %s with [%s]\n", qPrintable(uid), qPrintable(args));
    AM_LauncherClient::launchAppObject(uid, args, AM_LAUNCHER_INITIATOR_USER, true, true);
    return 1;
}

bool J2ME_VEXU_PackageManager::isNoLocationFlag(short flags)
{
    return (flags & VEXU_LOCATION_GIVEN_MASK) == 0;
}

int J2ME_VEXU_PackageManager::getFolderFromFlag(short flags, QString& folderUid)
{
    if (isNoLocationFlag(flags))
        return 0;
    const int folder = flags & VEXU_LOCATION_FOLDER_MASK;
    folderUid = QString::fromLatin1(folder == VEXU_LOCATION_FOLDER_GAMES ? VEXU_FOLDER_UID_GAMES
                                                                          : VEXU_FOLDER_UID_DEFAULT);
    return folder;
}

int J2ME_VEXU_PackageManager::getDeviceFromFlag(short flags, int& device)
{
    if (isNoLocationFlag(flags))
        return 0;
    const int value = flags & VEXU_LOCATION_DEVICE_MASK;
    switch (value) {
    case VEXU_LOCATION_DEVICE_CARD1:
        device = AM_Global::MemoryCard1;
        break;
    case VEXU_LOCATION_DEVICE_CARD2:
        device = AM_Global::MemoryCard2;
        break;
    case VEXU_LOCATION_DEVICE_MEGASIM:
        device = J2ME_VEXU_GetMegaSimDevice();
        break;
    default:  // VEXU_LOCATION_DEVICE_PHONE, and any value that names no device
        device = AM_Global::PhoneMemory;
        break;
    }
    return value;
}

bool J2ME_VEXU_PackageManager::getInstalledJavaUid(int javaID, QString& uid)
{
    auto* view = new AM_AppRegistry(nullptr, nullptr);
    view->init();
    VEXU_LOG(VEXU_LOG_DBG, "getInstalledJavaUid javaID = [%d]!\n", javaID);
    // The registry finds a Java suite's object by its ID itself: walking every
    // object would make each install cost more with every suite on the phone.
    int count = 0;
    const bool found = view->findJavaAppObject(javaID, uid, count) == 0;
    VEXU_LOG(VEXU_LOG_CRITICAL, "getInstalledJavaUid, Count of App List is %d\n", count);
    delete view;
    if (!found) {
        VEXU_LOG(VEXU_LOG_ERROR, "getInstalledJavaUid, can not find app with javaID = [%d]!\n", javaID);
        return false;
    }
    VEXU_LOG(VEXU_LOG_DBG, "getInstalledJavaUid success, uid = [%s]!\n", qPrintable(uid));
    return true;
}

bool J2ME_VEXU_PackageManager::isJavaIDExist(int javaID)
{
    QString jarPath;
    QString jadPath;
    int heapSize = 0;
    // The registry hands the path out as its UTF-8 bytes, one character each.
    const bool exists = J2ME_VEXU_GetSimpleRegistry(javaID, jarPath, jadPath, heapSize) == 0 &&
                        !jarPath.isEmpty() && QFile::exists(J2ME_VEXU_FromUtf8Bytes(jarPath));
    VEXU_LOG(VEXU_LOG_CRITICAL, "Check if javaid exists: id = %d, result = %s.\n", javaID,
             exists ? "true" : "false");
    return exists;
}

int J2ME_VEXU_PackageManager::uninstall(int javaID, bool askConfirm, unsigned int flags)
{
    VEXU_LOG(VEXU_LOG_DBG, "Entering function %s\n", "uninstall");
    J2ME_VEXU_Recover(false);
    QString name;
    J2ME_VEXU_GetSuiteNameFromIndexByJavaID(javaID, name);

    if (askConfirm) {
        QList<QString> midlets;
        const int count = J2ME_VEXU_GetMIDlets(javaID, midlets);
        if (count < 0)
            return 0;
        QString text;
        if (count <= 1) {
            text = RES_TEXT_Reader::tr("FMT_RID_INSTRUCTIONALTXT_WOULD_YOU_LIKE_TO_DELETE_1",
                                       "Would you like to delete %1?")
                       .arg(name);
        } else {
            for (const QString& midlet : midlets)
                text += midlet + "\n";
            text += RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_WOULD_YOU_LIKE_TO_DELETE_THE_ENTIRE_SUITE_AND_ALL_DATA",
                                        "Would you like to delete the entire suite and all data?");
        }
        if (J2ME_VEXU_GeneralChooseDialog(RES_TEXT_Reader::tr("TXT_RID_HEADER_DELETE", "Delete"), text,
                                          RES_TEXT_Reader::tr("TXT_RID_SOFTKEY_YES", "Yes"),
                                          RES_TEXT_Reader::tr("TXT_RID_SOFTKEY_NO", "No")) != 1) {
            VEXU_LOG(VEXU_LOG_DBG, "uninstall of %d not confirmed\n", javaID);
            return 0;
        }
    }

    QString uid;
    if (!getInstalledJavaUid(javaID, uid)) {
        VEXU_LOG(VEXU_LOG_ERROR, "J2ME_VEXU_PackageManager::uninstall, failed to get uid by javaID=[%d]\n", javaID);
        return 0;
    }
    AM_JavaAppRegistryEntry entry;
    if (getAppRegistryEntry(uid, entry) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "J2ME_VEXU_PackageManager::uninstall, failed to get registry entry\n");
        return 0;
    }
    const int slot = J2ME_VEXU_GetDeviceIndex(entry.device);
    if (slot < 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "Not found device [=%d] in available devices.\n", static_cast<int>(entry.device));
        return 0;
    }
    // A removable device that is out cannot have the suite removed from it:
    // the removal would find nothing, and the suite would come back with the
    // card. The MegaSIM is as removable as the memory card.
    if (entry.device != AM_Global::PhoneMemory && !J2ME_VEXU_IsDeviceMounted(entry.device)) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "uninstall: on card, but card is out !! [property error]\n");
        J2ME_VEXU_SyncAll();
        return 0;
    }

    // The entry goes once the index no longer lists the suite and before its
    // tree is deleted: cut off in between, the phone shows no entry of a
    // suite that is gone, nor a suite without its entry.
    bool entryRemoved = false;
    const int r = J2ME_VEXU_Deinstall(javaID, static_cast<int>(flags), [&] {
        updateAppRegistry(REMOVE_APPLICATION_ENTRY, entry);
        entryRemoved = true;
    });
    J2ME_VEXU_SyncAll();
    if (r != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "java return error when java uninstall java application: %d\n", r);
        if (r == J2ME_VEXU_ERR_SUITE_RUNNING)
            return 0;
        // A failed removal counts as done only when nothing of the suite is
        // left: its record and JAR, and its directory.
        if (isJavaIDExist(javaID))
            return 0;
        // The index may name another directory than the one the suite
        // was installed in; both must be gone.
        for (const QString& home : {J2ME_VEXU_GetSuiteHome(javaID), entry.directory}) {
            if (!home.isEmpty() && QFileInfo::exists(home)) {
                VEXU_LOG(VEXU_LOG_ERROR, "uninstall: files of suite %d remain in %s\n", javaID,
                         home.toLatin1().constData());
                return 0;
            }
        }
    }
    // The suite is gone: its main-menu entry goes with it.
    if (!entryRemoved)
        updateAppRegistry(REMOVE_APPLICATION_ENTRY, entry);
    if (askConfirm)
        J2ME_VEXU_NoticeBox(QString(), RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_YOU_HAVE_SUCCESSFULLY_DELETED_THE_SELECTED_APPLICATION",
                                                           "You have successfully deleted the selected application."));
    return 1;
}
