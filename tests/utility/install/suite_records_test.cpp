/*
 * Exercises the three record files kept for an installed suite: .ii in plain bytes, .ss and .rh
 * enciphered. The fixture installs a suite in a phone tree and aims a J2ME_VEXU_SuiteRecords at
 * its paths; a test then sets fields, calls a writer or reader, and compares the bytes on disk,
 * the return code or the log with values built by hand. Writing .ss or .rh needs the suite to be
 * indexed, so installation comes first. The closing group merges the levels stored for an old
 * version into those of the version that replaces it.
 */
#include "InstalledSuite.h"
#include "OutputCapture.h"
#include "PhoneTree.h"

#include "J2ME_SEC_Permission.h"
#include "install/J2ME_VEXU_SuiteRecords.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace {

// Apart from NEVER, each level is a single bit, so a level stored in the wrong form or place shows
// up as a different byte in the hex comparisons.
constexpr unsigned char NEVER = 0x00, ALLOW = 0x01, BLANKET_GRANTED = 0x02, BLANKET = 0x04, SESSION = 0x08,
                        ONE_SHOT = 0x10, DENY = 0x40, USER_DENIED = 0x80;

QByteArray le32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(v, b.data());
    return b;
}

// A length-prefixed string written out by hand: the count, then UTF-16LE.
QByteArray utf16(const QString& s)
{
    // Null and empty strings both become a count of -1 (ff ff ff ff) with no characters after it,
    // not a count of 0.
    if (s.isEmpty())
        return le32(-1);
    // The count is in UTF-16 units, not bytes: "Operator" gives 8, followed by 16 bytes.
    QByteArray b = le32(static_cast<qint32>(s.size()));
    for (QChar c : s) {
        // Low byte first, so U+00E9 is written as e9 00 whatever the byte order of the host.
        b.append(static_cast<char>(c.unicode() & 0xff));
        b.append(static_cast<char>(c.unicode() >> 8));
    }
    return b;
}

// An installed suite in a phone tree and the record values of its install.
class SuiteRecordsTest : public ::testing::Test {
protected:
    // The paths are taken only after a successful install; a failed assertion here keeps the test
    // body from running against a half-built suite.
    void SetUp() override { ASSERT_TRUE(suite.install()); point(records, suite); }

    // Sets the location fields only and leaves the contents to the test. It is static so that a
    // second records object can be aimed at another suite.
    static void point(J2ME_VEXU_SuiteRecords& r, const InstalledSuite& s)
    {
        r.javaHome = s.javaHome();
        r.suiteId = s.id;
        r.iiPath = s.recordPath(".ii");
        r.ssPath = s.recordPath(".ss");
        r.rhPath = s.recordPath(".rh");
    }
    QByteArray permissions() const
    {
        // The length is given explicitly because NEVER is a zero byte, which would end a C string
        // early.
        return QByteArray(reinterpret_cast<const char*>(records.permissions), 53);
    }
    void setPermissions(const QByteArray& levels)
    {
        // Reads exactly 53 bytes, so the caller must pass an array of at least that length.
        std::memcpy(records.permissions, levels.constData(), 53);
    }

    // Declared before the suite and the records, so the tree is built first and destroyed last.
    PhoneTree tree;
    InstalledSuite suite;
    J2ME_VEXU_SuiteRecords records;
};

