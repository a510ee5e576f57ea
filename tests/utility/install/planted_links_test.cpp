// Links planted in the phone's tree by someone who can write there (JAMInfo is
// group-writable): the install writes no byte through them, reads no byte
// through them, and still gives the result it would give without them.
#include "InstallScenario.h"
#include "OutputCapture.h"
#include "PhoneTree.h"
#include "PushDaemon.h"
#include "ScriptedUser.h"

#include "platform/J2ME_VEXU_Faults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Sets the fault hook for one scope.
class FaultHook {
public:
    explicit FaultHook(J2ME_VEXU_FaultHook hook) { J2ME_VEXU_SetFaultHook(std::move(hook)); }
    ~FaultHook() { J2ME_VEXU_SetFaultHook(nullptr); }
};

class PlantedLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(daemon.start());
        ASSERT_TRUE(writeUntrustedPolicy(tree.root()));
        ASSERT_TRUE(PhoneTree::writeFile(victim("index"), "victim index\n"));
        ASSERT_TRUE(PhoneTree::writeFile(victim("maxsuiteid"), "victim id"));
        ASSERT_TRUE(PhoneTree::writeFile(victim("secret"), "not the suite's"));
        ASSERT_TRUE(QDir().mkpath(victim("dir")));
        outsideBefore = snapshotTree(outside());
    }
    void TearDown() override
    {
        daemon.waitUntilIdle();
        const QStringList diff = treeDifferences(outsideBefore, snapshotTree(outside()));
        EXPECT_TRUE(diff.isEmpty()) << "written outside: " << qPrintable(diff.join("\n"));
    }

    // What the links point at: beside the phone's tree, not in it.
    QString outside() const { return tree.path("/outside"); }
    QString victim(const QString& name) const { return outside() + "/" + name; }
    QString jamInfo() const { return tree.javaHomeFlash() + "/JAMInfo"; }
    static void plant(const QString& target, const QString& at)
    {
        QFile::remove(at);
        ASSERT_TRUE(QFile::link(target, at)) << qPrintable(at);
    }
    static bool isLink(const QString& path) { return QFileInfo(path).isSymLink(); }

    // Version 1.0 of Game installed, its marker gone as the plug-in leaves it.
    InstallRun installFirst()
    {
        SampleSuite v1;
        EXPECT_TRUE(v1.write(tree.root() + "/src/v1"));
        const InstallRun r = installSilently(v1, AM_Global::PhoneMemory);
        EXPECT_EQ(r.result, 0);
        QFile::remove(tree.midpHome() + "/JAMInfo/.installingid");
        return r;
    }
    SampleSuite second()
    {
        SampleSuite v2;
        v2.version = "2.0";
        EXPECT_TRUE(v2.write(tree.root() + "/src/v2"));
        return v2;
    }

    ScriptedUser user;
    PhoneTree tree;
    PushDaemon daemon;
    QMap<QString, QByteArray> outsideBefore;
};

// The backups of the index and the maximum ID are made at their "_bak"
// names: links there are replaced, and the update's own lines go only into
// the device's files.
TEST_F(PlantedLinks, BackupsReplaceLinksAtTheirNames)
{
    const InstallRun first = installFirst();
    plant(victim("index"), jamInfo() + "/index_bak");
    plant(victim("maxsuiteid"), jamInfo() + "/maxsuiteid_bak");

    const InstallRun r = installSilently(second(), AM_Global::PhoneMemory);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.suiteId, first.suiteId);
    EXPECT_EQ(PhoneTree::readFile(jamInfo() + "/index"),
              "00500||Game||Acme||2.0||" + r.directory.toUtf8() + "||DownloadApps/MIDlet00500/Files/game\n");
    EXPECT_EQ(PhoneTree::readFile(jamInfo() + "/maxsuiteid"), "00500");
    // Dropped once the update stands: neither the backup nor the link stays.
    for (const char* name : {"/index_bak", "/maxsuiteid_bak"}) {
        EXPECT_FALSE(QFileInfo::exists(jamInfo() + name) || isLink(jamInfo() + name)) << name;
    }
}

