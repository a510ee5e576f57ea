#ifndef AM_MUTEX_H
#define AM_MUTEX_H

#include <QString>

// The application manager's system-wide busy flag: one install or uninstall
// at a time across the phone's programs. It is an flock on lockPath(), so it
// is shared between processes and ends with the process that holds it: a
// crash never leaves the phone busy. A test that plays another program holds
// the flock on its own descriptor of the same file.
// Switch "takenOnRelease" (state component "appbase"): another program takes
// the flag the moment it is next released (setNotBusy keeps it taken, once).
class AM_Mutex {
public:
    // False, and nothing changed, when the flag is already taken (by this
    // process too).
    static bool setBusy();
    static void setNotBusy();
    static bool isBusy();
    // The lock file, <platform root>/tmp/.am_busy.
    static QString lockPath();
};

#endif
