/*
 * Keeps a list of channel names and a numbered log of messages in the platform state. A send is
 * accepted only for a name already in the list, and sent() rebuilds the log by reading entries 1
 * up to the stored count.
 */
#include "QCopChannel.h"

#include "VexuPlatform.h"

#include <QStringList>

namespace {
const char* const kComponent = "qcop";

QString sendKey(int n, const char* field)
{
    return QString("send/%1/%2").arg(n).arg(QLatin1String(field));
}
}  // namespace

bool QCopChannel::isRegistered(const QByteArray& channel)
{
    return VexuPlatform::state(kComponent, "registered").toStringList().contains(QString::fromLatin1(channel));
}

bool QCopChannel::send(const QByteArray& channel, const QByteArray& message, const QByteArray& data)
{
    if (!isRegistered(channel) || !VexuPlatform::stateBool(kComponent, "sendResult", true))
        return false;
    const int n = VexuPlatform::stateInt(kComponent, "send/count", 0) + 1;
    // The fields and the new count go into one setStates call, because sent() trusts the count to
    // tell which entries exist. Data is stored as hex so that arbitrary bytes survive as text;
    // bytes 0x00 0xff become "00ff".
    return VexuPlatform::setStates(kComponent, {{sendKey(n, "channel"), QString::fromLatin1(channel)},
                                                {sendKey(n, "message"), QString::fromLatin1(message)},
                                                {sendKey(n, "data"), QString::fromLatin1(data.toHex())},
                                                {QStringLiteral("send/count"), n}});
}

bool QCopChannel::registerChannel(const QByteArray& channel)
{
    QStringList names = VexuPlatform::state(kComponent, "registered").toStringList();
    // Registering a name twice keeps one entry, and the result still tells whether the write
    // succeeded.
    if (!names.contains(QString::fromLatin1(channel)))
        names.append(QString::fromLatin1(channel));
    return VexuPlatform::setState(kComponent, "registered", names);
}

QList<QCopChannel::Message> QCopChannel::sent()
{
    QList<Message> messages;
    const int count = VexuPlatform::stateInt(kComponent, "send/count", 0);
    for (int n = 1; n <= count; ++n) {
        Message m;
        m.channel = VexuPlatform::state(kComponent, sendKey(n, "channel")).toString().toLatin1();
        m.message = VexuPlatform::state(kComponent, sendKey(n, "message")).toString().toLatin1();
        m.data = QByteArray::fromHex(VexuPlatform::state(kComponent, sendKey(n, "data")).toString().toLatin1());
        messages.append(m);
    }
    return messages;
}
