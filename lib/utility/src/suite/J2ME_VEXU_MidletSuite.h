#ifndef J2ME_VEXU_MIDLETSUITE_H
#define J2ME_VEXU_MIDLETSUITE_H

#include "J2ME_VEXU_Export.h"

class QString;
class J2ME_VEXU_SuiteProperties;

// Result of the profile library failing to list the connection profiles.
#define J2ME_VEXU_PROFILE_LIST_FAILED 1605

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
    // 904 JAR size, 905 JAD and manifest disagree, 906 bad JAD, 907 bad JAR,
    // 1605 the profile list failed, or the class check's 901, -1, -2.
    int checkSuite();

    QString* jadPath;
    J2ME_VEXU_SuiteProperties* jadProps;
    QString* jarPath;
    J2ME_VEXU_SuiteProperties* jarProps;
};

#endif
