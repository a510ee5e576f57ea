/*
 * Decides whether a bound-tag content lists this phone. matchesBoundTag takes the entry size from
 * hwUidLength and the phone's bytes from deviceId, which calls loadUniqueId for as long as no load
 * has succeeded. Both results are kept in globals of this unit, so later checks touch neither the
 * library nor the settings file until reset drops them.
 */
#include "J2ME_SEC_DeviceId.h"

#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include "VexuPlatform.h"

#include <QSettings>

#include <cstring>
#include <dlfcn.h>
#include <new>

namespace {

// The maker's library, at its place on the phone.
const char* const kLibrary = "/usr/lib/libqelsecurity.so";
const char* const kLengthSymbol = "qel_security_getuniqueid_length";
const char* const kIdSymbol = "qel_security_getuniqueid";

// The unique ID as loaded: status -1 not loaded (or failed), 0 loaded.
struct UniqueId {
    int status = J2ME_VEXU_ERR_FAILED;
    unsigned char* bytes = nullptr;
    int length = 0;

    void clear()
    {
        delete[] bytes;
        bytes = nullptr;
        length = 0;
        status = J2ME_VEXU_ERR_FAILED;
    }
    ~UniqueId() { clear(); }
};

UniqueId g_uniqueId;
// -1 means not read yet; hwUidLength stores only values above zero, so the two cannot be confused.
int g_hwUidLength = -1;

typedef int (*LengthFunction)();
typedef int (*IdFunction)(unsigned char*, int*);

// g_uniqueId is changed only after every step has succeeded, so a failure leaves it unloaded and
// the next deviceId call tries again.
void loadUniqueId()
{
    const QByteArray path = VexuPlatform::pathBytes(kLibrary);
    void* library = dlopen(path.constData(), RTLD_LAZY);
    if (library == nullptr) {
        SEC_LOG(VEXU_LOG_DBG, "dlopen() error when opening lib %s, the error is: %s\n\n", path.constData(), dlerror());
        return;
    }
    LengthFunction getLength = reinterpret_cast<LengthFunction>(dlsym(library, kLengthSymbol));
    if (getLength == nullptr) {
        SEC_LOG(VEXU_LOG_DBG, "error, dlsym() getting %s from the lib %s fails: %s\n\n", kLengthSymbol, kLibrary,
                dlerror());
        dlclose(library);
        return;
    }
    IdFunction getId = reinterpret_cast<IdFunction>(dlsym(library, kIdSymbol));
    if (getId == nullptr) {
        SEC_LOG(VEXU_LOG_DBG, "error, dlsym() getting %s from the lib %s fails: %s\n\n", kIdSymbol, kLibrary,
                dlerror());
        dlclose(library);
        return;
    }
    const int length = getLength();
    if (length < 1) {
        SEC_LOG(VEXU_LOG_DBG, "Failure in %s()\n\n", kLengthSymbol);
        dlclose(library);
        return;
    }
    unsigned char* buffer = new (std::nothrow) unsigned char[static_cast<size_t>(length)]();
    if (buffer == nullptr) {
        SEC_LOG(VEXU_LOG_DBG, "memory full, can not alloc memory for unique_id \n");
        dlclose(library);
        return;
    }
    // Goes in as the room in the buffer and comes back as the byte count, which is clamped below:
    // with room for 20, a reported 25 becomes 20 and -1 becomes 0.
    int written = length;
    if (getId(buffer, &written) != 0) {
        SEC_LOG(VEXU_LOG_DBG, "Failure in %s()\n\n", kIdSymbol);
        delete[] buffer;
        dlclose(library);
        return;
    }
    dlclose(library);
    g_uniqueId.clear();
    g_uniqueId.bytes = buffer;
    // The library may not claim more bytes than it was given room for.
    g_uniqueId.length = written < 0 ? 0 : (written > length ? length : written);
    g_uniqueId.status = 0;
}

// The 7 identifying bytes, or null when there is no usable unique ID.
const unsigned char* deviceId()
{
    if (g_uniqueId.status != 0)
        loadUniqueId();
    // The last byte needed has index 2 + 7 - 1 = 8, so an ID of 8 bytes is refused and one of 9 is
    // enough.
    if (g_uniqueId.status != 0
        || g_uniqueId.length <= J2ME_SEC_DeviceId::kDeviceIdOffset + J2ME_SEC_DeviceId::kDeviceIdLength - 1)
        return nullptr;
    // Points into g_uniqueId, so it must not be used after reset.
    return g_uniqueId.bytes + J2ME_SEC_DeviceId::kDeviceIdOffset;
}

}  // namespace

int J2ME_SEC_DeviceId::hwUidLength()
{
    if (g_hwUidLength != -1)
        return g_hwUidLength;
    QSettings settings(VexuPlatform::path("/usr/securesetup/ss_system.cfg"), QSettings::IniFormat);
    bool ok = false;
    int value = settings.value("SS_SYS_SECURITY/HWUIDLength").toString().trimmed().toInt(&ok);
    // A missing or non-numeric setting takes the default silently; only a number of zero or less
    // is logged.
    if (!ok) {
        value = kDefaultHwUidLength;
    } else if (value <= 0) {
        value = kDefaultHwUidLength;
        SEC_LOG(VEXU_LOG_WARNING, "WARNING: HWUIDLength < 0, assuming default value %d!\n\n", value);
    }
    g_hwUidLength = value;
    return g_hwUidLength;
}

bool J2ME_SEC_DeviceId::matchesBoundTag(const unsigned char* content, int length)
{
    const int entry = hwUidLength();
    const unsigned char* id = deviceId();
    if (content == nullptr || length < entry || id == nullptr || entry < kDeviceIdLength)
        return false;
    // Only the first 7 bytes of an entry are compared. With length 30 and entry 14 the offsets are
    // 0 and 14, and the 2 bytes left over are ignored.
    for (int offset = 0; offset <= length - entry; offset += entry) {
        if (std::memcmp(content + offset, id, kDeviceIdLength) == 0)
            return true;
    }
    return false;
}

void J2ME_SEC_DeviceId::reset()
{
    g_uniqueId.clear();
    g_hwUidLength = -1;
}
