/*
 * Exercises the file moves of an update: the old suite's home is renamed to a _bak directory, a
 * new home is made, and the record stores are copied back if the data is to be kept. A Placement
 * installs the old suite with sample files and prepares the manager; tests call backupOldSuite(),
 * makeSuiteHome() and carryOldData() in that order, or placeUpdate() for the whole branch.
 * Directory snapshots taken before and after show what was moved, copied or restored.
 */
#include "InstalledSuite.h"
#include "PhoneTree.h"

#include "install/J2ME_VEXU_Manager.h"
#include "platform/J2ME_VEXU_Device.h"
#include "suite/J2ME_VEXU_MidletSuite.h"

#include "ManagerFixture.h"
#include "ScriptedUser.h"

#include "ZProgressDlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// An installed suite with record stores, and the transaction that replaces it.
struct Placement {
    PhoneTree tree;
    InstalledSuite old;
    std::unique_ptr<J2ME_VEXU_Manager> manager;

    explicit Placement(const QByteArray& area = "DownloadApps", AM_Global::Device target = AM_Global::PhoneMemory,
                       int newId = 512, const QString& javaHome = QString())
    {
        // The environment must be set before install(), so that the suite is created under the
        // given Java home. A null string leaves the tree's own setting alone.
        if (!javaHome.isNull())
            tree.setEnv("JAVA_HOME_FLASH", javaHome);
        old.area = area;
        EXPECT_TRUE(old.install());
        // Each file holds "old " and its own path, for example "old /Files/a.db", so a copy can be
        // traced to its source. readme.txt and a.db.old are there to be left out by the copy.
        for (const char* file : {"/rms/scores.rms", "/rms/sub/level.rms", "/Files/a.db", "/Files/a.idx",
                                 "/Files/readme.txt", "/Files/a.db.old"})
            EXPECT_TRUE(PhoneTree::writeFile(old.home() + file, QByteArray("old ") + file));
        manager = std::make_unique<J2ME_VEXU_Manager>(tree.root() + "/src/Game.jar", QString(), QString(), QString(),
                                                      target);
        EXPECT_EQ(manager->initDirs(), 0);
        // From here the manager is put by hand into the state of an update whose old and new IDs
        // are known.
        manager->isUpdate = true;
        manager->oldSuiteId = old.id;
        manager->suiteId = newId;
        // The marker exists before any move, so the failure tests can check that it is removed.
        EXPECT_EQ(manager->writeInstallMarker(), 0);
    }
};

