// The plug-in object: its fields, the flags decoders, the registry operations
// of its base, and the two suite lookups.
#include "plugin/J2ME_VEXU_PackageManager.h"

#include "InstalledSuite.h"
#include "OutputCapture.h"
#include "PhoneTree.h"

#include "AM_AppRegistryEntry.h"
#include "AM_AppRegistryImpl.h"
#include "AM_AppStore.h"
#include "VexuPlatform.h"

#include <gtest/gtest.h>

#include <QFile>

#include <memory>

namespace {

// The tests set the registry's objects and its failure switches under this section name of the
// state file, and read them back with the same name. A different spelling on either side would
// make a preset silently have no effect.
const char* const kAm = "am";

// A main-menu object preset in the registry's state file.
void presetObject(PhoneTree& tree, const QString& uid, int type, int javaID)
{
    // The uid list is read, extended and written back, so a second call adds to the first and the
    // order of the calls becomes the order of the list. The lookup of the first Java object with
    // an ID depends on that order.
    QStringList uids = VexuPlatform::state(kAm, "uids").toStringList();
    uids << uid;
    tree.setState(kAm, "uids", uids);
    // In these tests type 2 stands for a Java object and type 1 for an object of another kind. The
    // lookup by Java ID must pass over the latter even when the ID matches.
    tree.setState(kAm, "app/" + uid + "/type", type);
    tree.setState(kAm, "app/" + uid + "/javaID", javaID);
}

TEST(PackageManager, StartsWithTheFieldsOfNoInstall)
{
    PhoneTree tree;
    J2ME_VEXU_PackageManager pm;
    // Null until the first registry operation: building the object asks for no registry instance,
    // so a test can still set the failure switches afterwards.
    EXPECT_EQ(pm.appRegistry, nullptr);
    EXPECT_TRUE(pm.suiteName.isEmpty());
    EXPECT_EQ(pm.lastInstallCode, 0);
    EXPECT_EQ(pm.neededSpace, 0);
    EXPECT_EQ(pm.programSpace, 0);
    EXPECT_EQ(pm.dataSpace, 0);
    EXPECT_EQ(pm.targetDevice, -1);
    EXPECT_EQ(pm.lastJavaId, 0);
    EXPECT_TRUE(pm.installedUid.isEmpty());
    EXPECT_TRUE(pm.viaAppManager);
    EXPECT_FALSE(pm.jarOtaSaved);
    // The application manager reaches the object through its first base.
    EXPECT_EQ(static_cast<void*>(static_cast<AM_PackageManager*>(&pm)), static_cast<void*>(&pm));
}

// The word holds three fields. Bits 0x0F00 tell whether a location is given, 0x000F name the
// device and 0x00F0 the folder. For 0x0114 the location bit 0x0100 is set, the device bits give 4,
// which becomes device 5, and the folder bits give 0x10, the Games folder.
TEST(PackageManager, FlagsWordGivesDeviceAndFolder)
{
    const QString untouchedFolder = "untouched";
    const int untouchedDevice = 99;
    struct Case {
        const char* name;
        // The word is signed, so 0xF014 needs the cast in the table and is negative once stored.
        // Widened to int it gains high bits, and the decoders must not take these for a location.
        short flags;
        bool noLocation;
        // The device written to the output and the number returned differ. The return value is the
        // raw device bits, while the output is the converted device: 0x0101 returns 1 and writes
        // 2. An unknown number such as 7 is still returned as it is, but falls back to device 1.
        int device;
        int deviceResult;
        const char* folder;  // null: left as it was
        int folderResult;
    } cases[] = {
        {"no location", 0x0000, true, untouchedDevice, 0, nullptr, 0},
        {"location bits only in the folder", 0x00F4, true, untouchedDevice, 0, nullptr, 0},
        {"card 1, default folder", 0x0101, false, 2, 1, VEXU_FOLDER_UID_DEFAULT, 0},
        {"card 2", 0x0102, false, 3, 2, VEXU_FOLDER_UID_DEFAULT, 0},
        {"phone", 0x0103, false, 1, 3, VEXU_FOLDER_UID_DEFAULT, 0},
        {"MegaSIM, Games folder", 0x0114, false, 5, 4, VEXU_FOLDER_UID_GAMES, 0x10},
        {"7 is no device, folder 2 the default", 0x0127, false, 1, 7, VEXU_FOLDER_UID_DEFAULT, 0x20},
        {"location given, device and folder 0", 0x0100, false, 1, 0, VEXU_FOLDER_UID_DEFAULT, 0},
        {"any location bit counts", 0x0811, false, 2, 1, VEXU_FOLDER_UID_GAMES, 0x10},
        {"high bits do not count as location", static_cast<short>(0xF014), true, untouchedDevice, 0, nullptr, 0},
    };
    J2ME_VEXU_PackageManager pm;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pm.isNoLocationFlag(c.flags), c.noLocation);
        // Both outputs start afresh from a sentinel in each round. Without a location the decoders
        // must return 0 and leave the output alone, so a caller keeps whatever default it put
        // there.
        int device = untouchedDevice;
        EXPECT_EQ(pm.getDeviceFromFlag(c.flags, device), c.deviceResult);
        EXPECT_EQ(device, c.device);
        QString folder = untouchedFolder;
        // The folder bits come back in place, not shifted down: Games gives 0x10, not 1. Folder 2
        // in 0x0127 gives 0x20 although the uid written is that of the default folder.
        EXPECT_EQ(pm.getFolderFromFlag(c.flags, folder), c.folderResult);
        EXPECT_EQ(folder, c.folder != nullptr ? QString(c.folder) : untouchedFolder);
    }
}

