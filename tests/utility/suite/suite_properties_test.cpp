#include "OutputCapture.h"
#include "PhoneTree.h"

#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Props = J2ME_VEXU_SuiteProperties;

// The bytes of a text that the parser holds one character per byte.
QByteArray bytesOf(const QString& text)
{
    return text.toLatin1();
}

const char* const KEY_MESSAGE = "A key for an attribute is not formatted correctly. [";
const char* const VALUE_MESSAGE = "A value for an attribute is not formatted correctly. [";

enum Kind { JAD, MANIFEST };

struct Case {
    const char* name;
    Kind kind;
    QByteArray text;
    int result;
    // The Error line the parse must write ("" for none of the failure lines).
    QString errorLine;
    std::function<void(const Props&)> check;
};

QString keyError(const char* line) { return QString(KEY_MESSAGE) + line + "]"; }
QString valueError(const char* line) { return QString(VALUE_MESSAGE) + line + "]"; }

void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Props props;
        QString text = QString::fromLatin1(c.text);
        LogCapture log;
        const int result = c.kind == JAD ? props.parseJad(text) : props.parseManifest(text);
        EXPECT_EQ(result, c.result);
        const QStringList lines = stripLogPrefixes(log.lines());
        if (c.errorLine.isEmpty()) {
            for (const QString& line : lines) {
                EXPECT_FALSE(line.contains("correctly") || line.contains("is empty!")) << qPrintable(line);
            }
        } else {
            EXPECT_TRUE(lines.contains("[jError_port]" + c.errorLine)) << log.text().constData();
        }
        if (c.check)
            c.check(props);
    }
}