TEST(UpdatePlacement, OldSuiteMovesAsideAndTheNewHomeKeepsItsKind)
{
    struct Case {
        const char* name;
        QByteArray area;
        AM_Global::Device target;
        int newId;
        // Null for the card, whose path is taken from the device's Java home at run time.
        QString home;  // below the tree root
        QByteArray identifierStart;
    };
    const Case cases[] = {
        {"downloaded suite, same device", "DownloadApps", AM_Global::PhoneMemory, 512,
         "/diska/.system/java/DownloadApps/MIDlet00512", "DownloadApps/"},
        {"preloaded suite stays under SystemApps", "SystemApps", AM_Global::PhoneMemory, 512,
         "/diska/.system/java/SystemApps/MIDlet00512", "SystemApps/"},
        {"onto the memory card", "DownloadApps", AM_Global::MemoryCard1, 20003, QString(), "DownloadApps/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Placement p(c.area, c.target, c.newId);
        // Taken before the move, because afterwards the old home no longer exists.
        const QMap<QString, QByteArray> before = PhoneTree::snapshot(p.old.home());
        ZProgressDlg* dialog = nullptr;
        ASSERT_EQ(p.manager->backupOldSuite(dialog), 0);
        EXPECT_EQ(p.manager->backupDir, p.old.home() + "_bak");
        EXPECT_FALSE(QFileInfo::exists(p.old.home()));
        EXPECT_EQ(PhoneTree::snapshot(p.manager->backupDir), before) << "the whole old suite, unchanged";
        const QString home = c.home.isNull() ? J2ME_VEXU_GetJavaHome(c.target) + "/DownloadApps/MIDlet20003"
                                             : p.tree.path(c.home);
        EXPECT_EQ(p.manager->suiteHome, home);
        ASSERT_EQ(p.manager->makeSuiteHome(), 0);
        p.manager->carryOldData();
        // The area at the start of the identifier has to follow the old suite: a preloaded one
        // must not become a DownloadApps suite through its update.
        EXPECT_TRUE(p.manager->brintossSuiteId.startsWith(QString::fromLatin1(c.identifierStart)))
            << p.manager->brintossSuiteId.toStdString();
    }
}

TEST(UpdatePlacement, LeftoverBackupIsRemovedFirst)
{
    Placement p;
    // Creates the backup directory in advance. Were it not cleared, stale.txt would mix with the
    // old suite or the move would fail; comparing snapshots catches both.
    ASSERT_TRUE(PhoneTree::writeFile(p.old.home() + "_bak/stale.txt", "from a broken update"));
    const QMap<QString, QByteArray> before = PhoneTree::snapshot(p.old.home());
    ZProgressDlg* dialog = nullptr;
    ASSERT_EQ(p.manager->backupOldSuite(dialog), 0);
    EXPECT_EQ(PhoneTree::snapshot(p.manager->backupDir), before);
    EXPECT_FALSE(QFileInfo::exists(p.old.home()));
}

TEST(UpdatePlacement, PathsThatLookLikeShellStayPaths)
{
    PhoneTree outer;  // only for a root to build the odd Java home under
    // Holds a quote, blanks, a semicolon and both forms of command substitution. A command line
    // built from this path would break or run touch, so the moves and copies must treat it as a
    // plain file name.
    const QString odd = outer.root() + "/it's $(touch PWNED); `touch PWNED2`/java";
    Placement p("DownloadApps", AM_Global::PhoneMemory, 512, odd);
    ASSERT_EQ(p.old.home(), odd + "/DownloadApps/MIDlet00512");
    ZProgressDlg* dialog = nullptr;
    ASSERT_EQ(p.manager->backupOldSuite(dialog), 0);
    EXPECT_TRUE(QFileInfo(odd + "/DownloadApps/MIDlet00512_bak/Files/a.db").isFile());
    ASSERT_EQ(p.manager->makeSuiteHome(), 0);
    p.manager->keepData = 1;
    p.manager->carryOldData();
    EXPECT_TRUE(QFileInfo(odd + "/DownloadApps/MIDlet00512/rms/scores.rms").isFile());
    // Neither touch may have run; its files would have appeared in the current directory.
    EXPECT_FALSE(QFileInfo::exists("PWNED") || QFileInfo::exists(QDir::currentPath() + "/PWNED2"));
}

TEST(UpdatePlacement, AFailedMoveLeavesTheOldSuiteAndRemovesTheMarker)
{
    Placement p;
    // With nothing at the old path the move has no source, which forces backupOldSuite() to fail
    // with -2.
    QDir(p.old.home()).removeRecursively();
    ZProgressDlg* dialog = nullptr;
    EXPECT_EQ(p.manager->backupOldSuite(dialog), -2);
    // A marker left behind would still announce an update that has already been given up.
    EXPECT_FALSE(QFileInfo::exists(p.tree.midpHome() + "/JAMInfo/.updatingid"));
    EXPECT_FALSE(QFileInfo::exists(p.manager->backupDir));
}

TEST(UpdatePlacement, KeepingDataCopiesTheRecordStoresAndNothingElse)
{
    struct Case {
        const char* name;
        int keepData;
        bool withRms;
        // Paths relative to the suite home that must appear in addition to what makeSuiteHome()
        // creates.
        QStringList copied;
    };
    const Case cases[] = {
        {"kept", 1, true, {"Files/a.db", "Files/a.idx", "rms/scores.rms", "rms/sub/level.rms"}},
        {"kept, no rms tree", 1, false, {"Files/a.db", "Files/a.idx"}},
        {"not kept", 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Placement p;
        if (!c.withRms)
            QDir(p.old.home() + "/rms").removeRecursively();
        ZProgressDlg* dialog = nullptr;
        ASSERT_EQ(p.manager->backupOldSuite(dialog), 0);
        ASSERT_EQ(p.manager->makeSuiteHome(), 0);
        // The new home is recorded before the copy, so the expected state is this snapshot plus
        // the listed files and nothing more.
        const QMap<QString, QByteArray> fresh = PhoneTree::snapshot(p.manager->suiteHome);
        p.manager->keepData = c.keepData;
        p.manager->carryOldData();
        QMap<QString, QByteArray> expected = fresh;
        for (const QString& file : c.copied) {
            expected.insert(file, "old /" + file.toLatin1());
            // A snapshot lists directories too. Only rms/sub is added here; the parents Files and
            // rms must already be in the fresh home.
            if (file.startsWith("rms/sub/"))
                expected.insert("rms/sub", "<dir>");
        }
        EXPECT_EQ(PhoneTree::snapshot(p.manager->suiteHome), expected);
    }
}

TEST(UpdatePlacement, WholeUpdateBranchPlacesTheNewFilesOverTheKeptData)
{
    struct Case {
        const char* name;
        bool jarThere;  // false: the new JAR cannot be placed
        int result;
    };
    for (const Case& c : {Case{"placed", true, 0}, Case{"JAR missing", false, -2}}) {
        SCOPED_TRACE(c.name);
        Placement p;
        SourceSuite source(descriptor("Game", "2.0", "MIDlet-1: Game, , Main\n"));
        ASSERT_TRUE(source.write(p.tree.root() + "/src", "Game"));
        J2ME_VEXU_MidletSuite suite(source.jarPath, QString());
        // Deleted after the suite object was built from it, so the update gets as far as placing
        // the JAR and fails there with the old suite already moved aside.
        if (!c.jarThere)
            QFile::remove(source.jarPath);
        p.manager->keepData = 1;
        const QMap<QString, QByteArray> before = PhoneTree::snapshot(p.old.home());
        ScriptedUser user;
        ZProgressDlg* dialog = nullptr;
        // No answers are scripted, since placing the files is not expected to ask the user
        // anything.
        EXPECT_EQ(p.manager->placeUpdate(suite, dialog, false), c.result);
        if (c.result == 0) {
            const QString home = p.old.home();
            EXPECT_EQ(PhoneTree::readFile(home + "/Files/Game.jar"), PhoneTree::readFile(source.jarPath));
            // Both kinds of old data must survive next to the new JAR, whereas readme.txt stays in
            // the backup alone.
            EXPECT_EQ(PhoneTree::readFile(home + "/rms/scores.rms"), "old /rms/scores.rms");
            EXPECT_EQ(PhoneTree::readFile(home + "/Files/a.idx"), "old /Files/a.idx");
            EXPECT_FALSE(QFileInfo::exists(home + "/Files/readme.txt"));
            EXPECT_EQ(PhoneTree::snapshot(p.manager->backupDir), before) << "the backup stays for the commit to remove";
            // On success the marker remains, like the backup, because the update is not yet
            // committed at this point.
            EXPECT_TRUE(QFileInfo::exists(p.tree.midpHome() + "/JAMInfo/.updatingid"));
        } else {
            // Rollback is checked by content: the old home must equal its earlier snapshot, with
            // no new file left in it.
            EXPECT_EQ(PhoneTree::snapshot(p.old.home()), before) << "the old suite is back as it was";
            EXPECT_FALSE(QFileInfo::exists(p.manager->backupDir));
            EXPECT_FALSE(QFileInfo::exists(p.tree.midpHome() + "/JAMInfo/.updatingid"));
        }
    }
}

}  // namespace
