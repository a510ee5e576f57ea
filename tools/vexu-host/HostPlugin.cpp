/*
 * Holds one lazily created plug-in in a file-level pointer; release clears it before destroying
 * the object, so a later request creates a fresh one.
 */
#include "HostPlugin.h"

#include "interface/J2ME_VEXU_APIs.h"
#include "plugin/J2ME_VEXU_PackageManager.h"

namespace {
J2ME_VEXU_PackageManager* plugin = nullptr;
}

J2ME_VEXU_PackageManager& hostPlugin()
{
    if (plugin == nullptr)
        plugin = CreateJ2MEVEXUPackageManager();
    return *plugin;
}

void releaseHostPlugin()
{
    AM_PackageManager* base = plugin;
    plugin = nullptr;
    DestroyJ2MEVEXUPackageManager(base);
}
