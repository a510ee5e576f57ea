#ifndef CLI_AMCLIENT_H
#define CLI_AMCLIENT_H

#include <QList>
#include <QObject>
#include <QString>

// Client of the phone's external (outer) display. The stand-in has no display:
// it records each request in state component "cli" (keys "display/count",
// "display/<n>/type", "display/<n>/text", "display/<n>/null", n from 1), so a
// test or the host can see what the outer display was asked to show.
namespace CLI {

enum AM_INFO_TYPE {
    AM_INFO_NOTICE = 0,
    AM_INFO_QUESTION = 1,
    AM_INFO_APP_NAME = 2,
};

// One request as recorded.
struct DisplayRecord {
    int type = 0;
    QString text;
    bool textIsNull = true;
};

class AMClient : public QObject {
public:
    explicit AMClient(QObject* parent = nullptr, const char* name = nullptr);
    ~AMClient() override;

    // False when the record cannot be written.
    bool displayInfo(AM_INFO_TYPE type, const QString& text);

    // For tests and the host.
    static QList<DisplayRecord> recorded();
    static void clearRecorded();
};

}  // namespace CLI

#endif
