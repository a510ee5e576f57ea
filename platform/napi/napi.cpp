/*
 * Hands out stored profile names through a two-step call: a null buffer asks for the count, a real
 * one is filled with fixed-size entries.
 */
#include "napi.h"

#include "VexuPlatform.h"

#include <QStringList>

#include <cstring>

namespace {
const char* const kComponent = "napi";
}

extern "C" int NAPI_ListAllProfile(char* buffer, int* count)
{
    if (count == nullptr)
        return -1;
    const QStringList profiles = VexuPlatform::state(kComponent, "profiles").toStringList();
    if (buffer == nullptr) {
        *count = static_cast<int>(profiles.size());
        return 0;
    }
    const int result = VexuPlatform::stateInt(kComponent, "listResult", 0);
    if (result != 0)
        return result;
    // A negative count gives no room, so nothing is written.
    const int room = *count > 0 ? *count : 0;
    int filled = 0;
    for (const QString& name : profiles) {
        if (filled == room)
            break;
        char* entry = buffer + static_cast<size_t>(filled) * NAPI_PROFILE_NAME_SIZE;
        // Zeroing first pads short names: a 5-byte name is followed by 59 zero bytes.
        std::memset(entry, 0, NAPI_PROFILE_NAME_SIZE);
        const QByteArray bytes = name.toUtf8();
        std::memcpy(entry, bytes.constData(),
                    static_cast<size_t>(qMin<qsizetype>(bytes.size(), NAPI_PROFILE_NAME_SIZE)));
        ++filled;
    }
    *count = filled;
    return 0;
}
