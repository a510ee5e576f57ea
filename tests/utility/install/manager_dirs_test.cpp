/*
 * Checks the steps of an install that settle where a suite lives: making the device's directories,
 * choosing the suite ID, making the suite home with its record paths, and taking a preloaded
 * suite's icons out of the JAR. Each test builds a phone directory tree, points a
 * J2ME_VEXU_Manager at one device and calls the step under test directly. State passes between
 * steps through the manager's fields, so initDirs() runs before allocateID(), and suiteId and
 * suiteHome are filled by hand where the allocation is skipped. Results are read from the return
 * code (0, -2 or -3), the fields, the log and the files on disk.
 */
#include "InstalledSuite.h"
#include "ManagerFixture.h"
#include "OutputCapture.h"
#include "PhoneTree.h"

#include "J2ME_SEC_SecureFile.h"
#include "install/J2ME_VEXU_Manager.h"
#include "platform/J2ME_VEXU_Device.h"
#include "suite/J2ME_VEXU_MidletSuite.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

TEST(ManagerDirsTest, InitDirsMakesTheDevicesDirectoriesAndPaths)
{
    PhoneTree tree;
    J2ME_VEXU_Manager m("/src/a.jar", QString(), QString(), QString(), AM_Global::MemoryCard1);
    // Starts at 1 so that the 0 expected below can only come from initDirs().
    m.keepData = 1;
    ASSERT_EQ(m.initDirs(), 0);
    const QString home = m.javaHome;
    EXPECT_EQ(m.downloadAppsDir, home + "/DownloadApps");
    EXPECT_EQ(m.jamInfoDir, home + "/JAMInfo");
    EXPECT_EQ(m.indexPath, home + "/JAMInfo/index");
    EXPECT_EQ(m.maxSuiteIdPath, home + "/JAMInfo/maxsuiteid");
    EXPECT_TRUE(QFileInfo(m.downloadAppsDir).isDir());
    EXPECT_TRUE(QFileInfo(m.jamInfoDir).isDir());
    EXPECT_EQ(m.keepData, 0);
    // allocateID() tells a device without an index from one that has an index but no maxsuiteid,
    // so an index created here would make a fresh device look like one that has lost a file.
    EXPECT_FALSE(QFileInfo::exists(m.indexPath)) << "only directories are made";
}

TEST(ManagerDirsTest, InitDirsFailsWhereNoDirectoryCanBeMade)
{
    PhoneTree tree;
    {
        SCOPED_TRACE("a file where JAMInfo goes");
        J2ME_VEXU_Manager m("/src/a.jar", QString(), QString(), QString(), AM_Global::PhoneMemory);
        // javaHome is already usable before initDirs(), which lets the obstacle be planted first.
        // A plain file by that name keeps the directory from being made.
        ASSERT_TRUE(PhoneTree::writeFile(m.javaHome + "/JAMInfo", "x"));
        m.keepData = 1;
        EXPECT_EQ(m.initDirs(), -2);
        // A failed initDirs() leaves keepData as it was; the reset to 0 belongs to success.
        EXPECT_EQ(m.keepData, 1);
    }
    {
        SCOPED_TRACE("no Java home: nothing is made at the root");
        J2ME_VEXU_Manager m("/src/a.jar", QString(), QString(), QString(), AM_Global::NoDevice);
        // With an empty Java home the directory paths would begin at the file system's root, for
        // instance "/DownloadApps", so the step has to fail before it makes any.
        EXPECT_EQ(m.initDirs(), -2);
    }
}

// One allocation on a phone tree prepared by the case.
struct AllocationCase {
    const char* name;
    AM_Global::Device device;
    // An empty string differs from null: it makes an empty file, which is a case of its own.
    const char* phoneMaxSuiteId;  // null: no file
    bool phoneIndex;              // an index file on the phone memory
    const char* cardMaxSuiteId;
    bool cardIndex;
    int installed;                // an installed "Game" on the phone memory, 0 none
    const char* installedRegistry;  // its registry.txt, null: as installed
    int result;
    // Compared when the result is 0, or when it is -3 and this is not 0. A 0 beside a failure
    // therefore means that the ID is not checked.
    int suiteId;
    bool isUpdate;
    // Stays -1 when no installed version was found, as does oldDevice.
    int oldSuiteId;
    // An int rather than the enum, so that -1 can stand beside the device values.
    int oldDevice;
    const char* log;  // a line that must be logged
};