TEST(SuiteProperties, LineRulesAndEndings)
{
    runCases({
        {"CR LF endings", JAD, "MIDlet-Name: Game\r\nMIDlet-Vendor: Acme\r\nMIDlet-Version: 1.0.2\r\n", 0, "",
         [](const Props& p) {
             EXPECT_EQ(p.midletName, "Game");
             EXPECT_EQ(p.midletVendor, "Acme");
             EXPECT_EQ(p.midletVersion, "1.0.2");
         }},
        {"LF endings, no final line end, white space around the value", JAD,
         "MIDlet-Name:\t Game \t\nMIDlet-Vendor:Acme", 0, "",
         [](const Props& p) {
             EXPECT_EQ(p.midletName, "Game");
             EXPECT_EQ(p.midletVendor, "Acme");
         }},
        {"empty lines are skipped", JAD, "\n\r\nMIDlet-Name: A\n\n\nMIDlet-Vendor: B\n", 0, "",
         [](const Props& p) { EXPECT_EQ(p.midletVendor, "B"); }},
        {"a carriage return ending the text is an empty line", JAD, "MIDlet-Name: A\r\n\r", 0, "",
         [](const Props& p) { EXPECT_EQ(p.midletName, "A"); }},
        {"a carriage return ending a manifest is an empty line", MANIFEST, "MIDlet-Name: A\r\n\r", 0, "",
         [](const Props& p) { EXPECT_EQ(p.midletName, "A"); }},
        {"a carriage return ending the last line is dropped", MANIFEST, "MIDlet-Name: A\r\nX-Key\r", 906,
         keyError("X-Key"), {}},
        {"a line of blanks has no colon", JAD, "MIDlet-Name: A\n   \nMIDlet-Vendor: B\n", 906, keyError("   "),
         [](const Props& p) {
             EXPECT_EQ(p.midletName, "A");
             EXPECT_TRUE(p.midletVendor.isNull());
         }},
        {"no colon in a manifest is 906 as well", MANIFEST, "MIDlet-Name A\n", 906, keyError("MIDlet-Name A"), {}},
        {"empty key", JAD, ": value\n", 906, keyError(": value"), {}},
        {"empty key in a manifest", MANIFEST, ": value\n", 906, keyError(": value"), {}},
        {"blank before the colon, JAD", JAD, "MIDlet-Name : X\n", 906, keyError("MIDlet-Name : X"), {}},
        {"blank before the colon, manifest", MANIFEST, "MIDlet-Name : X\n", 907, keyError("MIDlet-Name : X"), {}},
        {"JAD key separator", JAD, "MIDlet/Name: X\n", 906, keyError("MIDlet/Name: X"), {}},
        {"JAD key may hold an underscore and bytes above 127", JAD, "X_Key\xE9: v\n", 0, "",
         [](const Props& p) { EXPECT_EQ(p.otherAttributes.value(QString::fromLatin1("X_Key\xE9")), "v"); }},
        {"JAD value with a control character", JAD, "MIDlet-Name: a\x01" "b\n", 906, valueError("MIDlet-Name: a\x01" "b"),
         {}},
        {"DEL is a control character too", JAD, "MIDlet-Name: a\x7F\n", 906, valueError("MIDlet-Name: a\x7F"), {}},
        {"JAD value keeps an inner tab", JAD, "MIDlet-Name: a\tb\n", 0, "",
         [](const Props& p) { EXPECT_EQ(p.midletName, "a\tb"); }},
        {"manifest key must start with a letter or digit", MANIFEST, "-Key: v\n", 907, keyError("-Key: v"), {}},
        {"manifest key with - and _ after the first character", MANIFEST, "1a-b_c: v\n", 0, "",
         [](const Props& p) { EXPECT_EQ(p.otherAttributes.value("1a-b_c"), "v"); }},
        {"manifest key with a byte above 127", MANIFEST, "K\xE9y: v\n", 907, keyError("K\xE9y: v"), {}},
        {"manifest value may hold control characters", MANIFEST, "Key: a\x01" "b\n", 0, "",
         [](const Props& p) { EXPECT_EQ(p.otherAttributes.value("Key"), "a\x01" "b"); }},
        {"manifest value with NUL", MANIFEST, QByteArray("Key: a\0b\n", 9), 907, valueError("Key: a"), {}},
        {"only the first colon splits", JAD, "MIDlet-Jar-URL: http://example.com:8080/a.jar\n", 0, "",
         [](const Props& p) { EXPECT_EQ(p.jarUrl, "http://example.com:8080/a.jar"); }},
        {"a later line replaces the earlier one", JAD, "MIDlet-Name: A\nX-Other: 1\nMIDlet-Name: B\nX-Other: 2\n", 0,
         "",
         [](const Props& p) {
             EXPECT_EQ(p.midletName, "B");
             EXPECT_EQ(p.otherAttributes.value("X-Other"), "2");
             EXPECT_EQ(p.otherAttributes.size(), 1);
         }},
        {"the first failing line ends the parse", JAD, "MIDlet-Name: A\nMIDlet-1: M, , C\nbad\nMIDlet-Vendor: V\n",
         906, keyError("bad"),
         [](const Props& p) {
             EXPECT_EQ(p.midletName, "A");
             EXPECT_TRUE(p.midletVendor.isEmpty());
             EXPECT_EQ(p.midletCount, 0);
             EXPECT_TRUE(p.otherAttributes.contains("MIDlet-1"));
         }},
        {"attribute names are case-sensitive", JAD, "midlet-name: A\n", 0, "",
         [](const Props& p) {
             EXPECT_TRUE(p.midletName.isEmpty());
             EXPECT_EQ(p.otherAttributes.value("midlet-name"), "A");
         }},
    });
}