TEST(PackageManager, RegistryEntryRoundTrip)
{
    PhoneTree tree;
    J2ME_VEXU_PackageManager pm;
    AM_JavaAppRegistryEntry entry;
    entry.javaID = 512;
    entry.size = 4096;
    entry.name = QString::fromUtf8("Spiel \xc3\xbc");
    entry.directory = "/java/DownloadApps/MIDlet00512";
    // Both icons get the same path here, and the small one is compared after the read.
    entry.bigIcon = entry.smallIcon = "Files/icon.png";
    entry.isShared = true;
    entry.isErasable = true;
    entry.parentFolderUid = VEXU_FOLDER_UID_GAMES;
    entry.device = AM_Global::MegaSim;
    ASSERT_EQ(pm.updateAppRegistry(ADD_APPLICATION_ENTRY, entry), 0);
    // The add writes into the entry it is given: the uid and the application ID are empty before
    // the call and set after it. The later steps find the object by this uid, so they depend on
    // the add having succeeded.
    EXPECT_FALSE(entry.uid.isEmpty());
    EXPECT_FALSE(entry.appId.isNull());

    AM_JavaAppRegistryEntry read;
    ASSERT_EQ(pm.getAppRegistryEntry(entry.uid, read), 0);
    EXPECT_EQ(read.javaID, 512);
    EXPECT_EQ(read.size, 4096);
    EXPECT_EQ(read.name, entry.name);
    EXPECT_EQ(read.directory, entry.directory);
    EXPECT_EQ(read.smallIcon, entry.smallIcon);
    EXPECT_EQ(read.appId, entry.appId);
    EXPECT_TRUE(read.isShared);
    // This field was not set before the add, so the check shows that the default comes through the
    // store as well as the values that were set.
    EXPECT_FALSE(read.isLockEnabled);
    EXPECT_EQ(read.parentFolderUid, QString(VEXU_FOLDER_UID_GAMES));
    EXPECT_EQ(read.device, AM_Global::MegaSim);

    // The modification starts from the entry just read, not from an empty one, so it carries the
    // uid and the unchanged fields along. The name is compared below to show that it survived.
    read.size = 8192;
    read.directory = "/card/DownloadApps/MIDlet20001";
    ASSERT_EQ(pm.updateAppRegistry(MODIFY_APPLICATION_ENTRY, read), 0);
    AM_JavaAppRegistryEntry modified;
    ASSERT_EQ(pm.getAppRegistryEntry(entry.uid, modified), 0);
    EXPECT_EQ(modified.size, 8192);
    EXPECT_EQ(modified.directory, read.directory);
    EXPECT_EQ(modified.name, entry.name);

    ASSERT_EQ(pm.updateAppRegistry(REMOVE_APPLICATION_ENTRY, modified), 0);
    AM_JavaAppRegistryEntry gone;
    // A uid that is no longer in the registry is reported by a result other than 0, so callers
    // must look at the result before they use the entry.
    EXPECT_NE(pm.getAppRegistryEntry(entry.uid, gone), 0);
    EXPECT_TRUE(AM_AppStore::uids().isEmpty());
    // The registry instance was asked for once and initialised once.
    EXPECT_EQ(AM_AppStore::calls().count("init"), 1);
}

