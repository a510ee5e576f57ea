// The per-suite settings and queries of the exported interface, over a phone
// tree with one suite per registry shape.
#include "InstalledSuite.h"
#include "PhoneTree.h"

#include "install/J2ME_VEXU_SuiteRecords.h"
#include "interface/J2ME_VEXU_APIs.h"
#include "platform/J2ME_VEXU_Device.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <functional>

#include <sys/stat.h>

namespace {

constexpr int GAME = 512;           // every setting present
constexpr int NO_COUNT = 513;       // no Num-MIDlets line: the parse fails with -1
constexpr int BARE = 514;           // no URL, no Jar-Path, no settings lines
constexpr int NOT_INSTALLED = 515;  // no index line, no registry.txt
constexpr int NO_DEVICE = 100;      // in no device's range

// Pairs a suite ID with the code expected for it, for the loops over suites that cannot be read.
struct IdResult {
    int id;
    int result;
};

// UTF-8 bytes, as the install engine writes non-ASCII text.
const QByteArray kJadUrl = "http://example.com/sp\xc3\xbcl.jad";
// The character after a \x escape must not be a hex digit, or the compiler takes it into the
// escape; here the l ends it.
const QByteArray kJarPath = "/phone/Files/Sp\xc3\xbcl.jar";

// The registry text of GAME. Most lines have a blank after the colon and ProtectMode has none, so
// the readers are tried on both spellings. The non-ASCII values show which getters decode UTF-8
// and which hand out the bytes.
QByteArray gameRegistry()
{
    return "Jar-Path: " + kJarPath + "\n"
           "Perm-Path: /phone/permfile.txt\n"
           "Is-Trusted: 1\n"
           "Description: Ein Spiel f\xc3\xbcr alle\n"
           "Domain: Dritte Partei \xc3\xa4\n"
           "Signer-Name: CN=M\xc3\xbcller\n"
           "Num-MIDlets: 2\n"
           "MIDlet-1: Game, , com.acme.Game\n"
           "MIDlet-2: Editor, , com.acme.Editor\n"
           "MIDlet-Info-URL: http://example.com/info\xc3\xa9\n"
           "Qel-MIDlet-Web-Session: Home\n"
           "AutoLaunchMode: 1\n"
           "Qel-Midlet-URL: " + kJadUrl + "\n"
           "Connection-Profile: Home\n"
           "ProtectMode:1\n";
}

// The platform's profile list.
void setProfiles(PhoneTree& tree, const QStringList& names, int listResult = 0)
{
    // Both values are state of the simulated platform and stay until set again, so a test that
    // needs another list must call this before its query.
    tree.setState("napi", "profiles", names);
    tree.setState("napi", "listResult", listResult);
}

// A file replaced by a new one gets another inode even if its bytes are equal, so this number
// tells "left alone" from "rewritten with the same content". A failed stat gives 0.
ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Three suites are installed and then given registries of different shapes: one complete, one that
// cannot be parsed and one with hardly any settings. NOT_INSTALLED and NO_DEVICE are left without
// any files on purpose.
class SuiteSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int id : {GAME, NO_COUNT, BARE}) {
            InstalledSuite suite;
            suite.id = id;
            suite.name = "Suite" + QByteArray::number(id);
            ASSERT_TRUE(suite.install());
        }
        // The registries are written after install(), so that these texts are what the functions
        // under test read.
        writeRegistry(GAME, gameRegistry());
        writeRegistry(NO_COUNT, "Jar-Path: /j/C.jar\nQel-Midlet-URL: http://x/c.jad\nAutoLaunchMode: 1\n");
        writeRegistry(BARE, "Perm-Path: /p\nNum-MIDlets: 1\nMIDlet-1: B, , b.B\n");
    }

    // Describes a suite again from its ID, so that paths can be worked out without keeping the
    // objects made in SetUp. The name must be formed the same way in both places.
    static InstalledSuite suite(int id)
    {
        InstalledSuite s;
        s.id = id;
        s.name = "Suite" + QByteArray::number(id);
        return s;
    }
    static QString registryPath(int id) { return suite(id).home() + "/registry.txt"; }
    static void writeRegistry(int id, const QByteArray& text) { PhoneTree::writeFile(registryPath(id), text); }
    // Returns the raw bytes, so comparisons also notice changed blanks, line order and encoding.
    static QByteArray registry(int id) { return PhoneTree::readFile(registryPath(id)); }

    PhoneTree tree;
};