// Each row prepares the ID files of the phone memory and the card, may install an older "Game",
// and then allocates for version 2.0 of it. Fresh devices start at the first ID of their range;
// otherwise the next ID is the stored one plus one, unless an installed version on the same device
// passes its ID on.
TEST(ManagerDirsTest, AllocateIdFromTheDevicesLastIdOrItsFirst)
{
    // Traced values: "00517" gives 518. "19999" gives 20000, which already belongs to the card's
    // range, so the result is -3. "20001" lies outside the phone's range and counts as damage, -2.
    // An update from the phone, ID 517, to a card whose last ID is "20004" gets 20005, because the
    // new ID comes from the target device and not from the old one.
    const AllocationCase cases[] = {
        {"fresh phone memory", AM_Global::PhoneMemory, nullptr, false, nullptr, false, 0, nullptr, 0, 500,
         false, -1, -1, "Allocated suite id is: 500"},
        {"fresh memory card", AM_Global::MemoryCard1, nullptr, false, nullptr, false, 0, nullptr, 0, 20000,
         false, -1, -1, nullptr},
        {"fresh MegaSIM card", AM_Global::MegaSim, nullptr, false, nullptr, false, 0, nullptr, 0, 60000, false,
         -1, -1, nullptr},
        {"next after maxsuiteid", AM_Global::PhoneMemory, "00517", true, nullptr, false, 0, nullptr, 0, 518,
         false, -1, -1, nullptr},
        {"top of the range", AM_Global::PhoneMemory, "19999", true, nullptr, false, 0, nullptr, -3, 20000,
         false, -1, -1, "Suite ID exceed limit!"},
        // A device holding no suite with one ID file and not the other is
        // repaired; only an index that lists suites needs its maxsuiteid.
        {"index without maxsuiteid, no suite", AM_Global::PhoneMemory, nullptr, true, nullptr, false, 0, nullptr,
         0, 500, false, -1, -1, "index without maxsuiteid, IDs start again"},
        {"empty maxsuiteid with an empty index", AM_Global::PhoneMemory, "", true, nullptr, false, 0, nullptr, 0,
         500, false, -1, -1, nullptr},
        {"maxsuiteid without index", AM_Global::PhoneMemory, "00517", false, nullptr, false, 0, nullptr, 0, 518,
         false, -1, -1, "maxsuiteid without index, IDs go on from it"},
        {"maxsuiteid outside the range", AM_Global::PhoneMemory, "20001", true, nullptr, false, 0, nullptr,
         -2, 0, false, -1, -1, "Registry damaged"},
        {"device outside the table", AM_Global::MemoryCard2, nullptr, false, nullptr, false, 0, nullptr, -3, 0,
         false, -1, -1, "Target device not found in avaiable devices!"},
        {"update on the same device keeps its ID", AM_Global::PhoneMemory, "00530", true, nullptr, false, 517,
         nullptr, 0, 517, true, 517, AM_Global::PhoneMemory, "Found existing app on device=1, ID: 517"},
        {"update onto the memory card", AM_Global::MemoryCard1, "00530", true, "20004", true, 517, nullptr, 0,
         20005, true, 517, AM_Global::PhoneMemory, nullptr},
        {"installed suite with an empty registry installs as new", AM_Global::PhoneMemory, "00530", true,
         nullptr, false, 517, "", 0, 531, false, 517, AM_Global::PhoneMemory, nullptr},
    };
    for (const AllocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        const QString phone = tree.javaHomeFlash() + "/JAMInfo/";
        const QString card = J2ME_VEXU_GetJavaHome(AM_Global::MemoryCard1) + "/JAMInfo/";
        if (c.phoneMaxSuiteId != nullptr) {
            ASSERT_TRUE(PhoneTree::writeFile(phone + "maxsuiteid", c.phoneMaxSuiteId));
        }
        // The index is written empty: it exists but lists no suite, which is what lets a missing
        // maxsuiteid be repaired.
        if (c.phoneIndex) {
            ASSERT_TRUE(PhoneTree::writeFile(phone + "index", ""));
        }
        if (c.cardMaxSuiteId != nullptr) {
            ASSERT_TRUE(PhoneTree::writeFile(card + "maxsuiteid", c.cardMaxSuiteId));
        }
        if (c.cardIndex) {
            ASSERT_TRUE(PhoneTree::writeFile(card + "index", ""));
        }
        InstalledSuite installed;
        if (c.installed != 0) {
            installed.id = c.installed;
            ASSERT_TRUE(installed.install());
            // Overwrites the registry after the install. With "" the old suite is still found, so
            // oldSuiteId is 517, but it does not count as an update and the new ID is 530 + 1 =
            // 531.
            if (c.installedRegistry != nullptr) {
                ASSERT_TRUE(PhoneTree::writeFile(installed.home() + "/registry.txt", c.installedRegistry));
            }
        }
        // The same suite name as the installed one with a higher version, which is what makes the
        // allocation find an earlier install.
        SourceSuite source(descriptor("Game", "2.0"));
        ASSERT_TRUE(source.write(tree.root() + "/src"));
        J2ME_VEXU_MidletSuite suite(source.jarPath, source.jadPath);
        J2ME_VEXU_Manager m(source.jarPath, QString(), QString(), QString(), c.device);
        ASSERT_EQ(m.initDirs(), 0);

        // Created after initDirs(), so that the line looked for comes from the allocation.
        LogCapture log;
        QString version;
        EXPECT_EQ(m.allocateID(suite, m.isUpdate, version), c.result);
        // In the row for the top of the range the refused ID, 20000, is still left in suiteId. The
        // other failing rows make no statement about the field.
        if (c.result == 0 || (c.result == -3 && c.suiteId != 0)) {
            EXPECT_EQ(m.suiteId, c.suiteId);
        }
        EXPECT_EQ(m.isUpdate, c.isUpdate);
        EXPECT_EQ(m.oldSuiteId, c.oldSuiteId);
        EXPECT_EQ(m.oldDevice, c.oldDevice);
        // The installed version is reported even in the row with the empty registry, where
        // isUpdate stays false.
        EXPECT_EQ(version, c.installed != 0 ? "1.0" : "");
        if (c.log != nullptr) {
            EXPECT_TRUE(log.contains(c.log)) << log.text().constData();
        }
        // Allocation only computes: maxsuiteid is written with the records.
        EXPECT_EQ(PhoneTree::readFile(phone + "maxsuiteid"), QByteArray(c.phoneMaxSuiteId));
    }
}

