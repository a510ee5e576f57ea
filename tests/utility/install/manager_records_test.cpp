/*
 * Checks the records that an install leaves behind: the registry, the attribute and trust records,
 * maxsuiteid and the index. Install::run() takes a suite through the preparing steps in order,
 * fills the manager's fields, calls an optional hook and then the writer under test. The outcome
 * is compared with golden files, read back through the store's readers, or compared with a
 * snapshot taken just before the writer ran. Full devices are imitated by a replace hook that
 * works through the global g_failAt, so it is set for one write and cleared again. The attribute
 * record's tests skip that path and call writeApFile() with little more than apFilePath set.
 */
#include "ManagerFixture.h"
#include "OutputCapture.h"
#include "PhoneTree.h"

#include "install/J2ME_VEXU_Manager.h"
#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Files.h"
#include "store/J2ME_VEXU_Registry.h"
#include "store/J2ME_VEXU_SuiteIndex.h"
#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QtEndian>

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace {

// Several values differ on purpose from GAME_MANIFEST, such as the language (en, de) and the data
// size (2048, 512), so a record shows which descriptor it was taken from. Tests edit this text
// with replace(), which silently does nothing when the searched text is absent; a change to the
// MIDlet lines has to be made in those tests too.
const QByteArray GAME_JAD = descriptor("Game", "1.1",
                                       "MIDlet-Jar-URL: http://h/game.jar\n"
                                       "MIDlet-Description: A game\n"
                                       "MIDlet-1: Game, /icons/g.png, a.Game\n"
                                       "MIDlet-2: Tool, , a.Tool\n"
                                       "MIDlet-Delete-Notify: http://h/deleted\n"
                                       "MIDlet-Delete-Confirm: Remove it?\n"
                                       "MIDlet-Info-URL: http://h/info\n"
                                       "MIDlet-Data-Size: 2048\n"
                                       "Language-Type: en\n"
                                       "Qel-JavaVM-Heapsize: 2M\n"
                                       "Qel-MIDlet-Web-Session: Web One\n"
                                       "Qel-AutoLaunch: True\n"
                                       "Qel-Midlet-URL: http://h/from-jad\n");
// Lists one MIDlet where the JAD lists two, and holds the MicroEdition attributes that the JAD
// lacks.
const QByteArray GAME_MANIFEST = descriptor("Game", "1.1",
                                            "MIDlet-Description: From the manifest\n"
                                            "MIDlet-1: Game, /icons/g.png, a.Game\n"
                                            "MIDlet-Delete-Notify: http://h/manifest-deleted\n"
                                            "Language-Type: de\n"
                                            "MIDlet-Data-Size: 512\n"
                                            "MicroEdition-Profile: MIDP-2.0\n"
                                            "MicroEdition-Configuration: CLDC-1.1\n");

// One install's record step on a phone tree, with the values that the
// earlier steps of an install give.
struct Install {
    // The base name of the source files and so of the records. recordsOf() assumes the default.
    QString name = "game";
    QByteArray jad = GAME_JAD;
    QByteArray manifest = GAME_MANIFEST;
    AM_Global::Device device = AM_Global::PhoneMemory;
    // Decides the domain, signer and root key hash that run() sets; without trust no .rh record is
    // expected.
    bool trusted = true;
    // Selects the SystemApps home, empty download URLs and writePreloadRegistry().
    bool preload = false;
    bool suiteIcon = true;  // the install extracted a suite icon
    QString jadUrl = "http://h/game.jad";
    // Runs between the preparation and the writer: damages, seams.
    std::function<void(J2ME_VEXU_Manager&, J2ME_VEXU_MidletSuite&)> before;

    // Both objects outlive run(), so that a test can read the paths and IDs the install ended
    // with.
    std::unique_ptr<J2ME_VEXU_MidletSuite> suite;
    std::unique_ptr<J2ME_VEXU_Manager> m;

    // Returns 1, 2 or 3 when a preparing step fails and otherwise the writer's own result. The
    // positive codes keep the two apart: a test that expects -2 cannot pass because the
    // preparation broke.
    int run(PhoneTree& tree)
    {
        SourceSuite source(manifest, jad);
        if (!source.write(tree.root() + "/src", name))
            return 1;
        suite = std::make_unique<J2ME_VEXU_MidletSuite>(source.jarPath, source.jadPath);
        m = std::make_unique<J2ME_VEXU_Manager>(source.jarPath, source.jadPath,
                                                preload ? QString() : "http://h/game.jar",
                                                preload ? QString() : jadUrl, device);
        QString version;
        // initDirs() comes first because allocateID() works with the index and maxsuiteid paths
        // that it sets.
        if (m->initDirs() != 0 || m->allocateID(*suite, m->isUpdate, version) != 0)
            return 2;
        // The ID is padded to five digits: 501 gives MIDlet00501.
        m->suiteHome = m->javaHome + (preload ? "/SystemApps" : "/DownloadApps") +
                       QString::asprintf("/MIDlet%05d", m->suiteId);
        if ((preload ? m->makePreloadSuiteHome() : m->makeSuiteHome()) != 0)
            return 3;
        // Sets the path alone; no icon file is created, as the writer is meant to record the path.
        if (suiteIcon)
            m->suiteIconPath = m->suiteHome + "/Files/suiteicon.png";
        const J2ME_VEXU_SuiteProperties* jadProps = suite->getJadProps();
        m->isTrusted = trusted ? 1 : 0;
        m->domainName = trusted ? "Trusted Third Party" : "Untrusted";
        m->domainCaName = trusted ? "Test Root" : "";
        m->signerName = trusted ? "CN=Signer" : "";
        // Stays empty for an untrusted suite.
        if (trusted)
            m->rootKeyHash = QByteArray(20, '\x5a');
        // The JAD's description goes first, and the manifest's fills in when there is no JAD or
        // its description is empty.
        m->description = jadProps != nullptr && !jadProps->midletDescription.isEmpty()
                             ? jadProps->midletDescription
                             : suite->getJarProps()->midletDescription;
        m->registryJarUrl = jadProps != nullptr ? jadProps->jarUrl : QString();
        m->heapSize = jadProps != nullptr ? jadProps->heapSize : 0;
        // Runs last, so that nothing set above can undo a damage and a snapshot taken here already
        // contains everything the preparation made.
        if (before)
            before(*m, *suite);
        return preload ? m->writePreloadRegistry(*suite) : m->writeRegistry(*suite);
    }
};

// Every file below the root with its bytes.
QMap<QString, QByteArray> snapshot(const PhoneTree& tree)
{
    QMap<QString, QByteArray> files;
    // Hidden is needed to get into ".system", below which the Java home lies.
    QDirIterator it(tree.root(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A link is noted as such and not followed, so its target's bytes do not appear under the
        // link's name.
        files.insert(path.mid(tree.root().size()), QFileInfo(path).isSymLink() ? "link" : PhoneTree::readFile(path));
    }
    return files;
}

// Compares each file of golden/<scenario> with the file of the same path
// below the tree's root; "@ROOT@" in a golden file stands for the root.
void expectGolden(const PhoneTree& tree, const QString& scenario)
{
    // The comparison starts from the golden files: a file of the tree without a golden counterpart
    // is not reported here, and a test that forbids extra files has to list them itself.
    const QString dir = QStringLiteral(VEXU_TEST_SOURCE_DIR "/golden/") + scenario;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int compared = 0;
    while (it.hasNext()) {
        const QString golden = it.next();
        const QString relative = golden.mid(dir.size());
        SCOPED_TRACE(relative.toStdString());
        QByteArray expected = PhoneTree::readFile(golden);
        // The registry and the index hold absolute paths, which change with the tree's root.
        expected.replace("@ROOT@", tree.root().toUtf8());
        // Ends this function at the first missing file; the calling test goes on.
        ASSERT_TRUE(QFileInfo::exists(tree.root() + relative));
        EXPECT_EQ(PhoneTree::readFile(tree.root() + relative).toStdString(), expected.toStdString());
        ++compared;
    }
    // A misspelt or empty scenario directory would otherwise compare nothing and pass.
    EXPECT_GT(compared, 0) << "no golden files in " << dir.toStdString();
}

QString recordsOf(const J2ME_VEXU_Manager& m, const char* extension)
{
    return m.suiteHome + "/Files/" + "game" + extension;
}

TEST(SuiteRecordsGoldenTest, NewInstallOnAFreshPhone)
{
    PhoneTree tree;
    Install install;
    ASSERT_EQ(install.run(tree), 0);
    expectGolden(tree, "new-install");
    for (const char* extension : {".ap", ".ii", ".ss", ".rh"})
        EXPECT_TRUE(QFileInfo::exists(recordsOf(*install.m, extension))) << extension;
    // The whole listing is compared, hidden files included, so a leftover of a replaced file would
    // show.
    EXPECT_EQ(QDir(tree.javaHomeFlash() + "/JAMInfo").entryList(QDir::Files | QDir::Hidden),
              QStringList({"index", "maxsuiteid"}))
        << "no temporary file left";
}

TEST(SuiteRecordsGoldenTest, SecondSuiteIsAppended)
{
    PhoneTree tree;
    Install first;
    ASSERT_EQ(first.run(tree), 0);
    Install second;
    second.name = "other";
    second.jad = QByteArray();
    second.manifest = descriptor("Other", "3.0", "MIDlet-1: Other, , b.Other\n");
    // The second suite is the plain opposite of the first: no JAD, no trust and no icons, so the
    // appended entries show the forms with empty values.
    second.trusted = false;
    second.suiteIcon = false;
    ASSERT_EQ(second.run(tree), 0);
    // The first install wrote 500 to maxsuiteid, and this one goes on from it.
    EXPECT_EQ(second.m->suiteId, 501);
    expectGolden(tree, "second-suite");
}

// Alpha, Game and Omega get 500, 501 and 502. Updating the middle one shows that its index line is
// replaced in place; removing it and appending a new one would put it after Omega.
TEST(SuiteRecordsGoldenTest, UpdateOnTheSameDeviceKeepsTheLineOrder)
{
    PhoneTree tree;
    for (const char* name : {"Alpha", "Game", "Omega"}) {
        Install old;
        // Gives the old Game the file name "game", the same that the update uses, so the records
        // of both have the same names.
        old.name = QString(name).toLower();
        old.jad = QByteArray();
        old.manifest = descriptor(name, "1.0", "MIDlet-1: X, , x.X\n");
        old.trusted = false;
        old.suiteIcon = false;
        ASSERT_EQ(old.run(tree), 0) << name;
    }
    Install update;
    ASSERT_EQ(update.run(tree), 0);
    EXPECT_TRUE(update.m->isUpdate);
    EXPECT_EQ(update.m->suiteId, 501);
    expectGolden(tree, "update-same-device");
}

TEST(SuiteRecordsGoldenTest, UpdateOntoTheMemoryCardMovesTheLine)
{
    PhoneTree tree;
    // The card's Java home ends in the phone's IMEI.
    tree.setState("tapi", "imei", "356938035643809");
    for (const char* name : {"Alpha", "Game", "Omega"}) {
        Install old;
        old.name = QString(name).toLower();
        old.jad = QByteArray();
        old.manifest = descriptor(name, "1.0", "MIDlet-1: X, , x.X\n");
        old.trusted = false;
        old.suiteIcon = false;
        ASSERT_EQ(old.run(tree), 0) << name;
    }
    Install update;
    update.device = AM_Global::MemoryCard1;
    ASSERT_EQ(update.run(tree), 0);
    // The old ID stays known after the move, since the line to take out of the phone's index is
    // that of 501, while the new ID is the first of the card's range.
    EXPECT_EQ(update.m->oldSuiteId, 501);
    EXPECT_EQ(update.m->suiteId, 20000);
    expectGolden(tree, "update-to-card");
}

TEST(SuiteRecordsGoldenTest, JarAloneUnsignedAndWithoutIcons)
{
    struct Case {
        const char* scenario;
        bool withJad;
        bool trusted;
        QByteArray midlets;
    };
    // An empty midlets leaves GAME_JAD's list in place. The first row stays trusted although it
    // has no JAD, so trust and the JAD are varied separately.
    const Case cases[] = {
        {"jar-alone", false, true, ""},
        {"unsigned", true, false, ""},
        {"no-icons", true, true, "MIDlet-1: Game, , a.Game\nMIDlet-2: Tool, , a.Tool\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        PhoneTree tree;
        Install install;
        install.trusted = c.trusted;
        if (!c.withJad) {
            install.jad = QByteArray();
            // Without a JAD there is no JAD URL to record either.
            install.jadUrl = QString();
        }
        if (!c.midlets.isEmpty()) {
            install.jad.replace("MIDlet-1: Game, /icons/g.png, a.Game\nMIDlet-2: Tool, , a.Tool\n", c.midlets);
            // The rewritten JAD list names no icon, so the preparation must not pretend that one
            // was extracted.
            install.suiteIcon = false;
        }
        ASSERT_EQ(install.run(tree), 0);
        expectGolden(tree, c.scenario);
        EXPECT_EQ(QFileInfo::exists(recordsOf(*install.m, ".rh")), c.trusted);
    }
}

// The preload path records the suite through writePreloadRegistry() with empty URLs and with the
// descriptors at their source paths; the golden files show which keys are absent.
TEST(SuiteRecordsGoldenTest, PreloadLeavesFourKeysOut)
{
    PhoneTree tree;
    Install install;
    install.preload = true;
    install.suiteIcon = false;
    ASSERT_EQ(install.run(tree), 0);
    expectGolden(tree, "preload");
}

// What registry.txt holds is what the registry reader gives back.
TEST(RecordWriterTest, RegistryReaderReadsWhatIsWritten)
{
    PhoneTree tree;
    Install install;
    // Non-ASCII descriptor text is kept as its UTF-8 bytes.
    install.jad.replace("Remove it?", "S\xC3\xBBr ?");
    install.jad.replace("A game", "Un jeu \xC3\xA9");
    ASSERT_EQ(install.run(tree), 0);
    const J2ME_VEXU_Manager& m = *install.m;
    // The reader gets nothing but the ID, so the parse also depends on the suite being found from
    // it.
    J2ME_VEXU_Registry r(m.suiteId);
    ASSERT_EQ(r.parseRegistry(), 0);
    EXPECT_EQ(r.jarPath, m.installedJarPath);
    EXPECT_EQ(r.jadPath, m.installedJadPath);
    EXPECT_EQ(r.permPath, m.permFilePath);
    EXPECT_EQ(r.suiteIcon, m.suiteIconPath);
    EXPECT_EQ(r.isTrusted, "1");
    EXPECT_EQ(r.jarUrl, "http://h/game.jar");
    EXPECT_EQ(r.description, m.description);
    // The description is kept with one character for each UTF-8 byte, so "é" is two characters
    // here. toLatin1() gives the bytes back and fromUtf8() decodes them. deleteConfirm below, in
    // contrast, arrives decoded.
    EXPECT_EQ(QString::fromUtf8(r.description.toLatin1()), QString::fromUtf8("Un jeu \xC3\xA9"));
    EXPECT_EQ(r.domain, "Trusted Third Party");
    EXPECT_EQ(r.signerName, "CN=Signer");
    EXPECT_EQ(r.heapSize, m.heapSize);
    EXPECT_EQ(r.deleteNotify, "http://h/deleted");
    EXPECT_EQ(r.languageType, "en");
    EXPECT_EQ(r.dataSize, 2048);
    EXPECT_EQ(r.infoUrl, "http://h/info");
    EXPECT_EQ(r.webSession, "Web One");
    // The one web session value of the JAD fills both fields of the reader.
    EXPECT_EQ(r.connectionProfile, "Web One");
    EXPECT_TRUE(r.autoLaunch);
    EXPECT_EQ(r.deleteConfirm, QString::fromUtf8("S\xC3\xBBr ?"));
    EXPECT_EQ(r.midletUrl, "http://h/game.jad");
    ASSERT_EQ(r.numMidlets, 2);
    ASSERT_EQ(r.midlets.size(), 2);
    EXPECT_EQ(r.midlets.at(0)->name, "Game");
    // The recorded icon is the installed path, numbered after the MIDlet, with the extension of
    // the descriptor's "/icons/g.png". A MIDlet without an icon keeps an empty field.
    EXPECT_EQ(r.midlets.at(0)->icon, m.suiteHome + "/Files/MIDlet-1.png");
    EXPECT_EQ(r.midlets.at(0)->className, "a.Game");
    EXPECT_EQ(r.midlets.at(1)->name, "Tool");
    EXPECT_EQ(r.midlets.at(1)->icon, "");
    EXPECT_EQ(r.midlets.at(1)->className, "a.Tool");
    EXPECT_FALSE(r.protectMode);
}

TEST(RecordWriterTest, JadWithoutMidletsLeavesTheListToTheManifest)
{
    PhoneTree tree;
    Install install;
    // With no suite icon extracted, the registry is expected to name the first MIDlet's icon in
    // its place, as the Suite-Icon check below shows.
    install.suiteIcon = false;
    install.jad.replace("MIDlet-1: Game, /icons/g.png, a.Game\nMIDlet-2: Tool, , a.Tool\n", "");
    install.manifest.replace("MIDlet-1: Game, /icons/g.png, a.Game\n", "MIDlet-1: Solo, /s.gif, a.Solo\n");
    ASSERT_EQ(install.run(tree), 0);
    const QByteArray registry = PhoneTree::readFile(install.m->registryPath);
    // The extension follows the source, "/s.gif", and is not fixed to .png.
    const QByteArray icon = (install.m->suiteHome + "/Files/MIDlet-1.gif").toUtf8();
    EXPECT_TRUE(registry.contains("\nSuite-Icon: " + icon + "\n")) << registry.constData();
    EXPECT_TRUE(registry.contains("\nNum-MIDlets: 1\nMIDlet-1: Solo, " + icon + ", a.Solo\n")) << registry.constData();
}

// The index line is found again by the suite store's readers.
TEST(RecordWriterTest, IndexReadersFindTheSuiteByItsLine)
{
    PhoneTree tree;
    Install install;
    install.name = QString::fromUtf8("jeu-\xC3\xA9");
    // The name has to change in both descriptors, so that they go on describing the same suite.
    install.jad.replace("MIDlet-Name: Game", "MIDlet-Name: Jeu \xC3\xA9");
    install.manifest.replace("MIDlet-Name: Game", "MIDlet-Name: Jeu \xC3\xA9");
    ASSERT_EQ(install.run(tree), 0);
    const J2ME_VEXU_Manager& m = *install.m;
    QString name;
    ASSERT_EQ(J2ME_VEXU_GetSuiteNameFromIndexByJavaID(m.suiteId, name), 0);
    EXPECT_EQ(name, QString::fromUtf8("Jeu \xC3\xA9"));
    EXPECT_EQ(J2ME_VEXU_GetSuiteHome(m.suiteId), m.suiteHome);
    QString javaHome, secureFileId;
    ASSERT_EQ(J2ME_VEXU_GetBrintossSuiteId(m.suiteId, javaHome, secureFileId), 0);
    EXPECT_EQ(secureFileId, m.brintossSuiteId);
    // The file itself holds the name as plain UTF-8, while the lookup by ID returns it decoded.
    EXPECT_TRUE(PhoneTree::readFile(m.indexPath).contains("||Jeu \xC3\xA9||Acme||1.1||"));
    // The next install of the same suite is its update.
    Install again;
    again.name = install.name;
    again.jad = install.jad;
    again.manifest = install.manifest;
    // The update is recognised although the name and the file name are not ASCII: what is read
    // from the index has to equal what the descriptor gives.
    ASSERT_EQ(again.run(tree), 0);
    EXPECT_TRUE(again.m->isUpdate);
    EXPECT_EQ(again.m->suiteId, m.suiteId);
}

// Nothing a descriptor or a file name holds may forge an index field or a
// registry line: such a value is refused before any file is touched.
TEST(RecordWriterTest, ValuesThatWouldForgeALineAreRefusedBeforeAnyWrite)
{
    using Damage = std::function<void(J2ME_VEXU_Manager&, J2ME_VEXU_SuiteProperties&)>;
    struct Case {
        const char* name;
        Damage damage;
    };
    // The single bar counts as well: "A|" followed by the separator reads "A|||", where a reader
    // cannot tell which two bars part the fields. The signer row shows the registry's side: its
    // line feed would start a second line, "Is-Trusted: 1".
    const Case cases[] = {
        {"name with the separator", [](J2ME_VEXU_Manager&, J2ME_VEXU_SuiteProperties& p) { p.midletName = "A||B"; }},
        {"name ending in a bar", [](J2ME_VEXU_Manager&, J2ME_VEXU_SuiteProperties& p) { p.midletName = "A|"; }},
        {"vendor with a carriage return",
         [](J2ME_VEXU_Manager&, J2ME_VEXU_SuiteProperties& p) { p.midletVendor = "Ac\rme"; }},
        {"version with a line feed",
         [](J2ME_VEXU_Manager&, J2ME_VEXU_SuiteProperties& p) { p.midletVersion = "1.0\nX"; }},
        {"suite directory with a line feed",
         [](J2ME_VEXU_Manager& m, J2ME_VEXU_SuiteProperties&) { m.suiteHome += "\n"; }},
        {"identifier with a carriage return",
         [](J2ME_VEXU_Manager& m, J2ME_VEXU_SuiteProperties&) { m.brintossSuiteId += "\r"; }},
        {"signer with a line feed",
         [](J2ME_VEXU_Manager& m, J2ME_VEXU_SuiteProperties&) { m.signerName = "CN=A\nIs-Trusted: 1"; }},
        {"description with a carriage return",
         [](J2ME_VEXU_Manager& m, J2ME_VEXU_SuiteProperties&) { m.description = "x\r"; }},
        {"MIDlet class with a line feed",
         [](J2ME_VEXU_Manager&, J2ME_VEXU_SuiteProperties& p) { p.midletList[0].className = "a.B\nX: y"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        Install first;
        // A finished first install gives the index and maxsuiteid contents that a forged line
        // could spoil.
        ASSERT_EQ(first.run(tree), 0);
        Install second;
        second.name = "other";
        // Without a JAD the manifest's properties are the ones recorded, and those are what the
        // damage below alters.
        second.jad = QByteArray();
        second.manifest = descriptor("Other", "2.0", "MIDlet-1: Other, , b.Other\n");
        QMap<QString, QByteArray> before;
        second.before = [&](J2ME_VEXU_Manager& m, J2ME_VEXU_MidletSuite& suite) {
            c.damage(m, *suite.getJarProps());
            // Taken after the damage and the preparing steps, so a difference later on can only
            // come from the writer.
            before = snapshot(tree);
        };
        EXPECT_EQ(second.run(tree), -2);
        EXPECT_EQ(snapshot(tree), before);
    }
}

// The path ending at which failReplace() fails. It has to be set before the hook is installed,
// because the hook reads it on each call.
const char* g_failAt = nullptr;

// Gives -1, a failed replacement, for paths with the chosen ending and 0 for the others.
int failReplace(const QString& path)
{
    return path.endsWith(QLatin1String(g_failAt)) ? -1 : 0;
}

// A device that fills up: whichever file meets it, the result is -2 and no
// file is left cut short; what comes after it is not written.
TEST(RecordWriterTest, FullDeviceFailsWithoutTruncatingAnyFile)
{
    struct Case {
        const char* name;
        const char* failAt;  // the file whose replacement fails, or the .ap
        // Paths as snapshot() keys them, relative to the tree's root.
        QStringList unchanged;  // files that must keep their bytes
    };
    const QString jam = "/diska/.system/java/JAMInfo/";
    const QString suite = "/diska/.system/java/DownloadApps/MIDlet00501/";
    // The expectations follow from the order of writing. When a record of the suite fails, both
    // maxsuiteid and the index keep their bytes; when the index fails, it alone is listed, since
    // maxsuiteid has been written by then. The index coming last means that a suite is not listed
    // before its records exist.
    const Case cases[] = {
        // The suite's own records come first, maxsuiteid and the index last.
        {"registry.txt", "/registry.txt", {jam + "maxsuiteid", jam + "index"}},
        {"attribute record", ".ap", {jam + "maxsuiteid", jam + "index"}},
        {"maxsuiteid", "/maxsuiteid", {jam + "maxsuiteid", jam + "index"}},
        {"index", "/index", {jam + "index"}},
        {"trust record", ".ii", {jam + "maxsuiteid", jam + "index"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        Install first;
        ASSERT_EQ(first.run(tree), 0);
        Install second;
        second.name = "other";
        second.jad = QByteArray();
        second.manifest = descriptor("Other", "2.0", "MIDlet-1: Other, , b.Other\n");
        QMap<QString, QByteArray> before;
        second.before = [&](J2ME_VEXU_Manager&, J2ME_VEXU_MidletSuite&) {
            before = snapshot(tree);
            g_failAt = c.failAt;
            // Installed here and not earlier, so that the first install and the preparing steps of
            // the second run without it.
            J2ME_VEXU_SetReplaceFileHook(failReplace);
        };
        EXPECT_EQ(second.run(tree), -2);
        // The hook is global: left in place, it would fail the first install of the next case.
        J2ME_VEXU_SetReplaceFileHook(nullptr);
        const QMap<QString, QByteArray> after = snapshot(tree);
        // Compared as a QByteArray because == on two char pointers would compare addresses.
        if (QByteArray(c.failAt) == "/registry.txt") {
            EXPECT_EQ(after, before) << "the first write failed: every file as it was";
        }
        for (const QString& path : c.unchanged)
            EXPECT_EQ(after.value(path), before.value(path)) << path.toStdString();
        // The new contents are first written under a ".new" name, and a failed replacement has to
        // remove that file as well.
        for (const QString& path : after.keys())
            EXPECT_FALSE(path.endsWith(".new")) << path.toStdString();
        // Lines that were written are whole lines.
        EXPECT_TRUE(after.value(jam + "index").endsWith('\n'));
    }
}

TEST(RecordWriterTest, UnreadableIndexWritesNothing)
{
    PhoneTree tree;
    Install install;
    QMap<QString, QByteArray> before;
    // Done in the hook because an unreadable index present earlier would already stop
    // allocateID(), and run() would return 2 before reaching the writer.
    install.before = [&](J2ME_VEXU_Manager& m, J2ME_VEXU_MidletSuite&) {
        // A directory where the index should be cannot be read as a file.
        ASSERT_TRUE(QDir().mkpath(m.indexPath + "/x"));
        before = snapshot(tree);
    };
    EXPECT_EQ(install.run(tree), -2);
    EXPECT_EQ(snapshot(tree), before);
}

// The records are written in the order .ii, .ss, .rh. Blocking the middle one shows both halves:
// the file before it exists, the one after it does not.
TEST(RecordWriterTest, FirstFailingRecordWriterEndsTheRun)
{
    PhoneTree tree;
    Install install;
    install.before = [](J2ME_VEXU_Manager& m, J2ME_VEXU_MidletSuite&) {
        // The .ss file cannot be created: a directory holds its name.
        ASSERT_TRUE(QDir().mkpath(m.ssPath + "/x"));
    };
    LogCapture log;
    EXPECT_EQ(install.run(tree), -2);
    EXPECT_TRUE(log.contains("Error while writing " + install.m->ssPath + "!")) << log.text().constData();
    EXPECT_TRUE(QFileInfo::exists(install.m->iiPath));
    EXPECT_FALSE(QFileInfo::exists(install.m->rhPath));
}

// Four bytes, low byte first, whatever the host's byte order: 12 gives 0c 00 00 00.
QByteArray le32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(v, b.data());
    return b;
}

// Builds the record's form of a string: the number of UTF-16 units, then each unit low byte first,
// without a terminator. "Game" is 04 00 00 00 47 00 61 00 6d 00 65 00.
QByteArray utf16(const QString& s)
{
    QByteArray b = le32(static_cast<qint32>(s.size()));
    for (QChar c : s) {
        b.append(static_cast<char>(c.unicode() & 0xff));
        b.append(static_cast<char>(c.unicode() >> 8));
    }
    return b;
}

// Key and value follow each other, each with its own length; the count in front of the record is
// added by the caller.
QByteArray pairs(const QList<QPair<QString, QString>>& entries)
{
    QByteArray b;
    for (const auto& e : entries)
        b += utf16(e.first) + utf16(e.second);
    return b;
}

// The .ap record of a suite: both descriptors' attributes, each in key order.
TEST(AttributeRecordTest, RecordHoldsBothDescriptorsInKeyOrder)
{
    QByteArray tenMidlets;
    for (int n = 1; n <= 10; ++n)
        tenMidlets += QByteArray("MIDlet-") + QByteArray::number(n) + ": M" + QByteArray::number(n) +
                      (n == 2 ? ", , a.M" : ", /i.png, a.M") + QByteArray::number(n) + "\n";
    // Keys are ordered as text, so "MIDlet-10" comes before "MIDlet-2". The MIDlet values are
    // recorded without the spaces after the commas, "M1,/i.png,a.M1", while other attributes, such
    // as the push entry below, keep theirs.
    QList<QPair<QString, QString>> manifestMidlets = {{"MIDlet-1", "M1,/i.png,a.M1"}};
    manifestMidlets += {{"MIDlet-10", "M10,/i.png,a.M10"}, {"MIDlet-2", "M2,,a.M2"}};
    for (int n = 3; n <= 9; ++n)
        manifestMidlets += {QString("MIDlet-%1").arg(n), QString("M%1,/i.png,a.M%1").arg(n)};
    struct Case {
        const char* name;
        QByteArray jad;  // empty: no JAD
        QByteArray manifest;
        QByteArray expected;
    };
    // Further counts: the JAD with a URL has four attributes and the manifest three, 7 * 2 = 14;
    // ten MIDlets and three names make 13 * 2 = 26. The manifest's JAR size of 12 is left out, as
    // is the JAD's size of 0. "MicroEdition" sorts after "MIDlet" because 'I' comes before 'i' in
    // character order.
    const Case cases[] = {
        {"three attributes in each", descriptor("Game", "1.0"), descriptor("Game", "1.0"),
         le32(12) + pairs({{"MIDlet-Name", "Game"}, {"MIDlet-Vendor", "Acme"}, {"MIDlet-Version", "1.0"}}) +
             pairs({{"MIDlet-Name", "Game"}, {"MIDlet-Vendor", "Acme"}, {"MIDlet-Version", "1.0"}})},
        {"JAR alone: the manifest's entries, without a size", "", descriptor("Game", "1.0", "MIDlet-Jar-Size: 12\n"),
         le32(6) + pairs({{"MIDlet-Name", "Game"}, {"MIDlet-Vendor", "Acme"}, {"MIDlet-Version", "1.0"}})},
        {"the JAD's URL, a zero size left out",
         descriptor("Game", "1.0", "MIDlet-Jar-URL: game.jar\nMIDlet-Jar-Size: 0\n"),
         descriptor("Game", "1.0"),
         le32(14) + pairs({{"MIDlet-Jar-URL", "game.jar"}, {"MIDlet-Name", "Game"}, {"MIDlet-Vendor", "Acme"},
                           {"MIDlet-Version", "1.0"}}) +
             pairs({{"MIDlet-Name", "Game"}, {"MIDlet-Vendor", "Acme"}, {"MIDlet-Version", "1.0"}})},
        {"MIDlet-10 before MIDlet-2, an icon-less MIDlet", "", descriptor("Game", "1.0", tenMidlets),
         le32(26) + pairs(manifestMidlets + QList<QPair<QString, QString>>{{"MIDlet-Name", "Game"},
                                                                        {"MIDlet-Vendor", "Acme"},
                                                                        {"MIDlet-Version", "1.0"}})},
        {"other attributes, MicroEdition after MIDlet-", "",
         descriptor("Game", "1.0", "X-Own: mine\nMicroEdition-Profile: MIDP-2.0\nMIDlet-Push-1: sms://:5000, a.M, *\n"),
         le32(12) + pairs({{"MIDlet-Name", "Game"}, {"MIDlet-Push-1", "sms://:5000, a.M, *"},
                           {"MIDlet-Vendor", "Acme"}, {"MIDlet-Version", "1.0"},
                           {"MicroEdition-Profile", "MIDP-2.0"}, {"X-Own", "mine"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        SourceSuite source(c.manifest, c.jad);
        ASSERT_TRUE(source.write(tree.root() + "/src"));
        J2ME_VEXU_MidletSuite suite(source.jarPath, source.jadPath);
        J2ME_VEXU_Manager m(source.jarPath, source.jadPath, QString(), QString(), AM_Global::PhoneMemory);
        // writeApFile() needs no earlier step: the target path is set here and the attributes come
        // from the suite.
        m.apFilePath = tree.root() + "/game.ap";
        ASSERT_EQ(m.writeApFile(suite), 0);
        const QByteArray written = PhoneTree::readFile(m.apFilePath);
        // Compared as hex because the records are full of zero bytes and a mismatch has to be
        // readable.
        EXPECT_EQ(written.toHex().toStdString(), c.expected.toHex().toStdString());
    }
}

// The attribute record is read by the phone's other programs: its mode is
// the stored one whatever the file-creation mask, and a link planted at its
// name is replaced, not written through.
TEST(AttributeRecordTest, ModeIsSetAndALinkAtItsNameIsReplaced)
{
    PhoneTree tree;
    SourceSuite game(descriptor());
    ASSERT_TRUE(game.write(tree.root() + "/src"));
    const QString victim = tree.path("/outside/victim");
    ASSERT_TRUE(PhoneTree::writeFile(victim, "precious"));
    J2ME_VEXU_MidletSuite suite(game.jarPath, QString());
    J2ME_VEXU_Manager m(game.jarPath, QString(), QString(), QString(), AM_Global::PhoneMemory);
    m.apFilePath = tree.root() + "/game.ap";
    ASSERT_TRUE(QFile::link(victim, m.apFilePath));
    // With this mask a file created with mode 0664 would end up as 0600, so the mode has to be set
    // explicitly to pass.
    const mode_t mask = ::umask(0077);
    const int result = m.writeApFile(suite);
    ::umask(mask);
    // Checked after the old mask is back, so that a failure here does not leave the strict mask to
    // later tests.
    ASSERT_EQ(result, 0);
    EXPECT_FALSE(QFileInfo(m.apFilePath).isSymLink());
    EXPECT_EQ(PhoneTree::readFile(victim), "precious");
    struct stat st {};
    // lstat() looks at the name itself; stat() would follow a link and report the victim's mode.
    ASSERT_EQ(::lstat(QFile::encodeName(m.apFilePath).constData(), &st), 0);
    // 07777 cuts off the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST(AttributeRecordTest, NothingToRecordOrNowhereToWriteIt)
{
    PhoneTree tree;
    // An empty manifest and no JAD give a suite without a single attribute.
    SourceSuite empty{QByteArray()};
    ASSERT_TRUE(empty.write(tree.root() + "/src", "empty"));
    SourceSuite game(descriptor());
    ASSERT_TRUE(game.write(tree.root() + "/src"));
    struct Case {
        const char* name;
        const SourceSuite* source;
        QString target;  // relative to the root
        bool fullDevice;
        // -1 means that there was nothing to record, -2 that the record could not be written.
        int result;
        bool file;
    };
    // A full device leaves no partial record: the new file goes, and
    // whatever stood at the record's name stays.
    const Case cases[] = {
        {"both maps empty", &empty, "/a.ap", false, -1, false},
        {"directory missing", &game, "/none/a.ap", false, -2, false},
        {"full device", &game, "/full.ap", true, -2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        J2ME_VEXU_MidletSuite suite(c.source->jarPath, QString());
        J2ME_VEXU_Manager m(c.source->jarPath, QString(), QString(), QString(), AM_Global::PhoneMemory);
        m.apFilePath = tree.root() + c.target;
        if (c.fullDevice) {
            g_failAt = ".ap";
            J2ME_VEXU_SetReplaceFileHook(failReplace);
        }
        EXPECT_EQ(m.writeApFile(suite), c.result);
        // Cleared after each case, also where none was set, so that the hook does not reach beyond
        // this test.
        J2ME_VEXU_SetReplaceFileHook(nullptr);
        EXPECT_EQ(QFileInfo::exists(m.apFilePath), c.file);
        EXPECT_FALSE(QFileInfo::exists(m.apFilePath + ".new"));
    }
}

}  // namespace