TEST_F(SuiteSettingsTest, gettersHandOutTheStoredValues)
{
    // The flags start as false, so a true can only have come from the registry.
    bool autoLaunch = false, protect = false, isProtected = false;
    EXPECT_EQ(J2ME_VEXU_GetAutoLaunchMode(GAME, autoLaunch), 0);
    EXPECT_TRUE(autoLaunch);
    EXPECT_EQ(J2ME_VEXU_GetProtectMode(GAME, protect), 0);
    EXPECT_TRUE(protect);
    EXPECT_EQ(J2ME_VEXU_IsProtected(GAME, isProtected), 0);
    EXPECT_TRUE(isProtected);

    // The URL and the path come as stored, one character per byte.
    QString jadUrl, jarPath;
    EXPECT_EQ(J2ME_VEXU_GetMidletJadUrl(GAME, jadUrl), 0);
    // Read as Latin-1, the two UTF-8 bytes of the ü become two characters. A caller that wants the
    // real text has to decode it.
    EXPECT_EQ(jadUrl, QString::fromLatin1(kJadUrl));
    EXPECT_EQ(J2ME_VEXU_GetMidletJarPath(GAME, jarPath), 0);
    EXPECT_EQ(jarPath, QString::fromLatin1(kJarPath));

    // The domain and signer are decoded; the suite has no .ii record.
    QString domain, signer, domainCA = "unchanged";
    // The code -2 concerns only the third output: domain and signer come from registry.txt and are
    // filled in, while the CA name would come from the missing .ii file.
    EXPECT_EQ(J2ME_VEXU_GetCAInfo(GAME, domain, signer, domainCA), -2);
    EXPECT_EQ(domain, QString::fromUtf8("Dritte Partei ä"));
    EXPECT_EQ(signer, QString::fromUtf8("CN=Müller"));
    EXPECT_EQ(domainCA, "unchanged");

    // A suite without the lines: flags false, the two values empty and -4.
    autoLaunch = protect = true;
    // Here the flags start as true: a missing line must be written out as false, not just leave
    // the variable alone.
    EXPECT_EQ(J2ME_VEXU_GetAutoLaunchMode(BARE, autoLaunch), 0);
    EXPECT_FALSE(autoLaunch);
    EXPECT_EQ(J2ME_VEXU_GetProtectMode(BARE, protect), 0);
    EXPECT_FALSE(protect);
    jadUrl = jarPath = "stale";
    // The registry was read but has no such line, so the output is emptied. A registry that cannot
    // be read gives an error too but leaves the output as it was, as the next test shows.
    EXPECT_EQ(J2ME_VEXU_GetMidletJadUrl(BARE, jadUrl), -4);
    EXPECT_TRUE(jadUrl.isEmpty());
    EXPECT_EQ(J2ME_VEXU_GetMidletJarPath(BARE, jarPath), -4);
    EXPECT_TRUE(jarPath.isEmpty());
}

