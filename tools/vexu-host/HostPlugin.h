#ifndef VEXU_HOST_PLUGIN_H
#define VEXU_HOST_PLUGIN_H

class J2ME_VEXU_PackageManager;

// The plug-in object of the host, made as the application manager makes it:
// through CreateJ2MEVEXUPackageManager on first use, given back to
// DestroyJ2MEVEXUPackageManager (through its base) when the command ends.
// Commands that play the application manager reach the library through it.
J2ME_VEXU_PackageManager& hostPlugin();
void releaseHostPlugin();

#endif
