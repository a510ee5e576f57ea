/*
 * Answers and changes what a suite may do by combining two sources: the levels in the suite's
 * enciphered .ss file, and the domain's table with an allowed-level mask and a default level per
 * function group. Suite reads start in J2ME_VEXU_GetPermissionArray, which replaces a stored level
 * that the mask refuses with the default; the group and policy queries build on it and let a
 * group's first permission stand for the group. Changes go through rewriteSs, which deciphers,
 * patches and replaces the file. In a pair or settings row, index 0 is the mask and index 1 the
 * level.
 */
#include "J2ME_SEC_PermissionQueries.h"

#include "J2ME_SEC_Domain.h"
#include "J2ME_SEC_DomainManager.h"
#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_PolicyFile.h"
#include "J2ME_SEC_SecureFile.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "store/J2ME_VEXU_RegistryQueries.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

using P = J2ME_SEC_Permission;

constexpr int kMaxSsBytes = 1024;
// Only so much of a domain name is looked at.
constexpr int kDomainNameLength = 29;

bool validGroup(int group)
{
    return group >= 0 && group < P::numPermGroup;
}

bool validPermission(int permission)
{
    return permission >= 0 && permission < P::numPermission;
}

// The first type whose name begins the domain name, or -1.
int domainTypeOf(const QByteArray& name)
{
    // Order matters: the first entry that is a prefix wins, so a longer type name must stand
    // before one it begins with.
    for (int t = 0; J2ME_SEC_Domain::typeNames[t] != nullptr; ++t) {
        if (name.startsWith(J2ME_SEC_Domain::typeNames[t]))
            return t;
    }
    return -1;
}

// The suite's own domain name as the registry holds it; 0 or the query's code.
int suiteDomainName(int suiteId, QString& domain)
{
    QString description, vendor, version, signer, jarPath;
    return J2ME_VEXU_GetJavaProperties(suiteId, description, vendor, version, domain, signer, jarPath);
}

// Path and key text of a suite's .ss file: 0; the code of
// J2ME_VEXU_GetBrintossSuiteId; -2 no key.
int locateSs(int suiteId, QByteArray& path, QByteArray& key)
{
    QString javaHome, secureFileId;
    const int found = J2ME_VEXU_GetBrintossSuiteId(suiteId, javaHome, secureFileId);
    if (found != 0)
        return found;
    path = J2ME_VEXU_GetSecureFilePath(javaHome, secureFileId, ".ss");
    return J2ME_VEXU_GetSecureFileKey(secureFileId, key) == 0 ? 0 : J2ME_VEXU_ERR_IO;
}

// Up to kMaxSsBytes of an open file; false on a read error.
bool readSome(FILE* f, QByteArray& data)
{
    // Sized for the most that may arrive, then cut to what did: a 200-byte file leaves 200 bytes,
    // and bytes past 1024 are not read.
    data.resize(kMaxSsBytes);
    const size_t n = std::fread(data.data(), 1, static_cast<size_t>(kMaxSsBytes), f);
    if (std::ferror(f))
        return false;
    data.resize(static_cast<qsizetype>(n));
    return true;
}

// The plain record's levels when it is whole and holds the expected count.
bool levelsOf(const QByteArray& plain)
{
    int count = 0;
    return J2ME_VEXU_GetSsCount(plain, count) && count == P::numPermission;
}