// Every registry-backed function on the suites it cannot read: the code, and
// the out-parameters left as they were.
TEST_F(SuiteSettingsTest, failuresLeaveTheOutputsAlone)
{
    // The functions below write into these shared variables by reference, so they must outlive the
    // table and are reset before each call.
    QString s;
    bool b = true;
    QString d, g;
    // Wrapping each function as a call that takes only the ID lets one loop check them all; a new
    // function that reads the registry needs just one more row.
    const struct {
        const char* function;
        std::function<int(int)> call;
    } rows[] = {
        {"GetAutoLaunchMode", [&](int id) { return J2ME_VEXU_GetAutoLaunchMode(id, b); }},
        {"GetProtectMode", [&](int id) { return J2ME_VEXU_GetProtectMode(id, b); }},
        {"IsProtected", [&](int id) { return J2ME_VEXU_IsProtected(id, b); }},
        {"SetProtected", [&](int id) { return J2ME_VEXU_SetProtected(id, false); }},
        {"GetMidletJadUrl", [&](int id) { return J2ME_VEXU_GetMidletJadUrl(id, s); }},
        {"GetMidletJarPath", [&](int id) { return J2ME_VEXU_GetMidletJarPath(id, s); }},
        {"GetCAInfo", [&](int id) { return J2ME_VEXU_GetCAInfo(id, d, g, s); }},
        {"SetConnectionProfile", [&](int id) { return J2ME_VEXU_SetConnectionProfile(id, "Office"); }},
    };
    const QByteArray noCount = registry(NO_COUNT);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.function);
        // The code tells the causes apart: -4 when there is no registry to read, because the ID
        // belongs to no device or the suite is not installed, and -1 when the file exists but its
        // parse fails.
        for (const IdResult& c : {IdResult{NO_DEVICE, -4}, IdResult{NOT_INSTALLED, -4}, IdResult{NO_COUNT, -1}}) {
            SCOPED_TRACE(c.id);
            s = d = g = "sentinel";
            b = true;
            EXPECT_EQ(row.call(c.id), c.result);
            EXPECT_EQ(s, "sentinel");
            EXPECT_EQ(d, "sentinel");
            EXPECT_EQ(g, "sentinel");
            EXPECT_TRUE(b);
        }
        EXPECT_EQ(registry(NO_COUNT), noCount) << "a record that was not read is never written";
    }
    // Two of the calls are setters, and they must not create a registry for a suite that is not
    // there.
    EXPECT_FALSE(QFile::exists(registryPath(NOT_INSTALLED)));
}

// A setter does not edit in place. The profile and protect lines are taken out, the other lines
// keep their text and order, and the current settings are added at the end, without a blank after
// the colon.
TEST_F(SuiteSettingsTest, settersRewriteOnlyTheirLine)
{
    // The profile line stands in the middle on purpose, so that its move to the end can be seen.
    const QByteArray before = "Jar-Path: /j/G.jar\n"
                              "Num-MIDlets: 1\n"
                              "MIDlet-1: G, , g.G\n"
                              "Connection-Profile: Home\n"
                              "AutoLaunchMode: 1\n"
                              "Description: last\n";
    // The same text without its profile line: what must survive every change, and the whole file
    // once no setting is left.
    const QByteArray kept = "Jar-Path: /j/G.jar\n"
                            "Num-MIDlets: 1\n"
                            "MIDlet-1: G, , g.G\n"
                            "AutoLaunchMode: 1\n"
                            "Description: last\n";
    // In the "protect" row even the untouched profile is written anew: "Connection-Profile: Home"
    // leaves its place and comes back at the end as "Connection-Profile:Home". An empty profile
    // removes the line instead of storing an empty value.
    const struct {
        const char* change;
        std::function<int()> set;
        QByteArray after;
    } rows[] = {
        {"protect", [] { return J2ME_VEXU_SetProtected(GAME, true); },
         kept + "Connection-Profile:Home\nProtectMode:1\n"},
        {"new profile", [] { return J2ME_VEXU_SetConnectionProfile(GAME, "Office"); },
         kept + "Connection-Profile:Office\n"},
        {"non-ASCII profile", [] { return J2ME_VEXU_SetConnectionProfile(GAME, QString::fromUtf8("Büro")); },
         kept + "Connection-Profile:B\xc3\xbcro\n"},
        {"empty profile", [] { return J2ME_VEXU_SetConnectionProfile(GAME, ""); }, kept},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.change);
        // Each row starts from the same text, so the rows do not depend on their order.
        writeRegistry(GAME, before);
        EXPECT_EQ(row.set(), 0);
        EXPECT_EQ(registry(GAME), row.after);
        bool autoLaunch = false;
        EXPECT_EQ(J2ME_VEXU_GetAutoLaunchMode(GAME, autoLaunch), 0);
        EXPECT_TRUE(autoLaunch) << "the rewrite keeps the AutoLaunchMode line";
    }

    // Read back through the getters; clearing removes the lines again.
    writeRegistry(GAME, before);
    // The getter hands out a stored profile only if the platform lists it, so "Office" has to be
    // known there before it can be read back.
    setProfiles(tree, {"Office"});
    ASSERT_EQ(J2ME_VEXU_SetConnectionProfile(GAME, "Office"), 0);
    ASSERT_EQ(J2ME_VEXU_SetProtected(GAME, true), 0);
    QString profile;
    bool fromDescriptor = true, protect = false;
    EXPECT_EQ(J2ME_VEXU_GetConnectionProfile(GAME, profile, fromDescriptor), 0);
    EXPECT_EQ(profile, "Office");
    EXPECT_FALSE(fromDescriptor);
    EXPECT_EQ(J2ME_VEXU_IsProtected(GAME, protect), 0);
    EXPECT_TRUE(protect);
    ASSERT_EQ(J2ME_VEXU_SetConnectionProfile(GAME, ""), 0);
    ASSERT_EQ(J2ME_VEXU_SetProtected(GAME, false), 0);
    // Clearing both settings leaves no empty lines behind, and the "Home" of the starting text
    // does not return.
    EXPECT_EQ(registry(GAME), kept);
    EXPECT_EQ(J2ME_VEXU_GetProtectMode(GAME, protect), 0);
    EXPECT_FALSE(protect);
}