TEST(SuiteProperties, ManifestContinuationLines)
{
    runCases({
        {"a continuation loses exactly its one leading space", MANIFEST,
         "MIDlet-Description: first\r\n    second \r\n third\r\nMIDlet-Name: N\r\n", 0, "",
         [](const Props& p) {
             EXPECT_EQ(p.midletDescription, "first   second third");
             EXPECT_EQ(p.midletName, "N");
         }},
        // JAR tools fold at 72 bytes; a blank at the fold starts the next line
        // after the continuation's own space.
        {"a fold at a blank keeps the blank", MANIFEST, "MIDlet-Description: A game of\n  skill\n", 0, "",
         [](const Props& p) { EXPECT_EQ(p.midletDescription, "A game of skill"); }},
        {"a fold inside a word joins it", MANIFEST, "MIDlet-Description: A ga\n me\n", 0, "",
         [](const Props& p) { EXPECT_EQ(p.midletDescription, "A game"); }},
        {"a tab after the continuation's space stays", MANIFEST, "MIDlet-Description: a\n \tb\n", 0, "",
         [](const Props& p) { EXPECT_EQ(p.midletDescription, "a\tb"); }},
        {"empty lines before the first line are skipped, the first line keeps its blank", MANIFEST,
         "\n\n MIDlet-Name: N\n", 907, keyError(" MIDlet-Name: N"), {}},
        {"a continuation after an empty line stands alone", MANIFEST, "MIDlet-Name: N\n\n continued\n", 906,
         keyError("continued"), [](const Props& p) { EXPECT_EQ(p.midletName, "N"); }},
        {"a continuation can complete a key", MANIFEST, "MIDlet-Na\n me: N\n", 0, "",
         [](const Props& p) { EXPECT_EQ(p.midletName, "N"); }},
        {"a JAD has no continuation lines", JAD, "MIDlet-Name: N\n more\n", 906, keyError(" more"), {}},
    });
}

