#ifndef AM_UNINSTALL_MANAGER_H
#define AM_UNINSTALL_MANAGER_H

class AM_UninstallAppDlg;

// The uninstall offer made when memory is short: the user ticks installed
// applications of the given kinds on the given devices in the picker
// (AM_UninstallAppDlg) and each ticked suite is uninstalled through the
// plug-in, which asks to confirm each one. The manager owns its picker from
// one performUninstall to the next (or to its destruction).
class AM_UninstallManager {
public:
    // How the last performUninstall ended.
    enum Status {
        StatusNone = 0,        // nothing run yet, or a run under way
        StatusUninstalled = 1, // at least one ticked suite was uninstalled
        StatusNoApps = 2,      // no application qualified for the list
        StatusCancelled = 3,   // closed without deleting, or kind mask exactly 2
        StatusFailed = 4,      // no picker, busy, or every ticked uninstall failed
    };

    AM_UninstallManager();
    virtual ~AM_UninstallManager();
    AM_UninstallManager(const AM_UninstallManager&) = delete;
    AM_UninstallManager& operator=(const AM_UninstallManager&) = delete;

    // `kindMask`: bit 0 kind 3, bit 1 kind 4, bit 2 kind 5 of the registry's
    // applications; `deviceMask`: bit d admits device d (0 to 5). Takes the
    // application manager's busy flag itself (false, with the platform's busy
    // message, when it is taken already) and releases it again. True exactly
    // when at least one suite was uninstalled.
    bool performUninstall(int kindMask, int deviceMask);

    int status() const { return status_; }
    AM_UninstallAppDlg* dialog() const { return dialog_; }

private:
    AM_UninstallAppDlg* dialog_ = nullptr;
    int status_ = StatusNone;
};

#endif
