// The application manager's stand-ins: the registry view's listings and the
// launcher's record of what it was asked.
#include "AM_AppLnk.h"
#include "AM_AppObject.h"
#include "AM_AppRegistry.h"
#include "AM_AppRegistryEntry.h"
#include "AM_AppRegistryImpl.h"
#include "AM_AppStore.h"
#include "AM_LauncherClient.h"
#include "AM_SelectFolderDlg.h"

#include "ScriptedUser.h"
#include "ZKeyDef.h"

#include "MainMenuApp.h"
#include "PhoneTree.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QUuid>

#include <cstdio>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

namespace {

// Two entries go in through the registry, the instance is given back, and a separate view then
// reads them. Both listings of the view keep the order of the adds, but they number the kinds
// differently: getAllAppObjects() gives 2 for the Java entry and 1 for the native one,
// getInstalledApplications() gives 5 and 4 for the same two.
TEST(AppRegistryView, ListsEveryEntryInRegistryOrder)
{
    PhoneTree tree;
    AM_AppRegistryImpl* registry = AM_AppRegistryImpl::getInstance();
    ASSERT_NE(registry, nullptr);
    AM_JavaAppRegistryEntry java;
    java.javaID = 60001;
    java.name = "Game";
    java.smallIcon = "Files/g.png";
    java.device = AM_Global::MegaSim;
    AM_AppRegistryEntry native;
    native.name = "Clock";
    // The add fills in the entry's uid, which the caller left unset; the comparisons with java.uid
    // and native.uid below depend on that.
    ASSERT_EQ(registry->addApplicationEntry(java), 0);
    ASSERT_EQ(registry->addApplicationEntry(native), 0);
    // Gives back the reference taken above, so that the view has to find the entries without this
    // test holding the registry.
    AM_AppRegistryImpl::deleteInstance();

    AM_AppRegistry view;
    ASSERT_EQ(view.init(), 0);
    QList<AM_AppObject*> objects;
    ASSERT_EQ(view.getAllAppObjects(objects), 0);
    ASSERT_EQ(objects.size(), 2);
    EXPECT_EQ(objects[0]->getUid(), java.uid);
    EXPECT_EQ(objects[0]->getType(), 2);
    EXPECT_EQ(objects[0]->getJavaID(), 60001);
    EXPECT_EQ(objects[1]->getUid(), native.uid);
    EXPECT_EQ(objects[1]->getType(), 1);

    QList<const AM_AppLnk*> apps;
    ASSERT_EQ(view.getInstalledApplications(false, apps), 0);
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps[0]->type(), 5);
    EXPECT_EQ(apps[0]->javaID(), 60001);
    // The link gives the device as a plain number: the MegaSim set above is expected as 5.
    EXPECT_EQ(apps[0]->device(), 5);
    EXPECT_EQ(apps[0]->name(), QString("Game"));
    EXPECT_EQ(apps[0]->iconName(), QString("Files/g.png"));
    EXPECT_EQ(apps[1]->type(), 4);
    EXPECT_EQ(apps[1]->name(), QString("Clock"));

    // A listing result set in the state file comes back unchanged as the return value, and the
    // list stays empty although both entries are still stored.
    tree.setState("am", "listResult", 4);
    QList<AM_AppObject*> none;
    EXPECT_EQ(view.getAllAppObjects(none), 4);
    EXPECT_TRUE(none.isEmpty());
}

// getInstance() counts a reference each time it succeeds and deleteInstance() gives one back, so
// the calls have to be paired. The counts are compared with the one found at the start, not with
// zero, because the counter is static and outlives a single test.
TEST(AppRegistryInstance, IsSharedUntilTheLastReferenceIsGivenBack)
{
    PhoneTree tree;
    const int before = AM_AppRegistryImpl::referenceCount();
    AM_AppRegistryImpl* first = AM_AppRegistryImpl::getInstance();
    AM_AppRegistryImpl* second = AM_AppRegistryImpl::getInstance();
    EXPECT_EQ(first, second);
    EXPECT_EQ(AM_AppRegistryImpl::referenceCount(), before + 2);
    AM_AppRegistryImpl::deleteInstance();
    EXPECT_EQ(AM_AppRegistryImpl::referenceCount(), before + 1);
    AM_AppRegistryImpl::deleteInstance();
    EXPECT_EQ(AM_AppRegistryImpl::referenceCount(), before);

    // A getInstance() that fails gives null and takes no reference, so no deleteInstance() may
    // follow it.
    tree.setState("am", "instanceFails", true);
    EXPECT_EQ(AM_AppRegistryImpl::getInstance(), nullptr);
    EXPECT_EQ(AM_AppRegistryImpl::referenceCount(), before);
}

