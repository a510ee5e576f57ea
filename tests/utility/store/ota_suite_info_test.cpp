// The fields of a status report gathered from a suite's JAD and JAR.
#include "OutputCapture.h"
#include "PhoneTree.h"
#include "ZipWriter.h"

#include "store/J2ME_VEXU_AuxSuiteInfo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

namespace {

// Each value that the report takes differs from the one in kJad, so a result tells which source it
// came from: JarGame is the manifest, Game the JAD. There is no JAR address or size here, hence
// the empty address and the size 0 expected without a JAD.
const QStringList kManifest = {
    "Manifest-Version: 1.0",
    "MIDlet-Name: JarGame",
    "MIDlet-Vendor: JarMaker",
    "MIDlet-Version: 1.0",
    "MIDlet-Install-Notify: http://jar.example/install",
    "MIDlet-Delete-Notify: http://jar.example/delete",
    "MIDlet-1: Game, /icon.png, a.Game",
};

// The tests drop entries by index, 0 for the name and 1 for the vendor, so a new line belongs
// below those two.
const QStringList kJad = {
    "MIDlet-Name: Game",
    "MIDlet-Vendor: Maker",
    "MIDlet-Version: 1.0",
    "MIDlet-Jar-URL: http://ota.example:8080/game.jar",
    "MIDlet-Jar-Size: 1234",
    "MIDlet-Install-Notify: http://ota.example/install",
    "MIDlet-Delete-Notify: http://ota.example/delete",
};

// join puts a line end between the entries but not after the last one, so that one is added by
// hand.
QByteArray lines(const QStringList& list)
{
    return (list.join("\r\n") + "\r\n").toLatin1();
}

// Everything the full form hands out.
struct Fields {
    // No test expects -1 or "old", so an output that the call leaves alone shows up as a mismatch
    // instead of passing for a cleared one.
    int result = -1;
    QString jarUrl = "old";
    int jarSize = -1;
    QString name = "old";
    QString vendor = "old";
    QString installUrl = "old";
    QString deleteUrl = "old";
};

Fields parse(const QString& jad, const QString& jar)
{
    Fields f;
    f.result = parseJadJarFile(jad, jar, f.jarUrl, f.jarSize, f.name, f.vendor, f.installUrl, f.deleteUrl);
    return f;
}

class ReportFields : public ::testing::Test {
protected:
    // Writes the JAR alone. A JAD exists once a test calls writeJad. A failed ASSERT here keeps
    // the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(tree.path("/data")));
        ZipWriter zip;
        zip.add("META-INF/MANIFEST.MF", lines(kManifest));
        ASSERT_TRUE(zip.writeTo(jar));
    }

    // EXPECT, because gtest's ASSERT macros need a function that returns void.
    QString writeJad(const QStringList& content)
    {
        EXPECT_TRUE(PhoneTree::writeFile(jad, lines(content)));
        return jad;
    }

    // Must stay above jar and jad: members are initialised in the order of declaration, and both
    // paths are made from the tree.
    PhoneTree tree;
    QString jar = tree.path("/data/game.jar");
    QString jad = tree.path("/data/game.jad");
};

TEST_F(ReportFields, TakesTheJadWhenThereIsOne)
{
    const Fields f = parse(writeJad(kJad), jar);
    EXPECT_EQ(f.result, 1);
    EXPECT_EQ(f.jarUrl, "http://ota.example:8080/game.jar");
    EXPECT_EQ(f.jarSize, 1234);
    EXPECT_EQ(f.name, "Game");
    EXPECT_EQ(f.vendor, "Maker");
    EXPECT_EQ(f.installUrl, "http://ota.example/install");
    EXPECT_EQ(f.deleteUrl, "http://ota.example/delete");
}

TEST_F(ReportFields, JarSizeIsTheDrmSizeWhenTheJadHasOne)
{
    // kJad states 1234. An added size line of 777 or 888 takes its place, while a size of 0 counts
    // as none and leaves 1234.
    const struct {
        const char* line;
        int jarSize;
    } cases[] = {
        {"DRM-File-Size: 777", 777},
        {"Oma-Drm-Package-Size: 888", 888},
        {"DRM-File-Size: 0", 1234},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parse(writeJad(kJad + QStringList{c.line}), jar).jarSize, c.jarSize);
    }
}

