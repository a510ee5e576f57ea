/*
 * Logs outer-display requests as numbered entries in the platform state and reads them back. The
 * stored count links the two sides: displayInfo writes at count + 1, and recorded walks from 1 to
 * the count, so the log lives outside any AMClient object.
 */
#include "CLI_AMClient.h"

#include "VexuPlatform.h"

namespace CLI {

namespace {
const char* const kComponent = "cli";

QString key(int n, const char* field)
{
    return QString("display/%1/%2").arg(n).arg(field);
}
}  // namespace

AMClient::AMClient(QObject* parent, const char* name)
    : QObject(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

AMClient::~AMClient() = default;

bool AMClient::displayInfo(AM_INFO_TYPE type, const QString& text)
{
    const int n = VexuPlatform::stateInt(kComponent, "display/count", 0) + 1;
    // The entry and the new count go in one call. With a count of 2, the keys are display/3/...
    // and the count becomes 3. A null text is stored as empty, and the separate flag preserves the
    // difference.
    return VexuPlatform::setStates(kComponent, {{key(n, "type"), static_cast<int>(type)},
                                                {key(n, "text"), text.isNull() ? QString("") : text},
                                                {key(n, "null"), text.isNull()},
                                                {QStringLiteral("display/count"), n}});
}

QList<DisplayRecord> AMClient::recorded()
{
    QList<DisplayRecord> records;
    const int count = VexuPlatform::stateInt(kComponent, "display/count", 0);
    for (int n = 1; n <= count; ++n) {
        DisplayRecord r;
        r.type = VexuPlatform::stateInt(kComponent, key(n, "type"), 0);
        // An entry without the flag reads back as a null text.
        r.textIsNull = VexuPlatform::stateBool(kComponent, key(n, "null"), true);
        r.text = r.textIsNull ? QString() : VexuPlatform::state(kComponent, key(n, "text")).toString();
        records.append(r);
    }
    return records;
}

void AMClient::clearRecorded()
{
    VexuPlatform::clearState(kComponent);
}

}  // namespace CLI
