/*
 * Pins down how a permission set is parsed, cut, copied, scrambled and saved. A set is one
 * 160-byte record: 53 permission levels, 53 defaults, 53 current levels and a checksum byte at
 * 159, and most tests compare whole slices of it. Definitions enter as text (mode 0) or Base64
 * (mode 2), a domain's set is cut down by a suite's selector, and save scrambles the record in
 * place before writing it. The scramble key and checksum mask come from the platform settings,
 * which the fixture's tree isolates for each test.
 */
#include "PhoneTree.h"

#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_Secrets.h"
#include "J2ME_SEC_String.h"
#include "SETUP_SET_Manager.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <sys/stat.h>

namespace {

using P = J2ME_SEC_Permission;

// Indexes into P::names, which are also the offsets of these permissions in each 53-byte level
// array. TablesHoldTheNamesGroupsAndWords ties four of them to their names, so a reordered table
// shows up there first.
constexpr int kHttp = 2;
constexpr int kHttps = 4;
constexpr int kPush = 10;
constexpr int kSmsSend = 13;
constexpr int kUsat = 24;
constexpr int kPhone = 47;

QByteArray perm(const P& set) { return QByteArray(reinterpret_cast<const char*>(set.record), P::numPermission); }
QByteArray dflt(const P& set) { return QByteArray(reinterpret_cast<const char*>(set.dflt), P::numPermission); }
QByteArray curr(const P& set) { return QByteArray(reinterpret_cast<const char*>(set.curr), P::numPermission); }
// The three level arrays together, 3 * 53 = 159 bytes. The checksum byte is left out because
// copying, scrambling and saving treat it differently from the levels.
QByteArray body(const P& set) { return QByteArray(reinterpret_cast<const char*>(set.record), 159); }

// 53 bytes, 0 except the given indexes.
QByteArray levels(std::initializer_list<std::pair<int, unsigned char>> set)
{
    QByteArray out(P::numPermission, '\0');
    for (const auto& [index, level] : set)
        out[index] = static_cast<char>(level);
    return out;
}

J2ME_SEC_String text(const QByteArray& bytes) { return J2ME_SEC_String(bytes.constData(), bytes.size()); }

QByteArray name(int index) { return QByteArray(P::names[index]); }

// Every test gets its own platform root, so the secrets are the built-in ones
// unless the test configures others.
class Permission : public ::testing::Test {
protected:
    PhoneTree tree;
};

TEST_F(Permission, TablesHoldTheNamesGroupsAndWords)
{
    EXPECT_EQ(P::numPermission, 53);
    EXPECT_EQ(P::numPermGroup, 13);
    EXPECT_STREQ(P::names[0], "com.sun.midp");
    EXPECT_STREQ(P::names[kHttp], "javax.microedition.io.Connector.http");
    EXPECT_STREQ(P::names[kPush], "javax.microedition.io.PushRegistry");
    EXPECT_STREQ(P::names[kUsat], "javax.microedition.apdu.sat");
    EXPECT_STREQ(P::names[kPhone], "com.qeltrane.phone");
    EXPECT_STREQ(P::names[J2ME_SEC_PERM_FILE_DRM], "com.qeltrane.io.file.drm");
    QSet<QByteArray> distinct;
    for (int i = 0; i < P::numPermission; ++i)
        distinct.insert(name(i));
    EXPECT_EQ(distinct.size(), P::numPermission) << "permission names must be unique";

    struct Group {
        const char* name;
        const unsigned char* list;
        // Listed in the order of the table and not sorted, because the comparison below is by
        // position: Net Access has to read 2, 4, 7, 8, 3 and so on.
        QList<int> members;
    };
    const Group groups[] = {
        {"Phone Call", P::phoneCall, {47}},
        {"Net Access", P::netAccess, {2, 4, 7, 8, 3, 6, 5, 43, 46}},
        {"Messaging", P::messaging, {13, 19, 11, 12, 18, 14, 15, 20}},
        {"Application Auto Invocation", P::autoInvoke, {10, 25}},
        {"Local Connectivity", P::localConn, {9, 41, 42, 44, 45}},
        {"Multimedia Recording", P::mmRecord, {16, 17}},
        {"Read User Data Access", P::readData, {33, 35, 37, 39, 48, 50}},
        {"Write User Data Access", P::writeData, {34, 36, 38, 40, 49, 51}},
        {"Location Based Service", P::location, {26, 27, 28, 29, 30, 31, 32}},
        {"Smart Card Communication", P::smartCard, {21, 22}},
        {"Authentication", P::authentication, {23}},
        {"Universal SIM App Toolkit", P::usat, {24}},
        {"DRM", P::drm, {52}},
    };
    // The loop below indexes this array by group number, so a differing count must stop the test
    // before it reads past the end.
    ASSERT_EQ(std::size(groups), static_cast<size_t>(P::numPermGroup));
    QList<int> seen;
    for (int g = 0; g < P::numPermGroup; ++g) {
        SCOPED_TRACE(groups[g].name);
        EXPECT_STREQ(P::functionGroupNames[g], groups[g].name);
        EXPECT_EQ(P::functionGroups[g], groups[g].list);
        QList<int> members;
        // A member list ends at the first 0, so permission 0 could never be listed as a member.
        for (const unsigned char* m = P::functionGroups[g]; *m; ++m)
            members.append(*m);
        EXPECT_EQ(members, groups[g].members);
        seen += members;
    }
    EXPECT_EQ(P::functionGroupNames[P::numPermGroup], nullptr);
    EXPECT_EQ(P::functionGroups[P::numPermGroup], nullptr);
    // Every permission but 0 and 1 is in exactly one group.
    std::sort(seen.begin(), seen.end());
    // The sorted members must equal 2 to 52 exactly, 51 entries. A permission left out shortens
    // the list and one placed in two groups appears twice, so either mistake fails the same
    // comparison.
    QList<int> expected;
    for (int i = 2; i < P::numPermission; ++i)
        expected.append(i);
    EXPECT_EQ(seen, expected);

    // Each level is a single bit, from 0x80 for USER_DENIED down to 0x01 for ALLOW; SESSION is
    // 0x08 and BLANKET 0x04. NEVER has no bit, which is why a zeroed record grants nothing.
    const unsigned char levelBits[] = {P::USER_DENIED, P::DENY, P::DENY_SESSION, P::ONE_SHOT,
                                       P::SESSION, P::BLANKET, P::BLANKET_GRANTED, P::ALLOW};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(levelBits[i], 0x80 >> i);
    EXPECT_EQ(P::NEVER, 0x00);
    // The comma and colon separators include their trailing space, so a definition has to write ",
    // " and ": " in full.
    const char* words[] = {P::rightbrace, P::leftbrace, P::comma, P::colon, P::no,
                           P::oneshot, P::session, P::blanket, P::allow};
    const char* wordTexts[] = {")", "(", ", ", ": ", "no", "oneshot", "session", "blanket", "allow"};
    for (int i = 0; i < 9; ++i)
        EXPECT_STREQ(words[i], wordTexts[i]);
}

TEST_F(Permission, EmptySetIsAllZeroAndUsable)
{
    P set;
    EXPECT_EQ(set.status, 0);
    ASSERT_NE(set.record, nullptr);
    // The level arrays are pointers into the one record, at offsets 53 and 106. Writing through
    // dflt or curr therefore changes the bytes that are scrambled and saved.
    EXPECT_EQ(set.dflt, set.record + 53);
    EXPECT_EQ(set.curr, set.record + 106);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(set.record), 160), QByteArray(160, '\0'));
}

