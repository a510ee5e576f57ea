// vexu-host preload: the factory preload as the phone runs it once, then what
// it left: the two counters of its result file and the main-menu entries.
#include "HostCommand.h"
#include "HostSandbox.h"
#include "HostUser.h"

#include "interface/J2ME_VEXU_APIs.h"

#include "AM_AppStore.h"

#include <QFile>
#include <QtEndian>

namespace {

int preloadAll(const QStringList& args)
{
    if (!args.isEmpty())
        return 2;
    // The preload writes the phone's trees: only on a sandbox tree.
    if (qEnvironmentVariableIsEmpty("VEXU_PLATFORM_ROOT")) {
        hostPrint("preload: VEXU_PLATFORM_ROOT is not set; source tools/sandbox-env.sh first");
        return 2;
    }
    if (!handSandboxToKav())
        return 1;
    int result = 0;
    {
        HostUser user;
        result = J2ME_VEXU_PreloadJavaAll();
    }
    hostPrint(QString("preload: result %1").arg(result));
    QFile file(qEnvironmentVariable("KAV_LOCAL_APP_WRITE_PATH") + "/am/finishPreload/result.dat");
    const QByteArray counters = file.open(QIODevice::ReadOnly) ? file.read(8) : QByteArray();
    if (counters.size() == 8)
        hostPrint(QString("  tried %1 failed %2")
                      .arg(qFromLittleEndian<qint32>(counters.constData()))
                      .arg(qFromLittleEndian<qint32>(counters.constData() + 4)));
    else
        hostPrint("  no result file");
    hostPrint(QString("  %1 main-menu entries").arg(AM_AppStore::uids().size()));
    return result == 0 ? 0 : 1;
}

}  // namespace

VEXU_HOST_COMMAND("preload", "", "the factory preload of the firmware's JavaDB (once; the marker directory is kept)",
                  preloadAll);