// The launcher's results are read from the state file at the time of the call, and 0 is the result
// when none is set. A request is recorded whatever its result: the second launch returns 3 and
// still appears in the list.
TEST(Launcher, RecordsEachRequest)
{
    PhoneTree tree;
    EXPECT_EQ(AM_LauncherClient::launchAppObject("uid-1", QString(), AM_LAUNCHER_INITIATOR_USER, true, true), 0);
    tree.setState("launcher", "launchResult", 3);
    EXPECT_EQ(AM_LauncherClient::launchAppObject("uid-2", "-class a.B", AM_LAUNCHER_INITIATOR_SYSTEM, false, true),
              3);
    tree.setState("launcher", "loadResult", 2);
    EXPECT_EQ(AM_LauncherClient::loadURL("http://example.invalid/info"), 2);

    const QList<AM_LauncherClient::LaunchRecord> launches = AM_LauncherClient::launches();
    ASSERT_EQ(launches.size(), 2);
    EXPECT_EQ(launches[0].uid, QString("uid-1"));
    // Arguments passed as a null string stay null in the record and do not turn into an empty
    // string.
    EXPECT_TRUE(launches[0].args.isNull());
    // The initiator is recorded by its number: USER is 0 here, SYSTEM is 1 in the second record.
    EXPECT_EQ(launches[0].initiator, 0);
    EXPECT_TRUE(launches[0].first);
    EXPECT_TRUE(launches[0].second);
    EXPECT_EQ(launches[1].uid, QString("uid-2"));
    EXPECT_EQ(launches[1].args, QString("-class a.B"));
    EXPECT_EQ(launches[1].initiator, 1);
    EXPECT_FALSE(launches[1].first);
    EXPECT_EQ(AM_LauncherClient::urls(), QList<QString>{"http://example.invalid/info"});

    // The records are reached through static functions and belong to no object, so they are
    // emptied here; one call clears both the launches and the URLs.
    AM_LauncherClient::clearRecorded();
    EXPECT_TRUE(AM_LauncherClient::launches().isEmpty());
    EXPECT_TRUE(AM_LauncherClient::urls().isEmpty());
}

// The highlight starts on the first folder and, unlike that of the options menu, stops at both
// ends instead of wrapping. The folder is the highlighted one even after a cancel: in the last
// case Down moves from the first row to the second, the right soft key gives result 0, and
// getFolder() still names the second row.
TEST(FolderChooser, GivesTheFolderTheUserHighlighted)
{
    struct Case {
        const char* name;
        QList<int> keys;  // before the soft key
        int softKey;
        int result;
        const char* folder;
    } cases[] = {
        {"the first folder as offered", {}, Z_KEY_SOFT_LEFT, 1, "2a58c0d6-05c6-45aa-8938-63059d41a4e9"},
        {"two rows down", {Qt::Key_Down, Qt::Key_Down}, Z_KEY_SOFT_LEFT, 1, "67dc1191-2928-4938-abce-1a73cb5ce490"},
        {"down past the end stops at the last", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down},
         Z_KEY_SOFT_LEFT, 1, "fe948c2a-b7a6-4dac-a1d1-915b3ba57168"},
        {"up from the first stays", {Qt::Key_Up}, Z_KEY_SOFT_LEFT, 1, "2a58c0d6-05c6-45aa-8938-63059d41a4e9"},
        {"cancelled", {Qt::Key_Down}, Z_KEY_SOFT_RIGHT, 0, "b18dbbd2-503a-4442-9308-5575ee38c210"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        // The cases are const, so the moves are copied before the soft key that closes the dialog
        // is appended.
        QList<int> keys = c.keys;
        keys << c.softKey;
        // A user for each case: keys left over from one case then fail within that case and cannot
        // answer the dialog of the next.
        ScriptedUser user;
        user.press(keys);
        AM_SelectFolderDlg dialog("Game");
        EXPECT_EQ(dialog.exec(), c.result);
        EXPECT_EQ(dialog.getFolder(), QString(c.folder));
        ASSERT_EQ(user.transcript().size(), 1);
        EXPECT_EQ(user.transcript()[0].info.header, QString("Game"));
        // The text holds the folder names one to a line in row order. Only its beginning is
        // compared, as further folders may follow the first three.
        EXPECT_TRUE(user.transcript()[0].info.text.startsWith("Main Menu\nMultimedia\nGames"));
    }
}

