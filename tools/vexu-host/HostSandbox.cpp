/*
 * Changes the owner of the existing sandbox trees entry by entry, each top directory before its
 * contents, and carries on past failures so that each path that fails gets its own line.
 */
#include "HostSandbox.h"

#include "HostCommand.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr uid_t kKavUser = 2000;
constexpr gid_t kKavGroup = 233;

bool hand(const QString& path)
{
    if (::lchown(QFile::encodeName(path).constData(), kKavUser, kKavGroup) == 0)
        return true;
    hostPrint(QString("sandbox: cannot hand %1 to kav: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

}  // namespace

bool handSandboxToKav()
{
    const QString root = qEnvironmentVariable("VEXU_PLATFORM_ROOT");
    if (::geteuid() != 0 || root.isEmpty())
        return true;
    bool all = true;
    for (const char* tree : {"/diska", "/mmc", "/kavlocal"}) {
        const QString top = root + QLatin1String(tree);
        if (!QFileInfo::exists(top))
            continue;
        // hand() stands on the left of && so that it still runs after an earlier failure; swapped,
        // the first false would stop the remaining handovers.
        all = hand(top) && all;
        QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all = hand(it.next()) && all;
    }
    return all;
}
