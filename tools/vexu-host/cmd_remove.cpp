#include "HostCommand.h"
#include "HostPlugin.h"
#include "HostUser.h"

#include "install/J2ME_VEXU_Deinstall.h"
#include "platform/J2ME_VEXU_Device.h"
#include "plugin/J2ME_VEXU_PackageManager.h"
#include "store/J2ME_VEXU_AuxQueue.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include <QFile>
#include <QFileInfo>

namespace {

void printFile(const QString& label, const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        hostPrint(QString("  %1: missing").arg(label));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        hostPrint(QString("  %1: cannot be read").arg(label));
        return;
    }
    const QByteArray data = file.readAll();
    if (data.isEmpty()) {
        hostPrint(QString("  %1: empty").arg(label));
        return;
    }
    // One print of all the lines: a phone of many suites has a long index.
    QString lines = QString("  %1:").arg(label);
    for (const QByteArray& line : data.split('\n')) {
        if (!line.isEmpty())
            lines += "\n    " + QString::fromUtf8(line);
    }
    hostPrint(lines);
}

// vexu-host remove ID [ask]: the plug-in's uninstall as the application
// manager asks it (with "ask", the confirmation and the notice), with the
// running-suite refusal; then what is left of the suite and its device.
int removeSuite(const QStringList& args)
{
    if (args.size() != 1 && !(args.size() == 2 && args[1] == "ask"))
        return 2;
    const bool ask = args.size() == 2;
    bool ok = false;
    const int suiteId = args.first().toInt(&ok);
    if (!ok)
        return 2;
    // A removal deletes files: only on a sandbox tree, never on this machine's own.
    if (qEnvironmentVariableIsEmpty("VEXU_PLATFORM_ROOT")) {
        hostPrint("remove: VEXU_PLATFORM_ROOT is not set; source tools/sandbox-env.sh first");
        return 2;
    }
    const QString home = J2ME_VEXU_GetSuiteHome(suiteId);
    int result = 0;
    {
        HostUser user;
        result = hostPlugin().uninstall(suiteId, ask, 0);
    }
    hostPrint(QString("remove %1: %2").arg(suiteId, 5, 10, QChar('0')).arg(result == 1 ? "removed" : "not removed"));
    if (!home.isEmpty())
        hostPrint(QString("  suite directory %1: %2").arg(home, QFileInfo::exists(home) ? "still there" : "gone"));
    AM_Global::Device device = AM_Global::NoDevice;
    if (J2ME_VEXU_GetDeviceById(suiteId, device) == 0) {
        const QString javaHome = J2ME_VEXU_GetJavaHome(device);
        printFile("index", J2ME_VEXU_GetIndexPath(javaHome));
        printFile("maxsuiteid", J2ME_VEXU_GetMaxSuiteIdPath(javaHome));
    }
    printFile("delete-notify list", J2ME_VEXU_GetDeleteNotifyListPath());
    QList<QString> reports;
    if (J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_LIST, VEXU_AUX_TYPE_DELETE, 0, reports) == VEXU_AUX_DONE) {
        for (int i = 0; i + 3 < reports.size(); i += 4)
            hostPrint(QString("  pending delete report: %1 / %2, status %3, to %4")
                          .arg(QString::fromUtf8(reports[i + 1].toLatin1()),
                               QString::fromUtf8(reports[i + 2].toLatin1()), reports[i + 3], reports[i]));
    }
    return result == 1 ? 0 : 1;
}

}  // namespace

VEXU_HOST_COMMAND("remove", "ID [ask]",
                  "uninstalls a suite through the plug-in (directory, index line, push entries, main-menu entry; "
                  "delete-notify line and report) and shows what is left (answers from VEXU_HOST_ANSWERS)",
                  removeSuite);