TEST(SuiteProperties, NumbersAndTypedFields)
{
    runCases({
        {"JAD numbers", JAD,
         "MIDlet-Jar-Size: 1234\nDRM-File-Size: 55\nMIDlet-Data-Size: 7\nQel-Program-Space-Requirement: 100\n"
         "Qel-Data-Space-Requirement: +20\n",
         0, "",
         [](const Props& p) {
             EXPECT_EQ(p.jarSize, 1234);
             EXPECT_EQ(p.drmFileSize, 55);
             EXPECT_EQ(p.dataSize, 7);
             EXPECT_EQ(p.programSpace, 100);
             EXPECT_EQ(p.dataSpace, 20);
         }},
        {"largest int", JAD, "MIDlet-Jar-Size: 2147483647\n", 0, "",
         [](const Props& p) { EXPECT_EQ(p.jarSize, 2147483647); }},
        {"int overflow", JAD, "MIDlet-Jar-Size: 2147483648\n", 906, valueError("MIDlet-Jar-Size: 2147483648"), {}},
        {"a blank inside a number", JAD, "MIDlet-Jar-Size: 1 2\n", 906, valueError("MIDlet-Jar-Size: 1 2"), {}},
        {"letters after digits, JAD", JAD, "MIDlet-Jar-Size: 12a\n", 906, valueError("MIDlet-Jar-Size: 12a"), {}},
        {"a manifest's jar size is ignored", MANIFEST, "MIDlet-Jar-Size: 12a\nMIDlet-Jar-URL: http://x/a.jar\n", 0,
         "",
         [](const Props& p) {
             EXPECT_EQ(p.jarSize, 0);
             EXPECT_FALSE(p.jarUrl.isNull());
             EXPECT_TRUE(p.jarUrl.isEmpty());
         }},
        {"package size that is not a number", JAD, "Oma-Drm-Package-Size: 9\nDRM-File-Size: x\n", 906,
         valueError("DRM-File-Size: x"), [](const Props& p) { EXPECT_EQ(p.drmFileSize, 0); }},
        {"Oma-Drm-Package-Size fills the package size", JAD, "Oma-Drm-Package-Size: 9\n", 0, "",
         [](const Props& p) { EXPECT_EQ(p.drmFileSize, 9); }},
        {"data size is checked in a manifest too", MANIFEST, "MIDlet-Data-Size: x\n", 906,
         valueError("MIDlet-Data-Size: x"), {}},
        {"space requirements that are not numbers go on", JAD,
         "Qel-Program-Space-Requirement: lots\nQel-Data-Space-Requirement: 1e3\nMIDlet-Name: after\n", 0,
         valueError("Qel-Program-Space-Requirement: lots"),
         [](const Props& p) {
             EXPECT_EQ(p.programSpace, -1);
             EXPECT_EQ(p.dataSpace, -1);
             EXPECT_EQ(p.midletName, "after");
         }},
        {"heap size in M", JAD, "Qel-JavaVM-Heapsize: 2m\n", 0, "", [](const Props& p) { EXPECT_EQ(p.heapSize, 2); }},
        {"heap size without unit", JAD, "Qel-JavaVM-Heapsize: 2\nMIDlet-Name: after\n", 0,
         valueError("Qel-JavaVM-Heapsize: 2"),
         [](const Props& p) {
             EXPECT_EQ(p.heapSize, 0);
             EXPECT_EQ(p.midletName, "after");
         }},
        {"heap size that is not a number", JAD, "Qel-JavaVM-Heapsize: 4M\nQel-JavaVM-Heapsize: xM\n", 0,
         valueError("Qel-JavaVM-Heapsize: xM"), [](const Props& p) { EXPECT_EQ(p.heapSize, 0); }},
        {"auto launch only for True", JAD, "Qel-AutoLaunch: true\n", 0, "",
         [](const Props& p) { EXPECT_FALSE(p.autoLaunch); }},
        {"auto launch", JAD, "Qel-AutoLaunch: True\n", 0, "", [](const Props& p) { EXPECT_TRUE(p.autoLaunch); }},
        {"permission lists are normalised", JAD,
         "MIDlet-Permissions: a , b,c\nMIDlet-Permissions-Opt: x, ,y\n", 0, "",
         [](const Props& p) {
             EXPECT_EQ(p.permissions, "a,b,c");
             EXPECT_EQ(p.permissionsOpt, "x,,y");
         }},
        {"web session is decoded from UTF-8", JAD, "Qel-MIDlet-Web-Session: caf\xC3\xA9\n", 0, "",
         [](const Props& p) { EXPECT_EQ(p.webSession, QString::fromUtf8("caf\xC3\xA9")); }},
        {"every text field", JAD,
         "MIDlet-Jar-URL: u\nOma-Drm-Delivery-Notify: dn\nMicroEdition-Profile: MIDP-2.0\n"
         "MicroEdition-Configuration: CLDC-1.1\nMIDlet-Description: d\nMIDlet-Icon: /i.png\nMIDlet-Info-URL: iu\n"
         "MIDlet-Install-Notify: in\nMIDlet-Delete-Notify: del\nMIDlet-Delete-Confirm: dc\n"
         "MIDlet-Jar-RSA-SHA1: sig\nQel-MIDlet-Next-URL: next\nQel-Midlet-URL: mu\nLanguage-Type: zh\n",
         0, "",
         [](const Props& p) {
             EXPECT_EQ(p.jarUrl, "u");
             EXPECT_EQ(p.drmDeliveryNotify, "dn");
             EXPECT_EQ(p.microEditionProfile, "MIDP-2.0");
             EXPECT_EQ(p.microEditionConfiguration, "CLDC-1.1");
             EXPECT_EQ(p.midletDescription, "d");
             EXPECT_EQ(p.midletIcon, "/i.png");
             EXPECT_EQ(p.midletInfoUrl, "iu");
             EXPECT_EQ(p.installNotify, "in");
             EXPECT_EQ(p.deleteNotify, "del");
             EXPECT_EQ(p.deleteConfirm, "dc");
             EXPECT_EQ(p.jarRsaSha1, "sig");
             EXPECT_EQ(p.nextUrl, "next");
             EXPECT_EQ(p.midletUrl, "mu");
             EXPECT_EQ(p.languageType, "zh");
             EXPECT_TRUE(p.otherAttributes.isEmpty());
         }},
    });
}

