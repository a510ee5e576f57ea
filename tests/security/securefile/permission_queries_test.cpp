/*
 * Runs the permission queries and setters against suites installed in a temporary phone tree and
 * checks return codes, output buffers and the bytes left in the .ss file. A typical test installs
 * a suite in a named domain, stores one level per permission, calls a J2ME_VEXU function, then
 * compares the answer with a list built by the same helpers. Reads filter stored levels through
 * the domain's masks, while the writers differ in whether they check the domain at all. Loops
 * reuse suite ID 512, so they delete the suite index before installing again. The device policy
 * has to be in place before the queries, since without group tables every permission reads as
 * NEVER.
 */
#include "InstalledSuite.h"
#include "OutputCapture.h"
#include "suite_policy.h"

#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_PermissionQueries.h"
#include "platform/J2ME_VEXU_Files.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace {

using P = J2ME_SEC_Permission;
// Each level is one bit, so a domain's mask is an OR of the levels it allows: O | S is 0x18. NEVER
// has no bit and therefore cannot appear in a mask.
constexpr char N = 0x00, A = 0x01, BG = 0x02, B = 0x04, S = 0x08, O = 0x10, DS = 0x20, D = 0x40;
// 0x80 is beyond the range of a signed char, hence the cast here. Code that prints a level or
// passes it on as a number first converts it to unsigned char, so that it arrives as 128 and not
// as -128 where char is signed.
constexpr char UD = static_cast<char>(0x80);

// Only the length of this list is used: the policy-setting test compares it with the group's
// built-in member list, so a permission added to one must be added to the other.
const QList<int> kNetAccess = {
    J2ME_SEC_PERM_HTTP,   J2ME_SEC_PERM_HTTPS,         J2ME_SEC_PERM_DATAGRAM,        J2ME_SEC_PERM_DATAGRAM_RECEIVER,
    J2ME_SEC_PERM_SOCKET, J2ME_SEC_PERM_SERVER_SOCKET, J2ME_SEC_PERM_SSL,             J2ME_SEC_PERM_OBEX_CLIENT_TCP,
    J2ME_SEC_PERM_OBEX_SERVER_TCP,
};

// Builds a complete level array from the few entries a test cares about; all other permissions
// hold `fill`. If an index is given twice, the later pair wins.
QByteArray levelsWith(std::initializer_list<std::pair<int, char>> set, char fill = N)
{
    QByteArray levels = InstalledSuite::levels(fill);
    for (const auto& [index, level] : set)
        levels[index] = level;
    return levels;
}

// Copies the permission indexes of one group out of its zero-terminated list. Because zero ends
// the list, permission index 0 cannot be a group member. The group is not range-checked, so
// callers pass 0 to J2ME_SEC_GROUP_COUNT - 1.
QByteArray members(int group)
{
    QByteArray list;
    for (const unsigned char* m = P::functionGroups[group]; *m != 0; ++m)
        list.append(static_cast<char>(*m));
    return list;
}

// Installed suites in a phone with a device policy that lists only the
// Untrusted domain (the group tables are then the built-in ones).
class PermissionQueriesTest : public ::testing::Test {
protected:
    // A failed assertion in SetUp makes gtest skip the test body, so no query runs against a phone
    // without its policy.
    void SetUp() override { ASSERT_TRUE(phone.writeDevice(PolicyPhone::domainRecord("Untrusted", 4))); }

    // Installs the suite but writes no .ss record; tests that need stored levels use installWith
    // or write the record themselves. Any domain other than "Untrusted" is marked trusted,
    // including the made-up "Unknown".
    InstalledSuite install(const char* domain, int id = 512)
    {
        InstalledSuite suite;
        suite.id = id;
        suite.domain = domain;
        suite.trusted = std::strcmp(domain, "Untrusted") != 0;
        // EXPECT rather than ASSERT, here and in the helpers below, because gtest's ASSERT macros
        // return without a value and so cannot be used in a function that returns one.
        EXPECT_TRUE(suite.install());
        return suite;
    }
    // A suite whose .ss holds `levels`, with a push byte and a reserved word
    // that every rewrite must keep.
    InstalledSuite installWith(const char* domain, const QByteArray& levels)
    {
        InstalledSuite suite = install(domain);
        EXPECT_TRUE(suite.writeRecord(".ss", InstalledSuite::ssRecord(levels, 53, 0x55, "\x01\x02\x03\x04")));
        return suite;
    }
    // Returns the levels exactly as the record holds them, without the domain check that the
    // queries apply. The 62 bytes are 1 push byte, 4 count bytes, 53 levels and 4 reserved bytes;
    // the count 53 is 0x35, stored low byte first, which gives 35000000 after the push byte 55.
    static QByteArray storedLevels(const InstalledSuite& suite)
    {
        const QByteArray plain = suite.readRecord(".ss");
        EXPECT_EQ(plain.size(), 62);
        EXPECT_EQ(plain.left(5).toHex(), QByteArray("5535000000")) << "push byte and count kept";
        EXPECT_EQ(plain.right(4).toHex(), QByteArray("01020304")) << "reserved word kept";
        return plain.mid(5, 53);
    }
    // Returns the levels as the query reports them, after the domain check. The buffer starts as
    // 0x77, so an entry the query fails to write shows up in the comparison.
    static QByteArray permissionArray(int suiteId)
    {
        QByteArray levels(53, '\x77');
        EXPECT_EQ(J2ME_VEXU_GetPermissionArray(suiteId, levels.data()), 0);
        return levels;
    }

    // gtest builds a new fixture for each test, so tests do not share a phone. The cases looped
    // over inside one test do share it.
    PolicyPhone phone;
};