// The "folders" list of the state gives the uids and their order, and "folder/<uid>/name" gives
// the line shown for each. The dialog is not executed here; it is only asked for what it would
// show.
TEST(FolderChooser, OffersTheFoldersOfTheStateFile)
{
    PhoneTree tree;
    tree.setState("am", "folders", QStringList{"f-1", "f-2"});
    tree.setState("am", "folder/f-1/name", "Work");
    tree.setState("am", "folder/f-2/name", "Play");
    // No ScriptedUser is made in this test, so the application that the dialog's widgets need is
    // set up by hand, before the dialog.
    ScriptedUser::ensureApplication();
    AM_SelectFolderDlg dialog("Game");
    EXPECT_EQ(dialog.folderUids(), (QStringList{"f-1", "f-2"}));
    EXPECT_EQ(dialog.dialogInfo().text, QString("Work\nPlay"));
    dialog.selectFolder("f-2");
    EXPECT_EQ(dialog.getFolder(), QString("f-2"));
    // A uid that is not among the offered folders leaves the earlier choice in place.
    dialog.selectFolder("unknown");
    EXPECT_EQ(dialog.getFolder(), QString("f-2"));
}

// Only objects of the Java kind are matched, and the first in store order wins when several share
// an ID. For 700 the native object is passed over although it stands first, "first" is taken, and
// "second" is not reached.
TEST(AppRegistryView, FindsAJavaSuitesObjectByItsIdAsTheFileSaysNow)
{
    PhoneTree tree;
    presetMainMenuApp(tree, "native", 4, 700, 1, "Clock");   // not a Java object: never found by its ID
    presetMainMenuApp(tree, "first", 5, 700, 1, "Game");
    presetMainMenuApp(tree, "second", 5, 700, 1, "Game again");
    presetMainMenuApp(tree, "other", 5, 701, 1, "Tool");
    AM_AppRegistry view;
    // Result 0 means found and 1 means that no Java object has the ID; in the second case the
    // caller's uid must stay as it was.
    const struct {
        int javaID;
        int result;
        const char* uid;
    } rows[] = {{700, 0, "first"}, {701, 0, "other"}, {702, 1, "(untouched)"}};
    for (const auto& row : rows) {
        QString uid = "(untouched)";
        int count = -1;
        EXPECT_EQ(view.findJavaAppObject(row.javaID, uid, count), row.result) << row.javaID;
        EXPECT_EQ(uid, QString(row.uid)) << row.javaID;
        // The count is that of all objects in the store, the native one included, and not of the
        // matches: it is 4 for 700, 701 and also for the unknown 702.
        EXPECT_EQ(count, 4);
    }

    // Another writer replaces the store: the next lookup answers from it.
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/etc/am.ini"),
                                     "[General]\nuids=later\n\n[app]\nlater\\type=2\nlater\\javaID=700\n"));
    // The view is the one used before the replacement, so an answer kept from the earlier lookups
    // would give "first" and 4 here.
    QString uid;
    int count = 0;
    EXPECT_EQ(view.findJavaAppObject(700, uid, count), 0);
    EXPECT_EQ(uid, QString("later"));
    EXPECT_EQ(count, 1);

    // A failed listing is passed on as the result of the lookup, and the count is set to 0 instead
    // of keeping the 1 from the call before.
    tree.setState("am", "listResult", 6);
    EXPECT_EQ(view.findJavaAppObject(700, uid, count), 6);
    EXPECT_EQ(count, 0);
}

