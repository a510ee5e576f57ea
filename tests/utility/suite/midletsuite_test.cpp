/*
 * Writes small suites under a PhoneTree and compares what checkSuite returns and logs with a table
 * of expected codes. A row starts from a manifest and JAD that pass and changes a few attributes;
 * the JAR is built before the JAD, because the JAD must state its length. The suite object reads
 * both descriptors in its constructor, and checkSuite then judges the records. Further tests cover
 * the pointers left by construction, a JAD that yields an empty record, and a manifest that
 * exactly fills the read buffer.
 */
#include "OutputCapture.h"
#include "PhoneTree.h"
#include "SuiteFixture.h"
#include "ZipWriter.h"

#include "suite/J2ME_VEXU_JarReader.h"
#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <gtest/gtest.h>

#include <QPair>

namespace {

// Passes unchanged, with one attribute a line so that edited can find it by key. MIDlet-1 must
// stay last, since the full-buffer test drops the last line and writes that entry again at the
// end.
const QStringList kManifest = {
    "Manifest-Version: 1.0",
    "MIDlet-Name: Game",
    "MIDlet-Vendor: Maker",
    "MIDlet-Version: 1.0",
    "MicroEdition-Profile: MIDP-2.0",
    "MicroEdition-Configuration: CLDC-1.1",
    "MIDlet-1: Game, /icon.png, a.Game",
};

// Agrees with kManifest in name, vendor and version; a differing but well-formed value on one side
// gives 905. @SIZE@ is filled in once the JAR's length is known.
const QStringList kJad = {
    "MIDlet-Name: Game",
    "MIDlet-Vendor: Maker",
    "MIDlet-Version: 1.0",
    "MIDlet-Jar-URL: http://example.invalid/game.jar",
    "MIDlet-Jar-Size: @SIZE@",
    "MicroEdition-Profile: MIDP-2.0",
    "MicroEdition-Configuration: CLDC-1.1",
    "MIDlet-1: Game, /icon.png, a.Game",
};

using Edits = QList<QPair<QString, QString>>;

// Applies edits to descriptor lines: a key with a null value is removed, any
// other replaces the key's line or is appended.
QStringList edited(QStringList lines, const Edits& edits)
{
    for (const auto& e : edits) {
        // The colon is part of the prefix so that MIDlet-1 does not also match a MIDlet-10 line.
        const QString prefix = e.first + ":";
        int at = -1;
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(prefix))
                at = i;
        // isNull rather than isEmpty: an empty but non-null value keeps the attribute and writes
        // it with nothing after the colon and space.
        if (e.second.isNull()) {
            if (at >= 0)
                lines.removeAt(at);
        } else if (at >= 0) {
            lines[at] = prefix + " " + e.second;
        } else {
            lines << prefix + " " + e.second;
        }
    }
    return lines;
}

// Defined above kCases, as are the strings below, because constants in one source file are
// initialised in order and the table copies them.
const QString kGone;  // null: remove the attribute

enum ClassSet { GoodClasses, BadClass, NoManifest, NotAZip };

// One row: edits to the two descriptors, the phone's state and the outcome. In this table 904 goes
// with a wrong size, 905 with a differing identity, 906 with a fault in the JAD or its web
// session, 907 with a fault in the JAR or an attribute found in neither descriptor, and 1605 with
// a failed profile listing.
struct SuiteCase {
    const char* name;
    Edits manifest;
    bool withJad;
    Edits jad;
    // Added to the JAR's real length to get the size the JAD declares: -1 declares one byte too
    // few, so the JAR is one byte longer than stated.
    int sizeDelta;
    QStringList profiles;
    bool listFails;
    ClassSet classes;
    int result;
    QString line;  // an installer line the check must log; empty: none of the profile lines
};

// One byte over the limit the rows pin: 63 bytes pass, and 64 are refused even though the phone
// has a profile of that very name.
const QString kTooLong = QString(64, 'p');
const QString kLongest = QString(63, 'p');
// Three characters that take nine bytes in UTF-8, so the match with the phone's profile has to
// survive the encoding of the JAD.
const QString kCjk = QString::fromUtf8("\xe4\xb8\xad\xe5\x9b\xbd\xe7\xbd\x91");

