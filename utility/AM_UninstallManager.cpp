#include "AM_UninstallManager.h"

#include "AM_Global.h"
#include "AM_Mutex.h"

#include <utility>

namespace {

AM_UninstallManager::Pick g_pick;
std::function<void()> g_afterRelease;

}  // namespace

AM_UninstallManager::AM_UninstallManager() = default;

AM_UninstallManager::~AM_UninstallManager() = default;

bool AM_UninstallManager::performUninstall(int kindMask, int deviceMask)
{
    if (!AM_Mutex::setBusy()) {
        AM_Global::systemBusyMessageBox();
        return false;
    }
    const bool result = g_pick ? g_pick(kindMask, deviceMask) : false;
    AM_Mutex::setNotBusy();
    if (g_afterRelease)
        g_afterRelease();
    return result;
}

void AM_UninstallManager::setScript(Pick pick, std::function<void()> afterRelease)
{
    g_pick = std::move(pick);
    g_afterRelease = std::move(afterRelease);
}
