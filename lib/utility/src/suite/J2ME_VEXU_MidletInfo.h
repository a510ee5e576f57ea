#ifndef J2ME_VEXU_MIDLET_INFO_H
#define J2ME_VEXU_MIDLET_INFO_H

#include "J2ME_VEXU_Export.h"

#include <QString>

// One MIDlet of a suite, from a "MIDlet-<n>" attribute or a registry line.
class VEXU_EXPORT J2ME_VEXU_MidletInfo {
public:
    J2ME_VEXU_MidletInfo();
    ~J2ME_VEXU_MidletInfo();

    void setValue(QString& name, QString& icon, QString& className);

    QString name;
    QString icon;       // path inside the JAR, may be empty
    QString className;  // the MIDlet's main class
};

#endif
