#include "install/J2ME_VEXU_Deinstall.h"

#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

// Stands in until the suite removal is built: a weak definition, so the real
// one replaces it without a clash. Delete this file with that change.
__attribute__((weak)) int J2ME_VEXU_Deinstall(int suiteId, int flags)
{
    VEXU_LOG(VEXU_LOG_ERROR, "Removal of suite %d (flags %d) is not built yet!\n", suiteId, flags);
    return J2ME_VEXU_ERR_FAILED;
}