TEST(ManagerDirsTest, AnIndexListingSuitesWithoutMaxSuiteIdIsDamage)
{
    // Whether the index lists a suite of the device's range decides between
    // damage and a device that starts its IDs again; an index that cannot be
    // read fails the lookup of an installed version before.
    const char* const damaged = "Registry damaged, maxsuiteid or index file lost!";
    // An index line counts for the device when its ID lies in the range and its fields are parted
    // by "||". The second and third rows differ by their last line alone: 20001 is a card ID, "12"
    // is no entry, and "00531 Other" has an ID of the range but no separators, so none of these is
    // damage. The final 00530 line is, even without a line end.
    const struct {
        const char* name;
        const char* index;  // null: a directory by the index's name
        int result;
        const char* log;
    } cases[] = {
        {"a line of the range", "00530||Other||Acme||1.0||/x/MIDlet00530||DownloadApps/MIDlet00530/Files/o\n", -2,
         damaged},
        {"the last line, without a line end, of the range",
         "20001||Card||Acme||1.0||/c/MIDlet20001||f\n12\n00531 Other\n\n00530||Other||Acme||1.0||/x||f", -2,
         damaged},
        {"no line of the range", "20001||Card||Acme||1.0||/c/MIDlet20001||f\n12\n00531 Other\n\n", 0,
         "index without maxsuiteid, IDs start again"},
        {"an index that cannot be read", nullptr, -2, "JAMInfo/index to read!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        const QString index = tree.javaHomeFlash() + "/JAMInfo/index";
        if (c.index != nullptr) {
            ASSERT_TRUE(PhoneTree::writeFile(index, c.index));
        } else {
            // Making a child directory turns the index's own name into a directory, which can be
            // neither opened as a file nor taken for a missing one.
            ASSERT_TRUE(QDir().mkpath(index + "/x"));
        }
        SourceSuite source(descriptor());
        ASSERT_TRUE(source.write(tree.root() + "/src"));
        J2ME_VEXU_MidletSuite suite(source.jarPath, QString());
        J2ME_VEXU_Manager m(source.jarPath, QString(), QString(), QString(), AM_Global::PhoneMemory);
        ASSERT_EQ(m.initDirs(), 0);
        LogCapture log;
        QString version;
        EXPECT_EQ(m.allocateID(suite, m.isUpdate, version), c.result);
        if (c.result == 0) {
            // The card's ID in the index has no influence: the phone's range starts again at its
            // first ID.
            EXPECT_EQ(m.suiteId, 500);
        }
        EXPECT_TRUE(log.contains(c.log)) << log.text().constData();
    }
}

// One pair of source names, used for an ordinary install and for a preload. The preload test
// leaves installedJar and installedJad aside, since a preload keeps its source files, but both
// tests expect the same recordBase.
struct SuiteHomeCase {
    const char* name;
    QString jarName;   // source JAR file name
    QString jadName;   // empty: no JAD
    // The source name with '|' and control characters each replaced by '_'.
    QString installedJar;
    QString installedJad;
    // The cleaned JAR name without ".jar": "a_b_c.jar" gives "a_b_c". Names of three or four
    // characters stay whole, so "game" does not shrink to an empty base.
    QString recordBase;  // Files/<base>.ap ...
};

// The literal with \x01 is split in two because 'c' is a hexadecimal digit and would otherwise be
// read as part of the escape.
const SuiteHomeCase SUITE_HOME_CASES[] = {
    {"plain JAR and JAD", "game.jar", "game.jad", "game.jar", "game.jad", "game"},
    {"JAR alone", "game.jar", "", "game.jar", "", "game"},
    {"separator and control characters", "a|b\x01" "c.jar", "a|b.jad", "a_b_c.jar", "a_b.jad", "a_b_c"},
    {"name of three characters", "a.j", "", "a.j", "", "a.j"},
    {"name of four characters", "game", "", "game", "", "game"},
    {"non-ASCII name", QString::fromUtf8("jeu-\xC3\xA9.jar"), "", QString::fromUtf8("jeu-\xC3\xA9.jar"), "",
     QString::fromUtf8("jeu-\xC3\xA9")},
};

TEST(ManagerDirsTest, SuiteHomeOfAnInstallHoldsEveryRecordBesideTheJar)
{
    for (const SuiteHomeCase& c : SUITE_HOME_CASES) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        const QString src = tree.root() + "/src/";
        J2ME_VEXU_Manager m(src + c.jarName, c.jadName.isEmpty() ? QString() : src + c.jadName, QString(),
                            QString(), AM_Global::PhoneMemory);
        // The ID and the home are set by hand in place of allocateID(). makeSuiteHome() derives
        // the other paths from suiteHome and the source names.
        m.suiteId = 517;
        m.suiteHome = m.javaHome + "/DownloadApps/MIDlet00517";
        ASSERT_EQ(m.makeSuiteHome(), 0);
        const QString s = m.suiteHome;
        EXPECT_TRUE(QFileInfo(s + "/rms").isDir());
        EXPECT_TRUE(QFileInfo(s + "/Files").isDir());
        EXPECT_EQ(m.registryPath, s + "/registry.txt");
        EXPECT_EQ(m.permFilePath, s + "/permfile.txt");
        EXPECT_EQ(m.rmsDir, s + "/rms");
        EXPECT_EQ(m.installedJarPath, s + "/Files/" + c.installedJar);
        // Without a JAD the path stays empty instead of pointing at a file that does not exist.
        EXPECT_EQ(m.installedJadPath, c.installedJad.isEmpty() ? QString() : s + "/Files/" + c.installedJad);
        EXPECT_EQ(m.apFilePath, s + "/Files/" + c.recordBase + ".ap");
        EXPECT_EQ(m.iiPath, s + "/Files/" + c.recordBase + ".ii");
        EXPECT_EQ(m.ssPath, s + "/Files/" + c.recordBase + ".ss");
        EXPECT_EQ(m.rhPath, s + "/Files/" + c.recordBase + ".rh");
        // The identifier is the record path relative to the Java home, without extension, and
        // holds one character for each UTF-8 byte. The "é" of the last row is the bytes C3 A9 and
        // so becomes two characters.
        EXPECT_EQ(m.brintossSuiteId,
                  QString::fromLatin1(("DownloadApps/MIDlet00517/Files/" + c.recordBase).toUtf8()));
        // The secure files are found through the identifier: the same files.
        EXPECT_EQ(J2ME_VEXU_GetSecureFilePath(m.javaHome, m.brintossSuiteId, ".ss"), QFile::encodeName(m.ssPath));
        // The identifier is a field of the index line, where "||" parts the fields.
        EXPECT_FALSE(m.brintossSuiteId.contains('|'));
    }
}