// The expected levels are full 53-byte arrays, so a level that lands on an unrelated permission
// fails the case too.
struct ParseCase {
    const char* label;
    QByteArray definition;
    int result;
    QByteArray perm;
    QByteArray dflt;
};

TEST_F(Permission, ParseReadsLevelsAndDefaultsAndRefusesBadLines)
{
    const QByteArray http = name(kHttp), https = name(kHttps), sms = name(kSmsSend);
    // Items are split at ", " and compared whole. In "http , https" the first item keeps its
    // trailing space and matches no name, so only https is granted. In "https (session)" the item
    // is no longer a plain name, so https gets nothing, yet the parenthesised word still sets the
    // default for the other names on that line.
    const ParseCase cases[] = {
        {"level is the default without one", "allow: " + http, 0,
         levels({{kHttp, P::ALLOW}}), levels({{kHttp, P::ALLOW}})},
        {"default in parentheses as its own item", "blanket: " + http + ", " + https + ", (session)", 0,
         levels({{kHttp, P::BLANKET}, {kHttps, P::BLANKET}}),
         levels({{kHttp, P::SESSION}, {kHttps, P::SESSION}})},
        {"default glued to the last name hides that name", "blanket: " + http + ", " + https + " (session)", 0,
         levels({{kHttp, P::BLANKET}}), levels({{kHttp, P::SESSION}})},
        {"unknown default word falls back to the level", "session: " + http + ", (maybe)", 0,
         levels({{kHttp, P::SESSION}}), levels({{kHttp, P::SESSION}})},
        {"one line per level", "oneshot: " + sms + "\nallow: " + http + ", (blanket)\n", 0,
         levels({{kSmsSend, P::ONE_SHOT}, {kHttp, P::ALLOW}}),
         levels({{kSmsSend, P::ONE_SHOT}, {kHttp, P::BLANKET}})},
        {"names match whole, not as prefixes", "allow: " + http + "s.x, " + http + " , " + https, 0,
         levels({{kHttps, P::ALLOW}}), levels({{kHttps, P::ALLOW}})},
        {"a line without a colon ends the definition", "allow: " + http + "\n\nallow: " + https, 0,
         levels({{kHttp, P::ALLOW}}), levels({{kHttp, P::ALLOW}})},
        {"empty text", "", 0, levels({}), levels({})},
        {"open parenthesis without its close", "session: " + http + " (blanket", -1, levels({}), levels({})},
        {"unknown level word", "ask: " + http, -1, levels({}), levels({})},
        {"level word must start the line", " allow: " + http, -1, levels({}), levels({})},
        {"earlier lines keep their effect", "allow: " + http + "\nask: " + https + "\nallow: " + sms, -1,
         levels({{kHttp, P::ALLOW}}), levels({{kHttp, P::ALLOW}})},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.label);
        P set;
        J2ME_SEC_String definition = text(c.definition);
        // The -1 of a refused line does not undo the lines before it: with "allow", "ask",
        // "allow", the first grant stays and the third line is not reached.
        EXPECT_EQ(set.parse(definition), c.result);
        EXPECT_EQ(perm(set).toHex(), c.perm.toHex());
        EXPECT_EQ(dflt(set).toHex(), c.dflt.toHex());
        EXPECT_EQ(curr(set), levels({})) << "parse leaves the current levels alone";

        // The text constructor reads from the start, copies defaults to the
        // current levels and stays usable whatever the lines gave.
        definition.setPos(definition.length);
        P made(definition, 0);
        // The status is 0 even in the cases where parse returned -1, so a caller cannot learn from
        // it that a line was refused.
        EXPECT_EQ(made.status, 0);
        EXPECT_EQ(perm(made), c.perm);
        EXPECT_EQ(curr(made), c.dflt);
    }
}