TEST_F(SuiteSettingsTest, setterRefusalsAndFailuresWriteNothing)
{
    const QByteArray before = registry(GAME);
    const ino_t inode = inodeOf(registryPath(GAME));
    // The stored values again: 0, and the file is not even replaced.
    EXPECT_EQ(J2ME_VEXU_SetConnectionProfile(GAME, "Home"), 0);
    // The protect line is stored already, so this call has nothing to change, just like the one
    // before it.
    EXPECT_EQ(J2ME_VEXU_SetProtected(GAME, true), 0);
    EXPECT_EQ(inodeOf(registryPath(GAME)), inode);

    // A line break or NUL would make a line of its own in registry.txt.
    for (const QString& bad : {QString("Off\nProtectMode:1"), QString("Off\rice"), QString("Off") + QChar(0) + "ice"}) {
        // Shown in hex because the text has control characters, and a NUL would cut the trace
        // message short.
        SCOPED_TRACE(bad.toUtf8().toHex().constData());
        // The first value would otherwise add a ProtectMode line through the profile setter. Such
        // a name is refused whole with -13, not shortened at the break.
        EXPECT_EQ(J2ME_VEXU_SetConnectionProfile(GAME, bad), -13);
        EXPECT_EQ(registry(GAME), before);
    }

    // registry.new cannot be written: the failure is reported.
    ASSERT_TRUE(QDir().mkpath(suite(GAME).home() + "/registry.new"));
    // A directory at that path cannot be opened as a file for writing, whatever rights the test
    // runs with. The old registry must stay complete, since the new text never got as far as
    // replacing it.
    EXPECT_EQ(J2ME_VEXU_SetProtected(GAME, false), -2);
    EXPECT_EQ(J2ME_VEXU_SetConnectionProfile(GAME, "Office"), -2);
    EXPECT_EQ(registry(GAME), before);
}

