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

// The fields of a "MIDlet-<n>" value "name, icon, class", as the descriptor
// and the registry both read it: the name is the text before the first comma
// with its blanks, the icon the text up to the next comma after the blanks
// that follow the first, the class the rest trimmed. A missing comma makes
// the rest of the value stand for the fields after it.
void J2ME_VEXU_SplitMidletValue(const QString& value, QString& name, QString& icon, QString& className);

#endif
