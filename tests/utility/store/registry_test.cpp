// The suite registry record: the key reader, the parse of what the install
// engine writes, and the rewrite of the three settings lines.
#include "OutputCapture.h"
#include "PhoneTree.h"
#include "RegistryFixture.h"

#include "platform/J2ME_VEXU_Files.h"
#include "store/J2ME_VEXU_Registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <memory>

namespace {

// The suite that the fixture enters in the index. Its home is on the phone memory, unlike ID 100
// further down, which has none.
const int kSuite = 512;

// One search: a whole registry text, the pattern for the key and the value expected from it.
struct KeyCase {
    const char* what;
    QByteArray text;
    const char* pattern;
    const char* expected;  // nullptr: a null string
};

TEST(RegistryKeyReader, FindsTheFirstMatchingLineWithItsContinuation)
{
    // The ^ in the patterns stands for the start of a line, not of the text: a Domain line is
    // found behind another line, but not behind a blank. A line that starts with a blank continues
    // the one before. Its outer blanks are cut and nothing is put between the parts, so "first
    // part" and " second part" give "first partsecond part".
    const KeyCase cases[] = {
        {"blank after the colon", "Domain: Operator\n", "^Domain:", "Operator"},
        {"no blank (the rewrite's form)", "Connection-Profile:Office\n", "^Connection-Profile:", "Office"},
        {"first of two lines counts", "Domain: A\nDomain: B\n", "^Domain:", "A"},
        {"continuation lines joined without separator",
         "Description: first part\n second part\n   third \nDomain: X\n", "^Description:",
         "first partsecond partthird"},
        {"a tab does not continue", "Description: a\n\tb\n", "^Description:", "a"},
        {"key must start the line", " Domain: A\nDomain: B\n", "^Domain:", "B"},
        {"longer key is another key", "Prefer-Connection-Profile: B\n", "^Connection-Profile:", nullptr},
        {"case-sensitive", "connection-profile: A\n", "^Connection-Profile:", nullptr},
        {"no such line", "Domain: A\n", "^Signer-Name:", nullptr},
        {"nothing after the colon is empty, not null", "Jad-Path:\n", "^Jad-Path:", ""},
        {"carriage return stripped", "Domain: A \r\n", "^Domain:", "A"},
        {"last line without a line end", "Domain: A", "^Domain:", "A"},
        // "à" ends in byte 0xA0, which QString::trimmed would take for a blank.
        {"UTF-8 continuation byte at the end kept", "Connection-Profile: Caf\xC3\xA0\n", "^Connection-Profile:",
         "Caf\xC3\xA0"},
        {"numbered key needs its colon", "MIDlet-10: Ten\nMIDlet-1: One\n", "^MIDlet-1:", "One"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Latin-1 turns each byte into one character, which is how an undecoded value looks. An
        // "à" in UTF-8 therefore arrives as the two characters C3 and A0, and neither may be lost
        // when blanks are stripped.
        const QString value = J2ME_VEXU_GetRegistryValue(QString::fromLatin1(c.text), c.pattern);
        // Null means that the key is missing, empty that it has no value. Comparing strings would
        // hide the difference, as Qt takes null and empty as equal.
        if (c.expected == nullptr) {
            EXPECT_TRUE(value.isNull()) << qPrintable(value);
        } else {
            EXPECT_FALSE(value.isNull());
            EXPECT_EQ(value, QString::fromLatin1(c.expected));
        }
    }
}

// Sets up one suite with an index line but no registry.txt. Tests write the file they need, and
// each call of parsed reads it into a new record.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { addIndexLine(tree, kSuite, "Game", "Acme", "1.0"); }
    QString home() const { return phoneSuiteHome(tree, kSuite); }
    QString write(const QByteArray& text) { return writeRegistryFile(tree, kSuite, text); }
    QByteArray fileBytes() const { return PhoneTree::readFile(home() + "/registry.txt"); }
    // Returns the record after an expected failure as well, so that a test can look at what had
    // been read by then. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    std::unique_ptr<J2ME_VEXU_Registry> parsed(int expected = 0)
    {
        auto registry = std::make_unique<J2ME_VEXU_Registry>(kSuite);
        EXPECT_EQ(registry->parseRegistry(), expected);
        return registry;
    }

    PhoneTree tree;
};

TEST_F(RegistryTest, ConstructionLeavesAnEmptyRecord)
{
    // There is no registry.txt at this point, so the constructor must do without the file; reading
    // is left to parseRegistry.
    J2ME_VEXU_Registry registry(kSuite);
    EXPECT_EQ(registry.suiteId, kSuite);
    EXPECT_TRUE(registry.jarPath.isNull());
    EXPECT_TRUE(registry.connectionProfile.isNull());
    EXPECT_EQ(registry.numMidlets, 0);
    EXPECT_FALSE(registry.modified);
    EXPECT_TRUE(registry.midlets.isEmpty());
    // The list owns its records and deletes them, so a record taken from it must not be deleted by
    // the caller as well.
    EXPECT_TRUE(registry.midlets.autoDelete());
}

TEST_F(RegistryTest, ParsesWhatTheInstallEngineWrites)
{
    // The home goes into the text because the paths in an installed registry are absolute; the
    // checks below build the same paths from it.
    write(installedRegistry(home()));
    auto r = parsed();
    EXPECT_EQ(r->jarPath, home() + "/Files/Game.jar");
    EXPECT_EQ(r->jadPath, home() + "/Files/Game.jad");
    EXPECT_EQ(r->permPath, home() + "/permfile.txt");
    EXPECT_EQ(r->suiteIcon, home() + "/Files/MIDlet-1.png");
    EXPECT_EQ(r->isTrusted, "1");
    EXPECT_EQ(r->jarUrl, "http://example.com/game.jar");
    EXPECT_EQ(r->description, "A game");
    EXPECT_EQ(r->domain, "Trusted Third Party");
    EXPECT_EQ(r->signerName, "CN=Acme Signer");
    EXPECT_EQ(r->heapSize, 2);
    EXPECT_EQ(r->deleteNotify, "http://example.com/deleted");
    EXPECT_EQ(r->languageType, "en");
    EXPECT_EQ(r->dataSize, 4096);
    EXPECT_EQ(r->infoUrl, "http://example.com/info");
    EXPECT_EQ(r->webSession, "Home");
    EXPECT_EQ(r->connectionProfile, "Home");
    EXPECT_TRUE(r->autoLaunch);
    EXPECT_EQ(r->deleteConfirm, "Delete the game?");
    EXPECT_EQ(r->midletUrl, "http://example.com/game.jad");
    // Keys no writer puts there.
    EXPECT_EQ(r->programSpace, 0);
    // A missing key leaves the default of its type: 0 for a number, null for a text, false for a
    // flag.
    EXPECT_EQ(r->dataSpace, 0);
    EXPECT_TRUE(r->preferConnectionProfile.isNull());
    EXPECT_FALSE(r->protectMode);
    EXPECT_FALSE(r->modified);

    ASSERT_EQ(r->numMidlets, 2);
    // ASSERT, since the lines below read entries 0 and 1 and must not run on a shorter list.
    ASSERT_EQ(r->midlets.size(), 2);
    EXPECT_EQ(r->midlets.at(0)->name, "Game");
    EXPECT_EQ(r->midlets.at(0)->icon, home() + "/Files/MIDlet-1.png");
    EXPECT_EQ(r->midlets.at(0)->className, "com.acme.Game");
    EXPECT_EQ(r->midlets.at(1)->name, "Editor");
    EXPECT_EQ(r->midlets.at(1)->icon, "");
    EXPECT_EQ(r->midlets.at(1)->className, "com.acme.Editor");
}

TEST_F(RegistryTest, DecodesOnlyTheUtf8Fields)
{
    // "Büro" in UTF-8 in every text field: the settings and the confirmation
    // text are decoded, the rest keeps its bytes.
    write("Num-MIDlets: 0\n"
          "Description: B\xC3\xBCro\n"
          "Connection-Profile: B\xC3\xBCro\n"
          "Prefer-Connection-Profile: B\xC3\xBCro\n"
          "Qel-MIDlet-Web-Session: B\xC3\xBCro\n"
          "MIDlet-Delete-Confirm: B\xC3\xBCro\n");
    auto r = parsed();
    const QString decoded = QString::fromUtf8("B\xC3\xBCro");
    EXPECT_EQ(r->connectionProfile, decoded);
    EXPECT_EQ(r->preferConnectionProfile, decoded);
    EXPECT_EQ(r->webSession, decoded);
    EXPECT_EQ(r->deleteConfirm, decoded);
    // The description keeps one character per byte, so the ü is two characters here. The Java
    // properties query hands this field out decoded, which means that a decoding in the parse
    // would be one too many.
    EXPECT_EQ(r->description, QString::fromLatin1("B\xC3\xBCro"));
}

struct MidletCase {
    const char* what;
    QByteArray lines;
    int numMidlets;
    QStringList records;  // "name|icon|class" per record
};

TEST_F(RegistryTest, ReadsMidletLinesAndTheirCount)
{
    // The count that comes out is the number of lines without a gap from MIDlet-1 on, whatever
    // Num-MIDlets says: 3 with two lines gives 2, 1 with two lines gives 2, and 3 with nothing but
    // MIDlet-2 gives 0. In the values, a missing comma makes the last part count again, so "Game"
    // alone is name, icon and class.
    const MidletCase cases[] = {
        {"name, icon and class", "Num-MIDlets: 1\nMIDlet-1: Game, /icons/g.png, com.acme.Game\n", 1,
         {"Game|/icons/g.png|com.acme.Game"}},
        {"no icon", "Num-MIDlets: 1\nMIDlet-1: Game, , com.acme.Game\n", 1, {"Game||com.acme.Game"}},
        {"no comma: the whole value three times", "Num-MIDlets: 1\nMIDlet-1: Game\n", 1, {"Game|Game|Game"}},
        {"one comma: icon and class alike", "Num-MIDlets: 1\nMIDlet-1: Game,com.acme.Game\n", 1,
         {"Game|com.acme.Game|com.acme.Game"}},
        {"blanks before a comma stay", "Num-MIDlets: 1\nMIDlet-1: My Game , /g.png , a.B\n", 1,
         {"My Game |/g.png |a.B"}},
        {"count taken from the lines present", "Num-MIDlets: 3\nMIDlet-1: A, , a.A\nMIDlet-2: B, , b.B\n", 2,
         {"A||a.A", "B||b.B"}},
        {"more lines than counted", "Num-MIDlets: 1\nMIDlet-1: A, , a.A\nMIDlet-2: B, , b.B\n", 2,
         {"A||a.A", "B||b.B"}},
        // The count handed out never names more MIDlets than the list holds.
        {"the scan stops at the first gap", "Num-MIDlets: 3\nMIDlet-2: B, , b.B\n", 0, {}},
        {"a count without lines", "Num-MIDlets: 3\n", 0, {}},
        {"a negative count", "Num-MIDlets: -2\n", 0, {}},
        {"none", "Num-MIDlets: 0\n", 0, {}},
        {"lines in any order", "MIDlet-2: B, , b.B\nNum-MIDlets: 2\nMIDlet-1: A, , a.A\n", 2,
         {"A||a.A", "B||b.B"}},
    };
    for (const MidletCase& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.lines);
        // Expects success in every row, also for a count that is negative or has no lines; a count
        // has to be missing or no valid int to fail the parse.
        auto r = parsed();
        EXPECT_EQ(r->numMidlets, c.numMidlets);
        // Each record is flattened to one string, so a single comparison covers number, order and
        // all three fields.
        QStringList records;
        for (const J2ME_VEXU_MidletInfo* m : r->midlets)
            records << m->name + "|" + m->icon + "|" + m->className;
        EXPECT_EQ(records, c.records);
    }
}

