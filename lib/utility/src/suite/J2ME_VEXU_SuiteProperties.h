#ifndef J2ME_VEXU_SUITE_PROPERTIES_H
#define J2ME_VEXU_SUITE_PROPERTIES_H

#include "J2ME_VEXU_Export.h"
#include "suite/J2ME_VEXU_MidletInfo.h"

#include <QList>
#include <QMap>
#include <QString>

// The attributes of one JAD or manifest. Text is kept one character per byte,
// as the file holds it: a UTF-8 name stays its UTF-8 bytes, each byte one
// character (Latin-1), so that it can be written back byte for byte.
//
// Use: construct, call one of parse, parseJad or parseManifest once, then read
// the fields. Results are 0 or a VEXU_OTA_STATUS_T code (906 bad JAD, 907 bad
// manifest, 901 out of memory); parse also gives -2 (cannot open) and -4 (the
// name is neither a JAD's nor a manifest's). A failed parse keeps what the
// lines before the failing one stored.
class VEXU_EXPORT J2ME_VEXU_SuiteProperties {
public:
    J2ME_VEXU_SuiteProperties();
    ~J2ME_VEXU_SuiteProperties();

    int parse(const QString& path);
    int parseJad(QString& text);
    int parseManifest(QString& text);
    // One logical line; 0, 906 or 907.
    int parseAttribute(QString& line, bool isJad);
    // MIDlet, push and certificate lists out of otherAttributes; 0, 901 or -1.
    int buildLists();

    // 0 when every character passes, -1 at the first that fails.
    int checkJadKey(QString& key);
    int checkJadValue(QString& value);
    int checkManifestKey(QString& key);
    int checkManifestValue(QString& value);

    // True when nothing a parse stores was stored.
    bool isEmpty();

    QString midletName;
    QString midletVersion;
    QString midletVendor;
    QString jarUrl;
    int jarSize;
    int drmFileSize;
    QString microEditionProfile;
    QString microEditionConfiguration;
    QString midletDescription;
    QString midletIcon;
    QString midletInfoUrl;
    int dataSize;
    QString permissions;     // "a,b,c": pieces trimmed, joined without blanks
    QString permissionsOpt;
    QString installNotify;
    QString drmDeliveryNotify;
    QString deleteNotify;
    QString deleteConfirm;
    QString jarRsaSha1;
    int programSpace;        // -1 when the value was not a number
    int dataSpace;           // -1 when the value was not a number
    int heapSize;            // from "<n>M" or "<n>m"; 0 when malformed
    QString distributionPackage;
    QString distributionDescriptorFilename;
    QString distributionContentFilename;
    QString otaSave;
    QString nextUrl;
    bool autoLaunch;
    QString webSession;      // decoded from UTF-8
    QString midletUrl;
    QString languageType;
    int midletCount;
    QList<J2ME_VEXU_MidletInfo> midletList;
    int pushCount;
    QList<QString> pushList;
    int certificateCount;
    QList<QString> certificateList;  // "<n>-<m>: <value>"
    QMap<QString, QString> otherAttributes;
};

#endif