TEST(IsPermissionAllowed, AcceptsRefusalsGrantedLevelsAndTheMessagingExceptions)
{
    struct Case {
        int permission;
        char level;
        char mask;
        int allowed;
    };
    const int http = J2ME_SEC_PERM_HTTP;
    // For HTTP, never-ask (0x02) fits where the mask has blanket (0x04), and a session refusal
    // (0x20) fits where it has session (0x08). The messaging connector and receive permissions
    // also take never-ask with one-shot or session alone; the send permissions do not, and the
    // exception does not extend to a session refusal. An index outside the table is rejected even
    // with NEVER, which fits every valid permission.
    const Case cases[] = {
        {http, N, N, 1},     {http, D, N, 1},      {http, UD, N, 1},     // a refusal always fits
        {http, S, O | S, 1}, {http, B, O | S, 0},  {http, A, A, 1},      {http, A, O | S | B, 0},
        {http, BG, B, 1},    {http, BG, O | S, 0}, {http, DS, S, 1},     {http, DS, O | B, 0},
        {J2ME_SEC_PERM_CONNECTOR_SMS, BG, O, 1},   {J2ME_SEC_PERM_CONNECTOR_CBS, BG, S, 1},
        {J2ME_SEC_PERM_SMS_RECEIVE, BG, O, 1},     {J2ME_SEC_PERM_CBS_RECEIVE, BG, S, 1},
        {J2ME_SEC_PERM_CONNECTOR_MMS, BG, O, 1},   {J2ME_SEC_PERM_MMS_RECEIVE, BG, O, 1},
        {J2ME_SEC_PERM_SMS_SEND, BG, O, 0},        {J2ME_SEC_PERM_MMS_SEND, BG, S, 0},
        {J2ME_SEC_PERM_CONNECTOR_SMS, BG, A, 0},   {J2ME_SEC_PERM_CONNECTOR_SMS, DS, O, 0},
        // No such permission: nothing fits.
        {-1, N, A, 0},    {J2ME_SEC_PERM_COUNT, N, A, 0},     {J2ME_SEC_PERM_COUNT, A, A, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "permission " << c.permission << " level " << int(uchar(c.level))
                                        << " mask " << int(uchar(c.mask)));
        EXPECT_EQ(J2ME_VEXU_IsPermissionAllowed(c.permission, static_cast<unsigned char>(c.level),
                                                static_cast<unsigned char>(c.mask)),
                  c.allowed);
    }
}

TEST_F(PermissionQueriesTest, StoredLevelsTheDomainRejectsReadAsItsDefaults)
{
    // The mask for HTTP is O | S = 0x18. Never-ask would need blanket, so the stored 0x02 is
    // replaced on reading by the default, session 0x08. File read has an empty mask, so its stored
    // session level becomes NEVER.
    const InstalledSuite suite = installWith("Untrusted", levelsWith({
        {J2ME_SEC_PERM_HTTP, BG},   // Net Access allows one-shot and session: its default
        {J2ME_SEC_PERM_CONNECTOR_SMS, BG},  // a messaging connector may be granted where one-shot is allowed
        {J2ME_SEC_PERM_SMS_SEND, BG},  // sending is not: the Messaging default
        {J2ME_SEC_PERM_FILE_READ, S},   // Read User Data is not allowed at all
        {J2ME_SEC_PERM_RECORD_CONTROL, DS},  // session refusal where session is allowed
        {J2ME_SEC_PERM_COMM, B},
        {J2ME_SEC_PERM_PHONE, A},
        {J2ME_SEC_PERM_MIDP, S},    // the system's own permission belongs to no domain
        {J2ME_SEC_PERM_SOCKET, UD}, {J2ME_SEC_PERM_HTTPS, D}, {J2ME_SEC_PERM_FILE_WRITE, UD},
    }));
    // Permissions left out here must read as NEVER. That covers file read and MIDP, whose stored
    // session levels are rejected, and those stored as NEVER, which this query does not replace by
    // a default.
    QByteArray expected = levelsWith({{J2ME_SEC_PERM_HTTP, S},
                                      {J2ME_SEC_PERM_CONNECTOR_SMS, BG},
                                      {J2ME_SEC_PERM_SMS_SEND, O},
                                      {J2ME_SEC_PERM_RECORD_CONTROL, DS},
                                      {J2ME_SEC_PERM_COMM, B},
                                      {J2ME_SEC_PERM_PHONE, O},
                                      {J2ME_SEC_PERM_SOCKET, UD},
                                      {J2ME_SEC_PERM_HTTPS, D},
                                      {J2ME_SEC_PERM_FILE_WRITE, UD}});
    EXPECT_EQ(permissionArray(suite.id).toHex(), expected.toHex());
    // The single-permission query has to apply the same correction as the array: the connector
    // keeps never-ask, HTTP falls back to session.
    EXPECT_EQ(J2ME_VEXU_GetPermission(suite.id, J2ME_SEC_PERM_CONNECTOR_SMS), BG);
    EXPECT_EQ(J2ME_VEXU_GetPermission(suite.id, J2ME_SEC_PERM_HTTP), S);
}

TEST_F(PermissionQueriesTest, RefusalsReadUnchangedInEveryDomain)
{
    for (const char* domain : {"Untrusted", "Trusted Third Party", "Manufacturer", "Operator"}) {
        SCOPED_TRACE(domain);
        // Every pass installs suite 512 again, so the index from the pass before is removed to let
        // the new domain be registered from a clean start.
        QFile::remove(J2ME_VEXU_GetIndexPath(InstalledSuite().javaHome()));
        // The refusals must survive even where the domain allows nothing: the APDU permission has
        // an empty mask in Trusted Third Party, yet its stored 0x80 still reads as 0x80.
        const QByteArray stored = levelsWith({{J2ME_SEC_PERM_HTTP, UD},
                                              {J2ME_SEC_PERM_PUSH_REGISTRY, D},
                                              {J2ME_SEC_PERM_APDU_SAT, UD},
                                              {J2ME_SEC_PERM_FILE_READ, D},
                                              {J2ME_SEC_PERM_PHONE, N}});
        const InstalledSuite suite = installWith(domain, stored);
        const QByteArray levels = permissionArray(suite.id);
        for (int i : {J2ME_SEC_PERM_HTTP, J2ME_SEC_PERM_PUSH_REGISTRY, J2ME_SEC_PERM_APDU_SAT, J2ME_SEC_PERM_FILE_READ,
                      J2ME_SEC_PERM_PHONE})
            EXPECT_EQ(levels[i], stored[i]) << i;
    }
}

