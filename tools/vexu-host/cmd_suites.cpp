/*
 * Prints what the library reads from a single descriptor, and lists the suites recorded in the
 * index of each device. The descriptor command parses one file and dumps the filled-in fields of
 * its record. The listing command reads the index files itself, but leaves the splitting of each
 * line to the library, so that a line the library rejects shows up as damaged. Text stays in its
 * one-character-per-byte form until it is printed.
 */
#include "HostCommand.h"

#include "platform/J2ME_VEXU_Device.h"
#include "store/J2ME_VEXU_SuiteIds.h"
#include "store/J2ME_VEXU_SuiteIndex.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <QFile>

namespace {

// The record and the index hold text one character per byte; show it decoded.
QString shown(const QString& bytes)
{
    return QString::fromUtf8(bytes.toLatin1());
}

// Skips empty values, so a field missing from the output was empty in the record. Name and value
// are filled in by one arg() call, which keeps percent signs in the value from being taken for
// markers.
void printText(const char* field, const QString& value)
{
    if (!value.isEmpty())
        hostPrint(QString("  %1: %2").arg(QLatin1String(field), shown(value)));
}

// Zero counts as not set and prints nothing, so an attribute given as 0 looks the same as an
// absent one.
void printNumber(const char* field, int value)
{
    if (value != 0)
        hostPrint(QString("  %1: %2").arg(QLatin1String(field)).arg(value));
}

// The record is printed even when the parse fails, which shows how much was filled in by then; the
// failure itself appears in the first line and as exit code 1.
int parseDescriptor(const QStringList& args)
{
    if (args.size() != 1)
        return 2;
    J2ME_VEXU_SuiteProperties props;
    const int result = props.parse(args.first());
    hostPrint(QString("parse %1: result %2").arg(args.first()).arg(result));
    printText("midletName", props.midletName);
    printText("midletVersion", props.midletVersion);
    printText("midletVendor", props.midletVendor);
    printText("jarUrl", props.jarUrl);
    printNumber("jarSize", props.jarSize);
    printNumber("drmFileSize", props.drmFileSize);
    printText("microEditionProfile", props.microEditionProfile);
    printText("microEditionConfiguration", props.microEditionConfiguration);
    printText("midletDescription", props.midletDescription);
    printText("midletIcon", props.midletIcon);
    printText("midletInfoUrl", props.midletInfoUrl);
    printNumber("dataSize", props.dataSize);
    printText("permissions", props.permissions);
    printText("permissionsOpt", props.permissionsOpt);
    printText("installNotify", props.installNotify);
    printText("drmDeliveryNotify", props.drmDeliveryNotify);
    printText("deleteNotify", props.deleteNotify);
    printText("deleteConfirm", props.deleteConfirm);
    printText("jarRsaSha1", props.jarRsaSha1);
    printNumber("programSpace", props.programSpace);
    printNumber("dataSpace", props.dataSpace);
    printNumber("heapSize", props.heapSize);
    printText("distributionPackage", props.distributionPackage);
    printText("distributionDescriptorFilename", props.distributionDescriptorFilename);
    printText("distributionContentFilename", props.distributionContentFilename);
    printText("otaSave", props.otaSave);
    printText("nextUrl", props.nextUrl);
    if (props.autoLaunch)
        hostPrint("  autoLaunch: true");
    // Printed as it stands, without the decoding that printText() applies to the other texts.
    if (!props.webSession.isEmpty())
        hostPrint("  webSession: " + props.webSession);
    printText("midletUrl", props.midletUrl);
    printText("languageType", props.languageType);
    for (int i = 0; i < props.midletList.size(); ++i) {
        const J2ME_VEXU_MidletInfo& m = props.midletList[i];
        hostPrint(QString("  MIDlet %1: name [%2] icon [%3] class [%4]")
                      .arg(i + 1)
                      .arg(shown(m.name), shown(m.icon), shown(m.className)));
    }
    for (int i = 0; i < props.pushList.size(); ++i)
        hostPrint(QString("  push %1: %2").arg(i + 1).arg(shown(props.pushList[i])));
    for (const QString& certificate : props.certificateList)
        hostPrint("  certificate " + shown(certificate));
    for (auto it = props.otherAttributes.cbegin(); it != props.otherAttributes.cend(); ++it)
        hostPrint(QString("  other %1: %2").arg(shown(it.key()), shown(it.value())));
    hostPrint(QString("  isEmpty: %1").arg(props.isEmpty() ? "yes" : "no"));
    return result == 0 ? 0 : 1;
}

// Arguments are ignored and the exit code is 0 even when an index cannot be read; such trouble
// shows only in the printed lines.
int suites(const QStringList&)
{
    for (const VEXU_DEVICE_SLOT_T& slot : VEXU_DEVICE_SLOTS) {
        const QString indexPath = J2ME_VEXU_GetIndexPathOfDevice(slot.device);
        hostPrint(QString("device %1 (%2): index %3, max suite ID %4")
                      .arg(slot.device)
                      .arg(QLatin1String(slot.name), indexPath)
                      .arg(J2ME_VEXU_GetMaxSuiteId(slot.device)));
        QFile file(indexPath);
        // A device without an index file just keeps its heading line, while a file that exists but
        // does not open is reported. Either way the loop goes on to the next device.
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly)) {
            hostPrint("  (cannot be read)");
            continue;
        }
        // fromLatin1() keeps each byte as one character, so the line is split in its stored form
        // and decoded only for printing.
        QStringList lines = QString::fromLatin1(file.readAll()).split('\n');
        // A file ending in a newline leaves one empty piece after the split: "a\nb\n" gives "a",
        // "b" and "". Only that last piece is dropped, so an empty line in the middle still goes
        // through the check below. An empty file ends up with no lines.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (const QString& line : lines) {
            QStringList fields;
            // The six fields read below rely on a true return here; a refused line is shown and
            // skipped, and the following lines are still listed.
            if (!J2ME_VEXU_SplitIndexLine(line, fields)) {
                hostPrint("  damaged line, ignored: " + shown(line));
                continue;
            }
            hostPrint(QString("  %1  %2 / %3 %4  %5  [%6]")
                          .arg(fields[0], shown(fields[1]), shown(fields[2]), shown(fields[3]), shown(fields[4]),
                               shown(fields[5])));
        }
    }
    const int running = J2ME_VEXU_GetRunningId();
    // A negative ID means that no suite runs, and the raw number is kept in the output; otherwise
    // the ID is padded like 00007.
    hostPrint(running >= 0 ? QString("running suite: %1").arg(running, 5, 10, QChar('0'))
                           : QString("running suite: none (%1)").arg(running));
    return 0;
}

}  // namespace

VEXU_HOST_COMMAND("parse-descriptor", "PATH", "parse a JAD (*.jad) or manifest (*MANIFEST.MF) and print its record",
                  parseDescriptor);
VEXU_HOST_COMMAND("suites", "", "the suites in each device's index, with its last suite ID and the running suite",
                  suites);