// A preload gets its own home, rms and Files directories for the records, while the JAR and JAD
// paths keep pointing at the source directory with their names unchanged. The record names are
// cleaned all the same: "a|b\x01c.jar" stays, but its attribute record is a_b_c.ap.
TEST(ManagerDirsTest, SuiteHomeOfAPreloadLeavesTheFirmwareFilesWhereTheyAre)
{
    for (const SuiteHomeCase& c : SUITE_HOME_CASES) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        const QString src = tree.root() + "/firmware/";
        const QString jad = c.jadName.isEmpty() ? QString() : src + c.jadName;
        J2ME_VEXU_Manager m(src + c.jarName, jad, QString(), QString(), AM_Global::PhoneMemory);
        m.suiteId = 503;
        m.suiteHome = m.javaHome + "/SystemApps/MIDlet00503";
        ASSERT_EQ(m.makePreloadSuiteHome(), 0);
        EXPECT_TRUE(QFileInfo(m.suiteHome + "/rms").isDir());
        EXPECT_TRUE(QFileInfo(m.suiteHome + "/Files").isDir());
        EXPECT_EQ(m.installedJarPath, src + c.jarName);
        EXPECT_EQ(m.installedJadPath, jad);
        EXPECT_EQ(m.registryPath, m.suiteHome + "/registry.txt");
        EXPECT_EQ(m.apFilePath, m.suiteHome + "/Files/" + c.recordBase + ".ap");
        EXPECT_EQ(m.brintossSuiteId, QString::fromLatin1(("SystemApps/MIDlet00503/Files/" + c.recordBase).toUtf8()));
        EXPECT_EQ(J2ME_VEXU_GetSecureFilePath(m.javaHome, m.brintossSuiteId, ".rh"), QFile::encodeName(m.rhPath));
    }
}

