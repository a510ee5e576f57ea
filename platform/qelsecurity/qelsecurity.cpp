/*
 * Serves a device ID decoded from hex digits in the platform state, read afresh on each call.
 */
#include "qelsecurity.h"

#include "VexuPlatform.h"

#include <QByteArray>

#include <cstring>

namespace {

const char* const kComponent = "qelsecurity";

QByteArray uniqueId()
{
    return QByteArray::fromHex(VexuPlatform::state(kComponent, "uniqueId").toString().toLatin1());
}

}  // namespace

extern "C" int qel_security_getuniqueid_length(void)
{
    return static_cast<int>(uniqueId().size());
}

extern "C" int qel_security_getuniqueid(unsigned char* buffer, int* length)
{
    if (buffer == nullptr || length == nullptr || *length < 0)
        return -1;
    const int result = VexuPlatform::stateInt(kComponent, "idResult", 0);
    if (result != 0)
        return result;
    const QByteArray id = uniqueId();
    // A short buffer gets a truncated ID, still with result 0: 16 bytes of room for a 20-byte ID
    // yield its first 16.
    const int n = qMin(*length, static_cast<int>(id.size()));
    std::memcpy(buffer, id.constData(), static_cast<size_t>(n));
    *length = n;
    return 0;
}
