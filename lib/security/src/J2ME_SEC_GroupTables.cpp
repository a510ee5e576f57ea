// The function-group tables of the domain types: built-in, parsed from the
// device policy's "domaintype: " sections, or loaded from ._permission.dat;
// held once per process. Also the permission set of a domain type.
#include "J2ME_SEC_DomainManager.h"

#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_PolicyFile.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

using P = J2ME_SEC_Permission;
constexpr char O = P::ONE_SHOT;
constexpr char S = P::SESSION;
constexpr char B = P::BLANKET;
constexpr char A = P::ALLOW;
constexpr char N = P::NEVER;

constexpr int kGroups = P::numPermGroup;
constexpr int kTableSize = kGroups * 2;
constexpr int kTablesFileSize = J2ME_SEC_DOMAIN_TYPE_COUNT * kTableSize;
static_assert(sizeof(J2ME_SEC_GROUP_LEVELS_T) == kTableSize, "a stored table is 13 pairs");
static_assert(kTablesFileSize == 182, "._permission.dat holds seven tables");

// Built-in tables, in group order: Phone Call, Net Access, Messaging,
// Application Auto Invocation, Local Connectivity, Multimedia Recording,
// Read User Data Access, Write User Data Access, Location Based Service,
// Smart Card Communication, Authentication, Universal SIM App Toolkit, DRM.
const J2ME_SEC_GROUP_LEVELS_T kManufacturer = {
    {A, A}, {A, A}, {A, A}, {A, A}, {A, A}, {A, A}, {A, A},
    {A, A}, {A, A}, {A, A}, {A, A}, {N, N}, {A, A}};
const J2ME_SEC_GROUP_LEVELS_T kOperator = {
    {A, A}, {A, A}, {A, A}, {A, A}, {A, A}, {A, A}, {A, A},
    {A, A}, {A, A}, {A, A}, {A, A}, {A, A}, {N, N}};
const J2ME_SEC_GROUP_LEVELS_T kTrusted = {
    {O, O},         {O | S | B, S}, {O, O},         {O | S | B, S}, {S | B, S},
    {S | B, S},     {O | S | B, O}, {O | S | B, O}, {O | S | B, O}, {S | B, S},
    {S | B, S},     {N, N},         {N, N}};
const J2ME_SEC_GROUP_LEVELS_T kUntrusted = {
    {O, O}, {O | S, S}, {O, O}, {O | S, S}, {S | B, S}, {O | S, O}, {N, N},
    {O, O}, {O, O},     {N, N}, {N, N},     {N, N},     {N, N}};
const J2ME_SEC_GROUP_LEVELS_T kDevAllowed = {
    {A, A}, {A, A}, {A, A}, {A, A}, {A, A}, {A, A}, {A, A},
    {A, A}, {A, A}, {A, A}, {A, A}, {N, N}, {N, N}};

// Storage of the process's tables: the two Trusted Third Party types share
// one block, so they always agree.
constexpr int kBlockOfType[J2ME_SEC_DOMAIN_TYPE_COUNT] = {0, 1, 2, 2, 3, 4, 5};
J2ME_SEC_GROUP_LEVELS_T g_blocks[6];
// Per type its table, null until loaded; loaded means type 0 is set.
J2ME_SEC_GROUP_LEVELS_T* g_tables[J2ME_SEC_DOMAIN_TYPE_COUNT];
// Plain digest of the device file the tables stand for.
QByteArray& tablesSource()
{
    static QByteArray source;
    return source;
}

void startTable(int type)
{
    J2ME_SEC_GROUP_LEVELS_T* block = &g_blocks[kBlockOfType[type]];
    std::memset(*block, P::NEVER, sizeof *block);
    g_tables[type] = block;
    if (type == J2ME_SEC_DOMAIN_TRUSTED_PHONE)
        g_tables[J2ME_SEC_DOMAIN_TRUSTED_SIM] = block;
}

bool startsWith(const QByteArray& text, int at, const char* word)
{
    const int n = static_cast<int>(std::strlen(word));
    return at >= 0 && at + n <= text.size() && std::memcmp(text.constData() + at, word, n) == 0;
}

// A level word at `at`: ALLOW, BLANKET, SESSION or ONE_SHOT, else -1.
int levelWord(const QByteArray& text, int at)
{
    if (startsWith(text, at, P::allow))
        return P::ALLOW;
    if (startsWith(text, at, P::blanket))
        return P::BLANKET;
    if (startsWith(text, at, P::session))
        return P::SESSION;
    if (startsWith(text, at, P::oneshot))
        return P::ONE_SHOT;
    return -1;
}

