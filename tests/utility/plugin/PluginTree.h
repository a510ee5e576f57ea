#ifndef VEXU_TEST_PLUGIN_TREE_H
#define VEXU_TEST_PLUGIN_TREE_H

#include "AM_AppRegistryEntry.h"

#include <QString>

#include <sys/types.h>

// Moves and the factory preload work on the Java trees as the phone's "kav"
// (group 233, user 2000). Running as root, a test hands its whole tree to
// that identity first, as the phone's trees belong to it; otherwise nothing
// is done (the identity cannot be switched then).
void handTreeToKav(const QString& root);

// Owner, group and permission bits of a path (not following a link); false
// when it does not exist.
struct Owner {
    uid_t user = 0;
    gid_t group = 0;
    mode_t mode = 0;
};
bool ownerOf(const QString& path, Owner& owner);

// The entry of the main-menu object that carries `javaID`; false when none.
bool entryOfSuite(int javaID, AM_JavaAppRegistryEntry& entry);

#endif