TEST_F(Permission, ParseStartsAtTheReadPosition)
{
    const QByteArray first = "allow: " + name(kHttp) + "\n";
    J2ME_SEC_String definition = text(first + "blanket: " + name(kHttps));
    // Moving past the first line hides it from parse, so http stays ungranted and only the blanket
    // line for https counts.
    ASSERT_EQ(definition.setPos(first.size()), 0);
    P set;
    EXPECT_EQ(set.parse(definition), 0);
    EXPECT_EQ(perm(set), levels({{kHttps, P::BLANKET}}));
}

TEST_F(Permission, Base64DefinitionGivesPermissionAndDefaultLevels)
{
    // The bytes count up from 1 to 120, so each is nonzero and distinct, and a byte that is
    // shifted or dropped changes the comparison.
    QByteArray raw(120, '\0');
    for (int i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<char>(i + 1);
    // 106 is 2 * 53: the permission levels followed by the defaults. The current levels are not
    // part of the encoded form.
    const QByteArray full = raw.left(106);

    struct Case {
        const char* label;
        QByteArray base64;
        QByteArray expected;  // bytes 0..105
    };
    const Case cases[] = {
        {"exactly 106 bytes", full.toBase64(), full},
        {"bytes past 106 are ignored", raw.toBase64(), full},
        {"short data leaves the rest ungranted", raw.left(10).toBase64(), raw.left(10) + QByteArray(96, '\0')},
        {"not Base64 grants nothing", "@@@@", QByteArray(106, '\0')},
        {"empty text grants nothing", "", QByteArray(106, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        J2ME_SEC_String definition = text(c.base64);
        P set(definition, 2);
        EXPECT_EQ(set.status, 0);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(set.record), 106).toHex(), c.expected.toHex());
        // The current levels are filled from the decoded defaults, bytes 53 to 105. With the
        // ten-byte input those are all 0, so nothing is current although ten permission levels
        // were read.
        EXPECT_EQ(curr(set), c.expected.mid(53));
        EXPECT_EQ(static_cast<int>(set.record[159]), 0);
    }
}

TEST_F(Permission, SavedPolicyFormRestoresTheSet)
{
    // A domain's set is stored as Base64 of its permission levels followed by
    // its current levels, and read back with mode 2.
    J2ME_SEC_String definition = text("blanket: " + name(kHttp) + ", (session)\noneshot: " + name(kPhone));
    P domain(definition, 0);
    char stored[106];
    ASSERT_EQ(domain.getPerm(stored), 0);
    // The second half is taken from the defaults. In a newly built set these equal the current
    // levels, and mode 2 copies them back into both arrays, so all 159 bytes can match after the
    // round trip.
    ASSERT_EQ(domain.getDefault(stored + 53), 0);
    J2ME_SEC_String saved = text(QByteArray(stored, 106).toBase64());
    P restored(saved, 2);
    EXPECT_EQ(restored.status, 0);
    EXPECT_EQ(body(restored), body(domain));
}

TEST_F(Permission, UnknownConstructionModeIsUnusable)
{
    // Modes 0 and 2 are the ones that read a definition. With another mode the record is still
    // allocated and zeroed, so it can be read, but the status is -1 and the text has no effect.
    for (int mode : {1, 3, -1}) {
        SCOPED_TRACE(mode);
        J2ME_SEC_String definition = text("allow: " + name(kHttp));
        P set(definition, mode);
        EXPECT_EQ(set.status, -1);
        ASSERT_NE(set.record, nullptr);
        EXPECT_EQ(perm(set), levels({}));
    }
}

TEST_F(Permission, CuttingADomainSetKeepsWhatTheSuiteRequests)
{
    J2ME_SEC_String definition = text("allow: " + name(kHttp) + ", " + name(kHttps) + "\nblanket: " +
                                      name(kPush) + ", (session)\noneshot: " + name(kPhone));
    const P domain(definition, 0);
    ASSERT_EQ(domain.status, 0);

    struct Case {
        const char* label;
        // Marks by permission index: 1 is a required permission, 2 an optional one, and an index
        // not listed stays 0, meaning not requested.
        QList<std::pair<int, char>> selector;
        int status;
        QByteArray perm;
        QByteArray dflt;
        QByteArray curr;
    };
    const QByteArray none = levels({});
    // In the refused case the cut goes up by index. http (2) is not requested and is cleared,
    // https (4) is kept, push (10) is cleared, and the sat permission (24) is required but not
    // granted, so the cut stops with status 1. Phone (47) was not reached and still shows the
    // domain's level.
    const Case cases[] = {
        {"nothing requested", {}, 0, none, none, none},
        {"required and optional granted ones are kept",
         {{kHttp, 1}, {kPush, 2}}, 0,
         levels({{kHttp, P::ALLOW}, {kPush, P::BLANKET}}),
         levels({{kHttp, P::ALLOW}, {kPush, P::SESSION}}),
         levels({{kHttp, P::ALLOW}, {kPush, P::SESSION}})},
        {"optional one the domain lacks stays ungranted",
         {{kHttp, 1}, {kUsat, 2}}, 0,
         levels({{kHttp, P::ALLOW}}), levels({{kHttp, P::ALLOW}}), levels({{kHttp, P::ALLOW}})},
        // The cut stops at the refused permission: what came before it is
        // cut, what comes after keeps the domain's bytes, nothing is current.
        {"required one the domain lacks refuses the suite",
         {{kHttps, 1}, {kUsat, 1}}, 1,
         levels({{kHttps, P::ALLOW}, {kPhone, P::ONE_SHOT}}),
         levels({{kHttps, P::ALLOW}, {kPhone, P::ONE_SHOT}}),
         none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        char selector[P::numPermission] = {};
        for (const auto& [index, mark] : c.selector)
            selector[index] = mark;
        P suite(domain, selector);
        EXPECT_EQ(suite.status, c.status);
        EXPECT_EQ(perm(suite).toHex(), c.perm.toHex());
        EXPECT_EQ(dflt(suite).toHex(), c.dflt.toHex());
        // After a refusal the current levels are all 0 although some permission levels remain, so
        // the status has to be checked before the other two arrays are used.
        EXPECT_EQ(curr(suite).toHex(), c.curr.toHex());
    }
    EXPECT_EQ(perm(domain)[kHttps], static_cast<char>(P::ALLOW)) << "the domain's set is not changed";
}

TEST_F(Permission, CopiesNeverCarryTheChecksumByte)
{
    J2ME_SEC_String definition = text("allow: " + name(kHttp));
    P source(definition, 0);
    // A nonzero checksum byte in the source makes it visible if a copy takes it along.
    source.record[159] = 0xEE;

    // A copy-constructed set owns a separate record whose checksum byte starts at 0.
    P copy(source);
    EXPECT_EQ(copy.status, 0);
    EXPECT_EQ(body(copy), body(source));
    EXPECT_EQ(copy.record[159], 0);
    EXPECT_NE(copy.record, source.record);

    // Assignment into an existing set replaces the 159 level bytes but leaves the target's own
    // byte 159, here 0x11, as it was.
    P assigned;
    assigned.record[159] = 0x11;
    assigned = source;
    EXPECT_EQ(body(assigned), body(source));
    EXPECT_EQ(assigned.record[159], 0x11);
    // Assigning a set to itself must not lose or clear its levels.
    assigned = assigned;
    EXPECT_EQ(body(assigned), body(source));
}

TEST_F(Permission, ScrambleIsItsOwnInverseAndOnlyMode0Scrambles)
{
    J2ME_SEC_String definition = text("allow: " + name(kHttp) + "\nsession: " + name(kPhone));
    P set(definition, 0);
    set.record[159] = 0x33;
    const QByteArray before(reinterpret_cast<const char*>(set.record), 160);

    // Mode 1 reports success without touching a byte, so a 0 result alone does not mean that the
    // record was scrambled.
    EXPECT_EQ(set.doDisguise(1), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(set.record), 160), before);

    EXPECT_EQ(set.doDisguise(0), 0);
    const QByteArray key = J2ME_SEC_GetSecret(J2ME_SEC_SECRET_PERMISSION_SCRAMBLE_KEY);
    ASSERT_EQ(key.size(), 12);
    // The 12-byte key repeats over the record: byte 47 uses key[11] and byte 158 uses key[2]. XOR
    // with the same key a second time restores the levels, so callers must keep track of which
    // state the record is in.
    for (int i = 0; i < 159; ++i)
        ASSERT_EQ(set.record[i], static_cast<unsigned char>(before[i] ^ key[i % 12])) << "byte " << i;
    EXPECT_EQ(set.record[159], 0x33) << "the checksum byte is not scrambled";

    EXPECT_EQ(set.doDisguise(0), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(set.record), 160), before);
}