TEST_F(ReportFields, TakesTheManifestWithoutAJad)
{
    // The null path selects the manifest; a path to a JAD that does not exist would not.
    const Fields f = parse(QString(), jar);
    EXPECT_EQ(f.result, 1);
    EXPECT_TRUE(f.jarUrl.isEmpty());
    EXPECT_EQ(f.jarSize, 0);
    EXPECT_EQ(f.name, "JarGame");
    EXPECT_EQ(f.vendor, "JarMaker");
    EXPECT_EQ(f.installUrl, "http://jar.example/install");
    EXPECT_EQ(f.deleteUrl, "http://jar.example/delete");
}

// The order of the checks shows here. Without a name the vendor stays empty although the JAD has
// Maker; without a vendor the name Game is kept. The size comes out as 0 in both rows although the
// JAD says 1234.
TEST_F(ReportFields, MissingNameOrVendorGivesZeroAndKeepsWhatWasFound)
{
    QStringList noName = kJad;
    noName.removeAt(0);
    QStringList noVendor = kJad;
    noVendor.removeAt(1);
    const struct {
        const char* what;
        QStringList jad;
        const char* warning;
        const char* name;
    } cases[] = {
        {"no name", noName, "Aux Error: MIDlet-Name empty!", ""},
        {"no vendor", noVendor, "Aux Error: vendor empty!", "Game"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const Fields f = parse(writeJad(c.jad), jar);
        EXPECT_EQ(f.result, 0);
        EXPECT_TRUE(log.contains(c.warning)) << log.text().constData();
        EXPECT_EQ(f.jarUrl, "http://ota.example:8080/game.jar");
        EXPECT_EQ(f.installUrl, "http://ota.example/install");
        EXPECT_EQ(f.name, c.name);
        EXPECT_TRUE(f.vendor.isEmpty());
        EXPECT_EQ(f.jarSize, 0);
    }
}

TEST_F(ReportFields, UnreadableSourcesGiveZeroWithEveryOutputCleared)
{
    const struct {
        const char* what;
        QString jad;
        QString jar;
    } cases[] = {
        {"neither file", QString(), QString()},
        {"a JAR that is no archive", QString(), tree.path("/data/none.jar")},
        // A JAD that cannot be read is still the source: the manifest is not used.
        {"a JAD that does not exist", tree.path("/data/none.jad"), jar},
    };
    // The table holds just the path, so the file may be written after it, but it has to be there
    // before the first parse.
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/data/none.jar"), "not a zip"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Fields f = parse(c.jad, c.jar);
        EXPECT_EQ(f.result, 0);
        EXPECT_TRUE(f.jarUrl.isEmpty());
        EXPECT_EQ(f.jarSize, 0);
        EXPECT_TRUE(f.name.isEmpty());
        EXPECT_TRUE(f.vendor.isEmpty());
        EXPECT_TRUE(f.installUrl.isEmpty());
        EXPECT_TRUE(f.deleteUrl.isEmpty());
    }
}

TEST_F(ReportFields, VendorFormTakesTheSameSource)
{
    QStringList noVendor = kJad;
    noVendor.removeAt(1);
    const struct {
        const char* what;
        QStringList jad;  // empty: no JAD
        int result;
        const char* vendor;
    } cases[] = {
        {"JAD", kJad, 1, "Maker"},
        {"manifest", {}, 1, "JarMaker"},
        {"JAD without vendor", noVendor, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        QString vendor = "old";
        // An empty list becomes a null path, which is the manifest case; otherwise the row's JAD
        // is written over the one before.
        EXPECT_EQ(parseJadJarFile(c.jad.isEmpty() ? QString() : writeJad(c.jad), jar, vendor), c.result);
        EXPECT_EQ(vendor, c.vendor);
        // Checks both ways: the warning has to appear in the failing row and must be absent from
        // the two good ones.
        EXPECT_EQ(log.contains("Aux Error: vendor empty!"), c.result == 0);
    }
}

}  // namespace