// The lookups after this process's own adds, changes and removals answer as
// the file read afresh does (the same bytes under a new inode), also when
// another component's state was written between two of them, and when
// another writer replaced the store just before one.
TEST(AppRegistryView, AnswersAfterItsOwnWritesAsTheFileReadAgain)
{
    PhoneTree tree;
    presetMainMenuApp(tree, "preset", 5, 800, 1, "Preset");
    AM_AppRegistryImpl* registry = AM_AppRegistryImpl::getInstance();
    ASSERT_NE(registry, nullptr);
    // Two entries share ID 801: the lookup gives the first one added until that one is moved away,
    // and the second one from then on.
    AM_JavaAppRegistryEntry first, second;
    first.javaID = 801;
    first.name = "First";
    second.javaID = 801;
    second.name = "Second";
    AM_AppRegistryEntry native;
    native.name = "Clock";
    // The uid alone names the entry to remove, so the other fields are left as constructed.
    AM_AppRegistryEntry presetEntry;
    presetEntry.uid = "preset";

    // A snapshot of what the store answers through both of its lookups, the full listing and the
    // search by Java ID.
    struct Seen {
        QList<AM_AppStore::Object> objects;
        QStringList javaUids;  // of IDs 800 to 803
        bool operator==(const Seen& o) const
        {
            if (objects.size() != o.objects.size() || javaUids != o.javaUids)
                return false;
            // The sizes were found equal above, so one index is valid in both lists.
            for (qsizetype i = 0; i < objects.size(); ++i)
                if (objects[i].uid != o.objects[i].uid || objects[i].type != o.objects[i].type ||
                    objects[i].javaID != o.objects[i].javaID)
                    return false;
            return true;
        }
    };
    const auto seen = [] {
        Seen s;
        s.objects = AM_AppStore::objects();
        // The range covers the preset's 800, the shared 801, the 802 that another writer also
        // uses, and 803, which no entry has until the first one is moved to it; the answer for an
        // ID not found is thus compared too.
        for (int id = 800; id <= 803; ++id)
            s.javaUids << AM_AppStore::javaUid(id);
        return s;
    };
    const QString file = tree.path("/etc/am.ini");
    AM_JavaAppRegistryEntry third;
    third.javaID = 802;
    third.name = "Third";
    // Each step makes a change through the registry and tells whether it succeeded. The order
    // matters: the entries are captured by reference, so the uid an add fills in is the one a
    // later change or removal uses.
    const std::function<bool()> steps[] = {
        [&] { return registry->addApplicationEntry(first) == 0; },
        [&] {
            tree.setState("launcher", "written", 1);
            return registry->addApplicationEntry(native) == 0;
        },
        [&] {
            // Another writer adds an entry of ID 802 to what this process last wrote.
            QByteArray text = PhoneTree::readFile(file);
            // The newline in the search text ties the match to the start of a line, so a longer
            // key that ends in "uids" is not taken. The search for the line's end starts one
            // further on, past that same newline.
            const qsizetype uids = text.indexOf("\nuids=");
            const qsizetype uidsEnd = text.indexOf('\n', uids + 1);
            if (uids < 0 || uidsEnd < 0)
                return false;
            // Inserted before the line break, the name becomes the last of the list: "uids=a, b"
            // turns into "uids=a, b, outside".
            text.insert(uidsEnd, ", outside");
            // The section name appears a second time in the file; the entry counts only if both
            // [app] sections are read as one, which the checks after the loop confirm.
            text += "\n[app]\noutside\\type=2\noutside\\javaID=802\n";
            // The text is written beside the store and then renamed over it, so the store changes
            // in one step and gets a new inode. The C rename() is used because QFile::rename()
            // refuses to replace an existing file.
            if (!PhoneTree::writeFile(file + ".outside", text) ||
                ::rename(QFile::encodeName(file + ".outside").constData(), QFile::encodeName(file).constData()) != 0)
                return false;
            // This add follows directly on the foreign write and must build on the new file: had
            // it written back what the process knew before, "outside" would be lost.
            return registry->addApplicationEntry(third) == 0;
        },
        [&] { return registry->addApplicationEntry(second) == 0; },
        [&] {
            first.javaID = 803;  // moved to another ID: the second entry is now the one of 801
            return registry->modifyApplicationEntry(first) == 0;
        },
        [&] { return registry->removeApplicationEntry(presetEntry) == 0; },
        [&] { return registry->removeApplicationEntry(second) == 0; },
    };
    for (size_t step = 0; step < std::size(steps); ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(steps[step]());
        // Taken before the file is replaced, so these are the answers the process gives after its
        // own write. The copy below then has the same bytes but is a different file, and the
        // second snapshot must equal the first.
        const Seen after = seen();
        ASSERT_TRUE(PhoneTree::replaceWithCopy(file));
        EXPECT_TRUE(after == seen());
    }
    EXPECT_EQ(AM_AppStore::javaUid(803), first.uid);
    // Both "outside" and the third entry have ID 802; "outside" was listed earlier and is the one
    // found.
    EXPECT_EQ(AM_AppStore::javaUid(802), QString("outside"));
    // Six entries were stored in all: the preset, the first, the native, "outside", the third and
    // the second. The preset and the second were removed, which leaves four.
    EXPECT_EQ(AM_AppStore::count(), 4);
    AM_AppRegistryImpl::deleteInstance();
}

