/*
 * Finds where a suite or a device keeps its files and how much room is left there. Paths come from
 * environment variables first, with defaults under the platform root when a variable is unset or
 * empty. The slot table drives the lookup by suite ID, the IMEI suffix of a Java home and the
 * order of the free-space search; the path functions also take devices that have no slot. The IMEI
 * comes from the telephony client and is then cached.
 */
#include "platform/J2ME_VEXU_Device.h"

#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include "VexuPlatform.h"
#include "tapi.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/statfs.h>

// The ID ranges must not overlap, as the lookup by ID takes the first row that holds it. Rows are
// found by position, so their order is also the search order.
const VEXU_DEVICE_SLOT_T VEXU_DEVICE_SLOTS[VEXU_DEVICE_SLOT_COUNT] = {
    {AM_Global::PhoneMemory, 500, 19999, "phone memory", "TXT_RID_INSTRUCTIONALTXT_YOUR_PHONE_MEMORY_IS_FULL", 0},
    {AM_Global::MemoryCard1, 20000, 59999, "memory card", "TXT_RID_INSTRUCTIONALTXT_YOUR_MEMORY_CARD_IS_FULL", 1},
    {AM_Global::MegaSim, 60000, 89999, "megaSIM card", "TXT_RID_INSTRUCTIONALTXT_YOUR_MEGASIM_CARD_IS_FULL", 0},
};

namespace {

// Set by this unit's static initialisation, before the load message: a
// prioritised initialiser runs before every default-priority one, whatever
// the order in which the units were linked.
const QString g_megaSimMountDefault __attribute__((init_priority(200))) = QStringLiteral("/mmc/megasim1");
// Empty means not read yet; once filled it is kept until the process ends.
QString g_imeiCache;

QString env(const char* name)
{
    // An unset variable and an empty one both give an empty string, so callers test with isEmpty
    // to choose the default.
    return QString::fromLocal8Bit(qgetenv(name));
}

// The variable's value, or the platform default (under the platform root).
QString envOr(const char* name, const char* platformDefault)
{
    // Only the default is placed under the platform root; a value from the environment is used as
    // it stands.
    const QString value = env(name);
    return value.isEmpty() ? VexuPlatform::path(QString::fromLatin1(platformDefault)) : value;
}

}  // namespace

AM_Global::Device J2ME_VEXU_GetMegaSimDevice()
{
    return AM_Global::MegaSim;
}

// Gives the row number, not the enum value. Devices without a row, such as MemoryCard2 and
// PreloadArea, give -1, so test the result before indexing the table.
int J2ME_VEXU_GetDeviceIndex(AM_Global::Device device)
{
    for (int slot = 0; slot < VEXU_DEVICE_SLOT_COUNT; ++slot) {
        if (VEXU_DEVICE_SLOTS[slot].device == device)
            return slot;
    }
    VEXU_LOG(VEXU_LOG_CRITICAL, "Device(=%d) is not in the available list!\n", static_cast<int>(device));
    return -1;
}

// Both ends of a range count: 19999 is phone memory, 20000 the memory card, and 90000 fails. On
// failure the out-parameter is overwritten with NoDevice, so a caller's earlier value does not
// survive.
int J2ME_VEXU_GetDeviceById(int suiteId, AM_Global::Device& device)
{
    for (const VEXU_DEVICE_SLOT_T& slot : VEXU_DEVICE_SLOTS) {
        if (slot.firstSuiteId <= suiteId && suiteId <= slot.lastSuiteId) {
            device = slot.device;
            return 0;
        }
    }
    device = AM_Global::NoDevice;
    VEXU_LOG(VEXU_LOG_ERROR, " Invalid suite ID!\n");
    return J2ME_VEXU_ERR_NO_SUITE;
}

