#ifndef AM_APP_REGISTRY_IMPL_H
#define AM_APP_REGISTRY_IMPL_H

#include <QString>

class AM_AppRegistryEntry;

// The application manager's registry of main-menu entries, one instance per
// process shared by everyone who asks for it: each getInstance counts one
// reference and each deleteInstance gives one back; the last one deletes the
// instance. Entries and failure switches live in state component "am" (see
// AM_AppStore.h). Results: 0 success; 1 unknown uid, a
// refused name or a store that cannot be written; a preset failure code.
class AM_AppRegistryImpl {
public:
    // Null (no reference counted) when the switch "instanceFails" is set.
    static AM_AppRegistryImpl* getInstance();
    static void deleteInstance();
    // References held now; for tests.
    static int referenceCount();

    int init();
    // Fills `entry` (and its Java fields when it is a Java entry).
    int getAppRegistryEntry(const QString& uid, AM_AppRegistryEntry& entry);
    // Assigns the new entry's uid and appId, then stores it.
    int addApplicationEntry(AM_AppRegistryEntry& entry);
    // Replaces the fields of the entry with its uid.
    int modifyApplicationEntry(AM_AppRegistryEntry& entry);
    int removeApplicationEntry(AM_AppRegistryEntry& entry);

private:
    AM_AppRegistryImpl() = default;
    ~AM_AppRegistryImpl() = default;
    AM_AppRegistryImpl(const AM_AppRegistryImpl&) = delete;
    AM_AppRegistryImpl& operator=(const AM_AppRegistryImpl&) = delete;

    static AM_AppRegistryImpl* instance_;
    static int references_;
};

#endif
