#ifndef AM_LAUNCHER_CLIENT_H
#define AM_LAUNCHER_CLIENT_H

#include <QList>
#include <QString>

// Who asks the launcher to start an application.
enum AM_LAUNCHER_INITIATOR_T {
    AM_LAUNCHER_INITIATOR_USER = 0,
    AM_LAUNCHER_INITIATOR_SYSTEM = 1,
};

// The application manager's launcher. The stand-in starts nothing: it records
// each request in state component "launcher" (<root>/etc/launcher.ini) so a
// test or the host can see what it was asked to start or open:
//   launch/count, launch/<n>/uid, launch/<n>/args, launch/<n>/argsNull,
//   launch/<n>/initiator, launch/<n>/first, launch/<n>/second    (n from 1)
//   url/count, url/<n>
// Failure switches: launchResult, loadResult (non-zero: that result, and the
// request is still recorded). A request that cannot be recorded (the file
// cannot be written) fails with -1.
class AM_LauncherClient {
public:
    struct LaunchRecord {
        QString uid;
        QString args;  // null when the caller passed a null string
        int initiator = 0;
        bool first = false;
        bool second = false;
    };

    // Starts the application object `uid` with its arguments; 0 on success.
    static int launchAppObject(const QString& uid, const QString& args, AM_LAUNCHER_INITIATOR_T initiator,
                               bool first, bool second);
    // Opens a URL in the browser; 0 on success.
    static int loadURL(const QString& url);

    // For tests and the host. clearRecorded also clears the failure switches.
    static QList<LaunchRecord> launches();
    static QList<QString> urls();
    static void clearRecorded();
};

#endif
