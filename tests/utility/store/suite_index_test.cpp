/*
 * Checks the lookups that read the suite index, a text file of "||"-separated lines kept under
 * each device's Java home. The fixture builds three indexes, for the phone memory, the memory card
 * and the MegaSIM, and the tests query them by name and vendor, by numeric ID or by secure-file
 * identifier. Tests of failures then rewrite, remove or block one index and compare the result
 * code, the out-parameters and the captured log. What a missing suite or an unreadable index gives
 * differs from lookup to lookup, so each function's results are pinned apart.
 */
#include "OutputCapture.h"
#include "PhoneTree.h"

#include "platform/J2ME_VEXU_Device.h"
#include "store/J2ME_VEXU_SuiteIndex.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>
#include <thread>

namespace {

// UTF-8 bytes of a name and vendor, as the index writer stores them.
const QByteArray CJK_NAME = "\xE6\xB8\xB8\xE6\x88\x8F\xE4\xBD\xA0";  // 游戏你
const QByteArray CJK_VENDOR = "\xE5\x8E\x82\xE5\x95\x86";            // 厂商
const QByteArray CJK_SECURE_ID = "DownloadApps/MIDlet00514/Files/\xE6\xB8\xB8";

// The byte form the parser and the index readers use: one character per byte.
QString bytesText(const QByteArray& bytes)
{
    // Latin-1 maps each byte to the character of the same value, so the three bytes E6 B8 B8
    // become three characters and not one ideograph. The step loses nothing: toLatin1() gives the
    // stored UTF-8 bytes back, which later tests use to compare identifiers.
    return QString::fromLatin1(bytes);
}

// Three devices' indexes. The phone's holds two damaged lines: one cut by a
// line break in its name, one with "||" in its name.
class SuiteIndexTest : public ::testing::Test {
protected:
    // The IMEI has to be set before the homes are asked for, because the card's home ends in it,
    // as the Paths test checks. The ID ranges matter too: 5xx belongs to the phone, 20001 and
    // 20002 to the card and 60001 to the MegaSIM, while 100 belongs to no device.
    void SetUp() override
    {
        tree.setState("tapi", "imei", "356938035643809");
        flash = J2ME_VEXU_GetJavaHome(AM_Global::PhoneMemory);
        card = J2ME_VEXU_GetJavaHome(AM_Global::MemoryCard1);
        sim = J2ME_VEXU_GetJavaHome(AM_Global::MegaSim);
        // Several lines differ in just one respect. 512 and 513 share a name but not a vendor, and
        // 513's identifier is the joined text "GamePlus", so that "Game" is a mere prefix of it.
        // 530 has "SystemApps" as its name without being stored there. 541 splits into seven
        // fields instead of six because of the "||" in its name.
        writeIndex(flash, {
            line(512, "Game", "Acme", "1.0", flash + "/DownloadApps/MIDlet00512", "DownloadApps/MIDlet00512/Files/Game"),
            line(513, "Game", "Acme Inc", "2.0", flash + "/DownloadApps/MIDlet00513", "DownloadApps/MIDlet00513/Files/Game"
                 "Plus"),
            line(514, CJK_NAME, CJK_VENDOR, "1.1", flash + "/DownloadApps/MIDlet00514", CJK_SECURE_ID),
            line(520, "Clock", "Maker", "1.0", flash + "/SystemApps/MIDlet00520", "SystemApps/MIDlet00520/Files/Clock"),
            line(530, "SystemApps", "Acme", "1.0", flash + "/DownloadApps/MIDlet00530",
                 "DownloadApps/MIDlet00530/Files/Sys"),
            "00540||Cut\n",
            "Line||Acme||1.0||" + flash.toUtf8() + "/DownloadApps/MIDlet00540||DownloadApps/MIDlet00540/Files/Cut\n",
            line(541, "A||B", "Acme", "1.0", "/", "DownloadApps/MIDlet00541/Files/AB"),
        });
        // The card holds a second "Game" by "Acme", version 3.0. A search that reads the phone
        // first must answer 512 and not 20001.
        writeIndex(card, {
            line(20001, "Game", "Acme", "3.0", card + "/DownloadApps/MIDlet20001", "DownloadApps/MIDlet20001/Files/Game"),
            line(20002, "Racer", "Fast", "1.0", card + "/DownloadApps/MIDlet20002",
                 "DownloadApps/MIDlet20002/Files/Racer"),
        });
        writeIndex(sim, {
            line(60001, "Sim", "Op", "1.0", sim + "/DownloadApps/MIDlet60001", "DownloadApps/MIDlet60001/Files/Sim"),
        });
    }