// A negative size would make the space a suite needs smaller than its files.
TEST(SuiteProperties, NegativeSizesAreInvalid)
{
    runCases({
        {"data size in a JAD", JAD, "MIDlet-Data-Size: -7\n", 906, valueError("MIDlet-Data-Size: -7"), {}},
        {"data size in a manifest", MANIFEST, "MIDlet-Data-Size: -7\n", 907, valueError("MIDlet-Data-Size: -7"),
         {}},
        {"JAR size", JAD, "MIDlet-Jar-Size: -1\n", 906, valueError("MIDlet-Jar-Size: -1"), {}},
        {"package size", JAD, "DRM-File-Size: -5\n", 906, valueError("DRM-File-Size: -5"), {}},
        {"program space, smallest int", JAD, "Qel-Program-Space-Requirement: -2147483648\n", 906,
         valueError("Qel-Program-Space-Requirement: -2147483648"), {}},
        {"program space in a manifest", MANIFEST, "Qel-Program-Space-Requirement: -1\n", 907,
         valueError("Qel-Program-Space-Requirement: -1"), {}},
        {"data space", JAD, "Qel-Data-Space-Requirement: -1\n", 906, valueError("Qel-Data-Space-Requirement: -1"),
         {}},
        {"heap size", JAD, "Qel-JavaVM-Heapsize: -2M\n", 906, valueError("Qel-JavaVM-Heapsize: -2M"), {}},
        {"a manifest's JAR size is still ignored", MANIFEST, "MIDlet-Jar-Size: -1\n", 0, "",
         [](const Props& p) { EXPECT_EQ(p.jarSize, 0); }},
        {"minus zero is zero", JAD, "MIDlet-Data-Size: -0\n", 0, "", [](const Props& p) { EXPECT_EQ(p.dataSize, 0); }},
    });
}

// A space figure the parser cannot take (too large for an int, negative, not
// a number) is kept as -1, which the space checks refuse: the failed parse
// is not looked at everywhere, and 0 there would count as no need at all.
TEST(SuiteProperties, SpaceFiguresThatAreNoSizesAreKeptAsInvalid)
{
    runCases({
        {"data size beyond int, then data space", JAD,
         "MIDlet-Data-Size: 99999999999999\nQel-Data-Space-Requirement: 99999999999999\n", 906,
         valueError("MIDlet-Data-Size: 99999999999999"),
         [](const Props& p) {
             EXPECT_EQ(p.dataSize, -1);
             EXPECT_EQ(p.dataSpace, 0) << "not read: the parse stopped before it";
         }},
        {"data space beyond int, then data size", JAD,
         "Qel-Data-Space-Requirement: 99999999999999\nMIDlet-Data-Size: 99999999999999\n", 906,
         valueError("MIDlet-Data-Size: 99999999999999"),
         [](const Props& p) {
             EXPECT_EQ(p.dataSpace, -1);
             EXPECT_EQ(p.dataSize, -1);
         }},
        {"data size beyond int in a manifest", MANIFEST, "MIDlet-Data-Size: 99999999999999\n", 906,
         valueError("MIDlet-Data-Size: 99999999999999"), [](const Props& p) { EXPECT_EQ(p.dataSize, -1); }},
        {"negative data size", JAD, "MIDlet-Data-Size: -7\n", 906, valueError("MIDlet-Data-Size: -7"),
         [](const Props& p) { EXPECT_EQ(p.dataSize, -1); }},
        {"negative data space", JAD, "Qel-Data-Space-Requirement: -1\n", 906,
         valueError("Qel-Data-Space-Requirement: -1"), [](const Props& p) { EXPECT_EQ(p.dataSpace, -1); }},
        {"program space beyond int goes on", JAD, "Qel-Program-Space-Requirement: 99999999999999\nMIDlet-Name: N\n",
         0, valueError("Qel-Program-Space-Requirement: 99999999999999"),
         [](const Props& p) {
             EXPECT_EQ(p.programSpace, -1);
             EXPECT_EQ(p.midletName, "N");
         }},
    });
}

