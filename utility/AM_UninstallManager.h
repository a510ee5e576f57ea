#ifndef AM_UNINSTALL_MANAGER_H
#define AM_UNINSTALL_MANAGER_H

#include <functional>

// The uninstall offer made when memory is short: the user ticks installed
// applications of the given kinds on the given devices and they are
// uninstalled. It takes the application manager's busy flag itself.
//
// Until the multi-selection picker is built, what the user picks and what is
// uninstalled is a script (setScript) run while the flag is held; without a
// script nothing is picked and the result is false.
class AM_UninstallManager {
public:
    AM_UninstallManager();
    virtual ~AM_UninstallManager();
    AM_UninstallManager(const AM_UninstallManager&) = delete;
    AM_UninstallManager& operator=(const AM_UninstallManager&) = delete;

    // `kindMask`: application kinds; `deviceMask`: bit n for device n. False,
    // with the platform's busy message, when the busy flag is taken already;
    // otherwise whether the uninstall succeeded. The flag is released again.
    bool performUninstall(int kindMask, int deviceMask);

    int status() const { return status_; }

    // The picker's stand-in: called with both masks while the flag is held;
    // its result is performUninstall's. `afterRelease` runs once the flag is
    // released (what another program may do at that moment). Empty functions
    // remove the script.
    using Pick = std::function<bool(int kindMask, int deviceMask)>;
    static void setScript(Pick pick, std::function<void()> afterRelease = {});

private:
    int status_ = 0;
};

#endif
