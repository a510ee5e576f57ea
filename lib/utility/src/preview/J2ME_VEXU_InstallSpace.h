#ifndef J2ME_VEXU_INSTALL_SPACE_H
#define J2ME_VEXU_INSTALL_SPACE_H

// The last step of both descriptor previews: will the suite fit into one of
// the storage devices, and if not, will the user delete applications?

// Bytes a suite needs: the descriptor's program and data space plus 20480
// when they add up to more than 0, else the need of a JAR of `jarSize` bytes
// plus `dataSize`. Summed in 64 bits so that no requirement wraps.
long long J2ME_VEXU_InstallSpaceNeeded(int programSpace, int dataSpace, int jarSize, int dataSize);

// 1 when some device has the needed bytes free. 0 otherwise, with
// `resultCode` 906 (a negative requirement or data size, which is what the
// parser keeps for a figure it could not take: notice 1601, nothing measured) or
// 901 (memory short and the user declined to delete applications; while the
// user agrees, the uninstall picker is offered and the space tested again). A
// need that an int cannot hold never fits.
int checkInstallSpace(int programSpace, int dataSpace, int jarSize, int dataSize, int& resultCode);

#endif