// Builds the expected record independently with utf16() and also checks its size, so a mistake
// shared by the writer and the helper would still have to match a size worked out by hand.
TEST_F(SuiteRecordsTest, TrustRecordHoldsTheFourStringsAndTheTrustedByte)
{
    struct Case {
        const char* name;
        QString jarUrl, jadUrl, caName, domain;
        int trusted;
        // First row: 4+20 for the URL of 10 characters, 4 for the null URL, 4+14 for "Root CA",
        // 4+38 for "Trusted Third Party" and 1 for the trusted byte make 89.
        int size;
    };
    const Case cases[] = {
        {"trusted download", "http://a/j", QString(), "Root CA", "Trusted Third Party", 7, 89},
        {"preload, no URLs", QString(), QString(), QString::fromUtf8("Op\xC3\xA9rateur"), "Operator", 0,
         4 + 4 + 4 + 18 + 4 + 16 + 1},
        {"untrusted, empty (not null) URLs", "", "", "", "Untrusted", 0, 4 + 4 + 4 + 4 + 18 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        records.jarUrl = c.jarUrl;
        records.jadUrl = c.jadUrl;
        records.domainCaName = c.caName;
        records.domainName = c.domain;
        records.isTrusted = c.trusted;
        ASSERT_EQ(records.writeIiFile(), 0);
        // Any nonzero trust value is stored as 1: the 7 of the first row must not reach the file
        // as 7.
        const QByteArray expected = utf16(c.jarUrl) + utf16(c.jadUrl) + utf16(c.caName) + utf16(c.domain) +
                                    QByteArray(1, c.trusted != 0 ? 1 : 0);
        // Read straight from disk, without readRecord(), since this record is not enciphered.
        const QByteArray written = PhoneTree::readFile(suite.recordPath(".ii"));
        EXPECT_EQ(written.toHex(), expected.toHex());
        EXPECT_EQ(written.size(), c.size);
    }
}

// The deciphered layout is one leading byte, a four-byte count, 53 levels and a four-byte reserved
// word: 1+4+53+4 = 62 bytes.
TEST_F(SuiteRecordsTest, PermissionRecordDeciphersToItsExactBytes)
{
    QByteArray levels = InstalledSuite::levels(0);
    // These three entries have the indexes 2, 10 and 52, the last one being the end of the array,
    // so a shifted or truncated copy cannot pass.
    levels[J2ME_SEC_PERM_HTTP] = static_cast<char>(SESSION);
    levels[J2ME_SEC_PERM_PUSH_REGISTRY] = static_cast<char>(BLANKET_GRANTED);
    levels[J2ME_SEC_PERM_FILE_DRM] = static_cast<char>(USER_DENIED);
    setPermissions(levels);
    records.pushLevel = BLANKET_GRANTED;
    ASSERT_EQ(records.writeSsFile(), 0);

    // The file is one byte longer than the 62 bytes that come out of deciphering it.
    EXPECT_EQ(QFileInfo(suite.recordPath(".ss")).size(), 63);
    // The leading 02 matches the push level set above, and 35 00 00 00 is the count 53 in
    // little-endian order.
    QByteArray expected = QByteArray::fromHex("02" "35000000");
    // Eleven bytes cover indexes 0 to 10, the 41 zeros cover 11 to 51, and the final 80 is index
    // 52.
    expected += QByteArray::fromHex("0000080000000000000002") + QByteArray(41, '\0') + QByteArray::fromHex("80");
    expected += QByteArray::fromHex("00000000");
    ASSERT_EQ(expected.size(), 62);
    EXPECT_EQ(suite.readRecord(".ss").toHex(), expected.toHex());

    // The reserved word goes to the last four bytes as it is given.
    records.ssReserved = 0x04030201;
    // The second write must replace the first record; 0x04030201 then ends the file's plain bytes
    // as 01 02 03 04.
    ASSERT_EQ(records.writeSsFile(), 0);
    EXPECT_EQ(suite.readRecord(".ss").right(4).toHex(), QByteArray("01020304"));
}

TEST_F(SuiteRecordsTest, RootHashRecordRoundTripsEveryByte)
{
    // Twenty bytes with zeros at the start and in the middle, and values on both sides of 0x7f, so
    // code that stops at a zero or mishandles signed bytes would lose data.
    const QByteArray hash = QByteArray::fromHex("00ff00107f8000000001020304050607080900aa");
    records.rootKeyHash = hash;
    ASSERT_EQ(records.writeRhFile(), 0);
    // As with .ss, the enciphered file is one byte longer than its 20 plain bytes.
    EXPECT_EQ(QFileInfo(suite.recordPath(".rh")).size(), 21);
    EXPECT_EQ(suite.readRecord(".rh").toHex(), hash.toHex());

    // A missing hash and one that is a byte short are refused with -1. The file of the successful
    // write is removed first, so that its absence afterwards shows that the refused call created
    // nothing.
    for (const QByteArray& none : {QByteArray(), hash.left(19)}) {
        QFile::remove(suite.recordPath(".rh"));
        records.rootKeyHash = none;
        EXPECT_EQ(records.writeRhFile(), -1);
        EXPECT_FALSE(QFileInfo::exists(suite.recordPath(".rh")));
    }
}

// The .ss and .rh writers need the suite's index line to encipher, while .ii does not; this suite
// has an ID but is never installed.
TEST_F(SuiteRecordsTest, EncipheredRecordsNeedTheIndexLineFirst)
{
    InstalledSuite other;
    other.id = 513;
    J2ME_VEXU_SuiteRecords unindexed;
    point(unindexed, other);
    // The directory is created by hand so that the missing index line, not a missing directory, is
    // what makes the writers fail.
    ASSERT_TRUE(QDir().mkpath(other.home() + "/Files"));
    unindexed.rootKeyHash = QByteArray(20, 'h');
    EXPECT_EQ(unindexed.writeSsFile(), -2);
    // The .ss.new name is checked as well, so a temporary file left by a failed write would be
    // noticed.
    EXPECT_FALSE(QFileInfo::exists(other.recordPath(".ss")) || QFileInfo::exists(other.recordPath(".ss.new")))
        << "no record is left behind, not even an empty one";
    EXPECT_EQ(unindexed.writeRhFile(), -2);
    EXPECT_EQ(unindexed.writeIiFile(), 0) << "the trust record needs no key";
}

// Even with an empty file-creation mask no record is writable by other users,
// and the permission levels and root hash are not readable by them either.
TEST_F(SuiteRecordsTest, RecordsAreNeverOpenToOtherUsers)
{
    records.rootKeyHash = QByteArray(20, 'h');
    // With the mask cleared, the modes found on disk are those the writers ask for. The mask
    // belongs to the whole process, so it is restored before the first assertion that could leave
    // the test early.
    const mode_t mask = ::umask(0);
    const int ii = records.writeIiFile();
    const int ss = records.writeSsFile();
    const int rh = records.writeRhFile();
    ::umask(mask);
    ASSERT_EQ(ii, 0);
    ASSERT_EQ(ss, 0);
    ASSERT_EQ(rh, 0);
    // Others may read the trust record (0664) but get no access at all to the two enciphered ones
    // (0660).
    const struct {
        const char* extension;
        mode_t mode;
    } cases[] = {{".ii", 0664}, {".ss", 0660}, {".rh", 0660}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(suite.recordPath(c.extension)).constData(), &st), 0);
        // The 07777 mask drops the file type bits and keeps the permission bits, including set-ID
        // and sticky, so an unexpected special bit fails too.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
}