// Deciphers the suite's .ss, patches its levels and replaces the file with
// the result through a new file, so that a failed write leaves the old
// record whole. Nothing is written unless the whole file reads, deciphers and
// holds 53 levels, so a refused change leaves it byte-identical.
int rewriteSs(int suiteId, const std::function<void(unsigned char* levels)>& patch)
{
    QByteArray path, key;
    const int located = locateSs(suiteId, path, key);
    if (located != 0)
        return located;
    FILE* f = std::fopen(path.constData(), "rb");
    if (f == nullptr)
        return J2ME_VEXU_ERR_IO;
    QByteArray data, plain, enciphered;
    const bool read = readSome(f, data);
    std::fclose(f);
    if (!read || J2ME_VEXU_DecryptBuffer(key, data, plain) < 0 || !levelsOf(plain))
        return J2ME_VEXU_ERR_IO;
    // patch works directly in the deciphered bytes and may touch indexes 0 to 52 only; the rest of
    // the record goes back as it was.
    patch(reinterpret_cast<unsigned char*>(plain.data()) + J2ME_VEXU_SS_LEVELS_OFFSET);
    if (J2ME_VEXU_EncryptBuffer(key, plain, enciphered) < 0)
        return J2ME_VEXU_ERR_IO;
    return J2ME_VEXU_ReplaceFile(QFile::decodeName(path), enciphered, QString(), VEXU_SECRET_MODE) == 0 ? 0 : J2ME_VEXU_ERR_IO;
}

// Policy code of a level, or -1 for a level that has none.
int policyOfLevel(unsigned char level)
{
    // Whole values are matched, not bits, so a combination such as 0x18 gives -1. Several levels
    // share a policy, so a policy does not tell which level is stored.
    switch (level) {
    case P::BLANKET:
    case P::SESSION:
    case P::DENY_SESSION:
        return VEXU_PERM_POLICY_ASK_ONCE;
    case P::ONE_SHOT:
    case P::DENY:
        return VEXU_PERM_POLICY_ASK_ALWAYS;
    case P::BLANKET_GRANTED:
        return VEXU_PERM_POLICY_NEVER_ASK;
    case P::NEVER:
    case P::USER_DENIED:
        return VEXU_PERM_POLICY_NOT_ALLOWED;
    case P::ALLOW:
        return VEXU_PERM_POLICY_ALLOWED;
    default:
        return -1;
    }
}

bool neverAsk(const char (&settings)[J2ME_SEC_GROUP_COUNT][2], int group)
{
    return static_cast<unsigned char>(settings[group][1]) == P::BLANKET_GRANTED;
}

}  // namespace

// Tells whether a level is acceptable under a domain's mask: 1 for yes, 0 for no or for a bad
// permission number. Only the messaging exception at the end depends on which permission it is.
int J2ME_VEXU_IsPermissionAllowed(int permission, unsigned char level, unsigned char allowedMask)
{
    if (!validPermission(permission))
        return 0;
    // A refusal is always acceptable.
    if (level == P::NEVER || level == P::DENY || level == P::USER_DENIED)
        return 1;
    // SESSION (0x08) under mask 0x18, which is ONE_SHOT and SESSION, passes; BLANKET (0x04) under
    // the same mask does not.
    if ((level & allowedMask) != 0)
        return 1;
    // BLANKET_GRANTED (0x02) is not itself a mask bit; it is acceptable where BLANKET may be
    // offered. DENY_SESSION below follows SESSION in the same way.
    if (level == P::BLANKET_GRANTED && (allowedMask & P::BLANKET) != 0)
        return 1;
    if (level == P::DENY_SESSION && (allowedMask & P::SESSION) != 0)
        return 1;
    // Receiving messages and the messaging connectors may be granted for good
    // wherever they may be asked for at all.
    switch (permission) {
    case J2ME_SEC_PERM_CONNECTOR_SMS:
    case J2ME_SEC_PERM_CONNECTOR_CBS:
    case J2ME_SEC_PERM_SMS_RECEIVE:
    case J2ME_SEC_PERM_CBS_RECEIVE:
    case J2ME_SEC_PERM_CONNECTOR_MMS:
    case J2ME_SEC_PERM_MMS_RECEIVE:
        // With mask 0x18, level 0x02 is accepted for these six and refused for others such as
        // HTTP.
        if (level == P::BLANKET_GRANTED && (allowedMask & (P::ONE_SHOT | P::SESSION)) != 0)
            return 1;
        break;
    default:
        break;
    }
    return 0;
}