// Which profile a suite gets: the descriptor's (W), the stored one (C), the
// platform's "Java Session", or the platform's only profile.
TEST_F(SuiteSettingsTest, connectionProfilePreference)
{
    // The first two rows swap the platform's list to show that its order does not matter. The last
    // resort, the platform's only profile, applies only when the suite names some profile: with
    // {"Other"} and W "Home" the answer is "Other", but with nothing named it is -1. "Java
    // Session" needs no such name. Whenever the result is -1, the profile is empty and the flag
    // false.
    const struct {
        const char* situation;
        QByteArray web, stored;
        QStringList platform;
        int listResult;
        QString profile;
        bool fromDescriptor;
        int result;
    } rows[] = {
        {"both present, W first", "Home", "Office", {"Home", "Office"}, 0, "Home", true, 0},
        {"both present, C first", "Home", "Office", {"Office", "Home"}, 0, "Home", true, 0},
        {"W gone, C present", "Home", "Office", {"Other", "Office"}, 0, "Office", false, 0},
        {"only C named", "", "Office", {"Office", "Home"}, 0, "Office", false, 0},
        {"both gone, Java Session", "Home", "Office", {"Other", "Java Session"}, 0, "Java Session", false, 0},
        {"both gone, only profile", "Home", "", {"Other"}, 0, "Other", false, 0},
        {"both gone, two profiles", "Home", "Office", {"A", "B"}, 0, "", false, -1},
        {"none named, only profile", "", "", {"Other"}, 0, "", false, -1},
        {"none named, Java Session", "", "", {"X", "Java Session"}, 0, "Java Session", false, 0},
        {"no platform profile", "Home", "Home", {}, 0, "", false, -1},
        {"listing fails", "Home", "Office", {"Home", "Java Session"}, -1, "", false, -1},
        {"non-ASCII descriptor profile", "B\xc3\xbcro", "", {"Home", QString::fromUtf8("Büro")}, 0,
         QString::fromUtf8("Büro"), true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.situation);
        QByteArray text = "Jar-Path: /j/G.jar\nNum-MIDlets: 1\nMIDlet-1: G, , g.G\n";
        // An empty field leaves the whole line out, so "not named" means a missing line and not
        // one without a value.
        if (!row.web.isEmpty())
            text += "Qel-MIDlet-Web-Session: " + row.web + "\n";
        if (!row.stored.isEmpty())
            text += "Connection-Profile: " + row.stored + "\n";
        writeRegistry(GAME, text);
        setProfiles(tree, row.platform, row.listResult);
        QString profile = "stale";
        // The flag starts opposite to the expected value and the profile as "stale", so both
        // outputs must be written in each row, the failing ones included.
        bool fromDescriptor = !row.fromDescriptor;
        EXPECT_EQ(J2ME_VEXU_GetConnectionProfile(GAME, profile, fromDescriptor), row.result);
        EXPECT_EQ(profile, row.profile);
        EXPECT_EQ(fromDescriptor, row.fromDescriptor);
    }

    // A failed read empties both outputs.
    QString profile = "stale";
    bool fromDescriptor = true;
    EXPECT_EQ(J2ME_VEXU_GetConnectionProfile(NO_COUNT, profile, fromDescriptor), -1);
    EXPECT_TRUE(profile.isEmpty());
    EXPECT_FALSE(fromDescriptor);
    EXPECT_EQ(J2ME_VEXU_GetConnectionProfile(NOT_INSTALLED, profile, fromDescriptor), -4);
}

