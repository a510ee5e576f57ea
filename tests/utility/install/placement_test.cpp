// Placing a suite's JAR, JAD and icons during an install, the user's cancel
// on the progress dialog, and the rollback steps that put things back.
#include "ManagerFixture.h"
#include "OutputCapture.h"
#include "PhoneTree.h"
#include "ScriptedUser.h"

#include "install/J2ME_VEXU_Manager.h"
#include "platform/J2ME_VEXU_Device.h"
#include "suite/J2ME_VEXU_MidletSuite.h"

#include "ZProgressDlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace {

// The one MIDlet has an empty icon field, so a suite built from these lines alone gives
// moveSuiteFiles no icon to extract. Files then holds just the JAR and, if there is one, the JAD.
const QByteArray kSuiteLines = "MIDlet-Jar-URL: http://h/game.jar\nMIDlet-1: Game, , a.Game\n";

QString phoneRoot()
{
    return J2ME_VEXU_GetDeviceRoot(AM_Global::PhoneMemory);
}

QString cardRoot()
{
    return J2ME_VEXU_GetDeviceRoot(AM_Global::MemoryCard1);
}

// A manager for suite 512 on `device`, its suite home set as the install sets it.
std::unique_ptr<J2ME_VEXU_Manager> managerFor(const SourceSuite& source, AM_Global::Device device)
{
    // The manager takes the paths as they stand at this call, so a test writes the source, and
    // renames it where needed, before it calls here.
    auto m = std::make_unique<J2ME_VEXU_Manager>(source.jarPath, source.jadPath, QString(), QString(), device);
    m->suiteId = 512;
    // The directory name is the suite ID padded to five digits, so 512 becomes MIDlet00512. The
    // two assignments must agree, because the rollback test expects a sibling directory named
    // MIDlet00512_kept.
    m->suiteHome = m->javaHome + "/DownloadApps/MIDlet00512";
    return m;
}

// Every path under `root` whose name is exactly `name`.
QStringList findNamed(const QString& root, const QString& name)
{
    QStringList found;
    // Hidden entries count too, and a directory of that name is a match as much as a file. Links
    // to directories are not followed, so the search stays within the root.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName() == name)
            found << it.filePath();
    }
    return found;
}