TEST(SuiteProperties, NumberedLists)
{
    runCases({
        {"MIDlet with icon and class", JAD, "MIDlet-1: Game, /icon.png, com.x.Game\nMIDlet-2: Two ,  /t.png ,  T \n",
         0, "",
         [](const Props& p) {
             ASSERT_EQ(p.midletCount, 2);
             ASSERT_EQ(p.midletList.size(), 2);
             EXPECT_EQ(p.midletList[0].name, "Game");
             EXPECT_EQ(p.midletList[0].icon, "/icon.png");
             EXPECT_EQ(p.midletList[0].className, "com.x.Game");
             // The name and icon keep their blanks before a comma; the class is trimmed.
             EXPECT_EQ(p.midletList[1].name, "Two ");
             EXPECT_EQ(p.midletList[1].icon, "/t.png ");
             EXPECT_EQ(p.midletList[1].className, "T");
             EXPECT_FALSE(p.otherAttributes.contains("MIDlet-1"));
         }},
        {"a MIDlet without commas", MANIFEST, "MIDlet-1: Game\n", 0, "",
         [](const Props& p) {
             ASSERT_EQ(p.midletList.size(), 1);
             EXPECT_EQ(p.midletList[0].name, "Game");
             EXPECT_EQ(p.midletList[0].icon, "Game");
             EXPECT_EQ(p.midletList[0].className, "Game");
         }},
        {"empty MIDlet name", JAD, "MIDlet-1: , /i.png, C\n", 906, "Name of MIDlet-1 is empty!",
         [](const Props& p) { EXPECT_EQ(p.midletCount, 0); }},
        {"empty MIDlet class after a good one", MANIFEST, "MIDlet-1: A, , C\nMIDlet-2: B, /i.png,\n", 906,
         "Class path of MIDlet-2 is empty!",
         [](const Props& p) {
             EXPECT_EQ(p.midletCount, 1);
             EXPECT_EQ(p.midletList.size(), 1);
         }},
        {"MIDlets end at the first gap", JAD, "MIDlet-1: A, , C\nMIDlet-3: B, , D\n", 0, "",
         [](const Props& p) {
             EXPECT_EQ(p.midletCount, 1);
             EXPECT_EQ(p.otherAttributes.value("MIDlet-3"), "B, , D");
         }},
        {"MIDlet numbers have no leading zeros", JAD, "MIDlet-01: A, , C\n", 0, "",
         [](const Props& p) {
             EXPECT_EQ(p.midletCount, 0);
             EXPECT_TRUE(p.otherAttributes.contains("MIDlet-01"));
         }},
        {"push entries end at the first gap, values unchanged", JAD,
         "MIDlet-Push-2: sms://:5000, com.x.B, *\nMIDlet-Push-1: socket://:79,com.x.A,*\nMIDlet-Push-4: x\n", 0, "",
         [](const Props& p) {
             EXPECT_EQ(p.pushCount, 2);
             EXPECT_EQ(p.pushList, (QList<QString>{"socket://:79,com.x.A,*", "sms://:5000, com.x.B, *"}));
             EXPECT_EQ(p.otherAttributes.keys(), QStringList{"MIDlet-Push-4"});
         }},
        {"certificate chains n-m", JAD,
         "MIDlet-Certificate-1-1: A\nMIDlet-Certificate-1-2: B\nMIDlet-Certificate-2-1: C\n", 0, "",
         [](const Props& p) {
             EXPECT_EQ(p.certificateCount, 3);
             EXPECT_EQ(p.certificateList, (QList<QString>{"1-1: A", "1-2: B", "2-1: C"}));
             EXPECT_TRUE(p.otherAttributes.isEmpty());
         }},
        {"a chain without its first certificate ends the scan", JAD,
         "MIDlet-Certificate-1-1: A\nMIDlet-Certificate-1-3: G\nMIDlet-Certificate-3-1: C\n"
         "MIDlet-Certificate-2-2: D\n",
         0, "",
         [](const Props& p) {
             EXPECT_EQ(p.certificateCount, 1);
             EXPECT_EQ(p.certificateList, (QList<QString>{"1-1: A"}));
             EXPECT_EQ(p.otherAttributes.size(), 3);
         }},
        {"distribution attributes are copied and stay in the map", JAD,
         "Distribution-Package: pkg\nDistribution-Descriptor-Filename: a.jad\nDistribution-Content-Filename: a.jar\n"
         "Qelo-OTA-Save: 1\n",
         0, "",
         [](const Props& p) {
             EXPECT_EQ(p.distributionPackage, "pkg");
             EXPECT_EQ(p.distributionDescriptorFilename, "a.jad");
             EXPECT_EQ(p.distributionContentFilename, "a.jar");
             EXPECT_EQ(p.otaSave, "1");
             EXPECT_EQ(p.otherAttributes.size(), 4);
         }},
    });
}

