#include "AM_Mutex.h"

#include "VexuPlatform.h"

namespace {
const char* const kComponent = "appbase";
const char* const kKey = "busy";
}

bool AM_Mutex::setBusy()
{
    if (isBusy())
        return false;
    VexuPlatform::setState(kComponent, kKey, true);
    return true;
}

void AM_Mutex::setNotBusy()
{
    if (VexuPlatform::stateBool(kComponent, "takenOnRelease", false)) {
        VexuPlatform::setState(kComponent, "takenOnRelease", QVariant());
        VexuPlatform::setState(kComponent, kKey, true);
        return;
    }
    VexuPlatform::setState(kComponent, kKey, QVariant());
}

bool AM_Mutex::isBusy()
{
    return VexuPlatform::stateBool(kComponent, kKey, false);
}
