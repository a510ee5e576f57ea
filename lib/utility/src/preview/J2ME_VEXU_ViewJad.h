#ifndef J2ME_VEXU_VIEW_JAD_H
#define J2ME_VEXU_VIEW_JAD_H

#include "J2ME_VEXU_Export.h"

#include <QString>

// The preview of a JAD on the phone before it is installed: checks it, takes
// the JAR's file name from MIDlet-Jar-URL, compares it with an installed
// version, asks the user and checks the space. Installs nothing: the caller
// installs only for 0 with `accepted` true (0 with `accepted` false: nothing
// to install). Other results: 902 declined update, 906 bad descriptor, 999
// running or older, the parser's or the lookup's own code, 901 memory short.
// `source` is not used.
VEXU_EXPORT int J2ME_VEXU_ViewJad(const QString& jadPath, QString& jarName, int& jarSize, bool& accepted,
                                  int source);

#endif