// A failed update restores the index and the maximum ID from the backups it
// made itself, not from what a link at a backup's name points at.
TEST_F(PlantedLinks, ARollbackRestoresFromItsOwnBackups)
{
    installFirst();
    const QByteArray index = PhoneTree::readFile(jamInfo() + "/index");
    const QByteArray maxId = PhoneTree::readFile(jamInfo() + "/maxsuiteid");
    plant(victim("index"), jamInfo() + "/index_bak");
    plant(victim("maxsuiteid"), jamInfo() + "/maxsuiteid_bak");
    const SampleSuite v2 = second();

    // The records fail after the index and maxsuiteid were rewritten.
    FaultHook hook([](J2ME_VEXU_FAULT_T kind, const QString& what) {
        return kind == VEXU_FAULT_RECORD && what.endsWith(".ii");
    });
    EXPECT_EQ(installSilently(v2, AM_Global::PhoneMemory).result, -2);
    EXPECT_EQ(PhoneTree::readFile(jamInfo() + "/index"), index);
    EXPECT_EQ(PhoneTree::readFile(jamInfo() + "/maxsuiteid"), maxId);
    EXPECT_FALSE(isLink(jamInfo() + "/index") || isLink(jamInfo() + "/maxsuiteid"));
}

// A link (or a file) at the next suite's home would take the suite's files,
// and the removal would unlink the link only: the install refuses it.
TEST_F(PlantedLinks, AHomeThatIsNoDirectoryOfItsOwnIsRefused)
{
    const QString home = tree.javaHomeFlash() + "/DownloadApps/MIDlet00500";
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link to a directory" : "a file");
        if (link) {
            ASSERT_TRUE(QDir().mkpath(tree.javaHomeFlash() + "/DownloadApps"));
            plant(victim("dir"), home);
        } else {
            QFile::remove(home);
            ASSERT_TRUE(PhoneTree::writeFile(home, "x"));
        }
        SampleSuite s;
        ASSERT_TRUE(s.write(tree.root() + "/src/new"));
        EXPECT_EQ(installSilently(s, AM_Global::PhoneMemory).result, -2);
        EXPECT_TRUE(QDir(victim("dir")).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(jamInfo() + "/index"));
    }
}

// The kept data of an update is the old version's record files: a link
// among them is left out (with an Error line), a link's target is never
// read, and no link is carried over as a link.
TEST_F(PlantedLinks, KeptDataCarriesNoLinkAndReadsNothingThroughOne)
{
    const InstallRun first = installFirst();
    const QString home = first.directory;
    ASSERT_TRUE(PhoneTree::writeFile(home + "/rms/scores.db", "high scores"));
    ASSERT_TRUE(PhoneTree::writeFile(home + "/rms/deep/level.db", "level 3"));
    ASSERT_TRUE(PhoneTree::writeFile(home + "/Files/kept.db", "kept"));
    plant(victim("secret"), home + "/Files/x.db");
    plant(victim("secret"), home + "/rms/evil.db");
    plant(victim("dir"), home + "/rms/elsewhere");

    LogCapture log;
    const InstallRun r = installSilently(second(), AM_Global::PhoneMemory);
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.directory, home);
    EXPECT_EQ(PhoneTree::readFile(home + "/rms/scores.db"), "high scores");
    EXPECT_EQ(PhoneTree::readFile(home + "/rms/deep/level.db"), "level 3");
    EXPECT_EQ(PhoneTree::readFile(home + "/Files/kept.db"), "kept");
    for (const char* left : {"/Files/x.db", "/rms/evil.db", "/rms/elsewhere"}) {
        const QString path = home + left;
        EXPECT_FALSE(QFileInfo::exists(path) || isLink(path)) << left;
        EXPECT_TRUE(log.contains("Not a record file, not carried over: " + r.directory + "_bak" + left))
            << left << "\n" << log.text().constData();
    }
    EXPECT_TRUE(log.contains("Can't copy previous rms, but we will continue to install."));
}

}  // namespace