TEST(ManagerDirsTest, UpdateOfAPreloadedSuiteKeepsItsRecordsFindable)
{
    PhoneTree tree;
    J2ME_VEXU_Manager m(tree.root() + "/src/game.jar", QString(), QString(), QString(), AM_Global::PhoneMemory);
    m.suiteId = 503;
    // An update of a preloaded suite keeps the home under SystemApps but goes through the ordinary
    // makeSuiteHome(). The identifier has to follow suiteHome; a fixed "DownloadApps" prefix would
    // lead readers to the wrong directory.
    m.suiteHome = m.javaHome + "/SystemApps/MIDlet00503";
    ASSERT_EQ(m.makeSuiteHome(), 0);
    EXPECT_EQ(m.brintossSuiteId, "SystemApps/MIDlet00503/Files/game");
    EXPECT_EQ(J2ME_VEXU_GetSecureFilePath(m.javaHome, m.brintossSuiteId, ".ss"), QFile::encodeName(m.ssPath));
}

TEST(ManagerDirsTest, SuiteHomeThatCannotBeMadeGivesMinusTwo)
{
    PhoneTree tree;
    // Both ways of making a home are held to the same two failures, on one tree and one path.
    for (bool preload : {false, true}) {
        SCOPED_TRACE(preload ? "preload" : "install");
        J2ME_VEXU_Manager m(tree.root() + "/src/game.jar", QString(), QString(), QString(),
                            AM_Global::PhoneMemory);
        m.suiteId = 517;
        m.suiteHome = m.javaHome + "/DownloadApps/MIDlet00517";
        ASSERT_TRUE(PhoneTree::writeFile(m.suiteHome, "a file"));
        EXPECT_EQ(preload ? m.makePreloadSuiteHome() : m.makeSuiteHome(), -2);
        // The file has to go before the next step, which needs the same name as a directory to
        // hold "rms".
        QFile::remove(m.suiteHome);
        // The rms directory blocked by a file.
        ASSERT_TRUE(PhoneTree::writeFile(m.suiteHome + "/rms", "a file"));
        EXPECT_EQ(preload ? m.makePreloadSuiteHome() : m.makeSuiteHome(), -2);
        // Clears the path for the second pass, which again puts a plain file at suiteHome.
        QDir(m.suiteHome).removeRecursively();
    }
}

