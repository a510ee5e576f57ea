#ifndef J2ME_VEXU_REGISTRY_QUERIES_H
#define J2ME_VEXU_REGISTRY_QUERIES_H

#include "J2ME_VEXU_Export.h"
#include "platform/J2ME_VEXU_OwningList.h"
#include "suite/J2ME_VEXU_MidletInfo.h"

#include <QList>
#include <QString>

// Questions about one installed suite, answered from its registry.txt (and
// for some its index line, installed JAD and JAR manifest). Nothing is kept
// between calls. Results (platform/J2ME_VEXU_Results.h): 0 success;
// J2ME_VEXU_ERR_NO_SUITE (no registry file, or an ID that no device owns);
// J2ME_VEXU_ERR_IO and J2ME_VEXU_ERR_NOT_FOUND from the registry parse (cannot
// open; no valid "Num-MIDlets"); VEXU_INSTALL_GENERAL_FAILURE or
// J2ME_VEXU_ERR_FAILED when no record can be allocated, as noted.
// Out-parameters are assigned only on success unless noted.

// The connection profile in use, the one the descriptor asked for, and the
// preferred one (UTF-8 decoded). Allocation failure J2ME_VEXU_ERR_FAILED.
VEXU_EXPORT int J2ME_VEXU_GetConnectionProfileFromReg(int suiteId, QString& profile);
VEXU_EXPORT int J2ME_VEXU_GetJadConnectionProfileFromReg(int suiteId, QString& profile);
VEXU_EXPORT int J2ME_VEXU_GetPreferConnectionProfileFromReg(int suiteId, QString& profile);
// Stores a new preferred profile. J2ME_VEXU_ERR_BAD_ARGUMENT for a profile
// holding CR, LF or NUL (nothing written); J2ME_VEXU_ERR_IO when the rewrite
// fails; 0 also when it was stored already.
VEXU_EXPORT int J2ME_VEXU_SetPreferConnectionProfileFromReg(int suiteId, QString& profile);

int J2ME_VEXU_GetDeleteNotifyUrl(int suiteId, QString& url);
// trusted 1 with the signer for a suite whose Is-Trusted is exactly "1",
// else 0 and an empty signer; jarUrl empty (not null) when there is none.
int J2ME_VEXU_GetSecurityInfo(int suiteId, int& trusted, QString& signer, QString& jarUrl);
int J2ME_VEXU_IsTrusted(int suiteId, bool& trusted);
int J2ME_VEXU_GetDeleteConfirm(int suiteId, QString& text);
int J2ME_VEXU_GetMIDletDataSize(int suiteId, int& dataSize);
// J2ME_VEXU_ERR_NOT_FOUND when the JAR path is empty (jadPath is assigned
// before that test).
VEXU_EXPORT int J2ME_VEXU_GetSimpleRegistry(int suiteId, QString& jarPath, QString& jadPath, int& heapSize);

// Paths, icon, MIDlet count and the MIDlet records. The records are handed
// over: `midlets` is cleared, then receives them and is their only owner (it
// must own them: leave its auto-delete on). J2ME_VEXU_ERR_NOT_FOUND when the JAR path, the
// permission-file path or the MIDlet count is empty; the out-parameters
// assigned before the failing test keep their values.
VEXU_EXPORT int J2ME_VEXU_GetRegistry_New(int suiteId, QString& jarPath, QString& jadPath, QString& permPath,
                                          QString& suiteIcon, int& numMidlets,
                                          J2ME_VEXU_OwningList<J2ME_VEXU_MidletInfo>& midlets);

// The forms of the exported interface table, over the two above. `flag` is
// an output that no caller reads: it is always set to 0. The MIDlet records
// come as copies; `midlets` is replaced only on success.
VEXU_EXPORT int J2ME_VEXU_GetSimpleRegistry(int suiteId, QString& jarPath, QString& jadPath, int& flag,
                                            int& heapSize);
VEXU_EXPORT int J2ME_VEXU_GetRegistry_New(int suiteId, QString& jarPath, QString& jadPath, QString& permPath,
                                          QString& suiteIcon, int& flag, int& numMidlets,
                                          QList<J2ME_VEXU_MidletInfo>& midlets);

// The installed JAD and JAR paths; false when the registry cannot be read.
bool getRealFile(int suiteId, QString& jadPath, QString& jarPath);

// Append each MIDlet's name (class name) to the list, which keeps what it
// held; the MIDlet count, 0 after a failure (the list untouched then).
int J2ME_VEXU_GetMIDlets(int suiteId, QList<QString>& names);
int J2ME_VEXU_GetMIDletClass(int suiteId, QList<QString>& classes);

// The MIDlet-Name that the installed JAD and JAR manifest agree on; 0 or -1.
VEXU_EXPORT int J2ME_VEXU_GetSuiteNameBySuiteID(int suiteId, QString& name);
// The same for given files: both names must be equal when both are present;
// one present name alone counts. 0 or -1. Names in the descriptor's byte form.
int J2ME_VEXU_GetSuiteNameFromFiles(const QString& jarPath, const QString& jadPath, QString& name);
// Name, paths and the size in bytes of the installed JAR and JAD together; 0 or -1.
int J2ME_VEXU_GetInstalledSuiteInformation(int suiteId, int& size, QString& jadPath, QString& jarPath,
                                           QString& name);
// Bytes that installing the suite of a JAD needs by its space attributes:
// program plus data space plus 20480 (kept within int); -1 when it cannot
// tell. `descriptorExists` must be 1 (the caller found the JAD file).
VEXU_EXPORT int J2ME_VEXU_GetNeedSpaceInformation(int descriptorExists, const QString& jadPath, int& programSpace,
                                                  int& dataSpace);
// The vendor (decoded from UTF-8) and the version (as read) of the suite's
// last index line; both unchanged when it has none. 0; the code of
// J2ME_VEXU_GetIndexById; -2 when the index cannot be read.
int J2ME_VEXU_GetIndexVendorVersion(int suiteId, QString& vendor, QString& version);
// What the property and permission screens show: the vendor and version from
// the index, the rest from the registry, decoded from UTF-8 (version as read).
VEXU_EXPORT int J2ME_VEXU_GetJavaProperties(int suiteId, QString& description, QString& vendor, QString& version,
                                            QString& domain, QString& signer, QString& jarPath);

#endif
