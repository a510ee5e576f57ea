#ifndef J2ME_VEXU_SUITE_IDS_H
#define J2ME_VEXU_SUITE_IDS_H

#include "J2ME_VEXU_Export.h"

#include "AM_Global.h"

// The suite IDs kept in files: the last one allocated on a device, the two of
// a running update, and the one the Java VM runs.

// -1 when maxsuiteid is missing or empty; -2 unreadable, not a number or
// outside the device's range.
int J2ME_VEXU_GetMaxSuiteId(AM_Global::Device device);
// The IDs of <MIDP home>/JAMInfo/.updatingid ("%05d,%05d"): 0, or -1 with both -1.
VEXU_EXPORT int J2ME_VEXU_GetUpdatingIds(int& oldSuiteId, int& newSuiteId);
// -1 when no suite runs (file missing or empty), -2 when it holds no valid ID.
VEXU_EXPORT int J2ME_VEXU_GetRunningId();
// 965 when the suite runs, -2 when the running ID cannot be read, else 0.
int J2ME_VEXU_CheckRunningUpdate(int suiteId);

#endif
