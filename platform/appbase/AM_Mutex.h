#ifndef AM_MUTEX_H
#define AM_MUTEX_H

// The application manager's system-wide busy flag: one install or uninstall
// at a time across the phone's programs. Held in state component "appbase",
// key "busy", so it is shared between processes and a test can preset it.
// Switch "takenOnRelease": another program takes the flag the moment it is
// next released (setNotBusy leaves it taken, once).
class AM_Mutex {
public:
    // False, and nothing changed, when the flag is already taken.
    static bool setBusy();
    static void setNotBusy();
    static bool isBusy();
};

#endif