TEST(SuiteProperties, CharactersAboveLatin1CountAsNul)
{
    struct Row {
        const char* name;
        Kind kind;
        QString text;
        int result;
    } rows[] = {
        {"JAD value", JAD, QString::fromUtf8("MIDlet-Name: \xE4\xB8\xAD\n"), 906},
        {"manifest value", MANIFEST, QString::fromUtf8("MIDlet-Name: \xE4\xB8\xAD\n"), 907},
        {"JAD key", JAD, QString::fromUtf8("K\xE4\xB8\xAD: v\n"), 906},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        Props props;
        EXPECT_EQ(row.kind == JAD ? props.parseJad(row.text) : props.parseManifest(row.text), row.result);
    }
    Props props;
    QString key = QString::fromUtf8("\xE4\xB8\xAD");
    EXPECT_EQ(props.checkJadKey(key), -1);
    EXPECT_EQ(props.checkManifestValue(key), -1);
    QString empty;
    EXPECT_EQ(props.checkJadKey(empty), 0);
    EXPECT_EQ(props.checkManifestKey(empty), 0);
}

TEST(SuiteProperties, SuccessLogsTheUnknownAttributes)
{
    Props jad;
    QString jadText = "MIDlet-Name: A\nX-Extra: 1\n";
    LogCapture log;
    ASSERT_EQ(jad.parseJad(jadText), 0);
    EXPECT_TRUE(log.text().contains(":jError_port>\nUnknown Attributes in Jad:\n")) << log.text().constData();
    Props manifest;
    QString manifestText = "MIDlet-Name: A\n";
    log.clear();
    ASSERT_EQ(manifest.parseManifest(manifestText), 0);
    EXPECT_TRUE(log.text().contains(":jError_port>\nUnknown Attributes in Manifest:\n"));
}