// Fills the 53 rows of pairs from the table of one domain type. A null domainName means the
// suite's own domain from the registry; otherwise suiteId is only logged. The rows are reset
// before the table is asked for, so a failure there leaves them all NEVER.
int J2ME_VEXU_GetDomainPermissionsByIntID2(int suiteId, const char* domainName, char (*pairs)[2])
{
    SEC_LOG(VEXU_LOG_DBG, "nSuiteID=%d, sDomain=%s \n", suiteId, domainName != nullptr ? domainName : "");
    if (pairs == nullptr)
        return J2ME_VEXU_ERR_FAILED;
    QByteArray name;
    if (domainName != nullptr) {
        name = domainName;
    } else {
        QString domain;
        if (suiteDomainName(suiteId, domain) != 0) {
            SEC_LOG(VEXU_LOG_DBG, "can not get properties\n");
            return J2ME_VEXU_ERR_NO_SUITE;
        }
        name = domain.toUtf8();
    }
    name.truncate(kDomainNameLength);
    const int type = domainTypeOf(name);
    SEC_LOG(VEXU_LOG_DBG, "domainStr=%s, domainID=%d\n", name.constData(), type);
    if (type < 0)
        return J2ME_VEXU_ERR_FAILED;

    for (int i = 0; i < P::numPermission; ++i)
        pairs[i][0] = pairs[i][1] = static_cast<char>(P::NEVER);
    char table[J2ME_SEC_GROUP_COUNT][2];
    J2ME_SEC_DomainManager manager;
    if (manager.getDomainPermissions(table, type) != 0)
        return J2ME_VEXU_ERR_FAILED;
    for (int g = 0; g < P::numPermGroup; ++g) {
        for (const unsigned char* m = P::functionGroups[g]; *m != 0; ++m) {
            pairs[*m][0] = table[g][0];
            pairs[*m][1] = table[g][1];
        }
    }
    // The system's own permissions belong to no group and to no suite.
    for (int i = 0; i < 2; ++i)
        pairs[i][0] = pairs[i][1] = static_cast<char>(P::NEVER);
    return 0;
}

int J2ME_VEXU_GetDomainPermissionsByIntID(int suiteId, char (*pairs)[2])
{
    return J2ME_VEXU_GetDomainPermissionsByIntID2(suiteId, nullptr, pairs);
}

int J2ME_VEXU_GetDomainPermissionsByStrID(const char* secureFileId, char (*pairs)[2])
{
    if (secureFileId == nullptr && pairs == nullptr)
        return J2ME_VEXU_ERR_NO_SUITE;
    if (secureFileId == nullptr)
        return J2ME_VEXU_ERR_FAILED;
    const int suiteId = J2ME_VEXU_GetSuiteIDByBrintossID(QString::fromLatin1(secureFileId));
    if (suiteId < 1 || J2ME_VEXU_GetDomainPermissionsByIntID(suiteId, pairs) != 0)
        return J2ME_VEXU_ERR_FAILED;
    return 0;
}

// Failure to find the suite leaves levels as it was. After that each way out leaves 53 defined
// values, which are NEVER unless the file and the domain both answer.
int J2ME_VEXU_GetPermissionArray(int suiteId, char* levels)
{
    if (levels == nullptr)
        return J2ME_VEXU_ERR_IO;
    QString javaHome, secureFileId;
    const int found = J2ME_VEXU_GetBrintossSuiteId(suiteId, javaHome, secureFileId);
    if (found != 0)
        return found;
    std::memset(levels, P::NEVER, P::numPermission);

    QByteArray data;
    const int read =
        J2ME_SEC_ReadSmallFile(J2ME_VEXU_GetSecureFilePath(javaHome, secureFileId, ".ss").constData(), kMaxSsBytes, data);
    QByteArray key;
    if (read != 0 || J2ME_VEXU_GetSecureFileKey(secureFileId, key) != 0)
        return J2ME_VEXU_ERR_IO;

    // A damaged or miscounted file leaves every level NEVER.
    QByteArray plain;
    char pairs[P::numPermission][2];
    if (J2ME_VEXU_DecryptBuffer(key, data, plain) > 0 && levelsOf(plain) &&
        J2ME_VEXU_GetDomainPermissionsByIntID(suiteId, pairs) == 0) {
        std::memcpy(levels, plain.constData() + J2ME_VEXU_SS_LEVELS_OFFSET, P::numPermission);
        for (int i = 0; i < P::numPermission; ++i) {
            // For a stored 0x04 under mask 0x18 with default 0x10, the caller gets 0x10. Only the
            // answer is corrected; the file keeps its level.
            if (!J2ME_VEXU_IsPermissionAllowed(i, static_cast<unsigned char>(levels[i]),
                                               static_cast<unsigned char>(pairs[i][0])))
                levels[i] = pairs[i][1];
        }
    }
    return 0;
}