// A descriptor may list as many MIDlets as it likes: their lines are read in
// one pass of the file, not one search of the whole file per line (which
// took minutes for this one).
TEST_F(RegistryTest, ManyMidletLinesAreReadInOnePass)
{
    const int lines = 10000;
    // The count says 1 while 10000 lines follow, so the lines present decide here as well.
    QByteArray text = "Jar-Path: /j\nNum-MIDlets: 1\n";
    for (int n = 1; n <= lines; ++n)
        text += "MIDlet-" + QByteArray::number(n) + ": M" + QByteArray::number(n) + ", , a.M\n";
    // A key behind all the MIDlet lines; finding it shows that the pass over them does not end the
    // reading of the other keys.
    write(text + "Connection-Profile: Home\n");
    QElapsedTimer timer;
    // Started after the text has been built and written, so that just the parse is measured. The
    // limit of five seconds is wide enough for a slow machine and far below the minutes of one
    // search per line.
    timer.start();
    auto r = parsed();
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(r->numMidlets, lines);
    ASSERT_EQ(r->midlets.size(), lines);
    EXPECT_EQ(r->midlets.at(lines - 1)->name, QString("M%1").arg(lines));
    EXPECT_EQ(r->connectionProfile, QString("Home"));
}

TEST_F(RegistryTest, WithoutAValidMidletCountTheParseFailsHalfWay)
{
    // The four ways to have no valid count: no line, a word, an empty value and a number beyond
    // int. A value of 0 is not among them, as it is valid.
    for (const QByteArray& count : {QByteArray(), QByteArray("Num-MIDlets: x\n"), QByteArray("Num-MIDlets:\n"),
                                   QByteArray("Num-MIDlets: 99999999999\n")}) {
        SCOPED_TRACE(count.constData());
        // The count stands last in the file, yet Language-Type and Connection-Profile, which stand
        // before it, are not read. What counts is the order in which the parse asks for its keys,
        // not the order of the lines, so moving a key in the parse changes what a failed record
        // holds.
        write("Jar-Path: /j/Game.jar\nDomain: Operator\nLanguage-Type: en\n"
              "MIDlet-1: A, , a.A\nConnection-Profile: Home\n" + count);
        LogCapture log;
        auto r = parsed(-1);
        EXPECT_EQ(stripLogPrefixes(log.lines()), QStringList({"[jError_port]Invalid Num-MIDlets!"}));
        // What comes before the count is read, the rest is not.
        EXPECT_EQ(r->jarPath, "/j/Game.jar");
        EXPECT_EQ(r->domain, "Operator");
        EXPECT_TRUE(r->languageType.isNull());
        EXPECT_TRUE(r->connectionProfile.isNull());
        EXPECT_TRUE(r->midlets.isEmpty());
    }
}

