#ifndef J2ME_SEC_DOMAIN_MANAGER_H
#define J2ME_SEC_DOMAIN_MANAGER_H

#include "J2ME_SEC_Domain.h"
#include "J2ME_SEC_Permission.h"

#include <QByteArray>

class J2ME_SEC_Base64;
struct CM_SEC_ROOT_CERT_LIST_T;

// Per domain type and function group (in group order): byte 0 the allowed
// level mask, byte 1 the default level.
typedef char J2ME_SEC_GROUP_LEVELS_T[J2ME_SEC_GROUP_COUNT][2];

// Length of every policy path buffer, terminating 0 included.
constexpr int J2ME_SEC_POLICY_PATH_SIZE = 256;

// The phone's protection domains and the function-group tables, both taken
// from the device policy _devdomain.txt (under $J2ME_POLICY_DIR/.policy) or
// from the system's sealed copies under $J2ME_SECURITY_DIR/.policy:
//   ._policy.txt + ._hmac.txt          the saved domain list and its keyed digest
//   ._permission.dat + ._perhmac.dat   the seven group tables and their keyed digest
//   ._devdomainHC.txt                  plain SHA-1 of _devdomain.txt when both
//                                      copies were last rebuilt from it
// Made with new for one verification, root check or table query, then deleted;
// the group tables are process-wide and outlive it.
class J2ME_SEC_DomainManager {
public:
    J2ME_SEC_Domain* domainList;  // owned; null until init
    char* devDomainFile;          // owned path buffers, J2ME_SEC_POLICY_PATH_SIZE bytes
    char* devDomainHCFile;
    char* policyFile;
    char* hmacFile;
    char* permissionFile;
    char* perhmacFile;

    // The built-in table of each domain type; 2, 3 and 6 share one.
    static const J2ME_SEC_GROUP_LEVELS_T* const defaultGroupTables[J2ME_SEC_DOMAIN_TYPE_COUNT];

    J2ME_SEC_DomainManager();
    ~J2ME_SEC_DomainManager();
    J2ME_SEC_DomainManager(const J2ME_SEC_DomainManager&) = delete;
    J2ME_SEC_DomainManager& operator=(const J2ME_SEC_DomainManager&) = delete;

    // Paths and the .policy directory (mode 0770) of the security directory;
    // 0, or -1 (a variable unset, a path that would not fit, no directory).
    int setPaths();
    // 0 unchanged, 1 changed (new or changed _devdomain.txt, or no
    // ._policy.txt), -1 no device file or a failure. Only looks: the new
    // digest is recorded by commitDevDomainDigest once both copies are rebuilt.
    int isDevDomainChanged();
    // Records the device file's digest taken by the last isDevDomainChanged
    // (written only when it differs from what is recorded); 0, or -1.
    int commitDevDomainDigest();

    // 0 ready; 1 ._policy.txt fails its digest; -1 any other failure.
    int init();
    // Appends the domains of _devdomain.txt to the list; 0, or -1.
    int loadDevDomain();
    // Mode 0 rewrites ._policy.txt (mode 0660), mode 1 appends, then seals it
    // with saveHmac; 0, 1 open, write or seal failure, -1 other mode.
    int savePolicy(int mode);
    // Keyed digest of ._policy.txt into ._hmac.txt (mode 0660); 0 or 1.
    int saveHmac();
    // 0 when ._hmac.txt holds the keyed digest of ._policy.txt, else 1.
    int verifyPolicy();
    // Root enabled states from the platform's phone and SIM root lists; 0, or
    // -1 when the phone's list cannot be had.
    int setDomainStatus();
    // The first phone or SIM root (kind 2 or 3) of `list` whose text is
    // exactly rootText: 0 and status 1 enabled or 0 disabled; -1 no match.
    int findMatchedCert(J2ME_SEC_Base64* rootText, CM_SEC_ROOT_CERT_LIST_T* list, int& status);

    // The group table of a domain type into out, loading the tables first
    // when this process has none; 0, or -1.
    int getDomainPermissions(char out[J2ME_SEC_GROUP_COUNT][2], int type);
    // Tables from the device file's "domaintype: " sections, built-in tables
    // for the types it leaves out; 0, 1 no device file, -1 no paths.
    int parseDevDomainGroups();
    // Tables from ._permission.dat after its digest check; 0, or 1 (the
    // tables then stay as they were).
    int loadPermissionTables();
    // Tables to ._permission.dat and its digest to ._perhmac.dat (mode 0660);
    // 0, 1 a file error, -1 no tables.
    int savePermissionTables();

    // Whether this process holds group tables.
    static bool groupTablesLoaded();
    // Forgets this process's group tables so that the next user loads them.
    static void clearGroupTables();

private:
    // Makes sure the process's tables hold the device file as this manager
    // saw it (devDomainDigest), rebuilding and saving them when not; 0 or -1.
    int ensureGroupTables(int changed);

    // Plain SHA-1 of _devdomain.txt as the last isDevDomainChanged read it,
    // and whether it differs from the recorded one.
    QByteArray devDomainDigest;
    bool devDigestDiffers = false;
};

#endif