char J2ME_VEXU_GetPermission(int suiteId, int permission)
{
    char levels[P::numPermission];
    // Failure reads as a refusal by the user. 0x80 may be negative as a char, so compare it
    // through unsigned char.
    if (!validPermission(permission) || J2ME_VEXU_GetPermissionArray(suiteId, levels) != 0)
        return static_cast<char>(P::USER_DENIED);
    return levels[permission];
}

// Starts from the domain's table and overwrites a group's level with what the suite holds.
// settings is untouched if the suite's levels or the domain type cannot be had.
int J2ME_VEXU_GetPermsettings(int suiteId, QString domainName, char (&settings)[J2ME_SEC_GROUP_COUNT][2])
{
    char levels[P::numPermission];
    if (J2ME_VEXU_GetPermissionArray(suiteId, levels) != 0)
        return J2ME_VEXU_ERR_IO;
    const int type = domainTypeOf(domainName.toUtf8());
    if (type < 0)
        return J2ME_VEXU_ERR_NO_SUITE;
    J2ME_SEC_DomainManager manager;
    if (manager.getDomainPermissions(settings, type) != 0)
        return J2ME_VEXU_ERR_FAILED;
    for (int g = 0; g < P::numPermGroup; ++g) {
        // The group setters write all members alike, but J2ME_VEXU_SetPermission changes one; a
        // group then still shows its first member's level.
        const int first = P::functionGroups[g][0];
        const unsigned char level = static_cast<unsigned char>(levels[first]);
        // A stored NEVER does not count as a setting here, so the domain's default stays in the
        // row.
        if (level != P::NEVER &&
            J2ME_VEXU_IsPermissionAllowed(first, level, static_cast<unsigned char>(settings[g][0])))
            settings[g][1] = static_cast<char>(level);
    }
    return 0;
}

int J2ME_VEXU_GetPermsettings(int suiteId, char (&settings)[J2ME_SEC_GROUP_COUNT][2])
{
    QString domain;
    int result = suiteDomainName(suiteId, domain);
    if (result != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error: J2ME_VEXU_GetJavaProperties() returns %d\n\n", result);
        return J2ME_VEXU_ERR_FAILED;
    }
    result = J2ME_VEXU_GetPermsettings(suiteId, domain, settings);
    if (result != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error: J2ME_VEXU_GetPermsettings() returns %d\n\n", result);
        return J2ME_VEXU_ERR_FAILED;
    }
    return 0;
}

// Stops at the first level that has no policy. The groups before it are already written by then,
// so use the array only when the result is 0.
int J2ME_VEXU_GetPermPolicies(int suiteId, char (&policies)[J2ME_SEC_GROUP_COUNT])
{
    char settings[J2ME_SEC_GROUP_COUNT][2];
    if (J2ME_VEXU_GetPermsettings(suiteId, settings) != 0)
        return J2ME_VEXU_ERR_FAILED;
    for (int g = 0; g < P::numPermGroup; ++g) {
        const int policy = policyOfLevel(static_cast<unsigned char>(settings[g][1]));
        if (policy < 0)
            return J2ME_VEXU_ERR_FAILED;
        policies[g] = static_cast<char>(policy);
    }
    return 0;
}

