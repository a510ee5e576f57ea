#ifndef J2ME_VEXU_AUXSUITEINFO_H
#define J2ME_VEXU_AUXSUITEINFO_H

#include "J2ME_VEXU_Export.h"

class QString;

// The fields of a suite that go into an over-the-air status report, taken
// from its JAD when a JAD path is given, else from its JAR's manifest. Texts
// are in the descriptor's byte form (one character per byte).

// Every output is cleared first (jarSize 0). jarUrl, the two notify URLs, name
// and vendor come from the attributes; jarSize is the descriptor's DRM size
// when it has one, else its MIDlet-Jar-Size. 1 when name and vendor were
// found; 0 (with a warning, and what was found so far kept) otherwise.
VEXU_EXPORT int parseJadJarFile(const QString& jadFile, const QString& jarFile, QString& jarUrl,
                                int& jarSize, QString& name, QString& vendor,
                                QString& notifyInstallUrl, QString& notifyDeleteUrl);

// Only the vendor; 1 when it is not empty, else 0 with a warning.
VEXU_EXPORT int parseJadJarFile(const QString& jadFile, const QString& jarFile, QString& vendor);

#endif
