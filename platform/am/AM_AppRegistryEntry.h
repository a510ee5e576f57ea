#ifndef AM_APP_REGISTRY_ENTRY_H
#define AM_APP_REGISTRY_ENTRY_H

#include "AM_Global.h"

#include <QList>
#include <QString>
#include <QUuid>

// One entry of the application manager's registry (a main-menu item), as the
// registry hands it out and takes it in. The registry assigns `uid` and
// `appId` when an entry is added.
class AM_AppRegistryEntry {
public:
    AM_AppRegistryEntry();
    virtual ~AM_AppRegistryEntry();
    AM_AppRegistryEntry(const AM_AppRegistryEntry&) = default;
    AM_AppRegistryEntry& operator=(const AM_AppRegistryEntry&) = default;

    QString uid;
    QString bigIcon;
    QString smallIcon;
    QString aniIcon;
    QString svgIcon;
    QUuid appId;
    QString directory;
    QString name;
    QString extraText;  // a further text of the item, kept as given
    bool isLockEnabled;
    bool isShared;
    bool isErasable;
    QString parentFolderUid;
    int folderValue;  // a number kept with the folder, as given
    // Two lists of texts kept with the item, as given.
    QList<QString> firstList;
    QList<QString> secondList;
    bool isPreloaded;
    AM_Global::Device device;
};

// The entry of a Java suite: the registry stores it as an application object
// of type 2 carrying the suite ID.
class AM_JavaAppRegistryEntry : public AM_AppRegistryEntry {
public:
    AM_JavaAppRegistryEntry();
    ~AM_JavaAppRegistryEntry() override;
    AM_JavaAppRegistryEntry(const AM_JavaAppRegistryEntry&) = default;
    AM_JavaAppRegistryEntry& operator=(const AM_JavaAppRegistryEntry&) = default;

    int javaID;
    int size;  // bytes of the suite's files
};

#endif
