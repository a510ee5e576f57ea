/*
 * Prints what the device layer reports: one command walks the VEXU_DEVICE_SLOTS table and asks for
 * each slot's paths, mount state and free space, the other turns a JAR size into the space its
 * install needs. The two share no state.
 */
#include "HostCommand.h"

#include "platform/J2ME_VEXU_Device.h"

namespace {

int devices(const QStringList&)
{
    hostPrint(QString("MIDP home: %1").arg(J2ME_VEXU_GetMidpHome()));
    hostPrint(QString("MIDP system directory: %1").arg(J2ME_VEXU_GetMidpSysDir()));
    for (const VEXU_DEVICE_SLOT_T& slot : VEXU_DEVICE_SLOTS) {
        AM_Global::Device owner = AM_Global::NoDevice;
        J2ME_VEXU_GetDeviceById(slot.firstSuiteId, owner);
        const bool mounted = J2ME_VEXU_IsDeviceMounted(slot.device);
        // Suite IDs are padded to five digits, so 42 prints as 00042.
        hostPrint(QString("device %1 (%2): suite IDs %3-%4, root %5")
                      .arg(slot.device)
                      .arg(QString::fromLatin1(slot.name))
                      .arg(slot.firstSuiteId, 5, 10, QChar('0'))
                      .arg(slot.lastSuiteId, 5, 10, QChar('0'))
                      .arg(J2ME_VEXU_GetDeviceRoot(slot.device)));
        hostPrint(QString("    Java home %1").arg(J2ME_VEXU_GetJavaHome(slot.device)));
        hostPrint(QString("    mounted %1, free bytes %2")
                      .arg(mounted ? "yes" : "no")
                      .arg(J2ME_VEXU_GetFreeSpace(slot.device)));
    }
    QString imei;
    // The condition runs first, so imei is filled before the text is built from it; a failed
    // request still leaves the exit code at 0.
    hostPrint(J2ME_VEXU_GetPhoneIMEI(imei) ? "IMEI: " + imei : "IMEI: (telephony failed)");
    return 0;
}

int needSpace(const QStringList& args)
{
    if (args.size() != 1)
        return 2;
    bool ok = false;
    // Text such as "12k" or a number beyond int's range clears ok, which tells it apart from a
    // real size of 0.
    const int size = args.first().toInt(&ok);
    if (!ok)
        return 2;
    hostPrint(QString("JAR of %1 bytes needs %2 bytes").arg(size).arg(J2ME_VEXU_GetNeedSpace(size)));
    return 0;
}

}  // namespace

VEXU_HOST_COMMAND("devices", "", "storage devices: ID ranges, roots, Java homes, mount state, free space", devices);
VEXU_HOST_COMMAND("need-space", "JAR_SIZE", "bytes that installing a JAR of that size needs", needSpace);