TEST(SuiteProperties, ParseChoosesTheKindByFileName)
{
    PhoneTree tree;
    const QByteArray text = "MIDlet-Name : X\n";  // 906 as a JAD, 907 as a manifest
    struct Row {
        const char* file;
        int result;
    } rows[] = {
        {"/s/a.jad", 906},
        {"/s/META-INF/MANIFEST.MF", 907},
        {"/s/meta-inf/manifest.mf", 907},
        {"/s/A.JAD", -4},
        {"/s/a.jad.txt", -4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const QString path = tree.root() + row.file;
        ASSERT_TRUE(PhoneTree::writeFile(path, text));
        Props props;
        LogCapture log;
        EXPECT_EQ(props.parse(path), row.result);
        EXPECT_EQ(log.contains("The file to parse is neither Jad nor Manifest!"), row.result == -4);
    }
    Props props;
    LogCapture log;
    const QString missing = tree.root() + "/s/missing.jad";
    EXPECT_EQ(props.parse(missing), -2);
    EXPECT_TRUE(log.contains("Can't open " + missing + " to read"));
}

// A UTF-8 name comes back as the same bytes, including one whose last byte
// (0xA0 of "你") is white space to a Latin-1 trim.
TEST(SuiteProperties, Utf8NameKeepsItsBytes)
{
    PhoneTree tree;
    const QByteArray name = "\xE6\xB8\xB8\xE6\x88\x8F\xE4\xBD\xA0";  // 游戏你
    const QByteArray vendor = "\xE4\xB8\x85";                      // 丅, ends in 0x85
    const QString path = tree.root() + "/s/game.jad";
    ASSERT_TRUE(PhoneTree::writeFile(path, "MIDlet-Name: " + name + "\r\nMIDlet-Vendor: " + vendor +
                                               "\r\nMIDlet-1: " + name + ", /i.png, G\r\n"));
    Props props;
    ASSERT_EQ(props.parse(path), 0);
    EXPECT_EQ(bytesOf(props.midletName), name);
    EXPECT_EQ(bytesOf(props.midletVendor), vendor);
    ASSERT_EQ(props.midletList.size(), 1);
    EXPECT_EQ(bytesOf(props.midletList[0].name), name);
    EXPECT_EQ(QString::fromUtf8(bytesOf(props.midletName)), QString::fromUtf8("游戏你"));
}

// Editors save UTF-8 descriptors with a byte-order mark; it is no part of the
// first key, and the name after it keeps its bytes.
TEST(SuiteProperties, ParseDropsAUtf8ByteOrderMark)
{
    PhoneTree tree;
    const QByteArray name = "\xE6\xB8\xB8\xE6\x88\x8F";  // 游戏
    for (const char* file : {"/s/game.jad", "/s/META-INF/MANIFEST.MF"}) {
        SCOPED_TRACE(file);
        const QString path = tree.root() + file;
        ASSERT_TRUE(PhoneTree::writeFile(path, "\xEF\xBB\xBFMIDlet-Name: " + name + "\r\nMIDlet-Vendor: V\r\n"));
        Props props;
        EXPECT_EQ(props.parse(path), 0);
        EXPECT_EQ(bytesOf(props.midletName), name);
        EXPECT_TRUE(props.otherAttributes.isEmpty());
    }
}

// A text stream reads a UTF-16 file with a byte-order mark; its text is then
// held as its UTF-8 bytes, as a UTF-8 file's is.
TEST(SuiteProperties, ParseDecodesUtf16WithAByteOrderMark)
{
    PhoneTree tree;
    const QString text = QString::fromUtf8("MIDlet-Name: 游戏\r\nMIDlet-Vendor: V\r\n");
    QByteArray littleEndian("\xFF\xFE", 2);
    QByteArray bigEndian("\xFE\xFF", 2);
    for (QChar c : text) {
        littleEndian += char(c.unicode() & 0xFF);
        littleEndian += char(c.unicode() >> 8);
        bigEndian += char(c.unicode() >> 8);
        bigEndian += char(c.unicode() & 0xFF);
    }
    const struct {
        const char* file;
        QByteArray bytes;
    } rows[] = {{"/s/little.jad", littleEndian}, {"/s/big.jad", bigEndian}, {"/s/META-INF/MANIFEST.MF", littleEndian}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const QString path = tree.root() + row.file;
        ASSERT_TRUE(PhoneTree::writeFile(path, row.bytes));
        Props props;
        EXPECT_EQ(props.parse(path), 0);
        EXPECT_EQ(bytesOf(props.midletName), QByteArray("\xE6\xB8\xB8\xE6\x88\x8F"));
        EXPECT_EQ(props.midletVendor, "V");
        EXPECT_TRUE(props.otherAttributes.isEmpty());
    }
}

TEST(SuiteProperties, IsEmpty)
{
    struct Row {
        const char* text;
        bool empty;
    } rows[] = {
        {"", true},
        {"\n\n", true},
        // Fields that a missing manifest cannot be told apart by.
        {"Language-Type: en\nQel-Midlet-URL: u\nQel-AutoLaunch: True\nOma-Drm-Delivery-Notify: x\n", true},
        {"MIDlet-Jar-Size: 0\n", true},
        {"X-Other: 1\n", false},
        {"Distribution-Package: p\n", false},
        {"MIDlet-Jar-Size: 5\n", false},
        {"MIDlet-Push-1: x\n", false},
        {"Qel-Data-Space-Requirement: no\n", false},
        {"Qel-MIDlet-Web-Session: w\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Props props;
        QString text = row.text;
        ASSERT_EQ(props.parseJad(text), 0);
        EXPECT_EQ(props.isEmpty(), row.empty);
    }
    EXPECT_TRUE(Props().isEmpty());
}

}  // namespace