// Rows with two faults fix the order of the checks: a bad web session wins over a wrong size (906,
// not 904), and a wrong size over a differing name (904, not 905). Versions are compared as text,
// so 1.0 against 1.0.0 gives 905. A row that changes name, vendor or version and means to pass
// must change both descriptors, as the one with Ga|me does.
const SuiteCase kCases[] = {
    // A JAR alone.
    {"jar alone passes", {}, false, {}, 0, {}, false, GoodClasses, 0, "[jError_port]OK    : "},
    {"jar alone without name", {{"MIDlet-Name", kGone}}, false, {}, 0, {}, false, GoodClasses, 907, {}},
    {"jar alone without version", {{"MIDlet-Version", kGone}}, false, {}, 0, {}, false, GoodClasses, 907, {}},
    {"jar alone without vendor", {{"MIDlet-Vendor", kGone}}, false, {}, 0, {}, false, GoodClasses, 907, {}},
    {"jar alone without configuration", {{"MicroEdition-Configuration", kGone}}, false, {}, 0, {}, false,
     GoodClasses, 907, {}},
    {"jar alone without profile", {{"MicroEdition-Profile", kGone}}, false, {}, 0, {}, false, GoodClasses, 907, {}},
    {"jar alone without MIDlet", {{"MIDlet-1", kGone}}, false, {}, 0, {}, false, GoodClasses, 907, {}},
    {"jar alone with a bad class", {}, false, {}, 0, {}, false, BadClass, 907, "[jError_port]ERROR : "},
    {"jar without manifest", {}, false, {}, 0, {}, false, NoManifest, 907, {}},
    {"not a zip", {}, false, {}, 0, {}, false, NotAZip, 907, {}},
    // Values that would forge fields of the index line.
    {"manifest name with ||", {{"MIDlet-Name", "Game||00001"}}, false, {}, 0, {}, false, GoodClasses, 907, {}},
    {"manifest vendor with CR", {{"MIDlet-Vendor", "Maker\rX"}}, false, {}, 0, {}, false, GoodClasses, 907, {}},
    {"manifest version with ||", {{"MIDlet-Version", "1.0||x"}}, true, {{"MIDlet-Version", "1.0||x"}}, 0, {},
     false, GoodClasses, 907, {}},
    {"jad name with ||", {}, true, {{"MIDlet-Name", "Game||00001"}}, 0, {}, false, GoodClasses, 906, {}},
    {"jad vendor with ||", {}, true, {{"MIDlet-Vendor", "||"}}, 0, {}, false, GoodClasses, 906, {}},
    {"manifest version ending in |", {{"MIDlet-Version", "1.0|"}}, false, {}, 0, {}, false, GoodClasses, 907, {}},
    {"manifest name beginning with |", {{"MIDlet-Name", "|Game"}}, false, {}, 0, {}, false, GoodClasses, 907, {}},
    {"jad vendor ending in |", {{"MIDlet-Vendor", "Maker|"}}, true, {{"MIDlet-Vendor", "Maker|"}}, 0, {}, false,
     GoodClasses, 907, {}},
    {"jad version beginning with |", {}, true, {{"MIDlet-Version", "|1.0"}}, 0, {}, false, GoodClasses, 906, {}},
    {"a | inside a value is kept", {{"MIDlet-Name", "Ga|me"}}, true, {{"MIDlet-Name", "Ga|me"}}, 0, {}, false,
     GoodClasses, 0, "[jError_port]OK    : "},
    // JAD and JAR.
    {"jad and jar pass", {}, true, {}, 0, {}, false, GoodClasses, 0, "[jError_port]OK    : "},
    {"jad without name", {}, true, {{"MIDlet-Name", kGone}}, 0, {}, false, GoodClasses, 906, {}},
    {"jad without version", {}, true, {{"MIDlet-Version", kGone}}, 0, {}, false, GoodClasses, 906, {}},
    {"jad without vendor", {}, true, {{"MIDlet-Vendor", kGone}}, 0, {}, false, GoodClasses, 906, {}},
    {"jad without jar url", {}, true, {{"MIDlet-Jar-URL", kGone}}, 0, {}, false, GoodClasses, 906, {}},
    {"jad without jar size", {}, true, {{"MIDlet-Jar-Size", kGone}}, 0, {}, false, GoodClasses, 906, {}},
    {"jar one byte longer", {}, true, {}, -1, {}, false, GoodClasses, 904, {}},
    {"jar one byte shorter", {}, true, {}, 1, {}, false, GoodClasses, 904, {}},
    {"size checked before names", {}, true, {{"MIDlet-Name", "Other"}}, 1, {}, false, GoodClasses, 904, {}},
    {"name differs", {}, true, {{"MIDlet-Name", "Other"}}, 0, {}, false, GoodClasses, 905, {}},
    {"version 1.0 against 1.0.0", {{"MIDlet-Version", "1.0.0"}}, true, {}, 0, {}, false, GoodClasses, 905, {}},
    {"vendor differs in case", {}, true, {{"MIDlet-Vendor", "maker"}}, 0, {}, false, GoodClasses, 905, {}},
    {"profile and configuration only in the jad",
     {{"MicroEdition-Profile", kGone}, {"MicroEdition-Configuration", kGone}}, true, {{"MIDlet-1", kGone}}, 0, {},
     false, GoodClasses, 0, "[jError_port]OK    : "},
    {"profile in neither", {{"MicroEdition-Profile", kGone}}, true, {{"MicroEdition-Profile", kGone}}, 0, {},
     false, GoodClasses, 907, {}},
    {"configuration in neither", {{"MicroEdition-Configuration", kGone}}, true,
     {{"MicroEdition-Configuration", kGone}}, 0, {}, false, GoodClasses, 907, {}},
    {"MIDlet in neither", {{"MIDlet-1", kGone}}, true, {{"MIDlet-1", kGone}}, 0, {}, false, GoodClasses, 907, {}},
    {"jad and a bad class", {}, true, {}, 0, {}, false, BadClass, 907, "[jError_port]ERROR : "},
    {"jad and a jar that is not a zip", {}, true, {}, 0, {}, false, NotAZip, 907, {}},
    // The JAD's connection profile.
    {"web session present", {}, true, {{"Qel-MIDlet-Web-Session", "Java Session"}}, 0,
     {"Internet", "Java Session"}, false, GoodClasses, 0, "[jError_port]OK    : "},
    {"web session in UTF-8", {}, true, {{"Qel-MIDlet-Web-Session", kCjk}}, 0, {"Internet", kCjk}, false,
     GoodClasses, 0, "[jError_port]OK    : "},
    {"web session of 63 bytes", {}, true, {{"Qel-MIDlet-Web-Session", kLongest}}, 0, {kLongest}, false,
     GoodClasses, 0, "[jError_port]OK    : "},
    {"web session absent", {}, true, {{"Qel-MIDlet-Web-Session", "Office"}}, 0, {"Internet", "Java Session"},
     false, GoodClasses, 906, "[jError_port]Qel-MIDlet-Web-Session profile is not found!"},
    {"web session compared exactly", {}, true, {{"Qel-MIDlet-Web-Session", "internet"}}, 0, {"Internet"}, false,
     GoodClasses, 906, "[jError_port]Qel-MIDlet-Web-Session profile is not found!"},
    {"phone without profiles", {}, true, {{"Qel-MIDlet-Web-Session", "Internet"}}, 0, {}, false, GoodClasses,
     906, {}},
    {"web session too long", {}, true, {{"Qel-MIDlet-Web-Session", kTooLong}}, 0, {kTooLong}, false,
     GoodClasses, 906, "[jError_port]Qel-MIDlet-Web-Session profile length is too long!"},
    {"profile service failing", {}, true, {{"Qel-MIDlet-Web-Session", "Internet"}}, 0, {"Internet"}, true,
     GoodClasses, 1605, "[jError_port]NAPI_ListAllProfile error!"},
    {"web session checked before the jar size", {}, true, {{"Qel-MIDlet-Web-Session", "Office"}}, 1,
     {"Internet"}, false, GoodClasses, 906, "[jError_port]Qel-MIDlet-Web-Session profile is not found!"},
};