// One group line: "<group>: <level>, <level>, ..., (<default>)". False when
// it opens a default with "(" and never closes it.
bool parseGroupLine(const QByteArray& line, char& mask, char& dflt)
{
    mask = P::NEVER;
    dflt = P::NEVER;
    const int open = line.indexOf(P::leftbrace);
    if (open < 0)
        return true;
    if (line.indexOf(P::rightbrace) < 0)
        return false;
    const int level = levelWord(line, open + 1);
    if (level >= 0)
        dflt = static_cast<char>(level);

    const int colon = line.indexOf(P::colon);
    if (colon < 0)
        return true;
    const int commaLength = static_cast<int>(std::strlen(P::comma));
    int at = colon + static_cast<int>(std::strlen(P::colon));
    int levels = P::NEVER;
    // Each item ends at the next ", "; the list ends where the default in
    // parentheses begins. A list that runs out of ", " first grants nothing.
    while (at < open - 1) {
        const int end = line.indexOf(P::comma, at);
        if (end < 0) {
            levels = P::NEVER;
            break;
        }
        const int word = levelWord(line, at);
        if (word >= 0)
            levels |= word;
        else if (!startsWith(line, at, P::no))
            levels = P::NEVER;
        at = end + commaLength;
    }
    mask = static_cast<char>(levels);
    return true;
}

// "domaintype: <decimal>" gives the type, or -1 for a number outside 0..6
// or anything that is not a number.
int sectionType(const QByteArray& line, int at)
{
    const QByteArray rest = line.mid(at).trimmed();
    bool ok = false;
    const int type = rest.toInt(&ok, 10);
    return ok && type >= 0 && type < J2ME_SEC_DOMAIN_TYPE_COUNT ? type : J2ME_VEXU_ERR_FAILED;
}

}  // namespace

const J2ME_SEC_GROUP_LEVELS_T* const J2ME_SEC_DomainManager::defaultGroupTables[J2ME_SEC_DOMAIN_TYPE_COUNT] = {
    &kManufacturer, &kOperator, &kTrusted, &kTrusted, &kUntrusted, &kDevAllowed, &kTrusted};

bool J2ME_SEC_DomainManager::groupTablesLoaded()
{
    return g_tables[0] != nullptr;
}

void J2ME_SEC_DomainManager::clearGroupTables()
{
    for (auto& table : g_tables)
        table = nullptr;
    tablesSource().clear();
}

int J2ME_SEC_DomainManager::ensureGroupTables(int changed)
{
    if (changed == 0) {
        if (groupTablesLoaded())
            return 0;
        if (loadPermissionTables() != 0)
            return J2ME_VEXU_ERR_FAILED;
        tablesSource() = devDomainDigest;
        return 0;
    }
    // Tables built from this very device file (by an earlier query of the
    // process) are already saved; anything else is rebuilt, so that the
    // domains and the saved tables stand for the same device file.
    if (groupTablesLoaded() && !devDomainDigest.isEmpty() && tablesSource() == devDomainDigest)
        return 0;
    clearGroupTables();
    if (parseDevDomainGroups() != 0 || savePermissionTables() != 0) {
        clearGroupTables();
        return J2ME_VEXU_ERR_FAILED;
    }
    tablesSource() = devDomainDigest;
    return 0;
}

int J2ME_SEC_DomainManager::getDomainPermissions(char out[J2ME_SEC_GROUP_COUNT][2], int type)
{
    if (!groupTablesLoaded()) {
        if (setPaths() != 0)
            return J2ME_VEXU_ERR_FAILED;
        // Anything but "unchanged" reads the device file: when the change
        // test itself fails (a short digest file) the device file may still
        // be there to give the tables.
        const int changed = isDevDomainChanged();
        if (ensureGroupTables(changed == 0 ? 0 : 1) != 0)
            return J2ME_VEXU_ERR_FAILED;
    }
    if (type < 0 || type >= J2ME_SEC_DOMAIN_TYPE_COUNT)
        return J2ME_VEXU_ERR_FAILED;
    const J2ME_SEC_GROUP_LEVELS_T& table = *g_tables[type];
    for (int g = 0; g < kGroups; ++g) {
        out[g][0] = table[g][0];
        out[g][1] = table[g][1];
    }
    return 0;
}

