#ifndef QCOPCHANNEL_H
#define QCOPCHANNEL_H

#include <QByteArray>
#include <QList>
#include <QString>

// Stand-in for the window system's message channel between programs: a
// program registers a channel by name, another sends it a message with data.
// The stand-in delivers nothing; it keeps the registered channels and records
// each message sent, in state component "qcop" (<root>/etc/qcop.ini):
//   registered        the names of the registered channels (a string list)
//   send/count, send/<n>/channel, send/<n>/message, send/<n>/data (hex)  (n from 1)
// Failure switch: sendResult (false: the send fails, nothing is recorded).
class QCopChannel {
public:
    struct Message {
        QByteArray channel;
        QByteArray message;
        QByteArray data;
    };

    static bool isRegistered(const QByteArray& channel);
    // False when the channel is not registered: nobody would receive it.
    static bool send(const QByteArray& channel, const QByteArray& message, const QByteArray& data);

    // For tests and the host.
    // False when the file cannot be written.
    static bool registerChannel(const QByteArray& channel);
    static QList<Message> sent();
};

#endif