QByteArray descriptor(const QStringList& lines)
{
    return lines.join("\n").toUtf8() + "\n";
}

QByteArray jarBytes(ClassSet classes, const QStringList& manifest)
{
    if (classes == NotAZip)
        return "not a zip archive, only text that is long enough to be searched\n";
    ZipWriter zip;
    zip.addDirectory("META-INF/");
    // The META-INF/ directory entry stays in either case, so the archive remains a ZIP that merely
    // lacks its manifest file.
    if (classes != NoManifest)
        zip.add("META-INF/MANIFEST.MF", descriptor(manifest));
    // Entry path and class name agree here; the BadClass entry is called a/Level.class but holds a
    // class named a/Other.
    zip.add("a/Game.class", minimalClass("a/Game"));
    if (classes == BadClass)
        zip.add("a/Level.class", minimalClass("a/Other"));
    zip.add("icon.png", QByteArray(100, 'i'), ZipWriter::Stored);
    return zip.bytes();
}

TEST(MidletSuiteCheck, FromATableOfSuites)
{
    const QStringList profileLines = {"Qel-MIDlet-Web-Session profile length is too long!",
                                      "NAPI_ListAllProfile error!",
                                      "Qel-MIDlet-Web-Session profile is not found!"};
    for (const SuiteCase& c : kCases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        if (!c.profiles.isEmpty())
            tree.setState("napi", "profiles", c.profiles);
        if (c.listFails)
            tree.setState("napi", "listResult", 3);
        const QString jarPath = tree.path("/in/game.jar");
        const QByteArray jar = jarBytes(c.classes, edited(kManifest, c.manifest));
        ASSERT_TRUE(PhoneTree::writeFile(jarPath, jar));
        QString jadPath;
        if (c.withJad) {
            jadPath = tree.path("/in/game.jad");
            QByteArray jad = descriptor(edited(kJad, c.jad));
            // With a JAR of 700 bytes and a sizeDelta of 1 the JAD declares 701, the case of a JAR
            // one byte short. A row that removed MIDlet-Jar-Size leaves nothing to replace.
            jad.replace("@SIZE@", QByteArray::number(jar.size() + c.sizeDelta));
            ASSERT_TRUE(PhoneTree::writeFile(jadPath, jad));
        }
        J2ME_VEXU_MidletSuite suite(jarPath, jadPath);
        // Declared after the suite, so that lines logged while the constructor parsed the
        // descriptors are not mixed with those of checkSuite.
        LogCapture log;
        EXPECT_EQ(suite.checkSuite(), c.result);
        const QStringList lines = installerLines(log.lines());
        // An empty line does not stand for a silent check. The row "phone without profiles", for
        // instance, returns 906 and must log none of the three profile messages.
        if (c.line.isEmpty()) {
            for (const QString& p : profileLines)
                EXPECT_TRUE(lines.filter(p).isEmpty()) << qPrintable(p);
        } else {
            // contains compares whole lines, so the expected text needs its prefix and, for OK and
            // ERROR, its trailing space; filter above matches substrings.
            EXPECT_TRUE(lines.contains(c.line)) << qPrintable(lines.join('\n'));
        }
    }
}