// A preloaded suite's icons: which descriptor names them, and where they go.
TEST(ManagerDirsTest, PreloadIconsComeOutOfTheJarUnderTheirNumbers)
{
    struct Case {
        const char* name;
        QByteArray jadExtra;       // empty: no JAD
        QByteArray manifestExtra;
        QString suiteIcon;         // relative to the suite home, empty: none
        QStringList files;         // in Files, besides the suite icon
    };
    // Three forms of icon path: with a leading slash, empty, and without slash or extension. The
    // numbering follows the MIDlet and not the icons found, so the third is extracted as
    // "MIDlet-3" even though the second has none.
    const QByteArray midlets = "MIDlet-1: One, /icons/m1.png, a.One\nMIDlet-2: Two, , a.Two\n"
                               "MIDlet-3: Three, icons/m3, a.Three\n";
    // The suite icon and the MIDlet list are chosen separately. In the second row the JAD lists
    // one MIDlet, so one icon comes out although the manifest lists three, while the suite icon
    // still comes from the manifest. In the last row the JAR lacks the named icon: the call
    // succeeds and suiteIconPath is set all the same.
    const Case cases[] = {
        {"manifest only", "", "MIDlet-Icon: /icons/a.png\n" + midlets, "Files/suiteicon.png",
         {"MIDlet-1.png", "MIDlet-3"}},
        {"JAD without icon takes the manifest's", "MIDlet-1: J, /icons/m1.png, a.J\n",
         "MIDlet-Icon: /icons/a.png\n" + midlets, "Files/suiteicon.png", {"MIDlet-1.png"}},
        {"JAD icon wins, manifest list when the JAD has none", "MIDlet-Icon: icons/m1.png\n", midlets,
         "Files/suiteicon.png", {"MIDlet-1.png", "MIDlet-3"}},
        {"no icons at all", "", "MIDlet-1: One, , a.One\n", "", {}},
        {"icon missing from the JAR", "", "MIDlet-Icon: /icons/none.png\n", "Files/suiteicon.png", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        SourceSuite source(descriptor("Game", "1.0", c.manifestExtra),
                           c.jadExtra.isEmpty() ? QByteArray() : descriptor("Game", "1.0", c.jadExtra),
                           {{"icons/a.png", "suite-icon"}, {"icons/m1.png", "icon-1"}, {"icons/m3", "icon-3"}});
        ASSERT_TRUE(source.write(tree.root() + "/firmware"));
        J2ME_VEXU_MidletSuite suite(source.jarPath, source.jadPath);
        J2ME_VEXU_Manager m(source.jarPath, source.jadPath, QString(), QString(), AM_Global::PhoneMemory);
        m.suiteId = 500;
        m.suiteHome = m.javaHome + "/SystemApps/MIDlet00500";
        // Called without makePreloadSuiteHome(), so the Files directory has to come from this step
        // too.
        ASSERT_EQ(m.copyPreloadIcons(suite), 0);
        EXPECT_EQ(m.suiteIconPath, c.suiteIcon.isEmpty() ? QString() : m.suiteHome + "/" + c.suiteIcon);
        QStringList files = QDir(m.suiteHome + "/Files").entryList(QDir::Files);
        // Taken out of the list so that the rest can be compared with the MIDlet icons; its bytes
        // are checked where the file exists.
        if (files.removeOne("suiteicon.png")) {
            EXPECT_EQ(PhoneTree::readFile(m.suiteHome + "/Files/suiteicon.png"),
                      c.jadExtra.contains("MIDlet-Icon") ? "icon-1" : "suite-icon");
        }
        EXPECT_EQ(files, c.files);
        if (files.contains("MIDlet-1.png")) {
            EXPECT_EQ(PhoneTree::readFile(m.suiteHome + "/Files/MIDlet-1.png"), "icon-1");
        }
    }
}

// The JAD is valid and names an icon, so there is something to extract and the unreadable archive
// has to surface as -2, unlike an icon that is merely absent from a good JAR.
TEST(ManagerDirsTest, PreloadIconsFailWhenTheJarIsNoJar)
{
    PhoneTree tree;
    const QString jar = tree.root() + "/firmware/game.jar";
    ASSERT_TRUE(PhoneTree::writeFile(jar, "not a zip"));
    ASSERT_TRUE(PhoneTree::writeFile(tree.root() + "/firmware/game.jad",
                                     descriptor("Game", "1.0", "MIDlet-Icon: /i.png\n")));
    J2ME_VEXU_MidletSuite suite(jar, tree.root() + "/firmware/game.jad");
    J2ME_VEXU_Manager m(jar, tree.root() + "/firmware/game.jad", QString(), QString(), AM_Global::PhoneMemory);
    m.suiteId = 500;
    m.suiteHome = m.javaHome + "/SystemApps/MIDlet00500";
    EXPECT_EQ(m.copyPreloadIcons(suite), -2);
}

}  // namespace
