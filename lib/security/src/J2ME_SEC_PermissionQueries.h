#ifndef J2ME_SEC_PERMISSION_QUERIES_H
#define J2ME_SEC_PERMISSION_QUERIES_H

#include "J2ME_SEC_Permission.h"
#include "J2ME_VEXU_Export.h"

#include <QString>

// Questions about, and changes of, the permission levels of installed suites.
// A suite's current levels live in its enciphered .ss file; the allowed masks
// and defaults come from its domain's function-group tables. Every read checks
// each stored level against the domain: what the domain does not accept reads
// as the domain's default. A damaged .ss reads as all NEVER, so the suite has
// no permission; the setters refuse it without touching the file.
//
// Group indexes are J2ME_SEC_FUNCTION_GROUP_T and permission indexes
// J2ME_SEC_PERMISSION_T values; anything else gives the function's failure
// result and touches nothing.

// How the user sees one group's current level.
enum VEXU_PERM_POLICY_T {
    VEXU_PERM_POLICY_ASK_ONCE = 0,     // BLANKET, SESSION, DENY_SESSION
    VEXU_PERM_POLICY_ASK_ALWAYS = 1,   // ONE_SHOT, DENY
    VEXU_PERM_POLICY_NEVER_ASK = 2,    // BLANKET_GRANTED
    VEXU_PERM_POLICY_NOT_ALLOWED = 3,  // NEVER, USER_DENIED
    VEXU_PERM_POLICY_ALLOWED = 4,      // ALLOW; cannot be set
};

// The 53 levels, each accepted by the domain or replaced by its default; 0
// (all NEVER for a damaged file); -2 file, key or null `levels`; the code of
// J2ME_VEXU_GetBrintossSuiteId.
VEXU_EXPORT int J2ME_VEXU_GetPermissionArray(int suiteId, char* levels);
// One level of that; USER_DENIED when it cannot be had.
VEXU_EXPORT char J2ME_VEXU_GetPermission(int suiteId, int permission);
// Per group the domain's allowed mask and the suite's current level (the
// domain default where the stored level is NEVER or not accepted); 0; -2
// levels unreadable; -4 unknown domain name; -1 no group table.
VEXU_EXPORT int J2ME_VEXU_GetPermsettings(int suiteId, QString domainName, char (&settings)[J2ME_SEC_GROUP_COUNT][2]);
// The same in the suite's own domain; 0 or -1.
VEXU_EXPORT int J2ME_VEXU_GetPermsettings(int suiteId, char (&settings)[J2ME_SEC_GROUP_COUNT][2]);
// Policy codes of every group; 0 or -1 (a level outside the codes stops the
// call, the groups before it written).
VEXU_EXPORT int J2ME_VEXU_GetPermPolicies(int suiteId, char (&policies)[J2ME_SEC_GROUP_COUNT]);
VEXU_EXPORT int J2ME_VEXU_GetPermPolicy(int suiteId, int group, int& policy);
// Writes the level of policy 0..3 into every permission of the group; 0 or -1.
VEXU_EXPORT int J2ME_VEXU_SetPermPolicy(int suiteId, int group, int policy);
// The warning a choice calls for: 1 never-ask for a connecting group while a
// personal-data group is never-ask (or the other way round), 4 not allowed,
// else 0; 0 or -2.
VEXU_EXPORT int J2ME_VEXU_CheckPermsettings(int suiteId, int group, int policy, int& result);
// Whether never-ask for Net Access or Application Auto Invocation clashes
// with the other at never-ask; 0 or -2.
VEXU_EXPORT int J2ME_VEXU_CheckPermisionForNeverAsk(int suiteId, int group, int policy, bool& conflict);

extern "C" {
// 1 when a domain with that allowed mask accepts the level for the permission.
VEXU_EXPORT int J2ME_VEXU_IsPermissionAllowed(int permission, unsigned char level, unsigned char allowedMask);
// (allowed mask, default level) of the 53 permissions in the named domain,
// or the suite's own one when `domainName` is null; 0; -1 unknown domain,
// null `pairs` or no group table; -4 suite properties unreadable.
VEXU_EXPORT int J2ME_VEXU_GetDomainPermissionsByIntID2(int suiteId, const char* domainName, char (*pairs)[2]);
// The same for the suite of a secure-file identifier; 0; -1 no such suite or
// a failure; -4 both arguments null.
VEXU_EXPORT int J2ME_VEXU_GetDomainPermissionsByStrID(const char* secureFileId, char (*pairs)[2]);
}

int J2ME_VEXU_GetDomainPermissionsByIntID(int suiteId, char (*pairs)[2]);
// Each group's second byte into every permission of the group; 0; -2 file,
// key, cipher or null `settings`; the code of J2ME_VEXU_GetBrintossSuiteId.
int J2ME_VEXU_SetPermsettings(int suiteId, const char (*settings)[2]);
// Writes `level` into every permission of one group, leaving every other
// group as stored, so a change of one group grants nothing else. 0; -13 no
// such group, or a level the suite's domain does not accept for the group
// (nothing written); -2 file, key, cipher or domain unreadable; the code of
// J2ME_VEXU_GetBrintossSuiteId.
int J2ME_VEXU_SetGroupPermsetting(int suiteId, int group, unsigned char level);
// Stores `level` when the domain accepts it; otherwise puts a stored level
// that the domain does not accept back to the default. 0; -2; the code of
// J2ME_VEXU_GetBrintossSuiteId.
int J2ME_VEXU_SetPermission(int suiteId, int permission, unsigned char level);

#endif
