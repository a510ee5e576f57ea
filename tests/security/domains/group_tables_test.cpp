/*
 * Checks the permission tables that give each of seven domain types 13 pairs of bytes, an allowed
 * mask followed by a default level. A test writes a device file into a temporary phone tree, asks
 * for a type's table through a short-lived manager and compares all 26 bytes with values written
 * out by hand. The loaded tables belong to the process and not to a manager, so they outlive the
 * manager that loaded them; PolicyTree clears them when it is built and destroyed, which keeps the
 * tests independent. Later tests start from tables saved on disk with their digest, or build a
 * permission set from a type's table.
 */
#include "policy_fixture.h"

#include "J2ME_SEC_DomainManager.h"
#include "J2ME_SEC_Permission.h"

#include <gtest/gtest.h>

#include <QFile>

#include <map>
#include <memory>
#include <vector>

namespace {

using P = J2ME_SEC_Permission;
// Each level is a bit of its own, so a mask is an OR of several: O | S | B is 0x1C. A default
// holds a single level or N.
constexpr char O = 0x10, S = 0x08, B = 0x04, A = 0x01, N = 0x00;

// The built-in tables, written out pair by pair in group order.
const char kBuiltIn[7][26] = {
    /* Manufacturer */ {A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, N, N, A, A},
    /* Operator */ {A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, N, N},
    /* Trusted (phone) */
    {O, O, O | S | B, S, O, O, O | S | B, S, S | B, S, S | B, S, O | S | B, O, O | S | B, O, O | S | B, O,
     S | B, S, S | B, S, N, N, N, N},
    /* Trusted (SIM) */
    {O, O, O | S | B, S, O, O, O | S | B, S, S | B, S, S | B, S, O | S | B, O, O | S | B, O, O | S | B, O,
     S | B, S, S | B, S, N, N, N, N},
    /* Untrusted */
    {O, O, O | S, S, O, O, O | S, S, S | B, S, O | S, O, N, N, O, O, O, O, N, N, N, N, N, N, N, N},
    /* Dev_Allowed_Domain */ {A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, N, N, N, N},
    /* Dev_User_Domain */
    {O, O, O | S | B, S, O, O, O | S | B, S, S | B, S, S | B, S, O | S | B, O, O | S | B, O, O | S | B, O,
     S | B, S, S | B, S, N, N, N, N},
};

// Returns the 26 bytes of a type's table, or an empty array when the query fails, so callers test
// isEmpty() for failure. The manager lives for one call; whatever a second call finds already
// loaded comes from process-wide state.
QByteArray tableOf(int type)
{
    J2ME_SEC_DomainManager manager;
    char out[J2ME_SEC_GROUP_COUNT][2];
    if (manager.getDomainPermissions(out, type) != 0)
        return QByteArray();
    // The pairs lie next to each other in memory, so 13 groups of 2 bytes can be copied as one run
    // of 26.
    return QByteArray(&out[0][0], 26);
}

QByteArray builtIn(int type)
{
    return QByteArray(kBuiltIn[type], 26);
}

// Comparing hex text makes a failed expectation print readable byte values, in which pair n stands
// at bytes 2n and 2n + 1.
QByteArray hex(const QByteArray& bytes)
{
    return bytes.toHex(' ');
}

TEST(GroupTables, ADeviceFileWithoutSectionsGivesTheBuiltInTablesAndSavesThem)
{
    PolicyTree tree;
    // A domain record is not a table section: there is no "domaintype" line here, so no type's
    // table is replaced.
    ASSERT_TRUE(tree.writeDevice("domain: Untrusted\ntype: 4\n"));
    for (int type = 0; type < 7; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(hex(tableOf(type)), hex(builtIn(type)));
    }
    QByteArray all;
    for (int type = 0; type < 7; ++type)
        all += builtIn(type);
    // The queries above have already written this file as a side effect. It holds the seven tables
    // in type order without any header: 7 * 26 = 182 bytes.
    const QByteArray saved = PhoneTree::readFile(tree.own("._permission.dat"));
    EXPECT_EQ(saved.size(), 182);
    EXPECT_EQ(hex(saved), hex(all));
    // The digest is computed over the bytes read back from disk, so it must match the file as
    // stored and not just the tables in memory.
    EXPECT_EQ(PhoneTree::readFile(tree.own("._perhmac.dat")), PolicyTree::keyedDigest(saved));
    EXPECT_EQ(PolicyTree::mode(tree.own("._perhmac.dat")), 0660);
}

TEST(GroupTables, TheBuiltInTablesThemselves)
{
    for (int type = 0; type < 7; ++type) {
        SCOPED_TRACE(type);
        // Reads the static defaults directly, without a manager or a device file. If this test
        // fails together with the one above, the defaults themselves differ rather than the
        // loading.
        EXPECT_EQ(hex(QByteArray(&(*J2ME_SEC_DomainManager::defaultGroupTables[type])[0][0], 26)),
                  hex(builtIn(type)));
    }
}

// One group line of an Untrusted section: the pair it gives its group; the
// other twelve groups of the section's type are not granted.
TEST(GroupTables, GroupLinesGiveTheirAllowedMaskAndDefault)
{
    struct Case {
        const char* line;
        int group;
        char mask;
        char dflt;
    };
    // The expected masks show that an unknown word drops the levels gathered before it, while
    // later words count again: "allow, maybe" gives N but "maybe, allow" gives A. Without the
    // comma, "blanket (session)" is one such unknown word, so O and S are lost although the
    // default S is still read. The default need not be part of the mask, as in O with B.
    const Case cases[] = {
        {"Net Access: oneshot, session, blanket, (session)", 1, O | S | B, S},
        {"Net Access: oneshot, session, blanket (session)", 1, N, S},
        {"Net Access: oneshot, (oneshot)", 1, O, O},
        {"Phone Call: allow, (allow)", 0, A, A},
        {"Phone Call: allow, maybe, (allow)", 0, N, A},
        {"Phone Call: maybe, allow, (allow)", 0, A, A},
        {"Phone Call: no, (no)", 0, N, N},
        {"Phone Call: no, oneshot, (blanket)", 0, O, B},
        {"Phone Call: allow", 0, N, N},
        {"Phone Call allow, (allow)", 0, N, A},
        {"Phone Call: allow, (whatever)", 0, A, N},
        {"DRM: blanket, session, (session)\r", 12, S | B, S},
        {"Read User Data Access: allowed, (allowed)", 6, A, A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new tree for each case also clears the loaded tables. Without that, every case after
        // the first would be answered from the first case's tables.
        PolicyTree tree;
        ASSERT_TRUE(tree.writeDevice(QByteArray("domaintype: 4\n") + c.line + "\n"));
        QByteArray expected(26, N);
        // Group 12 lands in bytes 24 and 25, the last pair of the table.
        expected[2 * c.group] = c.mask;
        expected[2 * c.group + 1] = c.dflt;
        EXPECT_EQ(hex(tableOf(4)), hex(expected));
        // Type 0 has no section in this file, so a section for type 4 must leave it alone.
        EXPECT_EQ(hex(tableOf(0)), hex(builtIn(0)));
    }
}

// Whole device files: which types a section reaches.
TEST(GroupTables, SectionsReachTheirTypesByTheDeviceFileRules)
{
    using Pairs = std::map<int, std::pair<char, char>>;  // group -> pair, others not granted
    // What one type's table must hold. With builtIn set the comparison starts from the built-in
    // table, otherwise from 26 zero bytes, and the pairs are then written over it.
    struct Expect {
        int type;
        bool builtIn;
        Pairs pairs;
    };
    struct Case {
        const char* name;
        const char* device;
        std::vector<Expect> expect;
    };
    // Types 2 and 3 must read back the same bytes in every case. A type 2 section starts the
    // shared table afresh and a type 3 section after it adds to it, so 2 then 3 leaves groups 0
    // and 1 granted, while 3 then 2 leaves group 1. In the unclosed default case the pair read
    // before the broken line stays, but nothing after it counts, not even the section for type 0.
    const Case cases[] = {
        {"a type outside 0..6 is ignored",
         "domaintype: 7\nPhone Call: allow, (allow)\n",
         {{0, true, {}}, {4, true, {}}, {6, true, {}}}},
        {"a type that is not a number is ignored",
         "domaintype: four\nPhone Call: allow, (allow)\n",
         {{0, true, {}}, {4, true, {}}}},
        {"the types left out keep their built-in tables",
         "domaintype: 0\nDRM: no, (no)\ndomaintype: 5\nDRM: allow, (allow)\n",
         {{0, false, {{12, {N, N}}}}, {5, false, {{12, {A, A}}}}, {1, true, {}}, {4, true, {}}}},
        {"a SIM section after the phone section overwrites the shared table",
         "domaintype: 2\nNet Access: oneshot, (oneshot)\ndomaintype: 3\nPhone Call: allow, (allow)\n",
         {{2, false, {{0, {A, A}}, {1, {O, O}}}}, {3, false, {{0, {A, A}}, {1, {O, O}}}}, {6, true, {}}}},
        {"a SIM section before the phone section is lost",
         "domaintype: 3\nPhone Call: allow, (allow)\ndomaintype: 2\nNet Access: oneshot, (oneshot)\n",
         {{2, false, {{1, {O, O}}}}, {3, false, {{1, {O, O}}}}}},
        {"a SIM section alone is lost",
         "domaintype: 3\nPhone Call: allow, (allow)\n",
         {{2, true, {}}, {3, true, {}}}},
        {"a later section of the same type adds to it",
         "domaintype: 4\nNet Access: oneshot, (oneshot)\ndomaintype: 1\nDRM: no, (no)\n"
         "domaintype: 4\nPhone Call: allow, (allow)\n",
         {{4, false, {{0, {A, A}}, {1, {O, O}}}}, {1, false, {{12, {N, N}}}}}},
        {"other lines of a section are skipped, domain records too",
         "domaintype: 4\ndomain: Untrusted\ntype: 4\n  Phone Call: allow, (allow)\nNet Access: session, (session)\n",
         {{4, false, {{1, {S, S}}}}}},
        {"a section without group lines leaves the built-in table",
         "domaintype: 4\n\ndomaintype: 0\n",
         {{4, true, {}}, {0, true, {}}}},
        {"an unclosed default stops the reading",
         "domaintype: 4\nNet Access: oneshot, (oneshot)\nPhone Call: allow, (allow\nMessaging: oneshot, (oneshot)\n"
         "domaintype: 0\nDRM: no, (no)\n",
         {{4, false, {{1, {O, O}}}}, {0, true, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolicyTree tree;
        ASSERT_TRUE(tree.writeDevice(c.device));
        // All types of a case are queried from one load of the file, so the expectations also show
        // that a section does not spill into another type.
        for (const Expect& e : c.expect) {
            SCOPED_TRACE(e.type);
            QByteArray expected = e.builtIn ? builtIn(e.type) : QByteArray(26, N);
            for (const auto& [group, pair] : e.pairs) {
                expected[2 * group] = pair.first;
                expected[2 * group + 1] = pair.second;
            }
            EXPECT_EQ(hex(tableOf(e.type)), hex(expected));
        }
    }
}

TEST(GroupTables, QueriesFailWithoutADeviceFileOrForAnUnknownType)
{
    PolicyTree tree;
    // This failed query must not mark the tables as loaded, or the queries after the device file
    // is written would not read it.
    EXPECT_TRUE(tableOf(0).isEmpty());
    EXPECT_FALSE(J2ME_SEC_DomainManager::groupTablesLoaded());
    ASSERT_TRUE(tree.writeDevice("\n"));
    // The valid types are 0 to 6. Both neighbours of that range are refused even though the tables
    // can now be loaded, which the last query confirms.
    EXPECT_TRUE(tableOf(-1).isEmpty());
    EXPECT_TRUE(tableOf(7).isEmpty());
    EXPECT_FALSE(tableOf(6).isEmpty());
}

// A change test that fails on a short digest file fails init, but a table
// query still takes its tables from the device file.
TEST(GroupTables, AFailedChangeTestStillReadsTheDeviceFile)
{
    PolicyTree tree;
    ASSERT_TRUE(tree.writeDevice("domaintype: 4\nNet Access: oneshot, (oneshot)\n"));
    // A SHA-1 digest has 20 bytes, so 19 is one too few.
    ASSERT_TRUE(PhoneTree::writeFile(tree.own("._devdomainHC.txt"), QByteArray(19, 'x')));
    QByteArray expected(26, N);
    // Bytes 2 and 3 are the pair of group 1, Net Access.
    expected[2] = O;
    expected[3] = O;
    EXPECT_EQ(hex(tableOf(4)), hex(expected));
    EXPECT_EQ(PhoneTree::readFile(tree.own("._permission.dat")).size(), 182);
    J2ME_SEC_DomainManager manager;
    EXPECT_EQ(manager.init(), -1);
}

TEST(GroupTables, AreLoadedOncePerProcess)
{
    PolicyTree tree;
    ASSERT_TRUE(tree.writeDevice("domaintype: 4\nNet Access: oneshot, (oneshot)\n"));
    const QByteArray first = tableOf(4);
    // Two failed queries would both give an empty array and compare equal, so the first must be
    // known to have succeeded.
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(tree.writeDevice("domaintype: 4\nNet Access: session, (session)\n"));
    EXPECT_EQ(hex(tableOf(4)), hex(first));
}

// The saved tables of an earlier process: the device file is unchanged and
// a saved policy exists, so a new process loads ._permission.dat.
class SavedTablesTest : public ::testing::Test {
protected:
    // Goes through the steps of a first run by hand. The paths must be set before the manager
    // touches a file, and the tables must be parsed before they can be saved. Clearing the tables
    // comes last: it drops the memory copy but leaves the files, which is the state a new process
    // starts from.
    void SetUp() override
    {
        ASSERT_TRUE(tree.writeDevice("domaintype: 4\nNet Access: oneshot, (oneshot)\n"));
        J2ME_SEC_DomainManager manager;
        ASSERT_EQ(manager.setPaths(), 0);
        ASSERT_EQ(manager.isDevDomainChanged(), 1);
        ASSERT_EQ(manager.parseDevDomainGroups(), 0);
        ASSERT_EQ(manager.savePermissionTables(), 0);
        ASSERT_EQ(manager.commitDevDomainDigest(), 0);
        ASSERT_TRUE(PhoneTree::writeFile(tree.own("._policy.txt"), "saved"));
        saved = PhoneTree::readFile(tree.own("._permission.dat"));
        J2ME_SEC_DomainManager::clearGroupTables();
    }
    // Writes tables together with a matching digest, so that a test can get altered content past
    // the digest check.
    void resave(const QByteArray& tables) const
    {
        ASSERT_TRUE(PhoneTree::writeFile(tree.own("._permission.dat"), tables));
        ASSERT_TRUE(PhoneTree::writeFile(tree.own("._perhmac.dat"), PolicyTree::keyedDigest(tables)));
    }

    PolicyTree tree;
    QByteArray saved;
};

TEST_F(SavedTablesTest, ANewProcessLoadsThemWithoutReadingTheDeviceFile)
{
    QByteArray tables = saved;
    // The device file gives this mask as O. Reading back B therefore proves that the table came
    // from the saved file.
    tables[4 * 26 + 2] = B;  // Untrusted, Net Access mask
    resave(tables);
    EXPECT_EQ(hex(tableOf(4)), hex(tables.mid(4 * 26, 26)));
}

TEST_F(SavedTablesTest, OneChangedByteFailsEveryQueryUntilTheSavedPolicyIsRemoved)
{
    QByteArray tables = saved;
    tables[0] = static_cast<char>(tables[0] ^ 1);
    // The digest file is left as it was, so it no longer matches the tables.
    ASSERT_TRUE(PhoneTree::writeFile(tree.own("._permission.dat"), tables));
    EXPECT_TRUE(tableOf(4).isEmpty());
    // The second query shows that the failure does not make a later query fall back to the device
    // file.
    EXPECT_TRUE(tableOf(4).isEmpty());
    EXPECT_FALSE(J2ME_SEC_DomainManager::groupTablesLoaded());
    auto domainSet = std::make_unique<J2ME_SEC_Permission>(4);
    EXPECT_EQ(domainSet->status, -1);

    // With no saved policy the tables are taken from the device file again and saved anew, which
    // restores the original bytes.
    QFile::remove(tree.own("._policy.txt"));
    EXPECT_EQ(hex(tableOf(4).mid(2, 2)), hex(QByteArray("\x10\x10", 2)));
    EXPECT_EQ(PhoneTree::readFile(tree.own("._permission.dat")), saved);
}

TEST_F(SavedTablesTest, AShortFileLeavesTheTablesUnloaded)
{
    // The digest matches these 100 bytes, so it is the length, short of 182, that makes the load
    // fail.
    resave(saved.left(100));
    J2ME_SEC_DomainManager manager;
    ASSERT_EQ(manager.setPaths(), 0);
    EXPECT_EQ(manager.loadPermissionTables(), 1);
    EXPECT_FALSE(J2ME_SEC_DomainManager::groupTablesLoaded());
    EXPECT_TRUE(tableOf(4).isEmpty());
}

TEST_F(SavedTablesTest, AMissingDigestFileFailsTheLoad)
{
    QFile::remove(tree.own("._perhmac.dat"));
    J2ME_SEC_DomainManager manager;
    ASSERT_EQ(manager.setPaths(), 0);
    EXPECT_EQ(manager.loadPermissionTables(), 1);
    EXPECT_EQ(manager.savePermissionTables(), -1) << "nothing loaded, nothing to save";
}

TEST(DomainTypeSet, GrantsEachGroupsPermissionsAtItsDefaultLevel)
{
    PolicyTree tree;
    ASSERT_TRUE(tree.writeDevice("\n"));
    struct Case {
        int type;
        // level per permission index, from the built-in tables by hand
        std::map<int, unsigned char> levels;
    };
    std::map<int, unsigned char> manufacturer;
    // Type 0 grants every group but group 11, and 24 is the one index from 2 to 52 left at 0.
    // Indices 0 and 1 have no entry and are expected to be 0 too.
    for (int p = 2; p < 53; ++p)
        manufacturer[p] = p == 24 ? 0 : A;
    // The values are group defaults and not masks: a group with mask O | S and default S gives its
    // permissions 0x08, not 0x18.
    const std::map<int, unsigned char> untrusted = {
        {47, O}, {2, S}, {4, S}, {7, S}, {8, S}, {3, S}, {6, S}, {5, S}, {43, S}, {46, S},
        {13, O}, {19, O}, {11, O}, {12, O}, {18, O}, {14, O}, {15, O}, {20, O},
        {10, S}, {25, S}, {9, S}, {41, S}, {42, S}, {44, S}, {45, S}, {16, O}, {17, O},
        {34, O}, {36, O}, {38, O}, {40, O}, {49, O}, {51, O},
        {26, O}, {27, O}, {28, O}, {29, O}, {30, O}, {31, O}, {32, O}};
    const Case cases[] = {{0, manufacturer}, {4, untrusted}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        J2ME_SEC_Permission set(c.type);
        ASSERT_EQ(set.status, 0);
        QByteArray expected(53, 0);
        for (const auto& [p, level] : c.levels)
            expected[p] = static_cast<char>(level);
        // The 160 bytes are three runs of 53 levels, at offsets 0, 53 and 106, and a final zero
        // byte at 159. A fresh set has the same levels in all three runs.
        const QByteArray record(reinterpret_cast<const char*>(set.record), 160);
        EXPECT_EQ(hex(record.mid(0, 53)), hex(expected));
        EXPECT_EQ(hex(record.mid(53, 53)), hex(expected));
        EXPECT_EQ(hex(record.mid(106, 53)), hex(expected));
        EXPECT_EQ(record[159], 0);
    }
}

TEST(DomainTypeSet, WithoutADeviceFileIsUnusable)
{
    PolicyTree tree;
    J2ME_SEC_Permission set(0);
    EXPECT_EQ(set.status, -1);
    // Even a failed set owns a full record, all zero, so reading it grants nothing. The pointer is
    // asserted first because the next line reads 160 bytes through it.
    ASSERT_NE(set.record, nullptr);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(set.record), 160), QByteArray(160, 0));
}

}  // namespace