TEST_F(Permission, SaveWritesTheScrambledRecordWithItsChecksum)
{
    J2ME_SEC_String definition = text("blanket: " + name(kHttp) + ", (session)\nallow: " + name(kPhone));
    P set(definition, 0);
    const QByteArray plain = body(set);
    const QString path = tree.path("/suite.ss");
    ASSERT_TRUE(PhoneTree::writeFile(path, QByteArray(500, 'x')));  // an older, longer file

    ASSERT_EQ(set.save(path.toLocal8Bit().constData()), 0);
    const QByteArray stored = PhoneTree::readFile(path);
    ASSERT_EQ(stored.size(), 160);
    // After a successful save the levels in memory are no longer readable as levels. They have to
    // be unscrambled before the set is used again.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(set.record), 160), stored)
        << "the object keeps the scrambled bytes it wrote";

    // The checksum is taken over the scrambled bytes as they stand in the file, then XORed with
    // the mask, so it can be checked without the scramble key.
    unsigned char sum = 0;
    for (int i = 0; i < 159; ++i)
        sum ^= static_cast<unsigned char>(stored[i]);
    EXPECT_EQ(static_cast<unsigned char>(stored[159]),
              sum ^ J2ME_SEC_GetSecretByte(J2ME_SEC_SECRET_PERMISSION_CHECKSUM_MASK));

    // Reading back means copying the 159 scrambled bytes into an empty set and applying mode 0
    // once, which turns them into plain levels.
    P restored;
    std::memcpy(restored.record, stored.constData(), 159);
    restored.doDisguise(0);
    EXPECT_EQ(body(restored), plain);
}