int J2ME_VEXU_GetPermPolicy(int suiteId, int group, int& policy)
{
    char settings[J2ME_SEC_GROUP_COUNT][2];
    if (!validGroup(group) || J2ME_VEXU_GetPermsettings(suiteId, settings) != 0)
        return J2ME_VEXU_ERR_FAILED;
    const int code = policyOfLevel(static_cast<unsigned char>(settings[group][1]));
    if (code < 0)
        return J2ME_VEXU_ERR_FAILED;
    policy = code;
    return 0;
}

// Turns a policy into one level and writes it to each member of the group. The level is not held
// against the domain's mask here; J2ME_VEXU_GetPermissionArray does that on later reads.
int J2ME_VEXU_SetPermPolicy(int suiteId, int group, int policy)
{
    if (!validGroup(group) || policy < VEXU_PERM_POLICY_ASK_ONCE || policy > VEXU_PERM_POLICY_NOT_ALLOWED)
        return J2ME_VEXU_ERR_FAILED;
    unsigned char level = P::NEVER;
    switch (policy) {
    case VEXU_PERM_POLICY_ASK_ONCE: {
        char settings[J2ME_SEC_GROUP_COUNT][2];
        if (J2ME_VEXU_GetPermsettings(suiteId, settings) != 0)
            return J2ME_VEXU_ERR_FAILED;
        // Mask 0x1C includes BLANKET and gives 0x04; mask 0x18 does not and gives SESSION, 0x08.
        // Both read back as ask-once.
        level = (static_cast<unsigned char>(settings[group][0]) & P::BLANKET) != 0 ? P::BLANKET : P::SESSION;
        break;
    }
    case VEXU_PERM_POLICY_ASK_ALWAYS:
        level = P::ONE_SHOT;
        break;
    case VEXU_PERM_POLICY_NEVER_ASK:
        level = P::BLANKET_GRANTED;
        break;
    default:
        // USER_DENIED rather than NEVER: J2ME_VEXU_GetPermsettings passes over NEVER and would
        // show the domain's default level instead of the refusal.
        level = P::USER_DENIED;
        break;
    }
    const int result = rewriteSs(suiteId, [&](unsigned char* levels) {
        for (const unsigned char* m = P::functionGroups[group]; *m != 0; ++m)
            levels[*m] = level;
    });
    return result == 0 ? 0 : J2ME_VEXU_ERR_FAILED;
}

// settings needs 13 rows, and only the level at index 1 of each is stored. Permissions in no group
// keep their stored levels.
int J2ME_VEXU_SetPermsettings(int suiteId, const char (*settings)[2])
{
    if (settings == nullptr)
        return J2ME_VEXU_ERR_IO;
    return rewriteSs(suiteId, [&](unsigned char* levels) {
        for (int g = 0; g < P::numPermGroup; ++g) {
            for (const unsigned char* m = P::functionGroups[g]; *m != 0; ++m)
                levels[*m] = static_cast<unsigned char>(settings[g][1]);
        }
    });
}

// Checks the level against the domain before touching the file: -13 for a bad group or a level the
// domain does not allow, -2 when the domain's pairs cannot be had, otherwise the result of the
// rewrite.
int J2ME_VEXU_SetGroupPermsetting(int suiteId, int group, unsigned char level)
{
    if (!validGroup(group))
        return -13;
    char pairs[P::numPermission][2];
    if (J2ME_VEXU_GetDomainPermissionsByIntID(suiteId, pairs) != 0)
        return -2;
    // The group's first permission carries the group's mask, as in the reads.
    const int first = P::functionGroups[group][0];
    if (!J2ME_VEXU_IsPermissionAllowed(first, level, static_cast<unsigned char>(pairs[first][0])))
        return -13;
    return rewriteSs(suiteId, [&](unsigned char* levels) {
        for (const unsigned char* m = P::functionGroups[group]; *m != 0; ++m)
            levels[*m] = level;
    });
}