QString J2ME_VEXU_GetDeviceRoot(AM_Global::Device device)
{
    switch (device) {
    case AM_Global::PhoneMemory:
    case AM_Global::PreloadArea: {
        const QString visible = env("TQ_DATA_VISIBLE");
        if (visible.isEmpty())
            return VexuPlatform::path("/kavlocal/download/mystuff/");
        // Keeps what precedes the first ".system", slash included: "/diska/.system/data" gives
        // "/diska/".
        const qsizetype at = visible.indexOf(".system");
        if (at >= 0)
            return visible.left(at);
        VEXU_LOG(VEXU_LOG_CRITICAL,
                 "<J2ME_VEXU_GetDeviceRoot> TQ_DATA_VISIBLE is: %s, no .system found, Maybe it is wrong!\n",
                 qPrintable(visible));
        return visible;
    }
    case AM_Global::MegaSim: {
        const QString mount = env("MEGASIM1_MOUNT_PATH");
        return mount.isEmpty() ? VexuPlatform::path(g_megaSimMountDefault) : mount;
    }
    case AM_Global::MemoryCard1:
        return envOr("CARD1_MOUNT_PATH", "/mmc/mmca1");
    case AM_Global::MemoryCard2:
        return envOr("CARD2_MOUNT_PATH", "/mmc/mmcb1");
    default:
        VEXU_LOG(VEXU_LOG_ERROR, " Error: Invalid device!\n");
        return QString();
    }
}

bool J2ME_VEXU_IsDeviceMounted(AM_Global::Device device)
{
    // A device with no root has no storage; without this the test would make
    // and find "/.system" at the top of the file system.
    const QString root = J2ME_VEXU_GetDeviceRoot(device);
    if (root.isEmpty())
        return false;
    const QString path = root + "/.system";
    // The result is not needed: if the directory is neither there nor could be made, the statfs
    // below fails and the answer is false.
    J2ME_VEXU_MakeDirs(path);
    struct statfs st {};
    return ::statfs(QFile::encodeName(path).constData(), &st) == 0;
}

QString J2ME_VEXU_GetJavaHome(AM_Global::Device device)
{
    QString home;
    switch (device) {
    case AM_Global::PhoneMemory:
        home = envOr("JAVA_HOME_FLASH", "/diska/.system/java");
        break;
    case AM_Global::MegaSim:
        home = env("JAVA_HOME_MEGASIM1");
        // The default is built on the device root, so MEGASIM1_MOUNT_PATH moves the Java home too.
        if (home.isEmpty())
            home = J2ME_VEXU_GetDeviceRoot(device) + "/.system/java";
        break;
    case AM_Global::MemoryCard1:
        home = envOr("JAVA_HOME_CARD1", "/mmc/mmca1/.system/java");
        break;
    case AM_Global::MemoryCard2:
        home = envOr("JAVA_HOME_CARD2", "/mmc/mmcb1/.system/java");
        break;
    case AM_Global::PreloadArea:
        home = envOr("JAVA_HOME_PRELOAD", "/diska/.preload");
        break;
    default:
        VEXU_LOG(VEXU_LOG_ERROR, " Error: Invalid device!\n");
        return QString();
    }
    if (!home.isEmpty()) {
        const int slot = J2ME_VEXU_GetDeviceIndex(device);
        // Of the table's rows only the memory card asks for the suffix, and a home taken from the
        // environment gets it too: with IMEI 123, ".../java" becomes ".../java_123". If the IMEI
        // cannot be read, the plain path is returned and only the log tells.
        if (slot >= 0 && VEXU_DEVICE_SLOTS[slot].imeiSuffix) {
            QString imei;
            if (J2ME_VEXU_GetPhoneIMEI(imei))
                home += "_" + imei;
            else
                VEXU_LOG(VEXU_LOG_ERROR, "Error when get phone IMEI data\n\n");
        }
    }
    return home;
}

bool J2ME_VEXU_GetPhoneIMEI(QString& imei)
{
    if (!g_imeiCache.isEmpty()) {
        imei = g_imeiCache;
        return true;
    }
    // The client may fill all of its 16 bytes with no terminator; the extra
    // zero byte ends the text in that case.
    char buffer[TAPI_IMEI_BUFFER_SIZE + 1];
    std::memset(buffer, 0, sizeof buffer);
    // Tried before any initialisation, so that a client already running in this process is used
    // and left running.
    int result = TAPI_ACCE_GetImei(buffer);
    if (result == TAPI_ERR_NOT_INITIALISED) {
        if (TAPI_CLIENT_Init(0, 0) < 0)
            return false;
        result = TAPI_ACCE_GetImei(buffer);
        // Ends only the session opened just above, and before the result is tested, so that a
        // failed read closes it as well.
        TAPI_CLIENT_Fini();
        if (result != 0)
            return false;
    } else if (result != 0) {
        return false;
    }
    buffer[TAPI_IMEI_BUFFER_SIZE] = '\0';
    g_imeiCache = QString::fromLatin1(buffer);
    imei = g_imeiCache;
    return true;
}