    // Builds one index line of six fields, closed by a line feed. The ID is padded to five digits,
    // so 512 gives "00512||Game||Acme||1.0||" followed by the directory, "||" and the identifier.
    // Nothing is escaped, which lets the tests put separators and control characters into a field.
    static QByteArray line(int id, const QByteArray& name, const QByteArray& vendor, const char* version,
                           const QString& dir, const QByteArray& secureId)
    {
        return QString::asprintf("%05d", id).toLatin1() + "||" + name + "||" + vendor + "||" + version + "||" +
               dir.toUtf8() + "||" + secureId + "\n";
    }

    // Replaces the whole index, so a later call in a test drops the lines that SetUp wrote.
    // ASSERT_TRUE needs a function returning void and leaves only this helper: after a failure
    // here the calling test still runs on.
    static void writeIndex(const QString& javaHome, const QList<QByteArray>& lines)
    {
        ASSERT_TRUE(PhoneTree::writeFile(J2ME_VEXU_GetIndexPath(javaHome), lines.join()));
    }

    // An index that exists but cannot be opened.
    static void makeUnreadable(const QString& javaHome)
    {
        const QString path = J2ME_VEXU_GetIndexPath(javaHome);
        // The file has to go first, since mkpath cannot make a directory where a file stands.
        // Making "x" below the path turns the index path itself into a directory, which exists but
        // does not open as a file.
        QFile::remove(path);
        ASSERT_TRUE(QDir().mkpath(path + "/x"));
    }