// Fixes what the pointers tell a caller: a null path where none was given, and a set path with
// null properties where the JAR could not be read.
TEST(MidletSuiteCheck, RecordsOfTheConstruction)
{
    PhoneTree tree;
    const QString jarPath = tree.path("/in/game.jar");
    ASSERT_TRUE(PhoneTree::writeFile(jarPath, jarBytes(GoodClasses, kManifest)));

    J2ME_VEXU_MidletSuite alone(jarPath, QString());
    EXPECT_EQ(alone.jadPath, nullptr);
    EXPECT_EQ(alone.getJadProps(), nullptr);
    ASSERT_NE(alone.jarPath, nullptr);
    EXPECT_EQ(*alone.jarPath, jarPath);
    ASSERT_NE(alone.getJarProps(), nullptr);
    EXPECT_EQ(alone.getJarProps()->midletName, "Game");
    EXPECT_EQ(alone.getJarProps()->midletCount, 1);

    J2ME_VEXU_MidletSuite missing(tree.path("/in/none.jar"), QString());
    ASSERT_NE(missing.jarPath, nullptr);
    EXPECT_EQ(missing.getJarProps(), nullptr);

    // Braces are needed: with parentheses the line would declare a function taking two function
    // parameters, not an object.
    J2ME_VEXU_MidletSuite noJar{QString(), QString()};
    EXPECT_EQ(noJar.jarPath, nullptr);
    EXPECT_EQ(noJar.getJarProps(), nullptr);
    EXPECT_EQ(noJar.checkSuite(), 907);

    J2ME_VEXU_MidletSuite empty;
    EXPECT_EQ(empty.jadPath, nullptr);
    EXPECT_EQ(empty.jarProps, nullptr);
    EXPECT_EQ(empty.checkSuite(), 907);
}