// An entry reads back as it was written, also once its fields are modified to
// what a read of no value gives; the store then keeps no value for those.
TEST(AppRegistry, AnEntryReadsBackAsWrittenWhateverItsFieldsHold)
{
    PhoneTree tree;
    AM_AppRegistryImpl* registry = AM_AppRegistryImpl::getInstance();
    ASSERT_NE(registry, nullptr);
    AM_JavaAppRegistryEntry set;
    set.bigIcon = "big.png";
    set.smallIcon = "small.png";
    set.aniIcon = "ani.gif";
    set.svgIcon = "icon.svg";
    set.appId = QUuid::createUuid();
    set.directory = "/diska/.system/java/DownloadApps/MIDlet00501";
    set.name = "Game";
    set.extraText = "more";
    set.isLockEnabled = true;
    set.isShared = true;
    set.isErasable = true;
    set.parentFolderUid = "folder";
    set.folderValue = 3;
    set.firstList = {"a", "b"};
    set.secondList = {"c"};
    set.isPreloaded = true;
    set.device = AM_Global::PhoneMemory;
    set.javaID = 501;
    set.size = 1234;
    // The counterpart of the entry above: its strings and lists stay as constructed, while the
    // flags and numbers are set explicitly. The device and the Java ID are the same in both.
    AM_JavaAppRegistryEntry cleared;
    cleared.isLockEnabled = cleared.isShared = cleared.isErasable = cleared.isPreloaded = false;
    cleared.folderValue = 0;
    cleared.device = AM_Global::PhoneMemory;
    cleared.javaID = 501;
    cleared.size = 0;
    // Compares the fields that are set above; the uid is left out because the entry is looked up
    // by it. A field added to the entry has to be added here too, or its loss would go unnoticed.
    const auto same = [](const AM_JavaAppRegistryEntry& a, const AM_JavaAppRegistryEntry& b) {
        return a.bigIcon == b.bigIcon && a.smallIcon == b.smallIcon && a.aniIcon == b.aniIcon &&
               a.svgIcon == b.svgIcon && a.appId == b.appId && a.directory == b.directory && a.name == b.name &&
               a.extraText == b.extraText && a.isLockEnabled == b.isLockEnabled && a.isShared == b.isShared &&
               a.isErasable == b.isErasable && a.parentFolderUid == b.parentFolderUid &&
               a.folderValue == b.folderValue && a.firstList == b.firstList && a.secondList == b.secondList &&
               a.isPreloaded == b.isPreloaded && a.device == b.device && a.javaID == b.javaID && a.size == b.size;
    };
    ASSERT_EQ(registry->addApplicationEntry(set), 0);  // gives the uid and the application ID
    // Copied after the add, which assigns both: the uid makes the second change hit the same
    // entry, and the application ID is among the compared fields.
    cleared.uid = set.uid;
    cleared.appId = set.appId;
    // The filled entry is written first, so the cleared one has to take away values that are
    // already in the file.
    for (const AM_JavaAppRegistryEntry* written : {&set, &cleared}) {
        SCOPED_TRACE(written == &set ? "set" : "cleared");
        // The change takes a non-const reference while the loop holds const pointers. The cast is
        // allowed because neither entry was itself declared const.
        ASSERT_EQ(registry->modifyApplicationEntry(*const_cast<AM_JavaAppRegistryEntry*>(written)), 0);
        // Read from the file again: another file under its name.
        const QString file = tree.path("/etc/am.ini");
        ASSERT_TRUE(PhoneTree::replaceWithCopy(file));
        AM_JavaAppRegistryEntry read;
        ASSERT_EQ(registry->getAppRegistryEntry(set.uid, read), 0);
        EXPECT_TRUE(same(read, *written));
    }
    // Opened after the last change, this reader sees the file as the cleared entry left it,
    // without going through the registry. An entry's fields are stored under "app/<uid>/<field>".
    const QSettings file(tree.path("/etc/am.ini"), QSettings::IniFormat);
    for (const char* field : {"bigIcon", "aniIcon", "name", "extraText", "isLockEnabled", "isShared",
                              "isPreloaded", "folderValue", "firstList"})
        EXPECT_FALSE(file.contains("app/" + set.uid + "/" + field)) << field;
    AM_AppRegistryImpl::deleteInstance();
}

