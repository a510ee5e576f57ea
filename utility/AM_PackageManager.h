#ifndef AM_PACKAGE_MANAGER_H
#define AM_PACKAGE_MANAGER_H

#include "J2ME_VEXU_Export.h"

#include <QString>

class AM_AppRegistryEntry;
class AM_AppRegistryImpl;

// Kind of change asked of the application registry.
enum APP_REGISTRY_UPDATE_TYPE_T {
    ADD_APPLICATION_ENTRY = 1,
    MODIFY_APPLICATION_ENTRY = 2,
    REMOVE_APPLICATION_ENTRY = 3,
};

// Base of the application manager's package-manager plug-ins: access to the
// registry of main-menu entries. The registry instance is taken on the first
// registry operation and given back by the destructor; after a failed init()
// the next operation asks again. Results: 0 success, any other value failure.
class VEXU_EXPORT AM_PackageManager {
public:
    AM_PackageManager();
    virtual ~AM_PackageManager();
    AM_PackageManager(const AM_PackageManager&) = delete;
    AM_PackageManager& operator=(const AM_PackageManager&) = delete;

    // 0 when the instance is there; 1 when the platform has none; else the
    // code of its init() (the instance is then not kept).
    int initAppRegistry();
    int getAppRegistryEntry(const QString& uid, AM_AppRegistryEntry& entry);
    // Adding assigns the entry's uid and appId. An unknown type is refused
    // with 1 and the registry is not called.
    int updateAppRegistry(APP_REGISTRY_UPDATE_TYPE_T type, AM_AppRegistryEntry& entry);

    AM_AppRegistryImpl* appRegistry;
};

#endif