TEST_F(PermissionQueriesTest, ADamagedPermissionFileGrantsNothing)
{
    const InstalledSuite suite = install("Operator");
    // Every level is set to A in a domain that accepts it, so a damaged record that was still
    // believed would give 0x01 bytes instead of zeros.
    const QByteArray allowed = InstalledSuite::levels(A);
    QByteArray changed;
    ASSERT_TRUE(suite.writeRecord(".ss", InstalledSuite::ssRecord(allowed)));
    changed = PhoneTree::readFile(suite.recordPath(".ss"));
    // Flips a single bit of the file as stored, after the cipher and checksum have been applied,
    // so the record keeps its length and only its content check can reject it.
    changed[20] = static_cast<char>(changed[20] ^ 4);
    struct Case {
        const char* name;
        QByteArray file;  // empty: written through the cipher from `plain`
        QByteArray plain;
    };
    // Covers a wrong length, wrong content, and records that pass through the cipher correctly but
    // state a count of 52 or stop after 30 of their 62 bytes.
    const Case cases[] = {
        {"empty file", "", QByteArray()},
        {"one changed byte", changed, QByteArray()},
        {"count 52", QByteArray(), InstalledSuite::ssRecord(allowed, 52)},
        {"shorter than the record", QByteArray(), InstalledSuite::ssRecord(allowed).left(30)},
        {"a single checksum byte", "x", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The choice rests on `plain` being null: such a row puts `file` on disk byte for byte,
        // while the others go through writeRecord and so get a valid checksum around a faulty
        // record.
        if (c.plain.isNull())
            ASSERT_TRUE(PhoneTree::writeFile(suite.recordPath(".ss"), c.file));
        else
            ASSERT_TRUE(suite.writeRecord(".ss", c.plain));
        EXPECT_EQ(permissionArray(suite.id), InstalledSuite::levels(N));
    }
    {
        SCOPED_TRACE("no group tables: the device policy is gone");
        // Restores a good record and first shows that it reads as allowed. The zeros after the
        // policy is removed can then only come from the missing masks, not from the file.
        ASSERT_TRUE(suite.writeRecord(".ss", InstalledSuite::ssRecord(allowed)));
        // Operator allows everything but DRM and the system's own permissions.
        EXPECT_EQ(permissionArray(suite.id),
                  levelsWith({{J2ME_SEC_PERM_MIDP, N}, {J2ME_SEC_PERM_AMS, N}, {J2ME_SEC_PERM_FILE_DRM, N}}, A));
        QFile::remove(phone.deviceFile());
        // The policy file is deleted before the tables are cleared, so the next query has to do
        // without tables and finds no policy to build them from.
        J2ME_SEC_DomainManager::clearGroupTables();
        EXPECT_EQ(permissionArray(suite.id), InstalledSuite::levels(N));
    }
}

TEST_F(PermissionQueriesTest, UnreadableSuitesAndBadArguments)
{
    const InstalledSuite suite = install("Untrusted");
    char levels[J2ME_SEC_PERM_COUNT];
    EXPECT_EQ(J2ME_VEXU_GetPermissionArray(suite.id, levels), -2) << "no .ss file";
    EXPECT_EQ(J2ME_VEXU_GetPermissionArray(suite.id, nullptr), -2);
    QString home, id;
    // The code for an ID without an index entry is taken from the lookup function itself, so the
    // test checks that the array query passes that code on unchanged rather than fixing its value
    // here.
    const int noLine = J2ME_VEXU_GetBrintossSuiteId(513, home, id);
    ASSERT_NE(noLine, 0);
    EXPECT_EQ(J2ME_VEXU_GetPermissionArray(513, levels), noLine);
    EXPECT_EQ(J2ME_VEXU_GetPermissionArray(100, levels), -4) << "an ID of no device";

    ASSERT_TRUE(suite.writeRecord(".ss", InstalledSuite::ssRecord(InstalledSuite::levels(S))));
    EXPECT_EQ(J2ME_VEXU_GetPermission(suite.id, J2ME_SEC_PERM_HTTP), S);
    // This function returns a level, not a status, so its failures are reported as the refusal
    // 0x80. A caller that only looks at the level then treats a bad index or an unknown suite as
    // denied.
    for (int bad : {-1, int(J2ME_SEC_PERM_COUNT), 1000})
        EXPECT_EQ(J2ME_VEXU_GetPermission(suite.id, bad), UD) << bad;
    EXPECT_EQ(J2ME_VEXU_GetPermission(513, J2ME_SEC_PERM_HTTP), UD);
}

TEST_F(PermissionQueriesTest, GroupSettingsAndPolicies)
{
    // One stored level for each way a group can be read: a refusal, an accepted level, a blanket
    // level in a group that allows it, and a never-ask level the domain rejects.
    const InstalledSuite suite = installWith("Untrusted", levelsWith({{J2ME_SEC_PERM_PHONE, UD},
                                                                      {J2ME_SEC_PERM_HTTP, O},
                                                                      {J2ME_SEC_PERM_COMM, B},
                                                                      {J2ME_SEC_PERM_SMS_SEND, BG}}));
    char settings[J2ME_SEC_GROUP_COUNT][2];
    ASSERT_EQ(J2ME_VEXU_GetPermsettings(suite.id, settings), 0);
    // Masks of the Untrusted domain; current levels from each group's first
    // permission, the default where it is NEVER or not accepted.
    const char expected[J2ME_SEC_GROUP_COUNT][2] = {{O, UD},    {O | S, O}, {O, O}, {O | S, S}, {S | B, B},
                                                    {O | S, O}, {N, N},     {O, O}, {O, O},     {N, N},
                                                    {N, N},     {N, N},     {N, N}};
    // 26 is 13 groups times 2 bytes; comparing hex text shows the differing group in the failure
    // message.
    EXPECT_EQ(QByteArray(&settings[0][0], 26).toHex(), QByteArray(&expected[0][0], 26).toHex());

    char policies[J2ME_SEC_GROUP_COUNT];
    ASSERT_EQ(J2ME_VEXU_GetPermPolicies(suite.id, policies), 0);
    // Derived from the second bytes above: one-shot gives 1, session and blanket both give 0, and
    // a refusal or NEVER gives 3.
    const char codes[J2ME_SEC_GROUP_COUNT] = {3, 1, 1, 0, 0, 1, 3, 1, 1, 3, 3, 3, 3};
    EXPECT_EQ(QByteArray(policies, J2ME_SEC_GROUP_COUNT).toHex(), QByteArray(codes, J2ME_SEC_GROUP_COUNT).toHex());
    int policy = -1;
    ASSERT_EQ(J2ME_VEXU_GetPermPolicy(suite.id, J2ME_SEC_GROUP_LOCAL_CONNECTIVITY, policy), 0);
    EXPECT_EQ(policy, 0);
    for (int bad : {-1, int(J2ME_SEC_GROUP_COUNT)}) {
        // The 9 is a marker: a group outside the table must return -1 and leave the caller's
        // variable alone.
        policy = 9;
        EXPECT_EQ(J2ME_VEXU_GetPermPolicy(suite.id, bad, policy), -1);
        EXPECT_EQ(policy, 9);
    }

    // The masks of another domain for the same stored levels.
    ASSERT_EQ(J2ME_VEXU_GetPermsettings(suite.id, "Operator (custom)", settings), 0);
    EXPECT_EQ(settings[J2ME_SEC_GROUP_NET_ACCESS][0], A);
    EXPECT_EQ(settings[J2ME_SEC_GROUP_NET_ACCESS][1], A) << "the suite's one-shot is not an Operator level";
    EXPECT_EQ(J2ME_VEXU_GetPermsettings(suite.id, "Unknown", settings), -4);
    EXPECT_EQ(J2ME_VEXU_GetPermsettings(513, "Untrusted", settings), -2);
}

// Reads back one policy code per stored level, through both the single-group and the all-groups
// query, which must agree.
TEST_F(PermissionQueriesTest, EveryLevelReadsAsItsPolicyCode)
{
    struct Case {
        const char* domain;
        int group;
        char stored;  // in every permission; each one accepted by the group's mask
        int policy;
    };
    // Code 0 covers session and blanket as well as a session refusal, 1 covers one-shot and the
    // 0x40 refusal, 2 is never-ask, 3 not allowed, 4 allowed outright. NEVER depends on the
    // domain: with an empty mask it gives 3, but in Net Access it is replaced by the default
    // session level and gives 0.
    const Case cases[] = {
        {"Untrusted", J2ME_SEC_GROUP_LOCAL_CONNECTIVITY, B, 0},
        {"Untrusted", J2ME_SEC_GROUP_NET_ACCESS, S, 0},
        {"Untrusted", J2ME_SEC_GROUP_NET_ACCESS, DS, 0},
        {"Untrusted", J2ME_SEC_GROUP_NET_ACCESS, O, 1},
        {"Untrusted", J2ME_SEC_GROUP_NET_ACCESS, D, 1},
        {"Trusted Third Party", J2ME_SEC_GROUP_NET_ACCESS, BG, 2},
        {"Untrusted", J2ME_SEC_GROUP_NET_ACCESS, UD, 3},
        {"Untrusted", J2ME_SEC_GROUP_READ_USER_DATA, N, 3},  // not allowed in the domain at all
        {"Untrusted", J2ME_SEC_GROUP_NET_ACCESS, N, 0},  // not set: the domain's default, session
        {"Operator", J2ME_SEC_GROUP_NET_ACCESS, A, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.domain << " group " << c.group << " level "
                                        << int(uchar(c.stored)));
        QFile::remove(J2ME_VEXU_GetIndexPath(InstalledSuite().javaHome()));
        // The same level goes into all 53 permissions, so the result does not depend on which
        // member of the group the query reads.
        const InstalledSuite suite = installWith(c.domain, InstalledSuite::levels(c.stored));
        int policy = -1;
        ASSERT_EQ(J2ME_VEXU_GetPermPolicy(suite.id, c.group, policy), 0);
        EXPECT_EQ(policy, c.policy);
        char policies[J2ME_SEC_GROUP_COUNT];
        ASSERT_EQ(J2ME_VEXU_GetPermPolicies(suite.id, policies), 0);
        EXPECT_EQ(policies[c.group], c.policy);
    }
}

TEST_F(PermissionQueriesTest, ALevelWithoutAPolicyCodeStopsThePolicies)
{
    // Both bits of one-shot-or-session stored: accepted by the mask, but no code.
    const InstalledSuite suite = installWith("Untrusted", levelsWith({{J2ME_SEC_PERM_HTTP, O | S}}));
    char policies[J2ME_SEC_GROUP_COUNT];
    // Filling with 9 shows how far the loop got: groups are handled in order, so Phone Call (group
    // 0) is written and Net Access (group 1) keeps the marker.
    std::memset(policies, 9, sizeof policies);
    EXPECT_EQ(J2ME_VEXU_GetPermPolicies(suite.id, policies), -1);
    EXPECT_EQ(policies[J2ME_SEC_GROUP_PHONE_CALL], 1) << "the group before it";
    EXPECT_EQ(policies[J2ME_SEC_GROUP_NET_ACCESS], 9);
    int policy = 7;
    EXPECT_EQ(J2ME_VEXU_GetPermPolicy(suite.id, J2ME_SEC_GROUP_NET_ACCESS, policy), -1);
    // The bad level affects only its own group when groups are asked for singly. Phone Call is
    // stored as NEVER here and reads as its one-shot default, code 1.
    EXPECT_EQ(J2ME_VEXU_GetPermPolicy(suite.id, J2ME_SEC_GROUP_PHONE_CALL, policy), 0);
    EXPECT_EQ(policy, 1);
}

TEST_F(PermissionQueriesTest, UnknownOwnDomainGivesNoSettings)
{
    const InstalledSuite suite = installWith("Unknown", InstalledSuite::levels(S));
    char settings[J2ME_SEC_GROUP_COUNT][2];
    char policies[J2ME_SEC_GROUP_COUNT];
    int policy = 0;
    // The capture has to exist before the calls, because the return value is -1 for both failures
    // below and only the log tells them apart.
    LogCapture log;
    // With a domain name passed in, an unknown domain returns -4. This overload looks the domain
    // up itself, logs that -4 and returns -1 to its caller.
    EXPECT_EQ(J2ME_VEXU_GetPermsettings(suite.id, settings), -1);
    EXPECT_TRUE(log.text().contains(":jError_port>Error: J2ME_VEXU_GetPermsettings() returns -4\n\n"))
        << log.text().constData();
    EXPECT_EQ(J2ME_VEXU_GetPermPolicies(suite.id, policies), -1);
    EXPECT_EQ(J2ME_VEXU_GetPermPolicy(suite.id, J2ME_SEC_GROUP_NET_ACCESS, policy), -1);
    EXPECT_EQ(permissionArray(suite.id), InstalledSuite::levels(N)) << "no domain to check the levels against";

    // Without the registry the suite's properties cannot be read, so the call fails one step
    // earlier, before any domain is compared.
    QFile::remove(suite.home() + "/registry.txt");
    log.clear();
    EXPECT_EQ(J2ME_VEXU_GetPermsettings(suite.id, settings), -1);
    EXPECT_TRUE(log.text().contains(":jError_port>Error: J2ME_VEXU_GetJavaProperties() returns "))
        << log.text().constData();
}

TEST_F(PermissionQueriesTest, SetPolicyWritesItsLevelIntoTheWholeGroup)
{
    struct Case {
        const char* domain;
        int group;
        int policy;
        char level;
    };
    // Policy 0 depends on the domain: it writes blanket 0x04 where Net Access allows it and
    // session 0x08 where it does not. The other policies have a fixed level: 1 one-shot, 2
    // never-ask, 3 refusal.
    const Case cases[] = {
        {"Untrusted", J2ME_SEC_GROUP_NET_ACCESS, 0, S},  // no blanket in the domain: session
        {"Trusted Third Party", J2ME_SEC_GROUP_NET_ACCESS, 0, B},
        {"Untrusted", J2ME_SEC_GROUP_WRITE_USER_DATA, 1, O},
        {"Untrusted", J2ME_SEC_GROUP_AUTO_INVOCATION, 2, BG},  // written without a domain check
        {"Untrusted", J2ME_SEC_GROUP_PHONE_CALL, 3, UD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.domain << " group " << c.group << " policy " << c.policy);
        QFile::remove(J2ME_VEXU_GetIndexPath(InstalledSuite().javaHome()));
        // Filled with 0x40, which none of the cases writes, so any byte changed outside the group
        // is visible.
        const QByteArray before = levelsWith({}, D);
        const InstalledSuite suite = installWith(c.domain, before);
        ASSERT_EQ(J2ME_VEXU_SetPermPolicy(suite.id, c.group, c.policy), 0);
        QByteArray expected = before;
        for (char m : members(c.group))
            expected[m] = c.level;
        // Compares the stored record, not the query result: the never-ask level written for Auto
        // Invocation in Untrusted would read back as the domain's default.
        EXPECT_EQ(storedLevels(suite).toHex(), expected.toHex());
        // 62 record bytes plus one checksum byte.
        EXPECT_EQ(PhoneTree::readFile(suite.recordPath(".ss")).size(), 63);
    }
    ASSERT_EQ(members(J2ME_SEC_GROUP_NET_ACCESS).size(), kNetAccess.size());

    QFile::remove(J2ME_VEXU_GetIndexPath(InstalledSuite().javaHome()));
    const InstalledSuite suite = installWith("Untrusted", InstalledSuite::levels(O));
    // Policy 3 must hold in every group, including those with an empty mask, because a refusal
    // fits any mask.
    for (int g = 0; g < J2ME_SEC_GROUP_COUNT; ++g) {
        ASSERT_EQ(J2ME_VEXU_SetPermPolicy(suite.id, g, 3), 0);
        int policy = -1;
        ASSERT_EQ(J2ME_VEXU_GetPermPolicy(suite.id, g, policy), 0);
        EXPECT_EQ(policy, 3) << g;
    }
}

TEST_F(PermissionQueriesTest, RefusedChangesLeaveTheFileByteIdentical)
{
    const InstalledSuite suite = install("Untrusted");
    const QByteArray whole = InstalledSuite::ssRecord(InstalledSuite::levels(O));
    struct Case {
        const char* name;
        QByteArray plain;  // null: the file as the damage below leaves it
        QByteArray file;
        int group;
        int policy;
    };
    ASSERT_TRUE(suite.writeRecord(".ss", whole));
    QByteArray changed = PhoneTree::readFile(suite.recordPath(".ss"));
    // Index 62 is the last of the file's 63 bytes, the checksum; the record before it stays
    // intact.
    changed[62] = static_cast<char>(changed[62] ^ 1);
    // The first five rows pair a good file with a bad argument, the last four a bad file with good
    // arguments. Policy 4 can be read from a suite but not set.
    const Case cases[] = {
        {"policy 4 cannot be set", whole, {}, J2ME_SEC_GROUP_NET_ACCESS, 4},
        {"policy 5", whole, {}, J2ME_SEC_GROUP_NET_ACCESS, 5},
        {"policy -1", whole, {}, J2ME_SEC_GROUP_NET_ACCESS, -1},
        {"group 13", whole, {}, J2ME_SEC_GROUP_COUNT, 1},
        {"group -1", whole, {}, -1, 1},
        {"changed checksum", {}, changed, J2ME_SEC_GROUP_NET_ACCESS, 1},
        {"count 52", InstalledSuite::ssRecord(InstalledSuite::levels(O), 52), {}, J2ME_SEC_GROUP_NET_ACCESS, 1},
        {"short record", whole.left(40), {}, J2ME_SEC_GROUP_NET_ACCESS, 1},
        {"empty file", {}, "", J2ME_SEC_GROUP_NET_ACCESS, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.plain.isNull())
            ASSERT_TRUE(PhoneTree::writeFile(suite.recordPath(".ss"), c.file));
        else
            ASSERT_TRUE(suite.writeRecord(".ss", c.plain));
        // Taken after the damage is in place, so a setter that repaired or rewrote the bad file
        // would also fail the comparison.
        const QByteArray before = PhoneTree::readFile(suite.recordPath(".ss"));
        EXPECT_EQ(J2ME_VEXU_SetPermPolicy(suite.id, c.group, c.policy), -1);
        EXPECT_EQ(PhoneTree::readFile(suite.recordPath(".ss")).toHex(), before.toHex());

        const char settings[J2ME_SEC_GROUP_COUNT][2] = {};
        // Group Net Access with policy 1 picks out the rows whose file is damaged. In the other
        // rows the record is good, and these two valid calls would succeed and change it.
        if (c.group == J2ME_SEC_GROUP_NET_ACCESS && c.policy == 1) {
            EXPECT_EQ(J2ME_VEXU_SetPermsettings(suite.id, settings), -2);
            EXPECT_EQ(J2ME_VEXU_SetPermission(suite.id, J2ME_SEC_PERM_HTTP, S), -2);
        }
        // These arguments are wrong whatever the state of the file, so the calls are refused in
        // every row and must not touch the file either.
        EXPECT_EQ(J2ME_VEXU_SetPermission(suite.id, J2ME_SEC_PERM_COUNT, S), -2);
        EXPECT_EQ(J2ME_VEXU_SetPermission(suite.id, -1, S), -2);
        EXPECT_EQ(J2ME_VEXU_SetPermsettings(suite.id, nullptr), -2);
        EXPECT_EQ(PhoneTree::readFile(suite.recordPath(".ss")).toHex(), before.toHex());
    }
    // A setter changes an existing record only. With the file gone there are no old levels, push
    // byte or reserved word to carry over, so it fails and creates nothing.
    QFile::remove(suite.recordPath(".ss"));
    EXPECT_EQ(J2ME_VEXU_SetPermPolicy(suite.id, J2ME_SEC_GROUP_NET_ACCESS, 1), -1);
    EXPECT_EQ(J2ME_VEXU_SetPermission(suite.id, J2ME_SEC_PERM_HTTP, S), -2);
    EXPECT_FALSE(QFile::exists(suite.recordPath(".ss"))) << "never created";
    QString home, id;
    const int noLine = J2ME_VEXU_GetBrintossSuiteId(513, home, id);
    EXPECT_EQ(J2ME_VEXU_SetPermPolicy(513, J2ME_SEC_GROUP_NET_ACCESS, 1), -1);
    EXPECT_EQ(J2ME_VEXU_SetPermission(513, J2ME_SEC_PERM_HTTP, S), noLine);
    const char settings[J2ME_SEC_GROUP_COUNT][2] = {};
    EXPECT_EQ(J2ME_VEXU_SetPermsettings(513, settings), noLine);
}

// Unlike the policy setter, this writer takes a raw level and checks it against the domain's mask
// before writing; a level that does not fit gives -13.
TEST_F(PermissionQueriesTest, OneGroupWriterChangesThatGroupOnly)
{
    struct Case {
        const char* name;
        const char* domain;
        int group;
        unsigned char level;
        int result;
    };
    // Never-ask is accepted where blanket is allowed and rejected in Untrusted Net Access with its
    // mask 0x18. The last two rows use a refusal, which fits any mask, so their -13 comes from the
    // group number alone.
    const Case cases[] = {
        {"session where the domain asks", "Untrusted", 1, 0x08, 0},
        {"refusal anywhere", "Untrusted", 0, 0x80, 0},
        {"never ask where blanket is allowed", "Trusted Third Party", 8, 0x02, 0},
        {"never ask where the domain has no blanket", "Untrusted", 1, 0x02, -13},
        {"a group the domain does not allow", "Untrusted", 6, 0x10, -13},
        {"group 13", "Untrusted", 13, 0x80, -13},
        {"group -1", "Untrusted", -1, 0x80, -13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(J2ME_VEXU_GetIndexPath(InstalledSuite().javaHome()));
        // Every group but Net Access was never requested: stored NEVER.
        const QByteArray before = levelsWith({{2, S}, {4, S}, {7, S}, {8, S}, {3, S}, {6, S}, {5, S}, {43, S}, {46, S}});
        const InstalledSuite suite = installWith(c.domain, before);
        const QByteArray file = PhoneTree::readFile(suite.recordPath(".ss"));
        EXPECT_EQ(J2ME_VEXU_SetGroupPermsetting(suite.id, c.group, c.level), c.result);
        if (c.result != 0) {
            EXPECT_EQ(PhoneTree::readFile(suite.recordPath(".ss")).toHex(), file.toHex());
            continue;
        }
        // All members of the group take the new level, even those stored as NEVER, while the nine
        // Net Access entries stay at session when another group is written.
        QByteArray expected = before;
        for (char m : members(c.group))
            expected[m] = static_cast<char>(c.level);
        EXPECT_EQ(storedLevels(suite).toHex(), expected.toHex());
    }
    EXPECT_EQ(J2ME_VEXU_SetGroupPermsetting(513, 1, 0x80), -2) << "a suite without properties";
}

TEST_F(PermissionQueriesTest, SaveOfThePermissionScreenWritesEveryGroup)
{
    const InstalledSuite suite =
        installWith("Untrusted", levelsWith({{J2ME_SEC_PERM_MIDP, S}, {J2ME_SEC_PERM_AMS, O}}, D));
    // The first byte of each pair is a mask that the setter must ignore; the second is the level
    // to store. The levels run from 0x60 to 0x6C, different for each group, so a group written
    // with its neighbour's value is caught. They go in without a domain check.
    char settings[J2ME_SEC_GROUP_COUNT][2];
    for (int g = 0; g < J2ME_SEC_GROUP_COUNT; ++g) {
        settings[g][0] = A;
        settings[g][1] = static_cast<char>(g + 0x60);
    }
    ASSERT_EQ(J2ME_VEXU_SetPermsettings(suite.id, settings), 0);
    // MIDP and AMS belong to no group, so saving all thirteen groups must leave their stored
    // levels as they were.
    QByteArray expected = levelsWith({{J2ME_SEC_PERM_MIDP, S}, {J2ME_SEC_PERM_AMS, O}}, D);
    for (int g = 0; g < J2ME_SEC_GROUP_COUNT; ++g) {
        for (char m : members(g))
            expected[m] = static_cast<char>(g + 0x60);
    }
    EXPECT_EQ(storedLevels(suite).toHex(), expected.toHex());
}

// Takes the place of the step that moves the new file over the old one and reports failure without
// touching either.
int failRename(const QString&)
{
    return -1;
}

// The rewrite goes through a new file: a write that fails before the new
// record is in place leaves the user's old choices readable, not a record
// that fails its checksum.
TEST_F(PermissionQueriesTest, AFailedRewriteKeepsTheOldRecord)
{
    const QByteArray before = levelsWith({{2, O}, {10, S}});
    const InstalledSuite suite = installWith("Untrusted", before);
    const QByteArray file = PhoneTree::readFile(suite.recordPath(".ss"));
    // The three setters share one check: each change would alter the record if it went through, so
    // an unchanged file shows that the failure was respected.
    struct Case {
        const char* name;
        std::function<int()> change;
    } cases[] = {
        {"SetPermPolicy", [&] { return J2ME_VEXU_SetPermPolicy(suite.id, 1, 3); }},
        {"SetPermission", [&] { return J2ME_VEXU_SetPermission(suite.id, 2, static_cast<unsigned char>(UD)); }},
        {"SetPermsettings", [&] {
             char settings[13][2] = {};
             return J2ME_VEXU_SetPermsettings(suite.id, settings);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        J2ME_VEXU_SetReplaceFileHook(failRename);
        const int result = c.change();
        // The hook is global, so it is removed before any check runs; left in place, it would make
        // later rewrites fail too.
        J2ME_VEXU_SetReplaceFileHook(nullptr);
        EXPECT_NE(result, 0);
        EXPECT_EQ(PhoneTree::readFile(suite.recordPath(".ss")).toHex(), file.toHex());
        // The unfinished new file, named after the record with ".new" added, must be cleaned up
        // after the failure.
        EXPECT_FALSE(QFile::exists(suite.recordPath(".ss") + ".new"));
        EXPECT_EQ(storedLevels(suite).toHex(), before.toHex());
    }
    // The record keeps a mode that other users cannot read or write.
    ::chmod(QFile::encodeName(suite.recordPath(".ss")).constData(), 0666);
    ASSERT_EQ(J2ME_VEXU_SetPermPolicy(suite.id, 1, 3), 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(suite.recordPath(".ss")).constData(), &st), 0);
    // The mask 07777 drops the file-type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0660u);
}

TEST_F(PermissionQueriesTest, SetPermissionStoresOnlyWhatTheDomainAccepts)
{
    struct Case {
        const char* name;
        const char* domain;
        char stored;
        char level;
        char result;
    };
    // When the domain rejects the requested level, the stored one decides: one-shot is acceptable
    // in Untrusted and stays, blanket is not and becomes the default, session. With an unknown
    // domain there is no mask to compare with, so the record keeps what it had.
    const Case cases[] = {
        {"auto invocation allows blanket", "Trusted Third Party", S, BG, BG},
        {"untrusted keeps an accepted level", "Untrusted", O, BG, O},
        {"untrusted resets a rejected level", "Untrusted", B, BG, S},
        {"an accepted level is stored", "Untrusted", O, S, S},
        {"a refusal is always stored", "Untrusted", O, UD, UD},
        {"no domain: nothing patched", "Unknown", B, BG, B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(J2ME_VEXU_GetIndexPath(InstalledSuite().javaHome()));
        const InstalledSuite suite = installWith(
            c.domain, levelsWith({{J2ME_SEC_PERM_PUSH_REGISTRY, c.stored}, {J2ME_SEC_PERM_CONTENT_HANDLER, c.stored}}));
        // Returns 0 even when the requested level was not stored, so a caller has to read the
        // permission back to learn what is in force.
        ASSERT_EQ(J2ME_VEXU_SetPermission(suite.id, J2ME_SEC_PERM_PUSH_REGISTRY, static_cast<unsigned char>(c.level)),
                  0);
        // The content handler permission starts with the same level and must keep it, even when
        // that level is one the domain rejects: only the named permission is corrected.
        EXPECT_EQ(
            storedLevels(suite).toHex(),
            levelsWith({{J2ME_SEC_PERM_PUSH_REGISTRY, c.result}, {J2ME_SEC_PERM_CONTENT_HANDLER, c.stored}}).toHex());
    }
}

TEST_F(PermissionQueriesTest, ChoiceWarnings)
{
    struct Case {
        const char* name;
        QList<int> neverAskFirsts;  // first permissions of groups stored at never-ask
        int group;
        int policy;
        int warning;
        bool conflict;
    };
    // Warning 1 needs policy 2 and a never-ask level on the other side: Net Access, Messaging or
    // Local Connectivity against reading data or recording. Policy 3 gives 4 whatever else is
    // stored. Net Access with Auto Invocation raises no warning but is reported through
    // `conflict`.
    const Case cases[] = {
        {"net access while read data is never-ask", {J2ME_SEC_PERM_FILE_READ}, J2ME_SEC_GROUP_NET_ACCESS, 2, 1, false},
        {"messaging while read data is never-ask", {J2ME_SEC_PERM_FILE_READ}, J2ME_SEC_GROUP_MESSAGING, 2, 1, false},
        {"local connectivity while recording is never-ask", {J2ME_SEC_PERM_RECORD_CONTROL},
         J2ME_SEC_GROUP_LOCAL_CONNECTIVITY, 2, 1, false},
        {"read data while net access is never-ask", {J2ME_SEC_PERM_HTTP}, J2ME_SEC_GROUP_READ_USER_DATA, 2, 1, false},
        {"recording while nothing is never-ask", {}, J2ME_SEC_GROUP_MULTIMEDIA_RECORDING, 2, 0, false},
        {"net access, ask every time", {J2ME_SEC_PERM_FILE_READ}, J2ME_SEC_GROUP_NET_ACCESS, 1, 0, false},
        {"write data never-ask", {J2ME_SEC_PERM_FILE_READ, J2ME_SEC_PERM_HTTP}, J2ME_SEC_GROUP_WRITE_USER_DATA, 2, 0,
         false},
        {"not allowed always warns", {}, J2ME_SEC_GROUP_WRITE_USER_DATA, 3, 4, false},
        {"net access while auto invocation is never-ask", {J2ME_SEC_PERM_PUSH_REGISTRY}, J2ME_SEC_GROUP_NET_ACCESS, 2,
         0, true},
        {"auto invocation while net access is never-ask", {J2ME_SEC_PERM_HTTP}, J2ME_SEC_GROUP_AUTO_INVOCATION, 2, 0,
         true},
        {"auto invocation alone", {}, J2ME_SEC_GROUP_AUTO_INVOCATION, 2, 0, false},
        {"net access not never-ask", {J2ME_SEC_PERM_PUSH_REGISTRY}, J2ME_SEC_GROUP_NET_ACCESS, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(J2ME_VEXU_GetIndexPath(InstalledSuite().javaHome()));
        QByteArray levels = InstalledSuite::levels(N);
        // Only the first permission of each group is set, since a group's current level is read
        // from there. Trusted Third Party is used because it accepts never-ask in these groups;
        // elsewhere the level could be replaced by a default and no clash would be seen.
        for (int p : c.neverAskFirsts)
            levels[p] = BG;
        const InstalledSuite suite = installWith("Trusted Third Party", levels);
        // Both results start with values that most rows do not expect, so a query that returned 0
        // without writing them would be noticed.
        int warning = 9;
        bool conflict = true;
        ASSERT_EQ(J2ME_VEXU_CheckPermsettings(suite.id, c.group, c.policy, warning), 0);
        EXPECT_EQ(warning, c.warning);
        ASSERT_EQ(J2ME_VEXU_CheckPermisionForNeverAsk(suite.id, c.group, c.policy, conflict), 0);
        EXPECT_EQ(conflict, c.conflict);
    }
    int warning = 9;
    bool conflict = true;
    for (int bad : {-1, int(J2ME_SEC_GROUP_COUNT)}) {
        // On failure the outputs are reset to no warning and no conflict, in contrast to
        // GetPermPolicy, which leaves its output untouched.
        EXPECT_EQ(J2ME_VEXU_CheckPermsettings(512, bad, 3, warning), -2);
        EXPECT_EQ(warning, 0);
        EXPECT_EQ(J2ME_VEXU_CheckPermisionForNeverAsk(512, bad, 2, conflict), -2);
        EXPECT_FALSE(conflict);
    }
    warning = 9;
    conflict = true;
    EXPECT_EQ(J2ME_VEXU_CheckPermsettings(513, J2ME_SEC_GROUP_NET_ACCESS, 3, warning), -2);
    EXPECT_EQ(warning, 0);
    EXPECT_EQ(J2ME_VEXU_CheckPermisionForNeverAsk(513, J2ME_SEC_GROUP_NET_ACCESS, 2, conflict), -2);
    EXPECT_FALSE(conflict);
}

TEST_F(PermissionQueriesTest, DomainPermissionsByNameAndByNumber)
{
    const InstalledSuite suite = install("Untrusted");
    // Each pair holds a permission's mask and its default level in the chosen domain; no stored
    // level of a suite is involved.
    char pairs[J2ME_SEC_PERM_COUNT][2];
    auto pair = [&](int i) { return QByteArray(pairs[i], 2).toHex(); };
    auto hex = [](char a, char b) { return QByteArray(1, a).append(b).toHex(); };

    ASSERT_EQ(J2ME_VEXU_GetDomainPermissionsByIntID2(suite.id, "Trusted Third Party", pairs), 0);
    // Mask one-shot, session and blanket is 0x1C with default session 0x08, so the pair reads
    // 1c08.
    EXPECT_EQ(pair(J2ME_SEC_PERM_HTTP), hex(O | S | B, S));
    EXPECT_EQ(pair(J2ME_SEC_PERM_PHONE), hex(O, O));
    EXPECT_EQ(pair(J2ME_SEC_PERM_APDU_SAT), hex(N, N));
    EXPECT_EQ(pair(J2ME_SEC_PERM_MIDP), hex(N, N));
    EXPECT_EQ(pair(J2ME_SEC_PERM_AMS), hex(N, N));
    ASSERT_EQ(J2ME_VEXU_GetDomainPermissionsByIntID2(suite.id, "Operator (custom)", pairs), 0);
    EXPECT_EQ(pair(J2ME_SEC_PERM_HTTP), hex(A, A));
    EXPECT_EQ(pair(J2ME_SEC_PERM_FILE_DRM), hex(N, N));
    // Suite ID 0 is accepted because a given name makes the suite lookup unnecessary, and the text
    // after "Manufacturer" does not prevent the match. DRM separates the two domains: allowed
    // here, NEVER for Operator.
    ASSERT_EQ(J2ME_VEXU_GetDomainPermissionsByIntID2(0, "Manufacturer and a name longer than twenty-nine", pairs), 0);
    EXPECT_EQ(pair(J2ME_SEC_PERM_FILE_DRM), hex(A, A)) << "no suite is needed with a name";
    EXPECT_EQ(J2ME_VEXU_GetDomainPermissionsByIntID2(suite.id, "Unknown", pairs), -1);
    EXPECT_EQ(J2ME_VEXU_GetDomainPermissionsByIntID2(suite.id, "", pairs), -1);
    EXPECT_EQ(J2ME_VEXU_GetDomainPermissionsByIntID2(suite.id, "Trusted Third Party", nullptr), -1);

    // The suite's own domain, by number and by identifier.
    ASSERT_EQ(J2ME_VEXU_GetDomainPermissionsByIntID2(suite.id, nullptr, pairs), 0);
    EXPECT_EQ(pair(J2ME_SEC_PERM_HTTP), hex(O | S, S));
    EXPECT_EQ(pair(J2ME_SEC_PERM_FILE_READ), hex(N, N));
    char byId[J2ME_SEC_PERM_COUNT][2];
    // Filled with a marker so that the comparison can only succeed if the call wrote all 106
    // bytes, 53 permissions times 2.
    std::memset(byId, 0x77, sizeof byId);
    ASSERT_EQ(J2ME_VEXU_GetDomainPermissionsByStrID(suite.secureFileId().constData(), byId), 0);
    EXPECT_EQ(QByteArray(&byId[0][0], 106), QByteArray(&pairs[0][0], 106));
    EXPECT_EQ(J2ME_VEXU_GetDomainPermissionsByIntID(suite.id, byId), 0);

    EXPECT_EQ(J2ME_VEXU_GetDomainPermissionsByIntID2(513, nullptr, pairs), -4);
    EXPECT_EQ(J2ME_VEXU_GetDomainPermissionsByStrID("DownloadApps/MIDlet00513/Files/Game", pairs), -1);
    EXPECT_EQ(J2ME_VEXU_GetDomainPermissionsByStrID(nullptr, pairs), -1);
    EXPECT_EQ(J2ME_VEXU_GetDomainPermissionsByStrID(suite.secureFileId().constData(), nullptr), -1);
    // With both arguments null the result is -4, although either one alone gives -1.
    EXPECT_EQ(J2ME_VEXU_GetDomainPermissionsByStrID(nullptr, nullptr), -4);
}

}  // namespace
