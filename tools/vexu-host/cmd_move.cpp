// vexu-host move: the plug-in's moves of an installed suite to another
// storage device, with the dialogs answered as for every command, then the
// records of both devices.
#include "HostCommand.h"
#include "HostPlugin.h"
#include "HostSandbox.h"
#include "HostUser.h"

#include "platform/J2ME_VEXU_Device.h"
#include "plugin/J2ME_VEXU_PackageManager.h"

#include <QFile>

namespace {

// Checks only that the text is a number, not that it names a device: "9" passes and reaches the
// plug-in as enum value 9. Other text leaves device at value 0, to be ignored when this returns
// false.
bool toDevice(const QString& text, AM_Global::Device& device)
{
    bool ok = false;
    device = static_cast<AM_Global::Device>(text.toInt(&ok));
    return ok;
}

void printRecords(AM_Global::Device device)
{
    const QString home = J2ME_VEXU_GetJavaHome(device);
    hostPrint(QString("  device %1 (%2)").arg(static_cast<int>(device)).arg(home));
    QFile max(home + "/JAMInfo/maxsuiteid");
    // A maxsuiteid that cannot be opened prints as "missing", while an index that cannot be opened
    // prints nothing.
    hostPrint(QString("    maxsuiteid: %1")
                  .arg(max.open(QIODevice::ReadOnly) ? QString::fromLatin1(max.readAll()) : QString("missing")));
    QFile index(home + "/JAMInfo/index");
    if (index.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : index.readAll().split('\n'))
            if (!line.isEmpty())
                hostPrint("    " + QString::fromUtf8(line));
    }
}

// move ID SOURCE TARGET | move --card ID | move --phone ID
int moveSuite(const QStringList& args)
{
    if (qEnvironmentVariableIsEmpty("VEXU_PLATFORM_ROOT")) {
        hostPrint("move: VEXU_PLATFORM_ROOT is not set; source tools/sandbox-env.sh first");
        return 2;
    }
    // One entry that could not be handed over is enough to stop here, before the plug-in is asked
    // to move anything.
    if (!handSandboxToKav())
        return 1;
    bool ok = false;
    AM_Global::Device source = AM_Global::NoDevice;
    AM_Global::Device target = AM_Global::NoDevice;
    int suiteId = 0;
    int result = 0;
    if (args.size() == 2 && (args[0] == "--card" || args[0] == "--phone")) {
        suiteId = args[1].toInt(&ok);
        if (!ok)
            return 2;
        // The short forms fix both devices: --card goes from phone memory to card 1, --phone the
        // other way. source is needed only to print the records afterwards, since these calls take
        // just the suite and the target.
        const bool toCard = args[0] == "--card";
        source = toCard ? AM_Global::PhoneMemory : AM_Global::MemoryCard1;
        target = toCard ? AM_Global::MemoryCard1 : AM_Global::PhoneMemory;
        // Answers dialogs for the length of this branch; its destructor restores the earlier
        // responder before the result is printed.
        HostUser user;
        result = toCard ? hostPlugin().moveToCard(suiteId, target) : hostPlugin().moveToPhone(suiteId, target);
    } else if (args.size() == 3) {
        suiteId = args[0].toInt(&ok);
        if (!ok || !toDevice(args[1], source) || !toDevice(args[2], target))
            return 2;
        HostUser user;
        result = hostPlugin().moveJavaApp(suiteId, source, target);
    } else {
        return 2;
    }
    hostPrint(QString("move %1: result %2").arg(suiteId, 5, 10, QChar('0')).arg(result));
    printRecords(source);
    if (target != source)
        printRecords(target);
    // Only a plug-in result of 1 counts as success, but the records are printed either way, so the
    // state after a failed move shows too.
    return result == 1 ? 0 : 1;
}

}  // namespace

VEXU_HOST_COMMAND("move", "ID SOURCE TARGET | --card ID | --phone ID",
                  "moves an installed suite between devices 1 (phone), 2 (card) and 5 (MegaSIM) through the plug-in",
                  moveSuite);