// A store that cannot be written must show as result 1 from both an add and a removal, and not as
// a success held only in memory.
TEST(AppRegistry, AnEntryThatCannotBeStoredIsAFailedOperation)
{
    PhoneTree tree;
    AM_AppRegistryImpl* registry = AM_AppRegistryImpl::getInstance();
    ASSERT_NE(registry, nullptr);
    AM_JavaAppRegistryEntry kept;
    kept.javaID = 1;
    kept.name = "Kept";
    ASSERT_EQ(registry->addApplicationEntry(kept), 0);
    // A directory in the store's place: no write can replace it.
    const QString file = tree.path("/etc/am.ini");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    AM_JavaAppRegistryEntry added;
    added.name = "Lost";
    EXPECT_EQ(registry->addApplicationEntry(added), 1);
    // Copied into the plain entry type, which still carries the uid that the removal goes by.
    AM_AppRegistryEntry gone = kept;
    EXPECT_EQ(registry->removeApplicationEntry(gone), 1) << "the entry is not there any more either";
    AM_AppRegistryImpl::deleteInstance();
}

TEST(AppRegistry, CallsAreKeptInTheProcessAndWrittenWithTheNextChange)
{
    PhoneTree tree;
    AM_AppRegistryImpl* registry = AM_AppRegistryImpl::getInstance();
    ASSERT_NE(registry, nullptr);
    AM_JavaAppRegistryEntry entry;
    entry.name = "Game";
    ASSERT_EQ(registry->addApplicationEntry(entry), 0);
    // The add above has recorded a call of its own; the list is emptied so that it starts with the
    // lookup.
    AM_AppStore::clearCalls();
    const QByteArray before = PhoneTree::readFile(tree.path("/etc/am.ini"));
    AM_JavaAppRegistryEntry read;
    ASSERT_EQ(registry->getAppRegistryEntry(entry.uid, read), 0);
    EXPECT_EQ(read.name, QString("Game"));
    EXPECT_EQ(PhoneTree::readFile(tree.path("/etc/am.ini")), before) << "a lookup writes nothing";
    EXPECT_EQ(AM_AppStore::calls(), QStringList{"get " + entry.uid});

    // The change writes the file, and the lookup held back until now goes out with it, in the
    // order of the calls.
    ASSERT_EQ(registry->modifyApplicationEntry(entry), 0);
    QSettings reader(tree.path("/etc/am.ini"), QSettings::IniFormat);
    EXPECT_EQ(reader.value("calls").toStringList(), (QStringList{"get " + entry.uid, "modify " + entry.uid}));
    // Writing the calls to the file does not empty the list kept in the process.
    EXPECT_EQ(AM_AppStore::calls(), (QStringList{"get " + entry.uid, "modify " + entry.uid}));
    AM_AppRegistryImpl::deleteInstance();
}

}  // namespace
