/*
 * Drives the install manager directly, checking its starting state, its property map helper and
 * the marker files that record an install in progress. Each test builds a PhoneTree before the
 * manager, and the paths it gives for the phone are where the manager's files are then looked for.
 * The marker tests share a fixture and follow one path: set the update flag and suite ids, write
 * the marker, then remove it with the same flag still set. Failures are provoked by putting a file
 * or directory where the other kind is needed.
 */
#include "OutputCapture.h"
#include "PhoneTree.h"
#include "ScriptedUser.h"

#include "install/J2ME_VEXU_Manager.h"
#include "platform/J2ME_VEXU_Device.h"

#include "ZProgressDlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {

TEST(ManagerTest, ConstructorTakesTheJarFirstAndStartsWithNothingKnown)
{
    PhoneTree tree;
    // Both pairs go in as JAR, then JAD. All four strings differ, so a swap of any two shows up in
    // the checks below.
    J2ME_VEXU_Manager m("/src/game.jar", "/src/game.jad", "http://h/game.jar", "http://h/game.jad",
                        AM_Global::MemoryCard1);
    EXPECT_EQ(m.jarPath, "/src/game.jar");
    EXPECT_EQ(m.jadPath, "/src/game.jad");
    EXPECT_EQ(m.jarUrl, "http://h/game.jar");
    EXPECT_EQ(m.jadUrl, "http://h/game.jad");
    EXPECT_EQ(m.device, AM_Global::MemoryCard1);
    EXPECT_EQ(m.getDevice(), AM_Global::MemoryCard1);
    EXPECT_EQ(m.javaHome, J2ME_VEXU_GetJavaHome(AM_Global::MemoryCard1));
    EXPECT_FALSE(m.javaHome.isEmpty());
    // Unset values differ by field: the old suite id starts at -1, while the new one starts at 0.
    EXPECT_EQ(m.oldDevice, AM_Global::NoDevice);
    EXPECT_EQ(m.oldSuiteId, -1);
    EXPECT_EQ(m.suiteId, 0);
    EXPECT_FALSE(m.isUpdate);
    EXPECT_FALSE(m.jarMoved);
    EXPECT_FALSE(m.jadMoved);
    EXPECT_EQ(m.isTrusted, 0);
    EXPECT_EQ(m.keepData, 0);
    EXPECT_EQ(m.pushLevel, 0);
    EXPECT_EQ(m.ssReserved, 0u);
    EXPECT_EQ(m.heapSize, 0);
    EXPECT_TRUE(m.rootKeyHash.isEmpty());
    EXPECT_TRUE(m.jadAttributes.isEmpty());
    EXPECT_TRUE(m.jarAttributes.isEmpty());
    EXPECT_TRUE(m.folder.isEmpty());
    EXPECT_TRUE(m.suiteHome.isEmpty());
    // This has to stop the test on failure, because the loop below reads through the pointer.
    ASSERT_NE(m.permissions, nullptr);
    for (int i = 0; i < 53; ++i)
        EXPECT_EQ(m.permissions[i], 0) << "permission " << i;
}

TEST(ManagerTest, NoDeviceGivesNoJavaHomeUntilOneIsSet)
{
    PhoneTree tree;
    J2ME_VEXU_Manager m("/src/a.jar", QString(), QString(), QString(), AM_Global::NoDevice);
    EXPECT_EQ(m.getDevice(), -1);
    EXPECT_TRUE(m.javaHome.isEmpty());
    // Choosing the device and choosing its Java home are separate steps. A caller that does only
    // the first keeps the old path, here an empty one.
    m.setDevice(AM_Global::MegaSim);
    EXPECT_EQ(m.getDevice(), AM_Global::MegaSim);
    EXPECT_TRUE(m.javaHome.isEmpty()) << "setDevice changes nothing else";
    m.setJavaHome(AM_Global::MegaSim);
    EXPECT_EQ(m.javaHome, tree.javaHomeMegaSim());
    m.setFolder("folder-uid-7");
    EXPECT_EQ(m.getFolder(), "folder-uid-7");
}

// An empty or null value neither erases an existing entry nor creates a new one, so a key present
// in the map keeps its last non-empty value.
TEST(ManagerTest, InsertPropertyStoresOnlyValuesThatSaySomething)
{
    struct Case {
        const char* name;
        QString key, value;
        QMap<QString, QString> expected;
    };
    const QMap<QString, QString> start{{"MIDlet-Name", "Game"}};
    const Case cases[] = {
        {"new key", "MIDlet-Vendor", "Acme", {{"MIDlet-Name", "Game"}, {"MIDlet-Vendor", "Acme"}}},
        {"replaces the earlier value", "MIDlet-Name", "Other", {{"MIDlet-Name", "Other"}}},
        {"empty value of a present key", "MIDlet-Name", "", start},
        {"null value of a new key", "MIDlet-Icon", QString(), start},
    };
    PhoneTree tree;
    J2ME_VEXU_Manager m("/src/a.jar", QString(), QString(), QString(), AM_Global::PhoneMemory);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, since insertProperty changes the map it is given.
        QMap<QString, QString> map = start;
        m.insertProperty(c.key, c.value, map);
        EXPECT_EQ(map, c.expected);
    }
}