int J2ME_SEC_DomainManager::parseDevDomainGroups()
{
    if (devDomainFile == nullptr && setPaths() != 0)
        return J2ME_VEXU_ERR_FAILED;
    FILE* f = std::fopen(devDomainFile, "rb");
    if (f == nullptr)
        return 1;

    const char* const sectionWord = "domaintype: ";
    const int sectionWordLength = static_cast<int>(std::strlen(sectionWord));
    int type = -1;  // the open section's type, -1 outside or in an ignored one
    QByteArray line;
    while (J2ME_SEC_ReadPolicyLine(f, line)) {
        if (line.startsWith(sectionWord)) {
            type = sectionType(line, sectionWordLength);
            continue;
        }
        if (type < 0)
            continue;
        int group = -1;
        for (int g = 0; g < kGroups; ++g) {
            if (line.startsWith(P::functionGroupNames[g])) {
                group = g;
                break;
            }
        }
        if (group < 0)
            continue;
        char mask = P::NEVER;
        char dflt = P::NEVER;
        if (!parseGroupLine(line, mask, dflt))
            break;
        if (g_tables[type] == nullptr)
            startTable(type);
        (*g_tables[type])[group][0] = mask;
        (*g_tables[type])[group][1] = dflt;
    }
    std::fclose(f);

    for (int t = 0; t < J2ME_SEC_DOMAIN_TYPE_COUNT; ++t) {
        if (g_tables[t] != nullptr)
            continue;
        J2ME_SEC_GROUP_LEVELS_T* block = &g_blocks[kBlockOfType[t]];
        std::memcpy(*block, *defaultGroupTables[t], sizeof *block);
        g_tables[t] = block;
    }
    return 0;
}

int J2ME_SEC_DomainManager::loadPermissionTables()
{
    const QByteArray digest = J2ME_SEC_PolicyDigest(permissionFile);
    if (digest.isEmpty())
        return 1;
    QByteArray stored;
    if (J2ME_SEC_ReadDigestFile(perhmacFile, stored) != 0 || stored != digest)
        return 1;

    QByteArray tables;
    const int read = J2ME_SEC_ReadSmallFile(permissionFile, kTablesFileSize, tables);
    if (read == 1)
        return 1;
    if (read != 0 || tables.size() != kTablesFileSize) {
        // Tables only take effect whole: a short file leaves them unloaded.
        SEC_LOG(VEXU_LOG_ERROR, "Error occurs when writing %s!\n", permissionFile);
        return 1;
    }
    for (int t = 0; t < J2ME_SEC_DOMAIN_TYPE_COUNT; ++t) {
        J2ME_SEC_GROUP_LEVELS_T* block = &g_blocks[kBlockOfType[t]];
        std::memcpy(*block, tables.constData() + t * kTableSize, kTableSize);
        g_tables[t] = block;
    }
    return 0;
}

int J2ME_SEC_DomainManager::savePermissionTables()
{
    if (!groupTablesLoaded())
        return J2ME_VEXU_ERR_FAILED;
    J2ME_VEXU_NewFile tables = J2ME_SEC_CreatePolicyFile(permissionFile);
    if (!tables.isOpen()) {
        SEC_LOG(VEXU_LOG_ERROR, "Fail to open %s to write!\n", permissionFile);
        return 1;
    }
    bool written = true;
    for (int t = 0; t < J2ME_SEC_DOMAIN_TYPE_COUNT && written; ++t)
        written = tables.write(reinterpret_cast<const char*>(*g_tables[t]), kTableSize);
    written = written && tables.commit() == 0;
    if (!written) {
        SEC_LOG(VEXU_LOG_ERROR, "Error occurs when writing %s!\n", permissionFile);
        return 1;
    }

    const QByteArray digest = J2ME_SEC_PolicyDigest(permissionFile);
    if (digest.isEmpty()) {
        SEC_LOG(VEXU_LOG_ERROR, "Fail to calculate hash for permission.dat\n\n");
        return 1;
    }
    J2ME_VEXU_NewFile seal = J2ME_SEC_CreatePolicyFile(perhmacFile);
    if (!seal.isOpen()) {
        SEC_LOG(VEXU_LOG_ERROR, "Fail to open %s to write!\n", perhmacFile);
        return 1;
    }
    if (!seal.write(digest.constData(), digest.size()) || seal.commit(false) != 0) {
        SEC_LOG(VEXU_LOG_ERROR, "Fail to write %s!\n", perhmacFile);
        return 1;
    }
    return 0;
}

J2ME_SEC_Permission::J2ME_SEC_Permission(int type)
    : status(0), record(nullptr), dflt(nullptr), curr(nullptr)
{
    if (initiate() != 0)
        return;
    auto* manager = new J2ME_SEC_DomainManager();
    char table[J2ME_SEC_GROUP_COUNT][2];
    if (manager->getDomainPermissions(table, type) != 0) {
        status = J2ME_VEXU_ERR_FAILED;
        delete manager;
        return;
    }
    for (int g = 0; g < numPermGroup; ++g) {
        for (const unsigned char* member = functionGroups[g]; *member != 0; ++member)
            record[*member] = static_cast<unsigned char>(table[g][1]);
    }
    std::memcpy(dflt, record, numPermission);
    std::memcpy(curr, record, numPermission);
    delete manager;
}