TEST_F(SuiteSettingsTest, javaPropertiesRecord)
{
    // Vendor from the index line (decoded), version as read.
    const QString index = J2ME_VEXU_GetIndexPathOfDevice(AM_Global::PhoneMemory);
    QByteArray text = PhoneTree::readFile(index);
    // The vendor and the version get the same two UTF-8 bytes, so the checks below can show that
    // only the vendor is decoded.
    text.replace("00512||Suite512||Acme||1.0||", "00512||Suite512||Acm\xc3\xa9||1.0\xc3\xa9||");
    ASSERT_TRUE(PhoneTree::writeFile(index, text));

    J2ME_VEXU_PROP prop;
    ASSERT_EQ(J2ME_VEXU_GetJavaProperties(GAME, prop), 0);
    EXPECT_EQ(prop.description, QString::fromUtf8("Ein Spiel für alle"));
    EXPECT_EQ(prop.vendor, QString::fromUtf8("Acmé"));
    EXPECT_EQ(prop.version, QString::fromLatin1("1.0\xc3\xa9"));
    EXPECT_EQ(prop.numMidlets, 2);
    EXPECT_EQ(prop.infoUrl, QString::fromUtf8("http://example.com/infoé"));
    // The path is decoded here, while J2ME_VEXU_GetMidletJarPath returns the same stored line as
    // Latin-1. The two results differ for any non-ASCII path.
    EXPECT_EQ(prop.jarPath, QString::fromUtf8(kJarPath));

    // A registry without an index line: vendor and version empty.
    PhoneTree::writeFile(index, "");
    // The record is the one filled above, so an empty vendor and version also prove that old
    // values do not survive a second call.
    ASSERT_EQ(J2ME_VEXU_GetJavaProperties(GAME, prop), 0);
    EXPECT_TRUE(prop.vendor.isEmpty());
    EXPECT_TRUE(prop.version.isEmpty());
    EXPECT_EQ(prop.numMidlets, 2);

    // Failures clear the record first.
    writeRegistry(BARE, "");
    // BARE now has an empty registry.txt, which counts as no registry at all (-4) and not as a
    // failed parse (-1).
    const IdResult failures[] = {{NO_DEVICE, -4}, {NOT_INSTALLED, -4}, {BARE, -4}, {NO_COUNT, -1}};
    for (const IdResult& row : failures) {
        SCOPED_TRACE(row.id);
        J2ME_VEXU_PROP stale;
        stale.description = stale.vendor = stale.infoUrl = stale.jarPath = "stale";
        // The count must fall back to 0 even when the call fails, so a caller never sees the
        // MIDlets of an earlier suite.
        stale.numMidlets = 9;
        EXPECT_EQ(J2ME_VEXU_GetJavaProperties(row.id, stale), row.result);
        EXPECT_TRUE(stale.description.isEmpty());
        EXPECT_TRUE(stale.jarPath.isEmpty());
        EXPECT_EQ(stale.numMidlets, 0);
    }
}

// Builds one string as the .ii file stores it: a 32-bit little-endian length in characters, then
// two bytes for each UTF-16 unit. iiString(2, "ab") gives 02 00 00 00 61 00 62 00. The length is a
// parameter of its own, so that damaged records can claim more or less than they hold.
QByteArray iiString(qint32 length, const QString& units = QString())
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(length, bytes.data());
    for (const QChar c : units) {
        char unit[2];
        qToLittleEndian<quint16>(c.unicode(), unit);
        // The size is given because the high byte of an ASCII unit is zero and would otherwise end
        // the text.
        bytes.append(unit, 2);
    }
    return bytes;
}