class InstallMarkerTest : public ::testing::Test {
protected:
    QString marker(const char* name) const { return tree.midpHome() + "/JAMInfo/" + name; }

    // Declared before the manager, so it is built first and destroyed last.
    PhoneTree tree;
    J2ME_VEXU_Manager m{"/src/a.jar", QString(), QString(), QString(), AM_Global::PhoneMemory};
};

TEST_F(InstallMarkerTest, MarkerNamesTheSuiteBeingWritten)
{
    struct Case {
        const char* name;
        bool isUpdate;
        int oldId, newId;
        const char* file;
        QByteArray content;
    };
    // Ids are padded to five digits: 518 becomes 00518, and 20003 already fills the width. An
    // update writes the old id, a comma and the new id, even when both are the same.
    const Case cases[] = {
        {"new suite", false, -1, 518, ".installingid", "00518"},
        {"update on the same device", true, 517, 517, ".updatingid", "00517,00517"},
        {"update onto the memory card", true, 517, 20003, ".updatingid", "00517,20003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the last case left and also takes away JAMInfo, so writeInstallMarker has to
        // create the directory itself.
        QDir(tree.midpHome()).removeRecursively();
        m.isUpdate = c.isUpdate;
        m.oldSuiteId = c.oldId;
        m.suiteId = c.newId;
        ASSERT_EQ(m.writeInstallMarker(), 0);
        EXPECT_EQ(PhoneTree::readFile(marker(c.file)), c.content);
        // The names start with a dot, so without the Hidden filter the listing would leave them
        // out.
        EXPECT_EQ(QDir(tree.midpHome() + "/JAMInfo").entryList(QDir::Files | QDir::Hidden),
                  QStringList{c.file})
            << "one marker, no temporary file left";

        // The pointer is taken by reference so that it can be cleared, which is why a named
        // variable is passed even when there is no dialog.
        ZProgressDlg* none = nullptr;
        EXPECT_EQ(m.removeInstallMarker(none), 0);
        EXPECT_FALSE(QFileInfo::exists(marker(c.file)));
    }
}

TEST_F(InstallMarkerTest, MarkerThatCannotBeWrittenIsReported)
{
    // A file where the marker directory should be.
    QDir(tree.midpHome()).removeRecursively();
    ASSERT_TRUE(PhoneTree::writeFile(tree.midpHome() + "/JAMInfo", "x"));
    m.suiteId = 518;
    EXPECT_EQ(m.writeInstallMarker(), -2);
}

TEST_F(InstallMarkerTest, RemovalDeletesTheDialogOnceAndOnlyThisInstallsMarker)
{
    // The application object has to exist before the dialog is built.
    ScriptedUser::ensureApplication();
    m.isUpdate = false;
    m.suiteId = 518;
    ASSERT_EQ(m.writeInstallMarker(), 0);
    // Both markers now exist; isUpdate is false, so only .installingid belongs to this manager.
    ASSERT_TRUE(PhoneTree::writeFile(marker(".updatingid"), "00001,00001"));

    ZProgressDlg* dialog = new ZProgressDlg("Installing", QString(), 20);
    // QPointer turns null when its object is destroyed, which proves the deletion; the cleared raw
    // pointer alone would not.
    QPointer<ZProgressDlg> watch(dialog);
    EXPECT_EQ(m.removeInstallMarker(dialog), 0);
    EXPECT_TRUE(watch.isNull()) << "the dialog is deleted";
    EXPECT_EQ(dialog, nullptr) << "and the caller's pointer cleared";
    EXPECT_FALSE(QFileInfo::exists(marker(".installingid")));
    EXPECT_TRUE(QFileInfo::exists(marker(".updatingid"))) << "another install's marker stays";

    // A later rollback step calling again finds nothing to delete twice.
    EXPECT_EQ(m.removeInstallMarker(dialog), 0);
    EXPECT_EQ(dialog, nullptr);
}

TEST_F(InstallMarkerTest, MarkerThatCannotBeRemovedGivesMinusTwo)
{
    // A non-empty directory by the marker's name cannot be unlinked, root or not.
    ASSERT_TRUE(PhoneTree::writeFile(marker(".installingid") + "/x", "x"));
    ZProgressDlg* none = nullptr;
    // Starts capturing before the call, so that the message logged during the removal is caught.
    LogCapture log;
    EXPECT_EQ(m.removeInstallMarker(none), -2);
    EXPECT_TRUE(log.contains("Failed to delete file ")) << log.text().constData();
}

}  // namespace
