/*
 * Lists and fills the queue of over-the-air reports through one library call,
 * J2ME_VEXU_Aux_Item_Operation, whose first arguments pick the operation and the report type.
 * Listing asks once per type; adding first reads the suite's JAD and JAR, then queues the parsed
 * values with a status and a post count.
 */
#include "HostCommand.h"

#include "platform/J2ME_VEXU_Results.h"
#include "store/J2ME_VEXU_AuxQueue.h"
#include "store/J2ME_VEXU_AuxSuiteInfo.h"

namespace {

// Queue texts hold descriptor bytes one per character; show them decoded.
QString shown(const QString& bytes)
{
    // toLatin1() turns each character back into its byte: the characters U+00C3 and U+00A9 become
    // the bytes C3 A9, which decode to one letter, U+00E9.
    return QString::fromUtf8(bytes.toLatin1());
}

int listReports(const QStringList&)
{
    const struct {
        int type;
        const char* title;
    } kinds[] = {{VEXU_AUX_TYPE_INSTALL, "install reports"}, {VEXU_AUX_TYPE_DELETE, "delete reports"}};
    for (const auto& kind : kinds) {
        // Filled as a flat list, four strings per report with the destination first and the status
        // last: 8 strings mean 2 pending. The loop's i + 3 bound keeps an incomplete last group
        // from being read.
        QList<QString> out;
        const int result = J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_LIST, kind.type, 1, out);
        hostPrint(QString("%1: result %2, %3 pending").arg(kind.title).arg(result).arg(out.size() / 4));
        for (int i = 0; i + 3 < out.size(); i += 4)
            hostPrint(QString("  %1 / %2: status %3 to %4")
                          .arg(shown(out[i + 1]), shown(out[i + 2]), out[i + 3], shown(out[i])));
    }
    return 0;
}

// Queues the install report of a suite as the plug-in's install does.
int addInstallReport(const QStringList& args)
{
    if (args.size() < 2 || args.size() > 3)
        return 2;
    int resultCode = VEXU_OTA_SUCCESS;
    if (args.size() == 3) {
        bool ok = false;
        resultCode = args[2].toInt(&ok);
        if (!ok)
            return 2;
    }
    QString jarUrl, name, vendor, installUrl, deleteUrl;
    int jarSize = 0;
    if (parseJadJarFile(args[0], args[1], jarUrl, jarSize, name, vendor, installUrl, deleteUrl) != 1) {
        hostPrint("no name or vendor in " + args[0] + " / " + args[1]);
        return 1;
    }
    const int status = resultCode;  // the call hands back a replaced report's values
    int times = 0;
    // Starting from 0 means that a lookup that leaves times untouched falls back to the default,
    // as does a count below 1.
    J2ME_VEXU_GetOtaPostTimes(times);
    if (times < 1)
        times = VEXU_AUX_DEFAULT_POST_TIMES;
    const int result = J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_ADD, VEXU_AUX_TYPE_INSTALL, 1, args[0], "AES",
                                                    jarUrl, jarSize, name, vendor, installUrl, resultCode, times);
    hostPrint(QString("queue install report of %1 / %2 (status %3) to [%4]: result %5")
                  .arg(shown(name), shown(vendor))
                  .arg(status)
                  .arg(shown(installUrl))
                  .arg(result));
    return result == VEXU_AUX_DONE ? 0 : 1;
}

}  // namespace

VEXU_HOST_COMMAND("ota-queue", "", "pending over-the-air install and delete reports", listReports);
VEXU_HOST_COMMAND("ota-add", "JAD JAR|'' [STATUS]", "queue a suite's install report (status 900 by default)",
                  addInstallReport);
