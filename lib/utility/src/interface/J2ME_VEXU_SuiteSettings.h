#ifndef J2ME_VEXU_SUITE_SETTINGS_H
#define J2ME_VEXU_SUITE_SETTINGS_H

#include "J2ME_VEXU_Export.h"

#include <QList>
#include <QString>

// What other programs ask about one installed suite and the two settings they
// change. Every function but the last two reads the suite's registry.txt
// through a record made for the one call. Results: 0 success; -4 the suite
// has no registry.txt; -1 or 999 no record could be made (as noted); the
// parser's code when registry.txt cannot be parsed. Out-parameters are
// written only on success unless noted.

struct J2ME_VEXU_PROP {
    QString description;  // decoded from UTF-8
    QString vendor;       // from the index line, decoded from UTF-8
    QString version;      // from the index line, as read
    int numMidlets = 0;
    QString infoUrl;      // decoded from UTF-8
    QString jarPath;      // decoded from UTF-8
};

// The AutoLaunchMode and ProtectMode flags. No record: -1.
VEXU_EXPORT int J2ME_VEXU_GetAutoLaunchMode(int suiteId, bool& autoLaunch);
VEXU_EXPORT int J2ME_VEXU_GetProtectMode(int suiteId, bool& protect);
// The same as J2ME_VEXU_GetProtectMode; no record: 999.
VEXU_EXPORT int J2ME_VEXU_IsProtected(int suiteId, bool& protect);

// Store the setting in registry.txt; an unchanged value writes nothing and
// gives 0. -2 when the rewrite fails; -13 for a profile holding CR, LF or NUL
// (nothing written). No record: 999.
VEXU_EXPORT int J2ME_VEXU_SetProtected(int suiteId, bool protect);
VEXU_EXPORT int J2ME_VEXU_SetConnectionProfile(int suiteId, const QString& profile);

// The JAD URL and the JAR path, one character per byte as stored; -4 with
// an emptied out-parameter when the value is empty. No record: -1.
VEXU_EXPORT int J2ME_VEXU_GetMidletJadUrl(int suiteId, QString& jadUrl);
VEXU_EXPORT int J2ME_VEXU_GetMidletJarPath(int suiteId, QString& jarPath);

// The name of the suite domain's CA from the suite's .ii record. Codes of
// J2ME_VEXU_GetBrintossSuiteId; -2 when the record cannot be opened; a record
// too short to hold the name gives an empty name and 0.
VEXU_EXPORT int J2ME_VEXU_GetDomainCA(int suiteId, QString& domainCA);
// Domain and signer (decoded from UTF-8) from registry.txt, then the domain
// CA name and the result of J2ME_VEXU_GetDomainCA; domain and signer stay
// filled when that fails. No record: 999.
VEXU_EXPORT int J2ME_VEXU_GetCAInfo(int suiteId, QString& domain, QString& signer, QString& domainCA);

// The data-connection profile the suite uses, in this order of preference:
// the descriptor's when the platform has it (`descriptorProfile` true), the
// stored one when the platform has it, the platform's "Java Session", the
// platform's only profile (only when the suite names a profile at all). -1
// when none applies. Both outputs are emptied first. No record: -1.
VEXU_EXPORT int J2ME_VEXU_GetConnectionProfile(int suiteId, QString& profile, bool& descriptorProfile);

// The record the property screen shows; cleared first. Also the codes of
// J2ME_VEXU_GetIndexVendorVersion. No record: 999.
VEXU_EXPORT int J2ME_VEXU_GetJavaProperties(int suiteId, J2ME_VEXU_PROP& prop);

// Appends the ID of every index line of phone memory, memory card and
// MegaSIM, in that order; a line whose first field is not a decimal ID of its
// device's range is skipped. The number appended.
VEXU_EXPORT int J2ME_VEXU_GetSuitesInformation(QList<int>& suiteIds);

#endif
