/*
 * Fills the picker from the registry, runs it and uninstalls the ticked ids one after another. Two
 * bit masks, for kinds and for devices, choose the rows. status_ tells how a run ended, while the
 * bool is true only for StatusUninstalled. The picker outlives the call, so dialog() still gives
 * the ticks until a later run replaces it.
 */
#include "AM_UninstallManager.h"

#include "AM_UninstallAppDlg.h"

#include "platform/J2ME_VEXU_Log.h"
#include "plugin/J2ME_VEXU_PackageManager.h"
#include "store/J2ME_VEXU_SuiteIds.h"

#include "AM_AppLnk.h"
#include "AM_AppRegistry.h"
#include "AM_Global.h"
#include "AM_Mutex.h"

#include <QVector>

#include <memory>

namespace {

// The registry's application kinds that the kind mask selects, by bit.
constexpr int kKindSuite = 3;
constexpr int kKindOther = 4;
constexpr int kKindJava = 5;
constexpr int kOnlyOtherKinds = 2;

const char* const kJavaIcon = "fm_java_midlet_small.gif";

}  // namespace

AM_UninstallManager::AM_UninstallManager() = default;

AM_UninstallManager::~AM_UninstallManager()
{
    delete dialog_;
}

bool AM_UninstallManager::performUninstall(int kindMask, int deviceMask)
{
    AM_AppRegistry registry(nullptr, nullptr);
    registry.init();
    AM_DEBUG("AM_UninstallManager invoked");
    if (kindMask == kOnlyOtherKinds) {
        status_ = StatusCancelled;
        return false;
    }
    delete dialog_;
    dialog_ = nullptr;
    status_ = StatusNone;
    dialog_ = new AM_UninstallAppDlg(nullptr, nullptr);
    if (!dialog_->initDialog()) {
        status_ = StatusFailed;
        return false;
    }
    // The earlier returns have no flag to release. Once it is taken, each return must call
    // setNotBusy() first, or the application manager would stay busy.
    if (!AM_Mutex::setBusy()) {
        AM_Global::systemBusyMessageBox();
        status_ = StatusFailed;
        return false;
    }

    QList<const AM_AppLnk*> apps;
    registry.getInstalledApplications(false, apps);
    const bool javaIcon = (kindMask & 1) != 0 || (kindMask & 4) != 0;
    int rows = 0;
    for (const AM_AppLnk* app : apps) {
        int id = 0;
        // Here continue skips the application, while break goes on to the device test. A kindMask
        // of 5 admits kinds 3 and 5.
        switch (app->type()) {
        case kKindSuite:
            if ((kindMask & 1) == 0)
                continue;
            id = app->javaID();
            break;
        case kKindOther:
            if ((kindMask & 2) == 0)
                continue;
            id = 0;
            break;
        case kKindJava:
            if ((kindMask & 4) == 0)
                continue;
            id = app->javaID();
            break;
        default:
            continue;
        }
        const int running = J2ME_VEXU_GetRunningId();
        const int device = app->device();
        // The range test comes before the shift, which is undefined for a negative count. A
        // deviceMask of 6 admits devices 1 and 2.
        if (device < 0 || device > 5 || (deviceMask & (1 << device)) == 0)
            continue;
        dialog_->addAppItem(id, app->name(), javaIcon ? QString::fromLatin1(kJavaIcon) : app->iconName(),
                            id == running);
        ++rows;
    }

    const int answer = dialog_->exec();
    // An empty picker is shown too, and StatusNoApps then wins over whatever answer closed it.
    if (rows == 0) {
        AM_Mutex::setNotBusy();
        status_ = StatusNoApps;
        return false;
    }
    // Only the Delete key deletes; the end key leaves like Cancel.
    if (answer != 1) {
        AM_Mutex::setNotBusy();
        status_ = StatusCancelled;
        return false;
    }

    QVector<int> ids;
    dialog_->getCheckedIds(ids);
    auto plugin = std::make_unique<J2ME_VEXU_PackageManager>();
    bool any = false;
    for (int id : ids) {
        if (id < 0)
            continue;
        AM_DEBUG("AM_UninstallManager uninstalling %d\n", id);
        // A failure does not stop the loop: if 7 fails and 30 returns 1, the run ends as
        // StatusUninstalled.
        if (plugin->uninstall(id, true, 0) == 1)
            any = true;
    }
    status_ = any ? StatusUninstalled : StatusFailed;
    AM_Mutex::setNotBusy();
    return status_ == StatusUninstalled;
}
