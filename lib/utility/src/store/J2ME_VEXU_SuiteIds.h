#ifndef J2ME_VEXU_SUITE_IDS_H
#define J2ME_VEXU_SUITE_IDS_H

#include "J2ME_VEXU_Export.h"

#include "AM_Global.h"

// The suite IDs kept in files: the last one allocated on a device, the two of
// a running update, and the one the Java VM runs.

// J2ME_VEXU_ERR_NOT_FOUND when maxsuiteid is missing or empty;
// J2ME_VEXU_ERR_IO unreadable, not a number or outside the device's range.
int J2ME_VEXU_GetMaxSuiteId(AM_Global::Device device);
// The IDs of <MIDP home>/JAMInfo/.updatingid ("%05d,%05d"): 0, or -1 with both -1.
VEXU_EXPORT int J2ME_VEXU_GetUpdatingIds(int& oldSuiteId, int& newSuiteId);
// J2ME_VEXU_ERR_NOT_FOUND (-1) when no suite runs (file missing or empty),
// J2ME_VEXU_ERR_IO when it holds no valid ID.
VEXU_EXPORT int J2ME_VEXU_GetRunningId();
// VEXU_INSTALL_SUITE_RUNNING when the suite runs, J2ME_VEXU_ERR_IO when the
// running ID cannot be read, else 0.
int J2ME_VEXU_CheckRunningUpdate(int suiteId);

#endif