QString J2ME_VEXU_GetMidpHome()
{
    return envOr("J2ME_SECURITY_DIR", "/kavlocal/download/java");
}

QString J2ME_VEXU_GetMidpSysDir()
{
    const QString sysDir = env("MIDP_SYSDIR");
    // MIDP_SYSDIR is taken whole; "/java" is appended only to the fallback below.
    if (!sysDir.isEmpty())
        return sysDir;
    return envOr("KAV_LOCAL_APP_WRITE_PATH", "/kavlocal/download/") + "/java";
}

// Adds 20480 bytes to small sizes, doubles middle ones and adds 102400 to large ones. The bands
// meet at their limits, 20480 giving 40960 and 102400 giving 204800 by either rule, so the need
// never drops as the size grows.
int J2ME_VEXU_GetNeedSpace(int jarSize)
{
    // Widened so that a huge MIDlet-Jar-Size cannot wrap to a small need.
    const long long size = jarSize;
    long long need;
    if (size <= 20480)
        need = size + 20480;
    else if (size <= 102400)
        need = size * 2;
    else
        need = size + 102400;
    // A size of 2147483647 would need 2147586047, which an int cannot hold, so the result stops at
    // INT_MAX.
    const int result = need > INT_MAX ? INT_MAX : static_cast<int>(need);
    VEXU_LOG(VEXU_LOG_DBG, " needSpace=[%d]\n", result);
    return result;
}

namespace {
J2ME_VEXU_FreeSpaceHook g_freeSpaceHook = nullptr;
}

void J2ME_VEXU_SetFreeSpaceHook(J2ME_VEXU_FreeSpaceHook hook)
{
    g_freeSpaceHook = hook;
}

unsigned long J2ME_VEXU_GetFreeSpace(AM_Global::Device device)
{
    if (g_freeSpaceHook != nullptr)
        return g_freeSpaceHook(device);
    const QString root = J2ME_VEXU_GetDeviceRoot(device);
    struct statfs st {};
    if (::statfs(QFile::encodeName(root).constData(), &st) != 0) {
        // Saved at once, since building the log arguments may change errno.
        const int error = errno;
        VEXU_LOG(VEXU_LOG_ERROR, " Unable to get disk space of %s: %s\n\n", qPrintable(root),
                 std::strerror(error));
        return 0;
    }
    VEXU_LOG(VEXU_LOG_ERROR, " blocksize\tfreeblocks\tavailblocks\ttotalblocks\n %d\t\t%ld\t\t%ld\t\t%ld\n",
             static_cast<int>(st.f_bsize), static_cast<long>(st.f_bfree), static_cast<long>(st.f_bavail),
             static_cast<long>(st.f_blocks));
    // 64-bit product: block count times block size passes 4 GiB on any large disk.
    const unsigned long long bytes =
        static_cast<unsigned long long>(st.f_bavail) * static_cast<unsigned long long>(st.f_bsize);
    // The cap also keeps the value whole where unsigned long has 32 bits: 2000000 blocks of 4096
    // bytes make 8192000000, returned as 4294967295. The count is f_bavail, which leaves out
    // blocks reserved for privileged processes.
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFul : static_cast<unsigned long>(bytes);
}

// One device must hold the whole amount; space is not added up across devices. A device whose
// space cannot be read counts as 0 and so fails any need above 0.
int J2ME_VEXU_HasEnoughSpace(unsigned long neededBytes)
{
    VEXU_LOG(VEXU_LOG_INFO, " neededSpace=[%ld]\n\n", static_cast<long>(neededBytes));
    for (const VEXU_DEVICE_SLOT_T& slot : VEXU_DEVICE_SLOTS) {
        const unsigned long free = J2ME_VEXU_GetFreeSpace(slot.device);
        VEXU_LOG(VEXU_LOG_INFO, "device = %s, freespace=[%ld]\n\n", slot.name, static_cast<long>(free));
        if (free >= neededBytes)
            return 1;
    }
    return 0;
}