TEST_F(SuiteSettingsTest, domainCaFromTheTrustRecord)
{
    // As the install writes it.
    J2ME_VEXU_SuiteRecords records;
    records.iiPath = suite(GAME).recordPath(".ii");
    records.jarUrl = "http://example.com/g.jar";
    records.jadUrl = "";
    records.domainCaName = QString::fromUtf8("Operator CA ü");
    records.domainName = "Operator";
    records.isTrusted = 1;
    // A record from the real writer comes first, so the reader is checked against the true layout
    // before the hand-made bytes below.
    ASSERT_EQ(records.writeIiFile(), 0);
    QString domainCA;
    EXPECT_EQ(J2ME_VEXU_GetDomainCA(GAME, domainCA), 0);
    EXPECT_EQ(domainCA, QString::fromUtf8("Operator CA ü"));
    QString domain, signer;
    domainCA.clear();
    EXPECT_EQ(J2ME_VEXU_GetCAInfo(GAME, domain, signer, domainCA), 0);
    EXPECT_EQ(domainCA, QString::fromUtf8("Operator CA ü"));

    // The CA name is the third string. This is a sound beginning, one filled string and one of
    // length -1, so that the rows built on it fail or succeed at the third.
    const QByteArray two = iiString(2, "ab") + iiString(-1);
    // A negative length means an empty string and takes up only its four bytes, so -7 and -1 still
    // lead to "CA". A length beyond the end of the file gives an empty name, not a partial one: 5
    // with only two characters left yields "". Twice 0x7fffffff does not fit a 32-bit int, so the
    // rows with it try the bounds check at its limit.
    const struct {
        const char* record;
        QByteArray bytes;
        QString name;
    } rows[] = {
        {"empty third string", two + iiString(-1) + iiString(3, "Dom"), ""},
        {"zero third length", two + iiString(0), ""},
        {"negative first lengths", iiString(-7) + iiString(-1) + iiString(2, "CA"), "CA"},
        {"empty file", QByteArray(), ""},
        {"cut in a length", QByteArray("\x02\x00", 2), ""},
        {"first string past the end", iiString(1000, "ab"), ""},
        {"first length at the int limit", iiString(0x7fffffff), ""},
        {"third string cut short", two + iiString(5, "CA"), ""},
        {"third length at the int limit", two + iiString(0x7fffffff, "CA"), ""},
        {"nothing after the second string", two, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.record);
        ASSERT_TRUE(PhoneTree::writeFile(records.iiPath, row.bytes));
        domainCA = "stale";
        // A damaged record is not an error to the caller: the code stays 0 and the name is empty
        // but not null.
        EXPECT_EQ(J2ME_VEXU_GetDomainCA(GAME, domainCA), 0);
        EXPECT_EQ(domainCA, row.name);
        EXPECT_FALSE(domainCA.isNull());
    }

    // No record, no identifier, no device: the lookup's codes, output untouched.
    QFile::remove(records.iiPath);
    for (const IdResult& row : {IdResult{GAME, -2}, IdResult{NOT_INSTALLED, -1}, IdResult{NO_DEVICE, -4}}) {
        SCOPED_TRACE(row.id);
        domainCA = "stale";
        EXPECT_EQ(J2ME_VEXU_GetDomainCA(row.id, domainCA), row.result);
        EXPECT_EQ(domainCA, "stale");
    }
}

TEST_F(SuiteSettingsTest, suiteIdsOfEveryDevice)
{
    const QString phone = J2ME_VEXU_GetIndexPathOfDevice(AM_Global::PhoneMemory);
    // Only two of these lines count for the phone, 00512 and 19999. 20001 is outside the phone's
    // range, as are 00499, 100000 and the negative number; the others have no number or no
    // separator. The last line counts although it has no line break after it.
    ASSERT_TRUE(PhoneTree::writeFile(phone, "00512||A||V||1||/a||DownloadApps/MIDlet00512/Files/A\n"
                                            "abc||B||V||1||/b||x\n"
                                            "20001||C||V||1||/c||x\n"
                                            "100000||D||V||1||/d||x\n"
                                            "||E||V||1||/e||x\n"
                                            "-0600||F\n"
                                            "00499||G\n"
                                            "no separator\n"
                                            "\n"
                                            "19999||H"));
    // The same two kinds of ID the other way round: 20001 belongs to this card, while 00600 does
    // not and is left out.
    ASSERT_TRUE(PhoneTree::writeFile(J2ME_VEXU_GetIndexPathOfDevice(AM_Global::MemoryCard1),
                                     "20001||C||V||1||/c||x\n00600||P||V||1||/p||x\n"));
    // The MegaSIM has no index.
    QList<int> ids{7};
    // The result counts the IDs added, here 512 and 19999 from the phone and 20001 from the card.
    // The 7 that was in the list stays in front and is not counted.
    EXPECT_EQ(J2ME_VEXU_GetSuitesInformation(ids), 3);
    EXPECT_EQ(ids, (QList<int>{7, 512, 19999, 20001}));

    ASSERT_TRUE(PhoneTree::writeFile(phone, ""));
    // The 1 is the card's 20001, counted again although the list holds it from the first call.
    EXPECT_EQ(J2ME_VEXU_GetSuitesInformation(ids), 1) << "an empty index adds nothing";
}

}  // namespace