// Failures come from two levels. Without an instance, or when its initialisation fails, the
// operation ends with a log line and gives 1 or the initialisation's own code. Once the instance
// stands, the code of the single entry operation is passed on as it is: a refused add with 5 gives
// 5.
TEST(PackageManager, RegistryFailuresReachTheCaller)
{
    struct Case {
        const char* name;
        const char* switchKey;
        int switchValue;
        APP_REGISTRY_UPDATE_TYPE_T type;  // 0: a get
        bool existingUid;
        int result;
        const char* errorLine;  // null: none expected
    } cases[] = {
        {"no instance, get", "instanceFails", 1, APP_REGISTRY_UPDATE_TYPE_T(0), true, 1,
         "AMERROR - Failed to retrieve AM_AppRegistryImpl instance"},
        {"no instance, add", "instanceFails", 1, ADD_APPLICATION_ENTRY, false, 1,
         "AMERROR - Failed to retrieve AM_AppRegistryImpl instance"},
        {"init fails, modify", "initResult", 7, MODIFY_APPLICATION_ENTRY, true, 7,
         "AMERROR - Failed to initialize AM_AppRegistryImpl instance"},
        {"add refused", "addResult", 5, ADD_APPLICATION_ENTRY, false, 5, nullptr},
        {"modify refused", "modifyResult", 6, MODIFY_APPLICATION_ENTRY, true, 6, nullptr},
        {"remove refused", "removeResult", 8, REMOVE_APPLICATION_ENTRY, true, 8, nullptr},
        {"get refused", "getResult", 9, APP_REGISTRY_UPDATE_TYPE_T(0), true, 9, nullptr},
        {"get of an unknown uid", nullptr, 0, APP_REGISTRY_UPDATE_TYPE_T(0), false, 1, nullptr},
        {"modify of an unknown uid", nullptr, 0, MODIFY_APPLICATION_ENTRY, false, 1, nullptr},
        {"remove of an unknown uid", nullptr, 0, REMOVE_APPLICATION_ENTRY, false, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        // One object is there before the call. The cases for an unknown uid work on another uid,
        // so a stray add, modification or removal would show up in the uid list or in the kept
        // name.
        presetObject(tree, "kept-uid", 2, 512);
        tree.setState(kAm, "app/kept-uid/name", "Kept");
        if (c.switchKey != nullptr)
            tree.setState(kAm, c.switchKey, c.switchValue);
        LogCapture log;
        J2ME_VEXU_PackageManager pm;
        AM_JavaAppRegistryEntry entry;
        // For an add this uid belongs to no object. For the other operations it decides whether
        // the object exists, which separates a refusal by the registry from a lookup that finds
        // nothing.
        entry.uid = c.existingUid ? "kept-uid" : "other-uid";
        entry.name = "Changed";
        const int r = c.type == 0 ? pm.getAppRegistryEntry(entry.uid, entry) : pm.updateAppRegistry(c.type, entry);
        EXPECT_EQ(r, c.result);
        if (c.errorLine != nullptr) {
            EXPECT_TRUE(log.contains(c.errorLine)) << log.text().constData();
        }
        // Nothing was changed in the registry.
        EXPECT_EQ(AM_AppStore::uids(), QStringList{"kept-uid"});
        EXPECT_EQ(VexuPlatform::state(kAm, "app/kept-uid/name").toString(), QString("Kept"));
    }
}

TEST(PackageManager, FailedInitIsTriedAgainAtTheNextOperation)
{
    PhoneTree tree;
    tree.setState(kAm, "initResult", 3);
    J2ME_VEXU_PackageManager pm;
    AM_JavaAppRegistryEntry entry;
    // The code of the failed initialisation is the result of the get, and the pointer stays null.
    // If it were kept, the next operation would take the instance for initialised and go on with
    // it.
    EXPECT_EQ(pm.getAppRegistryEntry("x", entry), 3);
    EXPECT_EQ(pm.appRegistry, nullptr);
    // An invalid QVariant takes the switch away again, so that the second attempt succeeds on the
    // same object.
    tree.setState(kAm, "initResult", QVariant());
    entry.name = "Later";
    EXPECT_EQ(pm.updateAppRegistry(ADD_APPLICATION_ENTRY, entry), 0);
    EXPECT_NE(pm.appRegistry, nullptr);
    // Two initialisations are recorded, one for each attempt, and no get: the first operation
    // ended before it reached the entry.
    EXPECT_EQ(AM_AppStore::calls(), (QStringList{"init", "init", "add Later"}));
}

TEST(PackageManager, UpdateOfAnUnknownKindCallsNothing)
{
    // None of these values is the add, modify or remove kind. The negative one also shows that the
    // log prints the number with its sign.
    for (int type : {0, 4, -1}) {
        SCOPED_TRACE(type);
        PhoneTree tree;
        LogCapture log;
        J2ME_VEXU_PackageManager pm;
        AM_JavaAppRegistryEntry entry;
        entry.uid = "some-uid";
        EXPECT_EQ(pm.updateAppRegistry(static_cast<APP_REGISTRY_UPDATE_TYPE_T>(type), entry), 1);
        EXPECT_TRUE(log.contains(QString("AMERROR - Invalid APP_REGISTRY_UPDATE_TYPE_T: %1").arg(type)))
            << log.text().constData();
        // The instance is obtained first; no entry operation follows.
        EXPECT_NE(pm.appRegistry, nullptr);
        EXPECT_EQ(AM_AppStore::calls(), QStringList{"init"});
        EXPECT_TRUE(AM_AppStore::uids().isEmpty());
    }
}

// Several plug-in objects share one registry instance, which is counted by reference. An object
// takes its reference at its first registry operation and gives it back when it is destroyed.
TEST(PackageManager, TemporaryObjectLeavesTheSharedRegistryInstance)
{
    PhoneTree tree;
    // The count is compared with its value at the start, not with 0, so references held elsewhere
    // in the process do not disturb the test.
    const int before = AM_AppRegistryImpl::referenceCount();
    auto manager = std::make_unique<J2ME_VEXU_PackageManager>();
    AM_JavaAppRegistryEntry entry;
    entry.name = "First";
    ASSERT_EQ(manager->updateAppRegistry(ADD_APPLICATION_ENTRY, entry), 0);
    AM_AppRegistryImpl* const shared = manager->appRegistry;
    {
        // As the preload and the uninstall picker make one for one call.
        J2ME_VEXU_PackageManager temporary;
        AM_JavaAppRegistryEntry read;
        ASSERT_EQ(temporary.getAppRegistryEntry(entry.uid, read), 0);
        // The second object gets the same pointer, so its end must release one reference and not
        // delete the instance that the first object still uses.
        EXPECT_EQ(temporary.appRegistry, shared);
    }
    // Still the live instance: a freed one would trip the address sanitizer here.
    EXPECT_EQ(AM_AppRegistryImpl::referenceCount(), before + 1);
    AM_JavaAppRegistryEntry again;
    EXPECT_EQ(manager->getAppRegistryEntry(entry.uid, again), 0);
    EXPECT_EQ(again.name, QString("First"));
    // Destroying the last of the two objects brings the count back to where it began, which shows
    // that its reference does not leak.
    manager.reset();
    EXPECT_EQ(AM_AppRegistryImpl::referenceCount(), before);
}

TEST(PackageManager, InstalledJavaUidIsTheFirstJavaObjectWithTheId)
{
    struct Case {
        const char* name;
        int javaID;
        bool found;
        const char* uid;
    } cases[] = {
        {"first Java object of the ID", 512, true, "java-512-a"},
        {"another Java suite", 20001, true, "java-20001"},
        {"carried only by an object of another type", 600, false, "untouched"},
        {"carried by no object", 777, false, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        // The order matters: java-512-a comes before java-512-b, and the lookup must return the
        // first. The object with ID 600 has type 1, so a search for 600 finds nothing although the
        // ID is present.
        presetObject(tree, "native-600", 1, 600);
        presetObject(tree, "java-512-a", 2, 512);
        presetObject(tree, "java-512-b", 2, 512);
        presetObject(tree, "java-20001", 2, 20001);
        LogCapture log;
        J2ME_VEXU_PackageManager pm;
        QString uid = "untouched";
        EXPECT_EQ(pm.getInstalledJavaUid(c.javaID, uid), c.found);
        // On a miss the output keeps the text it had before the call. Callers have to go by the
        // returned bool, because an old uid left in the variable looks like a find.
        EXPECT_EQ(uid, QString(c.uid));
        // The logged count is that of the whole list, objects of other types included: one native
        // and three Java objects make 4.
        EXPECT_TRUE(log.contains("getInstalledJavaUid, Count of App List is 4")) << log.text().constData();
        EXPECT_EQ(log.contains(QString("getInstalledJavaUid, can not find app with javaID = [%1]!").arg(c.javaID)),
                  !c.found);
    }
}

TEST(PackageManager, InstalledJavaUidOfAnEmptyRegistry)
{
    PhoneTree tree;
    // Here the listing itself gives a result other than 0, and no object is preset. The lookup
    // treats this as a plain miss: it returns false and leaves the uid alone.
    tree.setState(kAm, "listResult", 2);
    J2ME_VEXU_PackageManager pm;
    QString uid = "untouched";
    EXPECT_FALSE(pm.getInstalledJavaUid(512, uid));
    EXPECT_EQ(uid, QString("untouched"));
}

// An ID exists when the suite's registry file names a JAR and that JAR is on the disk. The table
// takes away one of these conditions at a time, and the last case keeps the JAR but loses the path
// to it.
TEST(PackageManager, JavaIdExistsWhileItsJarIsThere)
{
    struct Case {
        const char* name;
        bool install;
        bool writeJar;
        QByteArray registry;  // empty: as installed
        bool exists;
    } cases[] = {
        {"registry and JAR", true, true, "", true},
        {"JAR deleted", true, false, "", false},
        {"no registry file", false, false, "", false},
        {"registry without a JAR path", true, true, "Num-MIDlets: 1\nMIDlet-1: Game, , Main\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        InstalledSuite suite;
        if (c.install) {
            ASSERT_TRUE(suite.install());
            // An empty value keeps the registry file that the helper wrote. Any other text
            // replaces it, and this has to happen after the install, which would otherwise write
            // over it.
            if (!c.registry.isEmpty()) {
                ASSERT_TRUE(PhoneTree::writeFile(suite.home() + "/registry.txt", c.registry));
            }
            // The helper installs the suite without its JAR, so the case of a deleted JAR needs no
            // removal, just no writing.
            if (c.writeJar) {
                ASSERT_TRUE(PhoneTree::writeFile(suite.home() + "/Files/Game.jar", "PK"));
            }
        }
        LogCapture log;
        J2ME_VEXU_PackageManager pm;
        EXPECT_EQ(pm.isJavaIDExist(suite.id), c.exists);
        const QString line =
            QString("Check if javaid exists: id = %1, result = %2.").arg(suite.id).arg(c.exists ? "true" : "false");
        EXPECT_TRUE(log.contains(line)) << log.text().constData();
    }
}

TEST(PackageManager, JavaIdExistsForAJarUnderANonAsciiName)
{
    PhoneTree tree;
    InstalledSuite suite;
    suite.name = "Spiel\xc3\xbc";  // the registry holds the path's UTF-8 bytes
    ASSERT_TRUE(suite.install());
    // The name is decoded as UTF-8 for the file written here, and the lookup must decode the bytes
    // of the registry in the same way. Read as Latin-1, the two bytes c3 bc would become two
    // characters and the JAR would not be found.
    ASSERT_TRUE(PhoneTree::writeFile(suite.home() + "/Files/" + QString::fromUtf8(suite.name) + ".jar", "PK"));
    J2ME_VEXU_PackageManager pm;
    EXPECT_TRUE(pm.isJavaIDExist(suite.id));
}

}  // namespace