TEST_F(Permission, SaveCreatesAPrivateFile)
{
    P set;
    const QString path = tree.path("/fresh.ss");
    ASSERT_EQ(set.save(path.toLocal8Bit().constData()), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
    // The mask keeps the permission bits alone: read and write for the owner, nothing for group or
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Permission, SaveFollowsTheConfiguredSecrets)
{
    // Both settings have to be in place before save, which looks up the key and the mask.
    SETUP_SET_Manager::setSetting("SYS_SECURITY_KEYS", "PermissionScrambleKey", "abcdefghijkl");
    SETUP_SET_Manager::setSetting("SYS_SECURITY_KEYS", "PermissionChecksumMask", "A");
    P set;  // all zero: the stored bytes are the key itself
    const QString path = tree.path("/configured.ss");
    ASSERT_EQ(set.save(path.toLocal8Bit().constData()), 0);
    const QByteArray stored = PhoneTree::readFile(path);
    ASSERT_EQ(stored.size(), 160);
    // Repeats the 12 characters until they cover the record: 14 rounds give 168 bytes, of which
    // the first 159 are compared.
    QByteArray key;
    while (key.size() < 159)
        key += "abcdefghijkl";
    EXPECT_EQ(stored.left(159), key.left(159));
    unsigned char sum = 0;
    for (int i = 0; i < 159; ++i)
        sum ^= static_cast<unsigned char>(key[i]);
    EXPECT_EQ(static_cast<unsigned char>(stored[159]), sum ^ 'A');
}

TEST_F(Permission, SaveThatCannotOpenLeavesTheRecordAlone)
{
    J2ME_SEC_String definition = text("allow: " + name(kHttp));
    P set(definition, 0);
    const QByteArray before(reinterpret_cast<const char*>(set.record), 160);
    // The directory does not exist, so the save fails with -1. The record must then still be
    // plain, unlike after a successful save, so that the caller can go on using the levels.
    EXPECT_EQ(set.save(tree.path("/no/such/dir/x.ss").toLocal8Bit().constData()), -1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(set.record), 160), before);
}

// The record is written through a new file renamed over its name: a link
// planted there is replaced, and the file it points at keeps its bytes.
TEST_F(Permission, SaveReplacesALinkAtItsNameWithoutWritingThroughIt)
{
    J2ME_SEC_String definition = text("allow: " + name(kHttp));
    P set(definition, 0);
    const QString victim = tree.path("/outside/victim");
    const QString path = tree.path("/x.ss");
    ASSERT_TRUE(PhoneTree::writeFile(victim, "precious"));
    // Puts a symbolic link under the name to be saved, pointing at a file outside. Opening that
    // name directly for writing would overwrite the target.
    ASSERT_TRUE(QFile::link(victim, path));
    ASSERT_EQ(set.save(path.toLocal8Bit().constData()), 0);
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(PhoneTree::readFile(path).size(), 160);
    EXPECT_EQ(PhoneTree::readFile(victim), "precious");
}

}  // namespace