TEST(MidletSuiteCheck, AJadThatCannotBeParsedIsAnEmptyDescriptor)
{
    // Not a ".jad" name: the record exists but holds nothing, and the check
    // refuses it once the manifest has passed.
    PhoneTree tree;
    const QString jarPath = tree.path("/in/game.jar");
    const QByteArray jar = jarBytes(GoodClasses, kManifest);
    ASSERT_TRUE(PhoneTree::writeFile(jarPath, jar));
    const QString jadPath = tree.path("/in/game.txt");
    QByteArray jad = descriptor(kJad);
    jad.replace("@SIZE@", QByteArray::number(jar.size()));
    ASSERT_TRUE(PhoneTree::writeFile(jadPath, jad));
    J2ME_VEXU_MidletSuite suite(jarPath, jadPath);
    ASSERT_NE(suite.getJadProps(), nullptr);
    EXPECT_TRUE(suite.getJadProps()->isEmpty());
    EXPECT_EQ(suite.checkSuite(), 906);

    // Here the name is right but the file does not exist. The check must not fall back to the JAR
    // alone, which would pass with 0.
    J2ME_VEXU_MidletSuite emptyJad(jarPath, tree.path("/in/none.jad"));
    EXPECT_EQ(emptyJad.checkSuite(), 906);
}

TEST(MidletSuiteCheck, AManifestThatFillsTheWholeBufferIsReadToItsLastByte)
{
    // No terminator follows a manifest of exactly 10240 bytes; its last line
    // must still be read, and nothing past the buffer.
    QStringList lines = kManifest;
    lines.removeLast();
    QByteArray text = descriptor(lines) + "X-Padding: ";
    // The leading newline ends the padding line. None follows the entry, so the final letter of
    // a.Game is the last byte of the buffer.
    const QByteArray last = "\nMIDlet-1: Game, /icon.png, a.Game";
    // Fills the gap: 160 bytes come before and the last line takes 34, so 10046 bytes of padding
    // bring the total to 10240.
    text += QByteArray(J2ME_VEXU_MANIFEST_BUFFER_SIZE - text.size() - last.size(), 'x') + last;
    ASSERT_EQ(text.size(), J2ME_VEXU_MANIFEST_BUFFER_SIZE);

    PhoneTree tree;
    ZipWriter zip;
    zip.add("META-INF/MANIFEST.MF", text);
    zip.add("a/Game.class", minimalClass("a/Game"));
    const QString jarPath = tree.path("/in/game.jar");
    ASSERT_TRUE(PhoneTree::writeFile(jarPath, zip.bytes()));
    J2ME_VEXU_MidletSuite suite(jarPath, QString());
    ASSERT_NE(suite.getJarProps(), nullptr);
    EXPECT_EQ(suite.getJarProps()->midletCount, 1);
    ASSERT_EQ(suite.getJarProps()->midletList.size(), 1);
    // A lost last byte would show here as a.Gam.
    EXPECT_EQ(suite.getJarProps()->midletList[0].className, "a.Game");
    EXPECT_EQ(suite.checkSuite(), 0);
}

}  // namespace
