#ifndef J2ME_VEXU_DEVICE_H
#define J2ME_VEXU_DEVICE_H

#include "J2ME_VEXU_Export.h"

#include "AM_Global.h"

#include <QString>

// One row of the available-device table.
struct VEXU_DEVICE_SLOT_T {
    AM_Global::Device device;
    int firstSuiteId;     // inclusive
    int lastSuiteId;      // inclusive
    const char* name;     // display name, used in log lines and the memory-full notice
    const char* fullTextId;  // resource identifier of the memory-full notice
    int imeiSuffix;       // 1: the Java home ends in "_" and the IMEI
};

// Phone memory, memory card, MegaSIM card: every search over devices goes in
// this order.
constexpr int VEXU_DEVICE_SLOT_COUNT = 3;
extern const VEXU_DEVICE_SLOT_T VEXU_DEVICE_SLOTS[VEXU_DEVICE_SLOT_COUNT];

AM_Global::Device J2ME_VEXU_GetMegaSimDevice();
int J2ME_VEXU_GetDeviceIndex(AM_Global::Device device);
VEXU_EXPORT int J2ME_VEXU_GetDeviceById(int suiteId, AM_Global::Device& device);
QString J2ME_VEXU_GetDeviceRoot(AM_Global::Device device);
VEXU_EXPORT bool J2ME_VEXU_IsDeviceMounted(AM_Global::Device device);
VEXU_EXPORT QString J2ME_VEXU_GetJavaHome(AM_Global::Device device);
VEXU_EXPORT bool J2ME_VEXU_GetPhoneIMEI(QString& imei);
VEXU_EXPORT QString J2ME_VEXU_GetMidpHome();
VEXU_EXPORT QString J2ME_VEXU_GetMidpSysDir();
VEXU_EXPORT int J2ME_VEXU_GetNeedSpace(int jarSize);
// Free bytes of the device's root; 0 when they cannot be read. Capped at
// 4294967295, the largest figure callers are given.
unsigned long J2ME_VEXU_GetFreeSpace(AM_Global::Device device);
// Test seam: when set, J2ME_VEXU_GetFreeSpace gives the hook's figure for the
// device instead of the file system's. Null restores the real figure.
using J2ME_VEXU_FreeSpaceHook = unsigned long (*)(AM_Global::Device device);
void J2ME_VEXU_SetFreeSpaceHook(J2ME_VEXU_FreeSpaceHook hook);
int J2ME_VEXU_HasEnoughSpace(unsigned long neededBytes);

#endif
