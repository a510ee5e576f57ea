/*
 * Turns requests to start an application or open a URL into numbered entries of one state
 * component, and takes the result it hands back from that same component. Both request methods use
 * the stored count plus one as the new number and store the entry together with the raised count.
 * The listing methods walk from 1 to that count, so records come back in request order. Nothing is
 * kept in memory between calls.
 */
#include "AM_LauncherClient.h"

#include "VexuPlatform.h"

namespace {
const char* const kComponent = "launcher";
// The result of a request that could not be recorded.
constexpr int kNotRecorded = -1;

QString launchKey(int n, const char* field)
{
    return QString("launch/%1/%2").arg(n).arg(QLatin1String(field));
}
}  // namespace

int AM_LauncherClient::launchAppObject(const QString& uid, const QString& args, AM_LAUNCHER_INITIATOR_T initiator,
                                       bool first, bool second)
{
    const int n = VexuPlatform::stateInt(kComponent, "launch/count", 0) + 1;
    // The fields and the raised count go in one call, so the count is not stored ahead of its
    // entry. With a stored count of 2 the keys start with launch/3/ and the count becomes 3. Null
    // arguments are stored as an empty string plus the argsNull flag, which lets launches() tell
    // null from empty.
    const bool recorded = VexuPlatform::setStates(
        kComponent, {{launchKey(n, "uid"), uid},
                     {launchKey(n, "args"), args.isNull() ? QString("") : args},
                     {launchKey(n, "argsNull"), args.isNull()},
                     {launchKey(n, "initiator"), static_cast<int>(initiator)},
                     {launchKey(n, "first"), first},
                     {launchKey(n, "second"), second},
                     {QStringLiteral("launch/count"), n}});
    if (!recorded)
        return kNotRecorded;
    return VexuPlatform::stateInt(kComponent, "launchResult", 0);
}

int AM_LauncherClient::loadURL(const QString& url)
{
    const int n = VexuPlatform::stateInt(kComponent, "url/count", 0) + 1;
    if (!VexuPlatform::setStates(kComponent, {{QString("url/%1").arg(n), url}, {QStringLiteral("url/count"), n}}))
        return kNotRecorded;
    return VexuPlatform::stateInt(kComponent, "loadResult", 0);
}

QList<AM_LauncherClient::LaunchRecord> AM_LauncherClient::launches()
{
    QList<LaunchRecord> records;
    const int count = VexuPlatform::stateInt(kComponent, "launch/count", 0);
    for (int n = 1; n <= count; ++n) {
        LaunchRecord r;
        // A missing flag reads as null, so such an entry gives null arguments whatever its args
        // key holds.
        const bool isNull = VexuPlatform::stateBool(kComponent, launchKey(n, "argsNull"), true);
        r.uid = VexuPlatform::state(kComponent, launchKey(n, "uid")).toString();
        r.args = isNull ? QString() : VexuPlatform::state(kComponent, launchKey(n, "args")).toString();
        r.initiator = VexuPlatform::stateInt(kComponent, launchKey(n, "initiator"), 0);
        r.first = VexuPlatform::stateBool(kComponent, launchKey(n, "first"), false);
        r.second = VexuPlatform::stateBool(kComponent, launchKey(n, "second"), false);
        records.append(r);
    }
    return records;
}

QList<QString> AM_LauncherClient::urls()
{
    QList<QString> list;
    const int count = VexuPlatform::stateInt(kComponent, "url/count", 0);
    for (int n = 1; n <= count; ++n)
        list.append(VexuPlatform::state(kComponent, QString("url/%1").arg(n)).toString());
    return list;
}

void AM_LauncherClient::clearRecorded()
{
    VexuPlatform::clearState(kComponent);
}