    PhoneTree tree;
    // Java homes as SetUp found them; the tests join subpaths to them with a leading slash.
    QString flash;
    QString card;
    QString sim;
};

TEST_F(SuiteIndexTest, Paths)
{
    EXPECT_EQ(J2ME_VEXU_GetIndexPath("/h"), QString("/h/JAMInfo/index"));
    EXPECT_EQ(J2ME_VEXU_GetMaxSuiteIdPath("/h"), QString("/h/JAMInfo/maxsuiteid"));
    EXPECT_EQ(J2ME_VEXU_GetIndexPathOfDevice(AM_Global::MemoryCard1), card + "/JAMInfo/index");
    EXPECT_TRUE(card.endsWith("_356938035643809"));
    // The path is an out-parameter that is written in both outcomes: replaced when the ID belongs
    // to a device, emptied when it does not. Starting from "stale" shows the first, and the path
    // left by the first call shows the second.
    QString path = "stale";
    EXPECT_EQ(J2ME_VEXU_GetIndexById(60001, path), 0);
    EXPECT_EQ(path, sim + "/JAMInfo/index");
    EXPECT_EQ(J2ME_VEXU_GetIndexById(100, path), -4);
    EXPECT_TRUE(path.isEmpty());
}

// A suite that is not found is no error: the call still returns 0, with ID -1, an empty version
// and the device left at 5, the MegaSIM, which is searched last.
TEST_F(SuiteIndexTest, FindByNameAndVendorOverDevices)
{
    // The rows for damaged lines aim at the positions where a name and a vendor would stand.
    // "Line||Acme||1.0||..." has "Acme" and "1.0" in its second and third fields, and
    // "00541||A||B||..." has "A" and "B" there. Neither may match, since those lines do not split
    // into six fields.
    struct Case {
        const char* what;
        QString name;
        QString vendor;
        bool found;
        int id;
        const char* version;
        int device;
    } cases[] = {
        {"phone first", "Game", "Acme", true, 512, "1.0", 1},
        {"vendor must match whole", "Game", "Acm", false, -1, "", 5},
        {"name must match whole", "Gam", "Acme", false, -1, "", 5},
        {"longer vendor is another suite", "Game", "Acme Inc", true, 513, "2.0", 1},
        {"case-sensitive", "game", "acme", false, -1, "", 5},
        {"memory card", "Racer", "Fast", true, 20002, "1.0", 2},
        {"MegaSIM", "Sim", "Op", true, 60001, "1.0", 5},
        {"UTF-8 bytes", bytesText(CJK_NAME), bytesText(CJK_VENDOR), true, 514, "1.1", 1},
        {"decoded text", QString::fromUtf8(CJK_NAME), QString::fromUtf8(CJK_VENDOR), true, 514, "1.1", 1},
        {"preloaded suite needs its vendor here", "Clock", "Other", false, -1, "", 5},
        {"cut line", "Cut", "", false, -1, "", 5},
        {"the rest of a cut line", "Acme", "1.0", false, -1, "", 5},
        {"name holding ||", "A||B", "Acme", false, -1, "", 5},
        {"first half of a name holding ||", "A", "B", false, -1, "", 5},
        {"null name and vendor", QString(), QString(), false, -1, "", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at the opposite of the expected value, as version starts at "stale", so that an
        // out-parameter the call leaves unwritten fails the row.
        bool found = !c.found;
        int id = 0;
        QString version = "stale";
        AM_Global::Device device = AM_Global::NoDevice;
        EXPECT_EQ(J2ME_VEXU_FindSuiteOnDevices(c.name, c.vendor, found, id, version, device), 0);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(id, c.id);
        // QString compares null and empty as equal, so this accepts either form for the rows
        // without a match.
        EXPECT_EQ(version, QString(c.version));
        EXPECT_EQ(static_cast<int>(device), c.device);
    }
}

// A reinstall of a suite with a non-ASCII name is found as an update.
TEST_F(SuiteIndexTest, ParsedDescriptorFindsItsInstalledSuite)
{
    const QString jad = tree.root() + "/incoming/game.jad";
    ASSERT_TRUE(PhoneTree::writeFile(jad, "MIDlet-Name: " + CJK_NAME + "\r\nMIDlet-Vendor: " + CJK_VENDOR +
                                              "\r\nMIDlet-Version: 1.2\r\n"));
    // The descriptor's name and vendor reach the index lookup through the parsed properties, so
    // this covers the parser and the index reader agreeing on one form of non-ASCII text.
    J2ME_VEXU_SuiteProperties props;
    ASSERT_EQ(props.parse(jad), 0);
    bool found = false;
    int id = 0;
    QString version;
    AM_Global::Device device = AM_Global::NoDevice;
    EXPECT_EQ(J2ME_VEXU_CheckExist(props, found, id, version, device), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(id, 514);
    // The version reported is the installed one from the index, 1.1, and not the 1.2 of the
    // descriptor; a caller needs both to tell an update from a reinstall.
    EXPECT_EQ(version, QString("1.1"));
    EXPECT_EQ(device, AM_Global::PhoneMemory);
}

TEST_F(SuiteIndexTest, FindStopsAtAnUnreadableIndex)
{
    // The suite asked for stands in the MegaSIM's index, behind the blocked card. The search must
    // end with -2 at the card instead of skipping it, because "not found" would be unproven, and
    // the device tells which index failed.
    makeUnreadable(card);
    bool found = true;
    int id = 7;
    QString version = "kept";
    AM_Global::Device device = AM_Global::NoDevice;
    LogCapture log;
    EXPECT_EQ(J2ME_VEXU_FindSuiteOnDevices("Sim", "Op", found, id, version, device), -2);
    EXPECT_EQ(device, AM_Global::MemoryCard1);
    EXPECT_TRUE(log.contains("Can't open " + J2ME_VEXU_GetIndexPath(card) + " to read!"));
    // Found on the phone before the card is reached.
    EXPECT_EQ(J2ME_VEXU_FindSuiteOnDevices("Game", "Acme", found, id, version, device), 0);
    // The card's index is still blocked here, and it held a "Game" by "Acme" as well; the match on
    // the phone ends the search before that matters.
    EXPECT_EQ(id, 512);
}

// An index that is empty and one that does not exist both count as holding no suites, with result
// 0. That differs from makeUnreadable, where something stands at the path but cannot be opened and
// the searches by name return -2.
TEST_F(SuiteIndexTest, MissingOrEmptyIndexHoldsNoSuites)
{
    ASSERT_TRUE(PhoneTree::writeFile(J2ME_VEXU_GetIndexPath(card), ""));
    QFile::remove(J2ME_VEXU_GetIndexPath(sim));
    for (const QString& home : {card, sim}) {
        SCOPED_TRACE(qPrintable(home));
        bool found = true;
        int id = 0;
        QString version = "stale";
        EXPECT_EQ(J2ME_VEXU_FindSuiteInIndex(J2ME_VEXU_GetIndexPath(home), "Game", "Acme", found, id, version), 0);
        EXPECT_FALSE(found);
        EXPECT_EQ(id, -1);
        EXPECT_TRUE(version.isEmpty());
        int suiteId = 0;
        EXPECT_EQ(J2ME_VEXU_GetSuiteID_Index(J2ME_VEXU_GetIndexPath(home), "Game", "Acme", suiteId), 0);
        EXPECT_EQ(suiteId, -1);
    }
}

// Unlike J2ME_VEXU_FindSuiteOnDevices, this lookup takes a preloaded suite by its name alone:
// "Clock" with vendor "Other" gives 520 here and nothing there. What makes a suite preloaded is
// where it is stored, not the word in its line: 530 is named "SystemApps" but lives under
// DownloadApps, so it still needs its right vendor.
TEST_F(SuiteIndexTest, GetSuiteIdMatchesPreloadedSuitesByName)
{
    struct Case {
        const char* what;
        QString name;
        QString vendor;
        int id;
    } cases[] = {
        {"downloaded suite by name and vendor", "Game", "Acme", 512},
        {"downloaded suite with a wrong vendor", "Game", "Other", -1},
        {"preloaded suite with any vendor", "Clock", "Other", 520},
        {"preloaded suite with no vendor", "Clock", "", 520},
        {"the word in a name is no preload", "SystemApps", "Other", -1},
        {"the word in a name, right vendor", "SystemApps", "Acme", 530},
        {"memory card", "Racer", "Fast", 20002},
        {"MegaSIM", "Sim", "Op", 60001},
        {"decoded text", QString::fromUtf8(CJK_NAME), QString::fromUtf8(CJK_VENDOR), 514},
        {"unknown", "Nope", "Acme", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int id = 0;
        EXPECT_EQ(J2ME_VEXU_GetSuiteID(c.name, c.vendor, id), 0);
        EXPECT_EQ(id, c.id);
    }
    // With the phone's index blocked the search fails at once, although the MegaSIM's index holds
    // the suite.
    makeUnreadable(flash);
    int id = 0;
    EXPECT_EQ(J2ME_VEXU_GetSuiteID("Sim", "Op", id), -2);
}

// An ID within a device's range gets a directory even without a usable line: 600 has none and
// yields the default, DownloadApps/MIDlet00600 under the phone's home. An ID of no device, such as
// 100 or 90000, yields an empty string.
TEST_F(SuiteIndexTest, SuiteHome)
{
    struct Case {
        int id;
        QString home;
    } cases[] = {
        {512, flash + "/DownloadApps/MIDlet00512"},
        {520, flash + "/SystemApps/MIDlet00520"},
        {20002, card + "/DownloadApps/MIDlet20002"},
        {600, flash + "/DownloadApps/MIDlet00600"},
        // Damaged lines give the default directory, never a piece of a field.
        {540, flash + "/DownloadApps/MIDlet00540"},
        {541, flash + "/DownloadApps/MIDlet00541"},
        {100, ""},
        {90000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(J2ME_VEXU_GetSuiteHome(c.id), c.home);
    }
    // The default directory for 60001 is the same as the one its line held, so the path alone
    // would not show that the index is gone. The log line does.
    QFile::remove(J2ME_VEXU_GetIndexPath(sim));
    LogCapture log;
    EXPECT_EQ(J2ME_VEXU_GetSuiteHome(60001), sim + "/DownloadApps/MIDlet60001");
    EXPECT_TRUE(log.contains(" Index file " + J2ME_VEXU_GetIndexPath(sim) + " doesn't exist or empty!"));
}

// The name comes back as decoded text, not in the one-character-per-byte form. An ID without a
// usable line returns 0 and leaves the caller's string alone, so a caller cannot tell that case
// from the result code.
TEST_F(SuiteIndexTest, SuiteNameById)
{
    QString name = "unchanged";
    EXPECT_EQ(J2ME_VEXU_GetSuiteNameFromIndexByJavaID(514, name), 0);
    EXPECT_EQ(name, QString::fromUtf8(CJK_NAME));
    EXPECT_EQ(J2ME_VEXU_GetSuiteNameFromIndexByJavaID(20002, name), 0);
    EXPECT_EQ(name, QString("Racer"));

    name = "unchanged";
    LogCapture log;
    EXPECT_EQ(J2ME_VEXU_GetSuiteNameFromIndexByJavaID(600, name), 0);
    EXPECT_EQ(J2ME_VEXU_GetSuiteNameFromIndexByJavaID(541, name), 0);
    EXPECT_EQ(name, QString("unchanged"));
    // Checked before the call with ID 100, so the line comes from the two lookups that returned 0.
    EXPECT_TRUE(log.contains(" Error while GetIndexById!"));
    EXPECT_EQ(J2ME_VEXU_GetSuiteNameFromIndexByJavaID(100, name), -4);

    // For this lookup a missing index is an error, -2, whereas J2ME_VEXU_FindSuiteInIndex takes it
    // as empty and returns 0.
    QFile::remove(J2ME_VEXU_GetIndexPath(sim));
    log.clear();
    EXPECT_EQ(J2ME_VEXU_GetSuiteNameFromIndexByJavaID(60001, name), -2);
    EXPECT_TRUE(log.contains(" Can't open " + J2ME_VEXU_GetIndexPath(sim) + " to read!"));
}

// Hands out two parts: the Java home of the device, not the suite's own directory, and the
// identifier relative to that home. The identifier stays in byte form, hence the comparison
// through toLatin1().
TEST_F(SuiteIndexTest, SecureFileIdentifierById)
{
    QString home = "stale";
    QString secureId = "stale";
    EXPECT_EQ(J2ME_VEXU_GetBrintossSuiteId(512, home, secureId), 0);
    EXPECT_EQ(home, flash);
    EXPECT_EQ(secureId, QString("DownloadApps/MIDlet00512/Files/Game"));
    EXPECT_EQ(J2ME_VEXU_GetBrintossSuiteId(514, home, secureId), 0);
    EXPECT_EQ(secureId.toLatin1(), CJK_SECURE_ID);

    LogCapture log;
    EXPECT_EQ(J2ME_VEXU_GetBrintossSuiteId(600, home, secureId), -1);
    // isNull is stricter than isEmpty: both strings must have been reset, not just set to "". The
    // values from the successful call for 514 must not survive the failure.
    EXPECT_TRUE(home.isNull());
    EXPECT_TRUE(secureId.isNull());
    EXPECT_TRUE(log.contains("Error: Brintoss suite ID is empty!"));
    EXPECT_EQ(J2ME_VEXU_GetBrintossSuiteId(541, home, secureId), -1);
    EXPECT_EQ(J2ME_VEXU_GetBrintossSuiteId(100, home, secureId), -4);

    QFile::remove(J2ME_VEXU_GetIndexPath(card));
    // Drops the lines of the earlier calls, so that the message checked next can come only from
    // the lookup on the card.
    log.clear();
    EXPECT_EQ(J2ME_VEXU_GetBrintossSuiteId(20002, home, secureId), -2);
    EXPECT_TRUE(log.contains("<J2ME_VEXU_GetBrintossSuiteId> Can't open " + J2ME_VEXU_GetIndexPath(card) +
                             " to read!"));
}

// A damaged index with two lines of one ID.
TEST_F(SuiteIndexTest, DuplicateIdFirstForHomeLastForNameAndIdentifier)
{
    // The two lines differ in name, directory and identifier, so each answer shows which line it
    // was taken from. A change that makes one lookup stop earlier or read on further would show
    // here.
    writeIndex(flash, {
        line(600, "First", "V", "1.0", flash + "/DownloadApps/MIDlet00600", "DownloadApps/MIDlet00600/Files/First"),
        line(600, "Second", "V", "1.0", flash + "/SystemApps/MIDlet00600", "SystemApps/MIDlet00600/Files/Second"),
    });
    EXPECT_EQ(J2ME_VEXU_GetSuiteHome(600), flash + "/DownloadApps/MIDlet00600");
    QString name;
    EXPECT_EQ(J2ME_VEXU_GetSuiteNameFromIndexByJavaID(600, name), 0);
    EXPECT_EQ(name, QString("Second"));
    QString home;
    QString secureId;
    EXPECT_EQ(J2ME_VEXU_GetBrintossSuiteId(600, home, secureId), 0);
    EXPECT_EQ(secureId, QString("SystemApps/MIDlet00600/Files/Second"));
}

// Here 0, not -1, means that no suite has the identifier. The comparison covers the whole field:
// "DownloadApps/MIDlet00513/Files/Game" is where 513's identifier begins, yet it gives 0, and so
// do a suffix and the empty string.
TEST_F(SuiteIndexTest, IdBySecureFileIdentifier)
{
    struct Case {
        const char* what;
        QString secureId;
        int id;
    } cases[] = {
        {"phone", "DownloadApps/MIDlet00512/Files/Game", 512},
        {"an identifier another one begins with", "DownloadApps/MIDlet00513/Files/Game", 0},
        {"the longer one", "DownloadApps/MIDlet00513/Files/GamePlus", 513},
        {"a prefix", "DownloadApps/MIDlet00512/Files/Gam", 0},
        {"a suffix", "Files/Game", 0},
        {"empty", "", 0},
        {"memory card", "DownloadApps/MIDlet20002/Files/Racer", 20002},
        {"MegaSIM", "DownloadApps/MIDlet60001/Files/Sim", 60001},
        {"UTF-8 bytes", bytesText(CJK_SECURE_ID), 514},
        {"damaged line", "DownloadApps/MIDlet00541/Files/AB", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(J2ME_VEXU_GetSuiteIDByBrintossID(c.secureId), c.id);
    }
    // An unreadable index is passed over.
    makeUnreadable(flash);
    LogCapture log;
    // The searches by name return -2 at a blocked index; this one logs it and goes on to the next
    // device, having no error code to return.
    EXPECT_EQ(J2ME_VEXU_GetSuiteIDByBrintossID("DownloadApps/MIDlet60001/Files/Sim"), 60001);
    EXPECT_TRUE(log.contains("Can't open " + J2ME_VEXU_GetIndexPath(flash) + " to read!"));
}

// The arguments come as vendor, then name, the reverse of the other lookups, and the swapped row
// guards that order. A null vendor acts as an empty one: enough for the preloaded "Clock", which
// matches by name alone, but not for the downloaded "Game".
TEST_F(SuiteIndexTest, ExternLookupHandsOutAMallocCopy)
{
    struct Case {
        const char* what;
        const char* vendor;
        const char* name;
        const char* secureId;  // null: not found
    } cases[] = {
        {"downloaded suite", "Acme", "Game", "DownloadApps/MIDlet00512/Files/Game"},
        {"UTF-8 bytes", CJK_VENDOR.constData(), CJK_NAME.constData(), CJK_SECURE_ID.constData()},
        {"null vendor finds a preloaded suite", nullptr, "Clock", "SystemApps/MIDlet00520/Files/Clock"},
        {"null vendor is the empty vendor", nullptr, "Game", nullptr},
        {"vendor and name swapped", "Game", "Acme", nullptr},
        {"null name", "Acme", nullptr, nullptr},
        {"unknown", "Acme", "Nope", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char* secureId = J2ME_VEXU_GetSuiteIDExtern(c.vendor, c.name);
        if (c.secureId == nullptr) {
            EXPECT_EQ(secureId, nullptr);
        } else {
            ASSERT_NE(secureId, nullptr);
            EXPECT_STREQ(secureId, c.secureId);
        }
        // The caller owns the copy and releases it with free, not delete. For the rows without a
        // match the pointer is null, which free accepts.
        std::free(secureId);
    }
}

}  // namespace

// The suite home is read from the index and removed with the suite: a line
// whose directory is not the suite's own MIDlet directory gives the default
// directory instead, with an Error line.
TEST_F(SuiteIndexTest, SuiteHomeTakesOnlyTheSuitesOwnDirectory)
{
    const QString fallback = flash + "/DownloadApps/MIDlet00542";
    // Near misses for a comparison by text. "MIDlet005420" begins with the right directory and the
    // home with "x" added begins with the right home, so a plain prefix test would let both
    // through. Forms with "." or ".." are refused as well, even "MIDlet00542/.", which leads to
    // the right place.
    struct Case {
        QString directory;
        QString home;
    } cases[] = {
        {flash + "/SystemApps/MIDlet00542", flash + "/SystemApps/MIDlet00542"},
        // Outside the Java home of the phone memory, which owns the ID.
        {"/other/java/DownloadApps/MIDlet00542", fallback},
        {card + "/DownloadApps/MIDlet00542", fallback},
        {flash + "x/DownloadApps/MIDlet00542", fallback},
        {"/", fallback},
        {flash, fallback},
        {flash + "/DownloadApps", fallback},
        {flash + "/DownloadApps/MIDlet00512", fallback},
        {flash + "/DownloadApps/MIDlet005420", fallback},
        // Nested deeper under the Java home, as inside another suite's directory.
        {flash + "/DownloadApps/MIDlet00600/DownloadApps/MIDlet00542", fallback},
        {flash + "/SystemApps/MIDlet00542/SystemApps/MIDlet00542", fallback},
        {flash + "/DownloadApps/MIDlet00542/Files/DownloadApps/MIDlet00542", fallback},
        {flash + "/x/SystemApps/MIDlet00542", fallback},
        {flash + "/DownloadApps/MIDlet00542/.", fallback},
        {flash + "/../../../DownloadApps/MIDlet00542", fallback},
        {flash + "/./DownloadApps/MIDlet00542", fallback},
        {"DownloadApps/MIDlet00542", fallback},
        {"", fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.directory));
        writeIndex(flash, {line(542, "Escape", "Acme", "1.0", c.directory, "DownloadApps/MIDlet00542/Files/E")});
        LogCapture log;
        EXPECT_EQ(J2ME_VEXU_GetSuiteHome(542), c.home);
        // This works because no row lists the default directory itself: such a line would be
        // accepted, yet its home would equal the fallback. Add that row only together with a
        // separate flag.
        const bool refused = c.home == fallback;
        EXPECT_EQ(log.contains(" Suite directory " + c.directory + " of suite 00542 in " +
                               J2ME_VEXU_GetIndexPath(flash) + " refused!"),
                  refused)
            << log.text().constData();
    }
}

// The secure-file identifier names record files that are read and rewritten
// in place: one that leaves the suite's own MIDlet directory is refused like
// an empty one, and the Extern lookup then hands out nothing.
TEST_F(SuiteIndexTest, SecureFileIdentifierStaysInTheSuitesDirectory)
{
    struct Case {
        QByteArray identifier;
        int result;
    } cases[] = {
        {"DownloadApps/MIDlet00542/Files/Escape", 0},
        {"SystemApps/MIDlet00542/Files/Escape", 0},
        {"DownloadApps/MIDlet00542/Files/..", -1},
        {"DownloadApps/MIDlet00542/../../../../etc/Escape", -1},
        {"DownloadApps/MIDlet00542/./Files/Escape", -1},
        {"DownloadApps/MIDlet00512/Files/Game", -1},
        {"DownloadApps/MIDlet005420/Files/Escape", -1},
        {"/etc/Escape", -1},
        {"Files/Escape", -1},
        {"DownloadApps/MIDlet00542", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier.constData());
        // The directory field is in order in each row, so the identifier alone decides the result.
        writeIndex(flash, {line(542, "Escape", "Acme", "1.0", flash + "/DownloadApps/MIDlet00542", c.identifier)});
        QString home, secureId;
        LogCapture log;
        EXPECT_EQ(J2ME_VEXU_GetBrintossSuiteId(542, home, secureId), c.result);
        // This lookup finds the suite by vendor and name and must then apply the same check to the
        // identifier; it has no result code, so a refusal shows as null.
        char* copy = J2ME_VEXU_GetSuiteIDExtern("Acme", "Escape");
        EXPECT_EQ(copy != nullptr, c.result == 0);
        std::free(copy);
        if (c.result == 0) {
            EXPECT_EQ(secureId.toLatin1(), c.identifier);
        } else {
            EXPECT_TRUE(secureId.isNull());
            // A refused identifier gives the same -1 as an empty one, but a log line of its own
            // that quotes the text.
            EXPECT_TRUE(log.contains("Error: Brintoss suite ID " + QString::fromLatin1(c.identifier) +
                                     " of suite 00542 refused!"))
                << log.text().constData();
        }
    }
}

// The walks of the index lines: each one sees the lines of its own file,
// whether it follows the walk of a longer file or runs within another walk.
TEST_F(SuiteIndexTest, EachWalkSeesTheLinesOfItsOwnFile)
{
    // Gives the expected lines without their line feeds. Splitting "a\nb\n" leaves an empty third
    // piece, which has to be dropped. The phone's damaged lines stay in the list: the walk hands
    // out lines as they are and leaves judging their fields to the callers.
    const auto linesOf = [](const QString& javaHome) {
        QList<QByteArray> lines = PhoneTree::readFile(J2ME_VEXU_GetIndexPath(javaHome)).split('\n');
        lines.removeLast();  // after the last line end
        return lines;
    };
    QList<QByteArray> outer, inner;
    // The inner walk runs while the first outer line is still in use, and that line is appended
    // only afterwards. If both walks shared a buffer, the outer view would show the MegaSIM's
    // bytes by then. The views own no bytes, so toByteArray() copies what is kept.
    ASSERT_TRUE(J2ME_VEXU_ForEachIndexLine(J2ME_VEXU_GetIndexPath(flash), [&](QByteArrayView line) {
        if (outer.isEmpty()) {
            EXPECT_TRUE(J2ME_VEXU_ForEachIndexLine(J2ME_VEXU_GetIndexPath(sim),
                                                   [&](QByteArrayView l) { inner.append(l.toByteArray()); }));
        }
        outer.append(line.toByteArray());
    }));
    EXPECT_EQ(outer, linesOf(flash));
    EXPECT_EQ(inner, linesOf(sim));

    QList<QByteArray> after;
    // The card's two lines follow a walk over the phone's eight, so leftovers of the longer file
    // would show up as extra lines or a longer tail.
    ASSERT_TRUE(J2ME_VEXU_ForEachIndexLine(J2ME_VEXU_GetIndexPath(card),
                                           [&](QByteArrayView line) { after.append(line.toByteArray()); }));
    EXPECT_EQ(after, linesOf(card));
}

// A known home stands for its suite on its own thread while it stands; the
// innermost of two for one suite wins, and each end gives back the one
// outside it.
TEST_F(SuiteIndexTest, AKnownHomeStandsForItsSuiteWhileItStands)
{
    const QString indexed = flash + "/DownloadApps/MIDlet00512";
    {
        // It must be a named object, since a temporary would end at the semicolon and its home
        // with it. The path lies outside each Java home and is still returned, so a known home is
        // not held to the directory check that index lines go through.
        const J2ME_VEXU_KnownSuiteHome outer(512, "/known/outer");
        EXPECT_EQ(J2ME_VEXU_GetSuiteHome(512), "/known/outer");
        EXPECT_EQ(J2ME_VEXU_GetSuiteHome(20001), card + "/DownloadApps/MIDlet20001");  // another suite: read
        {
            const J2ME_VEXU_KnownSuiteHome inner(512, "/known/inner");
            // A home for another suite, begun after inner, must not hide inner: the lookup goes by
            // ID and not merely by the latest object.
            const J2ME_VEXU_KnownSuiteHome other(20001, "/known/card");
            EXPECT_EQ(J2ME_VEXU_GetSuiteHome(512), "/known/inner");
            EXPECT_EQ(J2ME_VEXU_GetSuiteHome(20001), "/known/card");
            QString elsewhere;
            // The new thread has no known home of its own and reads the index. Joining before the
            // comparison is what makes reading elsewhere from this thread well defined.
            std::thread([&] { elsewhere = J2ME_VEXU_GetSuiteHome(512); }).join();
            EXPECT_EQ(elsewhere, indexed);
        }
        // Both inner objects have ended here, so 512 falls back to the outer home and 20001 to its
        // index line.
        EXPECT_EQ(J2ME_VEXU_GetSuiteHome(512), "/known/outer");
        EXPECT_EQ(J2ME_VEXU_GetSuiteHome(20001), card + "/DownloadApps/MIDlet20001");
    }
    EXPECT_EQ(J2ME_VEXU_GetSuiteHome(512), indexed);
}

// A NUL or another control character in any field would pass the checks of
// the field's end and then cut the path where it is handed on: the whole line
// is refused, as a damaged one is.
TEST_F(SuiteIndexTest, LinesWithControlCharactersAreRefused)
{
    const QString home = flash + "/DownloadApps/MIDlet00542";
    const QByteArray secureId = "DownloadApps/MIDlet00542/Files/E";
    // Fields holding a NUL are built with QChar(0) or with an explicit length, because a
    // QByteArray made from a plain literal would end at the NUL. The length 34 counts the 32
    // characters of the identifier, the NUL and the "x".
    struct Case {
        const char* name;
        QByteArray line;
    } cases[] = {
        {"NUL in the directory",
         line(542, "Escape", "Acme", "1.0", flash + "/evil" + QChar(0) + "/DownloadApps/MIDlet00542", secureId)},
        {"NUL in the identifier",
         line(542, "Escape", "Acme", "1.0", home, QByteArray("DownloadApps/MIDlet00542/Files/E\0x", 34))},
        {"NUL in the name", line(542, QByteArray("Escape\0", 7), "Acme", "1.0", home, secureId)},
        {"carriage return at the end", line(542, "Escape", "Acme", "1.0", home, secureId + "\r")},
        {"tab in the vendor", line(542, "Escape", "Ac\tme", "1.0", home, secureId)},
        {"DEL in the version", line(542, "Escape", "Acme", "1.\x7f", home, secureId)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The intact line for 541 stands before the damaged one for 542, so the last check of the
        // loop can show that refusing a line does not spoil the rest of the file.
        writeIndex(flash, {"00541||Other||Acme||1.0||" + flash.toUtf8() +
                               "/DownloadApps/MIDlet00541||DownloadApps/MIDlet00541/Files/O\n",
                           c.line});
        QStringList fields;
        // chopped(1) takes off the line feed that line() added and nothing else, so in the
        // carriage return row the "\r" is still there to be refused.
        EXPECT_FALSE(J2ME_VEXU_SplitIndexLine(QString::fromLatin1(c.line.chopped(1)), fields));
        EXPECT_TRUE(fields.isEmpty());
        EXPECT_EQ(J2ME_VEXU_GetSuiteHome(542), home);  // the default directory
        QString javaHome, identifier;
        EXPECT_EQ(J2ME_VEXU_GetBrintossSuiteId(542, javaHome, identifier), -1);
        bool found = true;
        int id = 0;
        QString version;
        EXPECT_EQ(J2ME_VEXU_FindSuiteInIndex(J2ME_VEXU_GetIndexPath(flash), "Escape", "Acme", found, id, version), 0);
        EXPECT_FALSE(found);
        // The identifier searched for is the intact one, which most of the damaged lines still
        // carry in full; the line must not be found by it either.
        EXPECT_EQ(J2ME_VEXU_GetSuiteIDByBrintossID(QString::fromLatin1(secureId)), 0);
        // The good line beside it is still read.
        EXPECT_EQ(J2ME_VEXU_GetBrintossSuiteId(541, javaHome, identifier), 0);
    }
}
