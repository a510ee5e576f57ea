#include "tapi.h"

#include "VexuPlatform.h"

#include <QDateTime>

#include <cstring>

namespace {

const char* const kComponent = "tapi";
bool g_initialised = false;

// The trace keeps the last calls only: a process that asks thousands of
// times must not make every later call read and write a longer file.
constexpr int kTraceCalls = 64;

// The call's result, or -1 when its trace cannot be written. Kept only when
// asked for: a write of the state file per call would cost every
// certificate check a file rewrite.
int trace(const char* call, int result)
{
    if (!VexuPlatform::stateBool(kComponent, "traceCalls", false))
        return result;
    QString text = VexuPlatform::state(kComponent, "trace").toString() + QString("%1=%2,").arg(call).arg(result);
    if (text.count(QLatin1Char(',')) > kTraceCalls) {
        qsizetype cut = text.size() - 1;
        for (int kept = 0; kept < kTraceCalls; ++kept)
            cut = text.lastIndexOf(QLatin1Char(','), cut - 1);
        text = text.mid(cut + 1);
    }
    return VexuPlatform::setState(kComponent, "trace", text) ? result : -1;
}

bool mayAnswer()
{
    return g_initialised || !VexuPlatform::stateBool(kComponent, "requireInit", false);
}

}  // namespace

extern "C" int TAPI_CLIENT_Init(int, int)
{
    const int result = VexuPlatform::stateInt(kComponent, "initResult", 0);
    if (result >= 0)
        g_initialised = true;
    return trace("Init", result);
}

extern "C" int TAPI_CLIENT_Fini()
{
    g_initialised = false;
    return trace("Fini", 0);
}

extern "C" int TAPI_ACCE_GetImei(char* imei)
{
    int result = TAPI_ERR_NOT_INITIALISED;
    if (mayAnswer()) {
        result = VexuPlatform::stateInt(kComponent, "imeiResult", 0);
        if (result == 0 && imei != nullptr) {
            const QByteArray value = VexuPlatform::state(kComponent, "imei").toString().toLatin1();
            std::memcpy(imei, value.constData(),
                        static_cast<size_t>(qMin<qsizetype>(value.size(), TAPI_IMEI_BUFFER_SIZE)));
        }
    }
    return trace("GetImei", result);
}

extern "C" int TAPI_NETWORK_GetNetworkTime(TAPI_NETWORK_TIME_T* time)
{
    int result = TAPI_ERR_NOT_INITIALISED;
    if (mayAnswer()) {
        result = VexuPlatform::stateInt(kComponent, "networkTimeResult", 0);
        if (result == 0) {
            const QDateTime when = QDateTime::fromString(
                VexuPlatform::state(kComponent, "networkTime").toString(), "yyyy-MM-dd hh:mm:ss");
            if (!when.isValid()) {
                result = 1;
            } else if (time != nullptr) {
                time->year = static_cast<uint16_t>(when.date().year());
                time->month = static_cast<uint8_t>(when.date().month());
                time->day = static_cast<uint8_t>(when.date().day());
                time->hour = static_cast<uint8_t>(when.time().hour());
                time->minute = static_cast<uint8_t>(when.time().minute());
                time->second = static_cast<uint8_t>(when.time().second());
            }
        }
    }
    return trace("NetworkTime", result);
}
