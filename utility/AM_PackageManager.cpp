/*
 * Reads and changes the main-menu registry through one AM_AppRegistryImpl, fetched on first use.
 * Both entry calls go through initAppRegistry first and hand its nonzero code straight back, so an
 * entry is read or changed only once the registry is ready. The kept pointer doubles as the ready
 * mark.
 */
#include "AM_PackageManager.h"

#include "platform/J2ME_VEXU_Faults.h"
#include "platform/J2ME_VEXU_Log.h"

#include "AM_AppRegistryEntry.h"
#include "AM_AppRegistryImpl.h"

AM_PackageManager::AM_PackageManager()
    : appRegistry(nullptr)
{
    AM_DEBUG("AM_PackageManager()");
}

AM_PackageManager::~AM_PackageManager()
{
    AM_DEBUG("~AM_PackageManager()");
    // After a failed init() the pointer is null, so deleteInstance() is not called.
    if (appRegistry != nullptr) {
        AM_AppRegistryImpl::deleteInstance();
        appRegistry = nullptr;
    }
}

int AM_PackageManager::initAppRegistry()
{
    if (appRegistry != nullptr)
        return 0;
    appRegistry = AM_AppRegistryImpl::getInstance();
    if (appRegistry == nullptr) {
        AM_ERROR("Failed to retrieve AM_AppRegistryImpl instance");
        return 1;
    }
    // If init() returns 7, the caller gets 7, and the null pointer makes the next call fetch and
    // initialise again.
    const int r = appRegistry->init();
    if (r != 0) {
        AM_ERROR("Failed to initialize AM_AppRegistryImpl instance");
        // The reference stays counted: the platform's registry outlives us.
        appRegistry = nullptr;
        return r;
    }
    return 0;
}

int AM_PackageManager::getAppRegistryEntry(const QString& uid, AM_AppRegistryEntry& entry)
{
    AM_DEBUG("getAppRegistryEntry()");
    if (const int r = initAppRegistry())
        return r;
    return appRegistry->getAppRegistryEntry(uid, entry);
}

int AM_PackageManager::updateAppRegistry(APP_REGISTRY_UPDATE_TYPE_T type, AM_AppRegistryEntry& entry)
{
    AM_DEBUG("updateAppRegistry()");
    if (const int r = initAppRegistry())
        return r;
    J2ME_VEXU_Step("main menu", entry.uid.isEmpty() ? entry.name : entry.uid);
    switch (type) {
    case ADD_APPLICATION_ENTRY:
        return appRegistry->addApplicationEntry(entry);
    case MODIFY_APPLICATION_ENTRY:
        return appRegistry->modifyApplicationEntry(entry);
    case REMOVE_APPLICATION_ENTRY:
        return appRegistry->removeApplicationEntry(entry);
    }
    // Reached for a value outside the enum, such as 4, since each known case returns.
    AM_ERROR("Invalid APP_REGISTRY_UPDATE_TYPE_T: %d", static_cast<int>(type));
    return 1;
}