// A refused level is not an error: the call still returns 0 if the file could be rewritten. Under
// mask 0x18 with default 0x10, asking for 0x04 keeps a stored 0x08 but turns a stored 0x04 into
// 0x10.
int J2ME_VEXU_SetPermission(int suiteId, int permission, unsigned char level)
{
    if (!validPermission(permission))
        return J2ME_VEXU_ERR_IO;
    char pairs[P::numPermission][2];
    const bool havePairs = J2ME_VEXU_GetDomainPermissionsByIntID(suiteId, pairs) == 0;
    return rewriteSs(suiteId, [&](unsigned char* levels) {
        // pairs may be unset here, so it must not be read; the levels go back unchanged.
        if (!havePairs)
            return;
        const unsigned char mask = static_cast<unsigned char>(pairs[permission][0]);
        if (J2ME_VEXU_IsPermissionAllowed(permission, level, mask))
            levels[permission] = level;
        else if (!J2ME_VEXU_IsPermissionAllowed(permission, levels[permission], mask))
            levels[permission] = static_cast<unsigned char>(pairs[permission][1]);
    });
}

// Judges a policy before it is set and changes nothing in the file: result 0 means no objection, 1
// two groups that would both never ask, 4 a policy that shuts the group off.
int J2ME_VEXU_CheckPermsettings(int suiteId, int group, int policy, int& result)
{
    result = 0;
    char settings[J2ME_SEC_GROUP_COUNT][2];
    if (!validGroup(group) || J2ME_VEXU_GetPermsettings(suiteId, settings) != 0)
        return J2ME_VEXU_ERR_IO;
    const bool connecting = group == J2ME_SEC_GROUP_NET_ACCESS || group == J2ME_SEC_GROUP_MESSAGING ||
                            group == J2ME_SEC_GROUP_LOCAL_CONNECTIVITY;
    // NEVER_ASK for the network group gives 1 if reading user data already holds 0x02, and the
    // same the other way round.
    const bool personal = group == J2ME_SEC_GROUP_MULTIMEDIA_RECORDING || group == J2ME_SEC_GROUP_READ_USER_DATA;
    // Never asking on both sides would let the suite read personal data and
    // send it away without the user seeing anything.
    if (policy == VEXU_PERM_POLICY_NEVER_ASK &&
        ((connecting && (neverAsk(settings, J2ME_SEC_GROUP_MULTIMEDIA_RECORDING) ||
                         neverAsk(settings, J2ME_SEC_GROUP_READ_USER_DATA))) ||
         (personal && (neverAsk(settings, J2ME_SEC_GROUP_NET_ACCESS) || neverAsk(settings, J2ME_SEC_GROUP_MESSAGING) ||
                       neverAsk(settings, J2ME_SEC_GROUP_LOCAL_CONNECTIVITY)))))
        result = 1;
    else if (policy == VEXU_PERM_POLICY_NOT_ALLOWED)
        result = 4;
    return 0;
}

// The same kind of test for network access and auto invocation: conflict becomes true when one is
// to never ask while the other already does. Other groups leave it false.
int J2ME_VEXU_CheckPermisionForNeverAsk(int suiteId, int group, int policy, bool& conflict)
{
    conflict = false;
    char settings[J2ME_SEC_GROUP_COUNT][2];
    if (!validGroup(group) || J2ME_VEXU_GetPermsettings(suiteId, settings) != 0)
        return J2ME_VEXU_ERR_IO;
    if (policy == VEXU_PERM_POLICY_NEVER_ASK &&
        ((group == J2ME_SEC_GROUP_NET_ACCESS && neverAsk(settings, J2ME_SEC_GROUP_AUTO_INVOCATION)) ||
         (group == J2ME_SEC_GROUP_AUTO_INVOCATION && neverAsk(settings, J2ME_SEC_GROUP_NET_ACCESS))))
        conflict = true;
    return 0;
}
