/*
 * Gives new entries defined defaults: flags off, numbers zero, no device, and -1 as the Java ID
 * until one is set.
 */
#include "AM_AppRegistryEntry.h"

AM_AppRegistryEntry::AM_AppRegistryEntry()
    : isLockEnabled(false),
      isShared(false),
      isErasable(false),
      folderValue(0),
      isPreloaded(false),
      device(AM_Global::NoDevice)
{
}

AM_AppRegistryEntry::~AM_AppRegistryEntry() = default;

AM_JavaAppRegistryEntry::AM_JavaAppRegistryEntry()
    : javaID(-1),
      size(0)
{
}

AM_JavaAppRegistryEntry::~AM_JavaAppRegistryEntry() = default;
