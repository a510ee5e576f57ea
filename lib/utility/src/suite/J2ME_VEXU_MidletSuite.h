#ifndef J2ME_VEXU_MIDLETSUITE_H
#define J2ME_VEXU_MIDLETSUITE_H

#include "J2ME_VEXU_Export.h"

class QString;
class J2ME_VEXU_SuiteProperties;

// A MIDlet suite as it is handed to the installer: the JAD (may be missing)
// and the JAR, with the attributes parsed from each. The record owns all four
// members; the attribute records handed out stay the record's.
class VEXU_EXPORT J2ME_VEXU_MidletSuite {
public:
    J2ME_VEXU_MidletSuite();
    // Parses the JAD when `jadPath` is not empty and the manifest read out of
    // the JAR. It never fails as such: what went wrong shows as null or empty
    // attribute records, which checkSuite reports.
    J2ME_VEXU_MidletSuite(const QString& jarPath, const QString& jadPath);
    ~J2ME_VEXU_MidletSuite();
    J2ME_VEXU_MidletSuite(const J2ME_VEXU_MidletSuite&) = delete;
    J2ME_VEXU_MidletSuite& operator=(const J2ME_VEXU_MidletSuite&) = delete;

    J2ME_VEXU_SuiteProperties* getJadProps();
    J2ME_VEXU_SuiteProperties* getJarProps();

    // The install-time test of the pair: 0 when the phone can take the suite;
    // else a J2ME_VEXU_Results.h code: VEXU_OTA_JAR_SIZE_MISMATCH,
    // VEXU_OTA_ATTRIBUTE_MISMATCH (JAD and manifest disagree),
    // VEXU_OTA_INVALID_DESCRIPTOR, J2ME_VEXU_INVALID_JAR,
    // VEXU_INSTALL_PROFILE_LIST_FAILED, or the class check's
    // VEXU_OTA_INSUFFICIENT_MEMORY, J2ME_VEXU_ERR_NOT_FOUND (a class cannot be
    // read), J2ME_VEXU_ERR_IO (the JAR cannot be opened).
    int checkSuite();

    QString* jadPath;
    J2ME_VEXU_SuiteProperties* jadProps;
    QString* jarPath;
    J2ME_VEXU_SuiteProperties* jarProps;
};

#endif
