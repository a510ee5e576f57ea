#ifndef J2ME_VEXU_SUITE_RECORDS_H
#define J2ME_VEXU_SUITE_RECORDS_H

#include <QByteArray>
#include <QString>

#include "platform/J2ME_VEXU_NewFile.h"

#include <cstdio>

// The small binary records beside an installed suite's JAR, and the values of
// one install that go into them:
//   .ii  where JAR and JAD came from, the domain's names, the trusted byte:
//        four length-prefixed UTF-16 strings (jarUrl, jadUrl, domainCaName,
//        domainName) and one byte 1/0, nothing else; not enciphered.
//   .ss  the current level of every permission, enciphered: plain 62 bytes
//        (pushLevel, count 53 as 32-bit little-endian, the 53 levels,
//        ssReserved as 32-bit little-endian), 63 in the file.
//   .rh  the 20-byte root-key hash of a trusted suite's domain, enciphered (21).
// The key of .ss and .rh comes from the suite's secure-file identifier: the
// one in secureFileId when it is set, else the one of the suite's index line.
//
// The install transaction holds these fields and calls the writers after
// registry.txt and before the index line, which lists the suite only once its
// records are whole: writeIiFile, writeSsFile, and writeRhFile only when
// rootKeyHash is present; the first failure fails the install.
class J2ME_VEXU_SuiteRecords {
public:
    QString jarUrl;        // null for a preload
    QString jadUrl;
    QString javaHome;      // of the target device
    bool isUpdate = false;
    int isTrusted = 0;
    int suiteId = -1;
    int oldSuiteId = -1;
    QString iiPath;
    QString ssPath;
    QString rhPath;
    QString secureFileId;  // the identifier the index line will hold; empty: read the line
    QString domainName;    // the domain type's name, "Untrusted" for instance
    QString domainCaName;  // the domain's own name
    QByteArray rootKeyHash;  // 20 bytes, or empty when the suite has none
    unsigned char pushLevel = 0;  // a copy of permissions[J2ME_SEC_PERM_PUSH_REGISTRY]
    unsigned char* permissions;   // owned: J2ME_SEC_Permission::numPermission levels
    quint32 ssReserved = 0;

    // permissions all NEVER.
    J2ME_VEXU_SuiteRecords();
    ~J2ME_VEXU_SuiteRecords();
    J2ME_VEXU_SuiteRecords(const J2ME_VEXU_SuiteRecords&) = delete;
    J2ME_VEXU_SuiteRecords& operator=(const J2ME_VEXU_SuiteRecords&) = delete;

    // Records of a preloaded suite (under <javaHome>/SystemApps) are synced to
    // storage before they are closed.
    // 0, or -2 when the file cannot be written or synced.
    int writeIiFile();
    // 0, or -2 (the file is left empty when it was opened).
    int writeSsFile();
    // 0; -1 without a 20-byte rootKeyHash; -2.
    int writeRhFile();
    // The stored levels of an installed suite into permissions: 0 (permissions
    // unchanged when the stored count is not 53); -4 negative ID; -2 no index
    // line, file, key, or a damaged file.
    int readSsFile(int suiteId);
    // On update within the same domain, the old version's levels that the user
    // chose survive into permissions; those the domain fixed (NEVER, ALLOW)
    // come from the new version, and what the new version does not request
    // (NEVER) stays NEVER. 0 also when nothing is to be done; -1 no memory;
    // -2 the old domain or record cannot be read.
    int keepUserGrantPermissionWhenUpdate(int oldSuiteId);

protected:
    // A record written through `f` put in place: flush, the preload's sync,
    // close and rename over its path; 0 or -2 (the record not in place).
    int finish(J2ME_VEXU_NewFile& f, const QString& path) const;
};

#endif