// Checks the choice between move and copy in both directions, then runs the rollback on the
// result. The jarMoved and jadMoved flags are the link between the two calls: moveSuiteFiles sets
// them, and moveBackJarJad goes by them and clears them.
TEST(MoveSuiteFiles, ASourceOnTheTargetDeviceIsMovedAnyOtherCopied)
{
    struct Case {
        const char* name;
        // A function pointer, not a path, so that the root is asked for inside the loop, once the
        // case's own PhoneTree stands.
        QString (*sourceRoot)();
        const char* under;
        AM_Global::Device device;
        bool moved;
    };
    const Case cases[] = {
        {"phone file to the phone", phoneRoot, "/mystuff", AM_Global::PhoneMemory, true},
        {"phone file to the card", phoneRoot, "/mystuff", AM_Global::MemoryCard1, false},
        {"card file to the card", cardRoot, "/games", AM_Global::MemoryCard1, true},
        {"card file to the phone", cardRoot, "/games", AM_Global::PhoneMemory, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        // The first descriptor becomes the JAR's manifest, the second the JAD. A source given only
        // the first has no JAD.
        SourceSuite source(descriptor("Game", "1.0", kSuiteLines), descriptor("Game", "1.0", kSuiteLines));
        ASSERT_TRUE(source.write(c.sourceRoot() + c.under));
        // Read before the call, since a move leaves nothing at the source path to compare with
        // later.
        const QByteArray jar = PhoneTree::readFile(source.jarPath);
        auto m = managerFor(source, c.device);
        J2ME_VEXU_MidletSuite suite(source.jarPath, source.jadPath);

        // The progress flag is 1 although no dialog is passed, so the call has to cope with a null
        // dialog.
        ASSERT_EQ(m->moveSuiteFiles(suite, nullptr, 1, 0), 0);
        EXPECT_EQ(m->installedJarPath, m->suiteHome + "/Files/game.jar");
        EXPECT_EQ(m->installedJadPath, m->suiteHome + "/Files/game.jad");
        EXPECT_EQ(PhoneTree::readFile(m->installedJarPath), jar);
        EXPECT_EQ(PhoneTree::readFile(m->installedJadPath), source.jad);
        EXPECT_EQ(m->jarMoved, c.moved);
        EXPECT_EQ(m->jadMoved, c.moved);
        // A move empties the source path and a copy leaves it filled, so existence at the source
        // is the exact opposite of the moved flag.
        EXPECT_EQ(QFileInfo::exists(source.jarPath), !c.moved);
        EXPECT_EQ(QFileInfo::exists(source.jadPath), !c.moved);

        // The rollback brings moved files back; copies stay with the suite home.
        EXPECT_EQ(m->moveBackJarJad(), 0);
        EXPECT_FALSE(m->jarMoved);
        EXPECT_FALSE(m->jadMoved);
        // Holds in both kinds of case: a moved file has come back with its bytes unchanged, and a
        // copied one never left.
        EXPECT_EQ(PhoneTree::readFile(source.jarPath), jar);
        EXPECT_EQ(PhoneTree::readFile(source.jadPath), source.jad);
        // The path string outlives the rollback. After a move nothing is left at it; after a copy
        // the installed file is still there.
        EXPECT_EQ(QFileInfo::exists(m->installedJarPath), !c.moved);
    }
}

TEST(MoveSuiteFiles, WithoutAJadOnlyTheJarIsPlaced)
{
    PhoneTree tree;
    SourceSuite source(descriptor("Game", "1.0", kSuiteLines));
    ASSERT_TRUE(source.write(phoneRoot() + "/mystuff"));
    auto m = managerFor(source, AM_Global::PhoneMemory);
    J2ME_VEXU_MidletSuite suite(source.jarPath, QString());
    ASSERT_EQ(m->moveSuiteFiles(suite, nullptr, 0, 0), 0);
    // An empty installed path is how the manager shows that there was no JAD. The flag alone would
    // not tell, as it is also false after a copy.
    EXPECT_TRUE(m->installedJadPath.isEmpty());
    EXPECT_TRUE(m->jarMoved);
    EXPECT_FALSE(m->jadMoved);
    EXPECT_EQ(QDir(m->suiteHome + "/Files").entryList(QDir::Files), QStringList{"game.jar"});
}

// The file names hold what a shell would act on: spaces, quotes, a command substitution, a
// semicolon, a line break and a leading dash. They must come through both the install and the
// rollback as plain names, for a move (phone) and for a copy (card).
TEST(MoveSuiteFiles, NoCharacterOfAFileNameChangesTheCommand)
{
    // If a shell ever expanded this name, the substitution would create a file called X, which the
    // search at the end of the loop would find.
    const QString hostile = "a b'$(touch X);";
    for (AM_Global::Device device : {AM_Global::PhoneMemory, AM_Global::MemoryCard1}) {
        SCOPED_TRACE(device);
        PhoneTree tree;
        const QDir cwd = QDir::current();
        // A relative "touch X" writes to the current directory. With that set to the tree's root,
        // the stray file would land where findNamed looks.
        ASSERT_TRUE(QDir::setCurrent(tree.root()));
        SourceSuite source(descriptor("Game", "1.0", kSuiteLines), descriptor("Game", "1.0", kSuiteLines));
        // A directory with a line break and a "$" and names that start like options.
        ASSERT_TRUE(source.write(phoneRoot() + "/my\nstuff $HOME", hostile));
        // The JAD gets a name of its own that starts with "-n", so a tool given the bare name
        // would read it as an option. It also has an unpaired single and double quote.
        const QString jad = phoneRoot() + "/my\nstuff $HOME/-n '\"x\".jad";
        ASSERT_TRUE(QFile::rename(source.jadPath, jad));
        // The source must follow the rename, because managerFor, the suite and the later
        // comparison all read jadPath.
        source.jadPath = jad;
        const QByteArray jar = PhoneTree::readFile(source.jarPath);
        auto m = managerFor(source, device);
        J2ME_VEXU_MidletSuite suite(source.jarPath, source.jadPath);

        // EXPECT and not ASSERT: a failed ASSERT would return at once and leave the process in a
        // directory of this test's tree.
        EXPECT_EQ(m->moveSuiteFiles(suite, nullptr, 0, 0), 0);
        QDir::setCurrent(cwd.path());
        EXPECT_EQ(m->installedJarPath, m->suiteHome + "/Files/" + hostile + ".jar");
        EXPECT_EQ(PhoneTree::readFile(m->installedJarPath), jar);
        EXPECT_EQ(PhoneTree::readFile(m->installedJadPath), source.jad);
        EXPECT_EQ(m->jarMoved, device == AM_Global::PhoneMemory);
        // On the card case both flags are false, and the rollback then has nothing to move and
        // still returns 0.
        EXPECT_EQ(m->moveBackJarJad(), 0);
        EXPECT_EQ(PhoneTree::readFile(source.jarPath), jar);
        // Searched after the rollback, so that one check covers the commands of both directions.
        EXPECT_EQ(findNamed(tree.root(), "X"), QStringList());
    }
}

// An extracted icon is named for its role, MIDlet-N or suiteicon, plus the extension of the
// entry's file name. The cases also settle which descriptor the icon comes from when the JAD and
// the manifest differ.
TEST(MoveSuiteFiles, IconsComeOutOfTheJarWithTheirFileNamesExtension)
{
    // "icons.v2/one" has its only dot in the directory part. It must give MIDlet-1 without an
    // extension, not something like "MIDlet-1.v2/one".
    const QList<QPair<QByteArray, QByteArray>> entries = {
        {"icons/app.png", "suite icon"}, {"icons.v2/one", "one"}, {"three.gif", "three"}, {"plain", "plain"}};
    struct Case {
        const char* name;
        QByteArray jad;       // empty: no JAD
        QByteArray manifest;  // extra lines
        QStringList files;    // in Files, besides the JAR and JAD
        QString suiteIcon;    // file name, empty: none
    };
    // In the first case "/three.gif" is found as entry three.gif, so the leading slash does not
    // count, and it becomes MIDlet-3.gif. MIDlet-2 has an empty icon field and gets no file, and
    // its number is not reused. In the second case the JAD's "plain" and three.gif win over the
    // manifest's app.png and icons.v2/one.
    const Case cases[] = {
        {"manifest alone", {},
         "MIDlet-Icon: /icons/app.png\nMIDlet-1: One, icons.v2/one, a.One\nMIDlet-2: Two, , a.Two\n"
         "MIDlet-3: Three, /three.gif, a.Three\n",
         {"MIDlet-1", "MIDlet-3.gif", "suiteicon.png"}, "suiteicon.png"},
        {"the JAD's icon and MIDlets first", "MIDlet-Icon: plain\nMIDlet-1: One, three.gif, a.One\n",
         "MIDlet-Icon: /icons/app.png\nMIDlet-1: One, icons.v2/one, a.One\n", {"MIDlet-1.gif", "suiteicon"},
         "suiteicon"},
        {"a JAD without icon or MIDlets leaves both to the manifest", "MIDlet-Description: d\n",
         "MIDlet-Icon: /icons/app.png\nMIDlet-1: One, icons.v2/one, a.One\n", {"MIDlet-1", "suiteicon.png"},
         "suiteicon.png"},
        {"an icon the JAR lacks makes no file", {}, "MIDlet-Icon: missing.png\nMIDlet-1: One, gone.png, a.One\n",
         {}, "suiteicon.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        SourceSuite source(descriptor("Game", "1.0", c.manifest),
                           c.jad.isEmpty() ? QByteArray() : descriptor("Game", "1.0", c.jad), entries);
        // The source lies on the card and the target is the phone, so the suite is copied and the
        // icons come from a JAR that stays where it was.
        ASSERT_TRUE(source.write(cardRoot() + "/games"));
        auto m = managerFor(source, AM_Global::PhoneMemory);
        J2ME_VEXU_MidletSuite suite(source.jarPath, source.jadPath);
        ASSERT_EQ(m->moveSuiteFiles(suite, nullptr, 0, 0), 0);
        // Directories are listed as well, so an extraction that kept the entry's "icons" directory
        // would show up as an extra name. The listing is sorted by name, which fixes the order of
        // the expected lists.
        QStringList files = QDir(m->suiteHome + "/Files").entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        files.removeAll("game.jar");
        files.removeAll("game.jad");
        EXPECT_EQ(files, c.files);
        // The path is derived from the descriptor, not from what was written: in the last case it
        // names suiteicon.png although the JAR has no such entry and no file is made.
        EXPECT_EQ(m->suiteIconPath, m->suiteHome + "/Files/" + c.suiteIcon);
        if (files.contains("suiteicon.png")) {
            EXPECT_EQ(PhoneTree::readFile(m->suiteHome + "/Files/suiteicon.png"), QByteArray("suite icon"));
        }
        // In each case where this bare name appears it came from icons.v2/one, so the bytes show
        // that the right entry was taken.
        if (files.contains("MIDlet-1")) {
            EXPECT_EQ(PhoneTree::readFile(m->suiteHome + "/Files/MIDlet-1"), QByteArray("one"));
        }
    }
}

// The user presses cancel at a given progress value and then answers a confirmation question. Yes
// ends the call with 902 and leaves the files as they are at that moment; No lets the placing run
// to its end.
TEST(MoveSuiteFiles, CancelOnTheProgressDialog)
{
    struct Case {
        const char* name;
        int progressFlag;
        int updateWording;
        int cancelAt;  // progress at which the user cancels
        int answer;    // to the question: 1 Yes
        int result;
        const char* header;
        int progressAfter;  // the dialog's progress when the call returns
        bool jarPlaced;
    };
    // With the flag at 1 the progress passes 5 before the JAR is placed and 9 after it, and ends
    // at 14. A yes at 9 therefore finds the JAR installed, and a yes at 5 does not. With the flag
    // at 0 the dialog stays at 0 but the cancel is still noticed. Wording 1 gives the update
    // header, while 0 and 2 give the install one.
    const Case cases[] = {
        {"yes after the JAR", 1, 0, 9, 1, 902, "Install Cancel", 9, true},
        {"yes at the start, update wording", 1, 1, 5, 1, 902, "Update Cancel", 5, false},
        {"no: the install goes on", 1, 0, 5, 0, 0, "Install Cancel", 14, true},
        {"not advanced, still asked", 0, 2, 0, 1, 902, "Install Cancel", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        // The name has a two-byte UTF-8 character, so the question's text shows whether the name
        // was decoded as UTF-8 on its way to the dialog.
        SourceSuite source(descriptor("Caf\xc3\xa9", "1.0", kSuiteLines));
        ASSERT_TRUE(source.write(phoneRoot() + "/mystuff"));
        auto m = managerFor(source, AM_Global::PhoneMemory);
        J2ME_VEXU_MidletSuite suite(source.jarPath, QString());
        ScriptedUser user;
        user.cancelProgressAt(c.cancelAt).answer(c.answer, c.header);
        ZProgressDlg dialog("Installing", "Game", 20);
        EXPECT_EQ(m->moveSuiteFiles(suite, &dialog, c.progressFlag, c.updateWording), c.result);
        EXPECT_EQ(dialog.progress(), c.progressAfter);
        EXPECT_EQ(QFileInfo::exists(m->installedJarPath), c.jarPlaced);
        // Exactly one question per run: after a No the later steps must not ask again about the
        // same key press.
        ASSERT_EQ(user.transcript().size(), 1);
        const ZDialogInfo& question = user.transcript().first().info;
        EXPECT_EQ(question.type, 0);
        EXPECT_EQ(question.leftKey, "Yes");
        EXPECT_EQ(question.rightKey, "No");
        EXPECT_TRUE(question.text.contains(QString::fromUtf8("for: Caf\xc3\xa9.")));
        // A No has to take the cancel back. If the dialog still counted as cancelled, the next
        // look at it would stop the install the user wanted to keep.
        if (c.answer != 1) {
            EXPECT_FALSE(dialog.wasCancelled());
            EXPECT_TRUE(dialog.isVisible());
        }
        // A confirmed cancel undoes nothing itself: the rollback brings the JAR back.
        EXPECT_EQ(m->moveBackJarJad(), 0);
        // True for the early cancel as well, where the JAR had not left its place and the rollback
        // had nothing to do.
        EXPECT_TRUE(QFileInfo::exists(source.jarPath));
    }
}

// Each failure returns -2 and cleans up nothing by itself. What was placed before the failure
// stays, with its flag set, so that moveBackJarJad can deal with it.
TEST(MoveSuiteFiles, Failures)
{
    ScriptedUser user;
    {
        SCOPED_TRACE("no suite home can be made");
        PhoneTree tree;
        SourceSuite source(descriptor("Game", "1.0", kSuiteLines));
        ASSERT_TRUE(source.write(phoneRoot() + "/mystuff"));
        auto m = managerFor(source, AM_Global::PhoneMemory);
        // A plain file where the DownloadApps directory belongs makes it impossible to create any
        // suite home below it.
        ASSERT_TRUE(PhoneTree::writeFile(m->javaHome + "/DownloadApps", "a file"));
        J2ME_VEXU_MidletSuite suite(source.jarPath, QString());
        EXPECT_EQ(m->moveSuiteFiles(suite, nullptr, 0, 0), -2);
    }
    // The JAR and the JAD are placed at once. Whichever is gone, the log names
    // it, and the one moved beside it is recorded, so that the rollback puts
    // it back.
    for (const bool jarGone : {false, true}) {
        SCOPED_TRACE(jarGone ? "the JAR is gone" : "the JAD is gone");
        PhoneTree tree;
        SourceSuite source(descriptor("Game", "1.0", kSuiteLines), descriptor("Game", "1.0", kSuiteLines));
        ASSERT_TRUE(source.write(phoneRoot() + "/mystuff"));
        // Built while both files still exist. One is removed only afterwards, so the call meets a
        // file that vanished between the reading of the suite and the placing.
        J2ME_VEXU_MidletSuite suite(source.jarPath, source.jadPath);
        auto m = managerFor(source, AM_Global::PhoneMemory);
        const QString gone = jarGone ? source.jarPath : source.jadPath;
        const QString kept = jarGone ? source.jadPath : source.jarPath;
        const QByteArray keptBytes = PhoneTree::readFile(kept);
        ASSERT_TRUE(QFile::remove(gone));
        LogCapture log;
        EXPECT_EQ(m->moveSuiteFiles(suite, nullptr, 0, 0), -2);
        // Both installed paths are set even when one placing fails; the expected log line below
        // uses the path of the file that never arrived.
        const QString keptInstalled = jarGone ? m->installedJadPath : m->installedJarPath;
        EXPECT_TRUE(log.contains("Error while moving or copying " + gone + " to " +
                                 (jarGone ? m->installedJarPath : m->installedJadPath) + "!"))
            << log.text().constData();
        // With the JAR gone, jarMoved is false and jadMoved true, and the other way round. One
        // shared flag could not tell the rollback which file to fetch.
        EXPECT_EQ(m->jarMoved, !jarGone);
        EXPECT_EQ(m->jadMoved, jarGone);
        // What was placed stays for the rollback, which puts it back.
        EXPECT_TRUE(QFileInfo::exists(keptInstalled));
        EXPECT_EQ(m->moveBackJarJad(), 0);
        EXPECT_EQ(PhoneTree::readFile(kept), keptBytes);
        EXPECT_FALSE(QFileInfo::exists(keptInstalled));
    }
    {
        SCOPED_TRACE("an icon cannot be written");
        PhoneTree tree;
        SourceSuite source(descriptor("Game", "1.0", "MIDlet-Icon: i.png\n" + kSuiteLines), QByteArray(),
                           {{"i.png", "icon"}});
        ASSERT_TRUE(source.write(phoneRoot() + "/mystuff"));
        auto m = managerFor(source, AM_Global::PhoneMemory);
        // A directory with something in it sits at the icon's target name. It can be neither
        // overwritten as a file nor removed as an empty directory, so writing the icon fails.
        ASSERT_TRUE(QDir().mkpath(m->suiteHome + "/Files/suiteicon.png/x"));
        J2ME_VEXU_MidletSuite suite(source.jarPath, QString());
        EXPECT_EQ(m->moveSuiteFiles(suite, nullptr, 0, 0), -2);
        // The JAR is placed before the icons are extracted, so it is already there when the icon
        // fails.
        EXPECT_TRUE(QFileInfo::exists(m->installedJarPath));
    }
}

// Follows the files through each fallback of the rollback: kept beside the suite home when they
// cannot go back, fetched from there by a later call, and copied when only the move fails.
TEST(MoveBackJarJad, AFailedMoveIsCopiedBackOrKeptOutsideTheSuiteHome)
{
    PhoneTree tree;
    SourceSuite source(descriptor("Game", "1.0", kSuiteLines), descriptor("Game", "1.0", kSuiteLines));
    ASSERT_TRUE(source.write(phoneRoot() + "/mystuff"));
    const QByteArray jar = PhoneTree::readFile(source.jarPath);
    auto m = managerFor(source, AM_Global::PhoneMemory);
    J2ME_VEXU_MidletSuite suite(source.jarPath, source.jadPath);
    ASSERT_EQ(m->moveSuiteFiles(suite, nullptr, 0, 0), 0);
    ASSERT_TRUE(m->jarMoved);

    // The user's folder is gone: neither a move nor a copy can put the files back.
    ASSERT_TRUE(QDir(phoneRoot() + "/mystuff").removeRecursively());
    LogCapture log;
    // Both log lines are expected, so a JAR that cannot go back does not keep the JAD from being
    // tried.
    EXPECT_EQ(m->moveBackJarJad(), -2);
    EXPECT_TRUE(log.contains("Error while move back jar file!"));
    EXPECT_TRUE(log.contains("Error while move back jad file!"));
    // The flags stay set because the files are still not home; a later call relies on them to try
    // again.
    EXPECT_TRUE(m->jarMoved);
    EXPECT_TRUE(m->jadMoved);
    const QString keptDir = m->javaHome + "/DownloadApps/MIDlet00512_kept/";
    // The installed paths now point into the kept directory. Without that the second call would
    // look in the suite home, which is about to be removed.
    EXPECT_EQ(m->installedJarPath, keptDir + "game.jar");
    EXPECT_EQ(m->installedJadPath, keptDir + "game.jad");
    // The rollback removes the suite home; the user's files survive it.
    m->backupDir.clear();
    // With no backup named, this call still removes the suite home. That is why the kept directory
    // has to be its sibling and not lie inside it.
    m->restoreBackupDir();
    EXPECT_FALSE(QFileInfo::exists(m->suiteHome));
    EXPECT_EQ(PhoneTree::readFile(keptDir + "game.jar"), jar);
    EXPECT_EQ(PhoneTree::readFile(keptDir + "game.jad"), source.jad);

    // Once the folder is back, a second call brings them home.
    ASSERT_TRUE(QDir().mkpath(phoneRoot() + "/mystuff"));
    // The same manager is used again, since the kept paths and the flags live only in it.
    EXPECT_EQ(m->moveBackJarJad(), 0);
    EXPECT_EQ(PhoneTree::readFile(source.jarPath), jar);
    EXPECT_EQ(PhoneTree::readFile(source.jadPath), source.jad);
    EXPECT_FALSE(m->jarMoved);
    EXPECT_FALSE(m->jadMoved);

    // With the move tool failing, the copy brings the file back.
    SourceSuite second(descriptor("Game", "1.0", kSuiteLines));
    ASSERT_TRUE(second.write(phoneRoot() + "/other"));
    auto n = managerFor(second, AM_Global::PhoneMemory);
    J2ME_VEXU_MidletSuite secondSuite(second.jarPath, QString());
    ASSERT_EQ(n->moveSuiteFiles(secondSuite, nullptr, 0, 0), 0);
    // Put in place only after the suite was moved in, so that the install itself still ran with
    // the real tool.
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/fakebin/mv"), "#!/bin/sh\nexit 1\n"));
    ASSERT_TRUE(QFile::setPermissions(tree.path("/fakebin/mv"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The fake directory comes first in PATH and shadows mv alone; other tools are still found in
    // the directories after it.
    tree.setEnv("PATH", tree.path("/fakebin") + ":" + qEnvironmentVariable("PATH"));
    EXPECT_EQ(n->moveBackJarJad(), 0);
    EXPECT_FALSE(n->jarMoved);
    // The copy leaves the installed file where it was, so both can be read and compared here,
    // unlike after a move.
    EXPECT_EQ(PhoneTree::readFile(second.jarPath), PhoneTree::readFile(n->installedJarPath));
}

// The rollback of an update removes the new suite home and gives the "_bak" directory its old name
// back. Each directory holds a registry.txt with a different text, which tells afterwards whose
// directory ended up where.
TEST(RestoreBackupDir, TheReplacedSuitesDirectoryComesBack)
{
    struct Case {
        const char* name;
        const char* backup;   // below DownloadApps
        bool backupExists;
        bool oldNameTaken;    // a directory by the backup's own name is still there
        int result;
    };
    // The new home is MIDlet00512. With MIDlet00512_bak the restored name is that same path, so
    // the home must go first. With MIDlet00517_bak the two paths differ. The last three cases fail
    // with -2, but the new home is removed in them too.
    const Case cases[] = {
        {"same ID: the new home makes way", "MIDlet00512_bak", true, false, 0},
        {"another ID", "MIDlet00517_bak", true, false, 0},
        {"no backup", "MIDlet00517_bak", false, false, -2},
        {"the old name is taken: nothing is nested", "MIDlet00517_bak", true, true, -2},
        {"not a backup name", "MIDlet00517", true, false, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        J2ME_VEXU_Manager m("/src/game.jar", QString(), QString(), QString(), AM_Global::PhoneMemory);
        const QString apps = m.javaHome + "/DownloadApps/";
        m.suiteHome = apps + "MIDlet00512";
        m.backupDir = apps + c.backup;
        ASSERT_TRUE(PhoneTree::writeFile(m.suiteHome + "/registry.txt", "new"));
        if (c.backupExists) {
            ASSERT_TRUE(PhoneTree::writeFile(m.backupDir + "/registry.txt", "old"));
        }
        // The suffix is cut only at the end of the path. For the case without "_bak" the old name
        // therefore equals the backup directory itself.
        const QString oldName = QString(m.backupDir).remove(QRegularExpression("_bak$"));
        if (c.oldNameTaken) {
            ASSERT_TRUE(PhoneTree::writeFile(oldName + "/registry.txt", "other"));
        }
        LogCapture log;
        EXPECT_EQ(m.restoreBackupDir(), c.result);
        EXPECT_EQ(log.contains("Error while restoring backup dir!"), c.result != 0);
        // Left out for the same ID, where the restored directory stands at the suite home's path
        // and its registry.txt is rightly there.
        if (QString(c.backup) != "MIDlet00512_bak") {
            EXPECT_FALSE(QFileInfo::exists(m.suiteHome + "/registry.txt"));
        }
        if (c.result == 0) {
            EXPECT_EQ(PhoneTree::readFile(oldName + "/registry.txt"), QByteArray("old"));
            EXPECT_FALSE(QFileInfo::exists(m.backupDir));
        }
        if (c.oldNameTaken) {
            EXPECT_EQ(PhoneTree::readFile(oldName + "/registry.txt"), QByteArray("other"));
            // Moving a directory onto an existing one would put it inside. MIDlet00517_bak would
            // then be listed here as a second entry.
            EXPECT_EQ(QDir(oldName).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"registry.txt"});
        }
    }
}

}  // namespace
