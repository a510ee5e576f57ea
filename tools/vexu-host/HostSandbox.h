#ifndef VEXU_HOST_SANDBOX_H
#define VEXU_HOST_SANDBOX_H

// Moves and the factory preload work on the phone's trees as its "kav" (user
// 2000, group 233), whose they are on the phone: its storage is mounted for
// kav. On a sandbox made by root (tools/sandbox-env.sh) what root's installs
// wrote is root's, so before such an operation the trees that sandbox-env.sh
// lays out (diska, mmc, kavlocal under VEXU_PLATFORM_ROOT) are handed to kav,
// every entry, links not followed. Nothing when not running as root. false,
// with a line that names the path, when a path cannot be handed over.
bool handSandboxToKav();

#endif
