#include "plugin/J2ME_VEXU_PackageManager.h"

#include "platform/J2ME_VEXU_ByteText.h"
#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "store/J2ME_VEXU_RegistryQueries.h"

#include "AM_AppObject.h"
#include "AM_AppRegistry.h"

#include <QFile>

namespace {
// Type of a Java suite's object in the application manager's registry view.
constexpr int kJavaAppObjectType = 2;
}  // namespace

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
}

J2ME_VEXU_PackageManager::~J2ME_VEXU_PackageManager() = default;

int J2ME_VEXU_PackageManager::install(const QString&, const QString&, const QString&, const QString&, int& result,
                                      QString&, QString&, QString&, QList<QString>&, int&, QList<QString>&,
                                      QString&, int&, short)
{
    // Installing through the plug-in is not there yet: every request fails.
    result = VEXU_INSTALL_GENERAL_FAILURE;
    return 0;
}

int J2ME_VEXU_PackageManager::popupLaunchDlg(int)
{
    // No launch offer yet: nothing is launched.
    return 0;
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
    QList<AM_AppObject*> objects;
    view->getAllAppObjects(objects);
    VEXU_LOG(VEXU_LOG_CRITICAL, "getInstalledJavaUid, Count of App List is %d\n", static_cast<int>(objects.size()));
    bool found = false;
    for (const AM_AppObject* object : objects) {
        if (object->getType() == kJavaAppObjectType && object->getJavaID() == javaID) {
            uid = object->getUid();
            found = true;
            break;
        }
    }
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