TEST_F(SuiteRecordsTest, AFileThatCannotBeCreatedFailsEachWriter)
{
    // Without the Files directory none of the three record files can be created, although the
    // suite is still indexed.
    ASSERT_TRUE(QDir(suite.home() + "/Files").removeRecursively());
    records.rootKeyHash = QByteArray(20, 'h');
    LogCapture log;
    EXPECT_EQ(records.writeIiFile(), -2);
    EXPECT_EQ(records.writeSsFile(), -2);
    EXPECT_EQ(records.writeRhFile(), -2);
    // Three writers fail but just two lines with this text are expected, so the return code is the
    // signal common to all of them.
    EXPECT_EQ(log.lines().filter("Can't open ").size(), 2) << log.text().constData();
}

// Only preloaded suites' records are synced to storage: each sync logs its
// line.
TEST(SuiteRecordsSync, RecordsOfPreloadedSuitesAreSyncedAndOthersAreNot)
{
    // The area has to be chosen before install(), which is why this test builds its own suite
    // instead of using the fixture.
    for (const char* area : {"SystemApps", "DownloadApps"}) {
        SCOPED_TRACE(area);
        PhoneTree tree;
        InstalledSuite suite;
        suite.area = area;
        ASSERT_TRUE(suite.install());
        J2ME_VEXU_SuiteRecords records;
        records.javaHome = suite.javaHome();
        records.suiteId = suite.id;
        records.iiPath = suite.recordPath(".ii");
        records.ssPath = suite.recordPath(".ss");
        records.rhPath = suite.recordPath(".rh");
        records.rootKeyHash = QByteArray(20, 'h');
        const bool preload = std::strcmp(area, "SystemApps") == 0;
        // Capturing starts after the installation, so only lines logged by the three writers are
        // counted.
        LogCapture log;
        EXPECT_EQ(records.writeIiFile(), 0);
        EXPECT_EQ(records.writeSsFile(), 0);
        EXPECT_EQ(records.writeRhFile(), 0);
        // One successful sync line per writer gives 3 for SystemApps; for DownloadApps even one
        // would be a failure.
        EXPECT_EQ(log.lines().filter(QRegularExpression("File sync fd = \\d+,Result =0")).size(), preload ? 3 : 0)
            << log.text().constData();
    }
}

TEST_F(SuiteRecordsTest, WrittenLevelsReadBack)
{
    QByteArray levels;
    // The levels run 01, 02, 04 up to 80 and start again, so neighbours always differ and a copy
    // that is off by one position cannot compare equal.
    for (int i = 0; i < 53; ++i)
        levels.append(static_cast<char>(1 << (i % 8)));
    setPermissions(levels);
    ASSERT_EQ(records.writeSsFile(), 0);
    // The reader gets no paths, just the suite ID passed to readSsFile(), so it has to find the
    // record by that ID.
    J2ME_VEXU_SuiteRecords reader;
    ASSERT_EQ(reader.readSsFile(suite.id), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(reader.permissions), 53).toHex(), levels.toHex());
}

