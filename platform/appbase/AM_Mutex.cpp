#include "AM_Mutex.h"

#include "VexuPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char* const kComponent = "appbase";

// The descriptor that holds the flock, and the file it was taken on (a test
// may change the platform root between two operations).
int g_held = -1;
QString g_heldPath;

void release()
{
    if (g_held >= 0)
        ::close(g_held);  // closing the last descriptor drops the flock
    g_held = -1;
    g_heldPath.clear();
}

int openLock(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0664);
}

bool heldHere()
{
    if (g_held >= 0 && g_heldPath != AM_Mutex::lockPath())
        release();
    return g_held >= 0;
}

}  // namespace

QString AM_Mutex::lockPath()
{
    return VexuPlatform::path(QStringLiteral("/tmp/.am_busy"));
}

bool AM_Mutex::setBusy()
{
    if (heldHere())
        return false;
    const QString path = lockPath();
    const int fd = openLock(path);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    g_held = fd;
    g_heldPath = path;
    return true;
}

void AM_Mutex::setNotBusy()
{
    if (VexuPlatform::stateBool(kComponent, "takenOnRelease", false)) {
        // The other program has it now: the lock stays taken until the next release.
        VexuPlatform::setState(kComponent, "takenOnRelease", QVariant());
        return;
    }
    release();
}

bool AM_Mutex::isBusy()
{
    if (heldHere())
        return true;
    const int fd = openLock(lockPath());
    if (fd < 0)
        return false;
    const bool taken = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return taken;
}