TEST_F(RegistryTest, NumbersAndFlagsAreStrictDecimals)
{
    // The whole value has to be a number. 2M is not read as 2, and 99999999999 does not fit an
    // int; both give 0, just like a missing key. A flag is true for any number but 0, so -3
    // switches it on.
    struct {
        const char* value;
        int number;
        bool flag;
    } cases[] = {
        {"1", 1, true},   {"0", 0, false},  {"+7", 7, true},  {"-3", -3, true},
        {"2M", 0, false}, {"yes", 0, false}, {"1 2", 0, false}, {"99999999999", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const QByteArray v(c.value);
        // One value goes to four numbers and two flags, so all six fields are held to the same
        // rule.
        write("Num-MIDlets: 0\nQel-JavaVM-Heapsize: " + v + "\nMIDlet-Data-Size: " + v +
              "\nQel-Program-Space-Requirement: " + v + "\nQel-Data-Space-Requirement: " + v +
              "\nAutoLaunchMode: " + v + "\nProtectMode: " + v + "\n");
        auto r = parsed();
        EXPECT_EQ(r->heapSize, c.number);
        EXPECT_EQ(r->dataSize, c.number);
        EXPECT_EQ(r->programSpace, c.number);
        EXPECT_EQ(r->dataSpace, c.number);
        EXPECT_EQ(r->autoLaunch, c.flag);
        EXPECT_EQ(r->protectMode, c.flag);
    }
    // None of the keys is there: the defaults are the same as for a value that cannot be read.
    write("Num-MIDlets: 0\n");
    auto r = parsed();
    EXPECT_EQ(r->heapSize, 0);
    EXPECT_FALSE(r->autoLaunch);
    EXPECT_FALSE(r->protectMode);
}

TEST_F(RegistryTest, DefaultSessionWhenThePlatformHasTheJavaProfile)
{
    write("Num-MIDlets: 0\n");
    // The default session does not come from the file. It depends on the platform's list of
    // profiles, and the test has not set one yet.
    EXPECT_TRUE(parsed()->defaultSession.isNull());

    // "Java Sessions" stands before the right entry, so a search for the beginning of the name
    // would find the wrong one first; the whole name must match.
    tree.setState("napi", "profiles", QStringList({"Home", "Java Sessions", "Java Session"}));
    EXPECT_EQ(parsed()->defaultSession, "Java Session");

    tree.setState("napi", "profiles", QStringList({"Home", "Java Sessions"}));
    EXPECT_TRUE(parsed()->defaultSession.isNull());

    tree.setState("napi", "profiles", QStringList({"Java Session"}));
    // The profile is still in the list, but the listing itself now reports a failure, and then the
    // list must not be used.
    tree.setState("napi", "listResult", -1);
    EXPECT_TRUE(parsed()->defaultSession.isNull());
}

TEST_F(RegistryTest, AMissingFileIsAnOpenFailure)
{
    LogCapture log;
    J2ME_VEXU_Registry registry(kSuite);
    // -2 is the code for a file that cannot be opened, as opposed to -1 for one that was read but
    // has no valid count.
    EXPECT_EQ(registry.parseRegistry(), -2);
    const QString line = "[jError_port]Can't open " + home() + "/registry.txt to read!";
    EXPECT_EQ(stripLogPrefixes(log.lines()), QStringList({line}));
    EXPECT_TRUE(registry.jarPath.isNull());

    // An ID that no device owns has no home and no file.
    J2ME_VEXU_Registry nowhere(100);
    EXPECT_EQ(nowhere.parseRegistry(), -2);
}

// The rewrite of one file, byte for byte: the three settings lines go to the
// end with their new values, everything else stays as it was and in order.
TEST_F(RegistryTest, RewriteReplacesOnlyTheSettingsLines)
{
    // The settings lines are scattered among the others, and the rest holds what a careless
    // rewrite would lose: an empty line, a key that the record does not know, blanks at the end of
    // a line and a last line without a line end.
    write("Jar-Path: /j/Game.jar\n"
          "Connection-Profile: Home\n"
          "Num-MIDlets: 1\n"
          "ProtectMode: 1\n"
          "MIDlet-1: Game, , com.acme.Game\n"
          "\n"
          "AutoLaunchMode: 1\n"
          "BackgroundCapable: 1\n"
          "Prefer-Connection-Profile: Work\n"
          "Unknown-Key: kept  \n"
          "Qel-Midlet-URL: http://example.com/game.jad");
    // The last old line gains its line end, or the first setting would be glued to it. The
    // settings follow in a fixed order, whatever order they had, and without a blank after the
    // colon.
    const QByteArray expected = "Jar-Path: /j/Game.jar\n"
                                "Num-MIDlets: 1\n"
                                "MIDlet-1: Game, , com.acme.Game\n"
                                "\n"
                                "AutoLaunchMode: 1\n"
                                "BackgroundCapable: 1\n"
                                "Unknown-Key: kept  \n"
                                "Qel-Midlet-URL: http://example.com/game.jad\n"
                                "Connection-Profile:Office\n"
                                "Prefer-Connection-Profile:Work\n"
                                "ProtectMode:1\n";
    auto r = parsed();
    QString office = "Office";
    EXPECT_EQ(r->setConnectionProfile(office), 0);
    EXPECT_TRUE(r->modified);
    // Mind the return values: updateRegistry gives 1 for success and 0 for failure, while the
    // parse and the setters give 0 for success.
    EXPECT_EQ(r->updateRegistry(), 1);
    EXPECT_EQ(fileBytes(), expected);
    // The new text goes to registry.new first and then replaces registry.txt, so after a success
    // no registry.new is left.
    EXPECT_FALSE(QFileInfo::exists(home() + "/registry.new"));

    // The record stays modified: writing again gives the same file.
    EXPECT_EQ(r->updateRegistry(), 1);
    EXPECT_EQ(fileBytes(), expected);

    // So does a fresh record of the rewritten file.
    auto again = parsed();
    EXPECT_EQ(again->connectionProfile, "Office");
    EXPECT_EQ(again->preferConnectionProfile, "Work");
    EXPECT_TRUE(again->protectMode);
    EXPECT_TRUE(again->autoLaunch);
    // Setting the value that the record already has is a success without a change. Since modified
    // stays false, a later updateRegistry would not rewrite the file.
    EXPECT_EQ(again->setConnectionProfile(office), 0);
    EXPECT_FALSE(again->modified);
    QString work = "Work";
    again->setPreferConnectionProfile(work);
    again->setProtectMode(true);
    EXPECT_FALSE(again->modified);
}

TEST_F(RegistryTest, EmptyValuesAndProtectionOffRemoveTheirLines)
{
    write("Num-MIDlets: 0\nConnection-Profile: Home\nPrefer-Connection-Profile: Work\nProtectMode: 1\n");
    auto r = parsed();
    // An empty value is how a caller removes a setting; its line is dropped and not written with
    // nothing behind the colon.
    QString none = "";
    r->setConnectionProfile(none);
    r->setPreferConnectionProfile(none);
    r->setProtectMode(false);
    EXPECT_EQ(r->updateRegistry(), 1);
    EXPECT_EQ(fileBytes(), "Num-MIDlets: 0\n");
    auto again = parsed();
    EXPECT_FALSE(again->protectMode);
    // Null, not just empty: a line "Connection-Profile:" without a value would have been read as
    // an empty string.
    EXPECT_TRUE(again->connectionProfile.isNull());
}

TEST_F(RegistryTest, ANonAsciiProfileIsStoredAsUtf8)
{
    write("Num-MIDlets: 0\n");
    const QString name = QString::fromUtf8("Caf\xC3\xA0 \xE6\x97\xA5\xE6\x9C\xAC");
    auto r = parsed();
    QString profile = name;
    r->setConnectionProfile(profile);
    EXPECT_EQ(r->updateRegistry(), 1);
    // The file gets the UTF-8 bytes of the name, and the next parse decodes them to the same
    // string, including the letter whose last byte looks like a blank in Latin-1.
    EXPECT_EQ(fileBytes(), "Num-MIDlets: 0\nConnection-Profile:" + name.toUtf8() + "\n");
    EXPECT_EQ(parsed()->connectionProfile, name);
}

TEST_F(RegistryTest, RepeatedRewritesDoNotGrowTheFile)
{
    write(installedRegistry(home()));
    // Neighbouring values differ, so every round really rewrites the file, and all have one
    // letter, so the size must not change from one rewrite to the next.
    const char* profiles[] = {"A", "B", "A", "B"};
    qint64 size = -1;
    for (const char* p : profiles) {
        auto r = parsed();
        QString profile = p;
        r->setConnectionProfile(profile);
        r->setPreferConnectionProfile(profile);
        r->setProtectMode(true);
        EXPECT_EQ(r->updateRegistry(), 1);
        // The first round has nothing to compare with: its rewrite adds the lines for the
        // preferred profile and the protection, so the file grows once.
        if (size >= 0) {
            EXPECT_EQ(fileBytes().size(), size);
        }
        size = fileBytes().size();
    }
    const QByteArray text = fileBytes();
    // The line end in front is part of the search because "Connection-Profile:" also occurs inside
    // "Prefer-Connection-Profile:" and would be counted twice without it.
    EXPECT_EQ(text.count("\nConnection-Profile:"), 1);
    EXPECT_EQ(text.count("\nPrefer-Connection-Profile:"), 1);
    EXPECT_EQ(text.count("ProtectMode:"), 1);
    // An empty line added by each rewrite would show here even if some other loss kept the size
    // equal.
    EXPECT_FALSE(text.contains("\n\n"));
}

TEST_F(RegistryTest, ADroppedLineTakesItsContinuationWithIt)
{
    // Left behind, " Net" would continue the Jar-Path line above it.
    write("Num-MIDlets: 0\nJar-Path: /j/Game.jar\nConnection-Profile: Home\n Net\nDomain: Operator\n");
    auto r = parsed();
    // The value spans two lines and is joined without a separator, so both of them belong to the
    // setting that is about to be replaced.
    EXPECT_EQ(r->connectionProfile, "HomeNet");
    QString office = "Office";
    r->setConnectionProfile(office);
    EXPECT_EQ(r->updateRegistry(), 1);
    EXPECT_EQ(fileBytes(), "Num-MIDlets: 0\nJar-Path: /j/Game.jar\nDomain: Operator\nConnection-Profile:Office\n");
    // With the second line left behind, this value would read "/j/Game.jarNet".
    EXPECT_EQ(parsed()->jarPath, "/j/Game.jar");
}

TEST_F(RegistryTest, AProfileHoldingALineBreakIsRefused)
{
    write("Num-MIDlets: 0\nConnection-Profile: Home\n");
    const QByteArray before = fileBytes();
    // A line feed, a carriage return at the very end and a null character. The last is put
    // together with QChar because a string literal would end at the null.
    for (const QString& bad : {QString("Office\nProtectMode: 1"), QString("Office\r"), QString("Off") + QChar(0) + "ice"}) {
        auto r = parsed();
        QString profile = bad;
        EXPECT_EQ(r->setConnectionProfile(profile), -13);
        EXPECT_EQ(r->setPreferConnectionProfile(profile), -13);
        // A refused value leaves no trace in the record: the old profile stays and modified is
        // still false, which is why updateRegistry below reports success without writing.
        EXPECT_FALSE(r->modified);
        EXPECT_EQ(r->connectionProfile, "Home");
        EXPECT_TRUE(r->preferConnectionProfile.isNull());
        EXPECT_EQ(r->updateRegistry(), 1);
        EXPECT_EQ(fileBytes(), before);
    }
}

TEST_F(RegistryTest, AnUnchangedRecordTouchesNothing)
{
    write("Num-MIDlets: 0\nConnection-Profile: Home\n");
    auto r = parsed();
    // This local name hides the fixture's home(), hence the this-> in the lines below.
    QString home = "Home";
    r->setConnectionProfile(home);
    EXPECT_FALSE(r->modified);
    // Remove the file: a rewrite would have to read it.
    ASSERT_TRUE(QFile::remove(this->home() + "/registry.txt"));
    // A record without changes reports success before it opens any file, so the missing
    // registry.txt is not noticed and not created again.
    EXPECT_EQ(r->updateRegistry(), 1);
    EXPECT_FALSE(QFileInfo::exists(this->home() + "/registry.txt"));
    EXPECT_FALSE(QFileInfo::exists(this->home() + "/registry.new"));
}

TEST_F(RegistryTest, ARecordThatWasNotReadIsNotWritten)
{
    // Writing would keep only the setter's value and drop ProtectMode.
    const QByteArray text = "Jar-Path: /j/Game.jar\nConnection-Profile: Home\nProtectMode: 1\n";
    // The text has no Num-MIDlets line on purpose: that makes the parse in the second block fail,
    // after it has read the first keys.
    write(text);
    QString office = "Office";
    {
        // Never parsed, so its fields are empty apart from the one set below. The file's other
        // settings are unknown to this record.
        J2ME_VEXU_Registry unread(kSuite);
        unread.setConnectionProfile(office);
        EXPECT_EQ(unread.updateRegistry(), 0);
    }
    {
        // A parse that stopped half way is treated like none at all: ProtectMode is asked for
        // after the count and would be lost in a rewrite.
        auto failed = parsed(-1);
        failed->setConnectionProfile(office);
        EXPECT_EQ(failed->updateRegistry(), 0);
    }
    EXPECT_EQ(fileBytes(), text);
    EXPECT_FALSE(QFileInfo::exists(home() + "/registry.new"));
}

// Reports that the new file could not be put in place of the old one; the rewrite must then give
// up with registry.txt as it was.
int failRename(const QString&)
{
    return -1;
}

// Breaks the rewrite at each of its steps in turn: reading the old file, creating the new one and
// replacing the old by the new. In each case the update returns 0, and an old file that is there
// keeps its bytes.
TEST_F(RegistryTest, AFailedRewriteLeavesTheOldFile)
{
    const QByteArray text = "Num-MIDlets: 0\nConnection-Profile: Home\n";
    QString office = "Office";

    // registry.txt gone between parse and rewrite.
    write(text);
    {
        auto r = parsed();
        r->setConnectionProfile(office);
        // Removed after the parse, so the record is complete and changed, and the rewrite itself
        // has to fail when it reads the file again for the lines to keep.
        ASSERT_TRUE(QFile::remove(home() + "/registry.txt"));
        LogCapture log;
        EXPECT_EQ(r->updateRegistry(), 0);
        EXPECT_TRUE(log.contains("Can't open " + home() + "/registry.txt to read!"));
        EXPECT_FALSE(QFileInfo::exists(home() + "/registry.txt"));
    }

    // registry.new cannot be created.
    write(text);
    // A directory with the name of the new file keeps a file from being created there, without any
    // change of access rights.
    ASSERT_TRUE(QDir().mkpath(home() + "/registry.new"));
    {
        auto r = parsed();
        r->setConnectionProfile(office);
        LogCapture log;
        EXPECT_EQ(r->updateRegistry(), 0);
        EXPECT_TRUE(log.contains("Can't open " + home() + "/registry.new to write!"));
        EXPECT_EQ(fileBytes(), text);
    }
    // Has to go before the last case, which would otherwise fail at creating the file and not get
    // to the rename. rmdir removes a directory just when it is empty.
    ASSERT_TRUE(QDir().rmdir(home() + "/registry.new"));

    // The rename fails.
    J2ME_VEXU_SetReplaceFileHook(failRename);
    {
        // Uses the file that the case before left unchanged, so it needs no new write.
        auto r = parsed();
        r->setConnectionProfile(office);
        EXPECT_EQ(r->updateRegistry(), 0);
        EXPECT_EQ(fileBytes(), text);
    }
    // The hook would otherwise stay set for the tests that run after this one, as it does not
    // belong to the fixture.
    J2ME_VEXU_SetReplaceFileHook(nullptr);
}

}  // namespace
