#include "store/J2ME_VEXU_SuiteIds.h"

int J2ME_VEXU_GetMaxSuiteId(AM_Global::Device) { return -1; }
int J2ME_VEXU_GetUpdatingIds(int& oldSuiteId, int& newSuiteId) { oldSuiteId = newSuiteId = -1; return -1; }
int J2ME_VEXU_GetRunningId() { return -1; }
int J2ME_VEXU_CheckRunningUpdate(int) { return 0; }
