#ifndef J2ME_VEXU_JAD_JAR_H
#define J2ME_VEXU_JAD_JAR_H

#include "J2ME_VEXU_Export.h"

#include <QString>

// The JAR a descriptor names, and the MIDlet classes a JAR holds.

enum VEXU_JAR_NAME_T {
    VEXU_JAR_NAME_FOUND = 1,
    VEXU_JAR_NAME_NO_EXTENSION = 0,      // neither ".jar" nor ".dcf" in the URL
    VEXU_JAR_NAME_BEFORE_SEPARATOR = -1, // the extension does not follow the last separator
};

// The JAR file name in a MIDlet-Jar-URL (already decoded): from after the
// last "/" (else the last backslash) through the last ".jar" (else ".dcf"),
// both found without case; a query after it is dropped. `name` is set only
// for VEXU_JAR_NAME_FOUND.
VEXU_JAR_NAME_T J2ME_VEXU_JarNameFromUrl(const QString& url, QString& name);

// The JAR beside a JAD: the regular file in the JAD's directory whose name
// equals, without case, the one MIDlet-Jar-URL names. 1 with `jarPath` its
// absolute path; 0 otherwise, `jarPath` unchanged except that it is emptied
// when the URL's extension lies before its separator.
int J2ME_VEXU_CheckIBPJAD(const QString& jadPath, QString& jarPath);

// The class names of the JAR's MIDlet-<n> attributes, each followed by "\n",
// allocated with calloc for the caller to free; empty when the JAR has no
// manifest (or one too large to read) or no MIDlet; null when the JAR cannot
// be opened, the manifest cannot be parsed or memory runs out.
VEXU_EXPORT char* getClassFromJar(QString jarPath);

#endif