TEST_F(SuiteRecordsTest, ReadingAStoredRecord)
{
    const QByteArray stored = InstalledSuite::levels(static_cast<char>(SESSION));
    // Differs from the stored levels in every byte, so a failed read that still touches the array
    // is detected.
    const QByteArray before = InstalledSuite::levels(static_cast<char>(ONE_SHOT));
    struct Case {
        const char* name;
        int id;
        int result;
        // Kept apart from the result because a stored count of 52 returns 0 and yet loads nothing.
        bool loaded;
        const char* log;
        // Applied to a freshly restored whole record, so the damage of one case does not carry
        // over to the next.
        std::function<void()> damage;
    };
    const QString ss = suite.recordPath(".ss");
    // A negative ID gives -4, the other failures -2. Byte 62 is the last of the 63 in the file.
    // The record cut to 40 bytes is enciphered correctly, so it is rejected for its layout and not
    // by deciphering.
    const Case cases[] = {
        {"whole record", suite.id, 0, true, nullptr, [] {}},
        {"count 52", suite.id, 0, false, nullptr,
         [&] { ASSERT_TRUE(suite.writeRecord(".ss", InstalledSuite::ssRecord(stored, 52))); }},
        {"changed checksum byte", suite.id, -2, false, "Decrypt ",
         [&] {
             QByteArray bytes = PhoneTree::readFile(ss);
             bytes[62] = static_cast<char>(bytes[62] ^ 0x10);
             ASSERT_TRUE(PhoneTree::writeFile(ss, bytes));
         }},
        {"empty file", suite.id, -2, false, "Decrypt ", [&] { ASSERT_TRUE(PhoneTree::writeFile(ss, "")); }},
        {"record shorter than its layout", suite.id, -2, false, "is damaged",
         [&] { ASSERT_TRUE(suite.writeRecord(".ss", InstalledSuite::ssRecord(stored).left(40))); }},
        {"no file", suite.id, -2, false, "Can't open ", [&] { QFile::remove(ss); }},
        {"no index line", 513, -2, false, "J2ME_VEXU_GetBrintossSuiteId() ERROR", [] {}},
        {"ID of no device", 100, -2, false, "J2ME_VEXU_GetBrintossSuiteId() ERROR", [] {}},
        {"negative ID", -1, -4, false, "Invalid suiteid! suiteid=[-1]", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(suite.writeRecord(".ss", InstalledSuite::ssRecord(stored)));
        c.damage();
        setPermissions(before);
        LogCapture log;
        EXPECT_EQ(records.readSsFile(c.id), c.result);
        EXPECT_EQ(permissions().toHex(), (c.loaded ? stored : before).toHex());
        if (c.log != nullptr) {
            EXPECT_TRUE(log.contains(c.log)) << log.text().constData();
        }
    }
}

// An update of suite 512 by a new version with the levels `fresh`.
class KeepGrantedTest : public SuiteRecordsTest {
protected:
    // Sets up an update whose new ID differs from the old one, so the old record must be found
    // through the argument and not through suiteId. The push level starts at 0x7f, a marker value
    // that shows whether the call assigned it.
    int keep(const QByteArray& fresh, const char* newDomain = "Untrusted")
    {
        records.isUpdate = true;
        records.domainName = newDomain;
        records.suiteId = 20001;
        setPermissions(fresh);
        records.pushLevel = 0x7f;
        return records.keepUserGrantPermissionWhenUpdate(suite.id);
    }
};

TEST_F(KeepGrantedTest, TheUsersChoicesSurviveWhereTheDomainLeftAChoice)
{
    struct Perm {
        int index;
        unsigned char oldLevel, newLevel, kept;
    };
    // Rule behind the table: a new NEVER always wins; otherwise an old NEVER or ALLOW gives way to
    // the new level, and other old levels stay. Thus SESSION over BLANKET stays SESSION, while
    // ALLOW under ONE_SHOT becomes ONE_SHOT.
    const Perm perms[] = {
        {2, SESSION, BLANKET, SESSION},
        {10, ALLOW, NEVER, NEVER},
        {3, NEVER, SESSION, SESSION},
        {4, ALLOW, ONE_SHOT, ONE_SHOT},
        {5, USER_DENIED, ONE_SHOT, USER_DENIED},
        {6, DENY, SESSION, DENY},
        {7, BLANKET_GRANTED, ONE_SHOT, BLANKET_GRANTED},
        {8, ONE_SHOT, ALLOW, ONE_SHOT},
        // The new version does not request it: no old choice grants it.
        {11, BLANKET_GRANTED, NEVER, NEVER},
        {12, USER_DENIED, NEVER, NEVER},
    };
    QByteArray old = InstalledSuite::levels(0), fresh = InstalledSuite::levels(0), kept = InstalledSuite::levels(0);
    for (const Perm& p : perms) {
        old[p.index] = static_cast<char>(p.oldLevel);
        fresh[p.index] = static_cast<char>(p.newLevel);
        kept[p.index] = static_cast<char>(p.kept);
    }
    ASSERT_TRUE(suite.writeRecord(".ss", InstalledSuite::ssRecord(old)));
    EXPECT_EQ(keep(fresh), 0);
    EXPECT_EQ(permissions().toHex(), kept.toHex());
    // The marker 0x7f is replaced by the merged push registry level, index 10, which the table
    // leaves at NEVER.
    EXPECT_EQ(records.pushLevel, NEVER);
    EXPECT_EQ(PhoneTree::readFile(suite.recordPath(".ss")).size(), 63) << "the old record is only read";
}

TEST_F(KeepGrantedTest, TheNewLevelsStayWhenThereIsNothingToKeep)
{
    const QByteArray fresh = InstalledSuite::levels(static_cast<char>(ONE_SHOT));
    // The old levels are SESSION throughout and the new ones ONE_SHOT, so a single level carried
    // over would show.
    ASSERT_TRUE(suite.writeRecord(".ss", InstalledSuite::ssRecord(InstalledSuite::levels(static_cast<char>(SESSION)))));

    {
        SCOPED_TRACE("another domain");
        LogCapture log;
        EXPECT_EQ(keep(fresh, "Trusted Third Party"), 0);
        EXPECT_EQ(permissions(), fresh);
        // With a different domain the call succeeds early, and the push level keeps its marker.
        EXPECT_EQ(records.pushLevel, 0x7f);
        EXPECT_TRUE(log.contains("domain Name not equal"));
    }
    {
        SCOPED_TRACE("a stored count of 52");
        ASSERT_TRUE(suite.writeRecord(
            ".ss", InstalledSuite::ssRecord(InstalledSuite::levels(static_cast<char>(SESSION)), 52)));
        EXPECT_EQ(keep(fresh), 0);
        EXPECT_EQ(permissions(), fresh);
        // Here the domains match, so the push level is still assigned, from the unchanged new
        // levels.
        EXPECT_EQ(records.pushLevel, ONE_SHOT);
    }
    {
        SCOPED_TRACE("not an update: nothing is read");
        // With the old suite's directory gone, an attempt to read it would fail; the result 0
        // shows that none was made.
        ASSERT_TRUE(QDir(suite.home()).removeRecursively());
        setPermissions(fresh);
        // Called directly because keep() would set isUpdate to true.
        records.isUpdate = false;
        EXPECT_EQ(records.keepUserGrantPermissionWhenUpdate(suite.id), 0);
        EXPECT_EQ(permissions(), fresh);
    }
}

TEST_F(KeepGrantedTest, AnUnreadableOldSuiteFailsTheUpdate)
{
    const QByteArray fresh = InstalledSuite::levels(static_cast<char>(ONE_SHOT));
    {
        SCOPED_TRACE("damaged old record");
        // The size is the right 63 bytes, so the failure comes from the contents and not from the
        // length.
        ASSERT_TRUE(PhoneTree::writeFile(suite.recordPath(".ss"), QByteArray(63, 'x')));
        LogCapture log;
        EXPECT_EQ(keep(fresh), -2);
        EXPECT_EQ(permissions(), fresh);
        EXPECT_TRUE(log.contains("kvm:native:java_genernal:")) << log.text().constData();
        EXPECT_TRUE(log.contains("Can not read permission config file")) << log.text().constData();
    }
    {
        SCOPED_TRACE("no registry of the old suite");
        // The domain name comes from this registry, and without it the old and new domains cannot
        // be compared, so the update fails instead of keeping the new levels.
        QFile::remove(suite.home() + "/registry.txt");
        LogCapture log;
        EXPECT_EQ(keep(fresh), -2);
        EXPECT_EQ(permissions(), fresh);
        EXPECT_TRUE(log.contains("Can not read MIDlet domainName"));
    }
}

}  // namespace
