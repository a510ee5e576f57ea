// The interactive install end to end on a sandbox phone tree, with the test
// push daemon and the scripted user: the files, index lines, records and
// dialogs of new installs and updates.
#include "InstallScenario.h"
#include "PhoneTree.h"
#include "PushDaemon.h"
#include "ScriptedUser.h"

#include "platform/J2ME_VEXU_Device.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace {

// Used in failure messages, where the headers of the dialogs that did appear show at which
// question the script stopped fitting.
QStringList headersOf(const ScriptedUser& user)
{
    QStringList out;
    for (const ShownDialog& d : user.transcript())
        out << d.info.header;
    return out;
}

// The files of a suite home below it, "<dir>" entries left out.
QStringList filesBelow(const QMap<QString, QByteArray>& snapshot, const QString& home)
{
    QStringList out;
    // QMap walks its keys in order, so the result is sorted by path with capitals before small
    // letters, and expected lists must be written that way. The slash after home keeps a neighbour
    // such as MIDlet00500_bak out.
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it)
        if (it.key().startsWith(home + "/") && it.value() != "<dir>")
            out << it.key().mid(home.size() + 1);
    return out;
}

class InstallFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(daemon.start());
        ASSERT_TRUE(writeUntrustedPolicy(tree.root()));
    }
    QString rel(const QString& path) const { return path.mid(tree.root().size()); }
    QByteArray indexOf(AM_Global::Device d) const
    {
        return PhoneTree::readFile(J2ME_VEXU_GetJavaHome(d) + "/JAMInfo/index");
    }
    // The install and update markers sit under the MIDP home, not under the java home of a device,
    // so an update onto the memory card leaves its marker here too.
    QString marker(const char* name) const { return tree.midpHome() + "/JAMInfo/" + name; }

    ScriptedUser user;
    PhoneTree tree;
    PushDaemon daemon;
};

TEST_F(InstallFlow, NewSuitesSilentAndInteractive)
{
    struct Case {
        const char* name;
        bool withJad;
        bool interactive;
        QStringList push;
        QStringList answers;  // dialogs answered with the left key, in order
        QStringList files;
    };
    const QStringList jarOnly = {"Files/MIDlet-1.png", "Files/game.ap", "Files/game.ii", "Files/game.jar",
                                 "Files/game.ss", "Files/suiteicon.png", "registry.txt"};
    QStringList withJad = jarOnly;
    // Index 3 puts the JAD between game.ii and game.jar, where the sorted list of filesBelow has
    // it.
    withJad.insert(3, "Files/game.jad");
    // Silent rows queue no answers, even with a push entry. Interactively a JAR alone asks first
    // whether to install, while a JAD with a JAR starts with the unsigned notice; the push entry
    // adds the question about charges.
    const Case cases[] = {
        {"JAR alone, silent", false, false, {}, {}, jarOnly},
        {"JAR alone, interactive", false, true, {}, {"Install", "not a signed application"}, jarOnly},
        {"JAD and JAR, silent, push entry", true, false, {"datagram://:5000, a.Game, *"}, {}, withJad},
        {"JAD and JAR, interactive, push entry", true, true, {"datagram://:5000, a.Game, *"},
         {"not a signed application", "Additional Charges"}, withJad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has its own tree, daemon and user, so each one starts on an empty phone and
        // gets id 500.
        PhoneTree fresh;
        PushDaemon daemon;
        ASSERT_TRUE(daemon.start());
        ASSERT_TRUE(writeUntrustedPolicy(fresh.root()));
        ScriptedUser scripted;
        for (const QString& match : c.answers)
            scripted.answer(1, match);
        SampleSuite sample;
        sample.withJad = c.withJad;
        sample.push = c.push;
        ASSERT_TRUE(sample.write(fresh.root() + "/src"));
        const InstallRun r = c.interactive ? installInteractively(sample, AM_Global::PhoneMemory)
                                           : installSilently(sample, AM_Global::PhoneMemory);
        // Registration may still be under way when the install returns; the entries are read only
        // after the daemon is idle.
        daemon.waitUntilIdle();
        ASSERT_EQ(r.result, 0);
        EXPECT_EQ(scripted.pending(), 0) << qPrintable(headersOf(scripted).join(" | "));
        const QString home = fresh.javaHomeFlash() + "/DownloadApps/MIDlet00500";
        EXPECT_EQ(r.suiteId, 500);
        EXPECT_EQ(r.directory, home);
        EXPECT_EQ(r.icon, "Files/suiteicon.png");
        EXPECT_EQ(r.notifyUrl, c.withJad ? "http://h/notify" : "");
        EXPECT_FALSE(r.isUpdate);
        // Snapshot keys are paths below the tree's root with the leading slash kept, so the root
        // is cut off home first. The comparison is exact: an extra file fails the row as a missing
        // one does.
        EXPECT_EQ(filesBelow(snapshotTree(fresh.root()), home.mid(fresh.root().size())), c.files);
        EXPECT_EQ(PhoneTree::readFile(fresh.javaHomeFlash() + "/JAMInfo/index"),
                  "00500||Game||Acme||1.0||" + home.toUtf8() + "||DownloadApps/MIDlet00500/Files/game\n");
        EXPECT_EQ(PhoneTree::readFile(fresh.javaHomeFlash() + "/JAMInfo/maxsuiteid"), "00500");
        // Left for the plug-in, which removes it once the menu entry is made.
        EXPECT_EQ(PhoneTree::readFile(fresh.midpHome() + "/JAMInfo/.installingid"), "00500");
        for (const char* backup : {"index_bak", "maxsuiteid_bak"}) {
            EXPECT_FALSE(QFileInfo::exists(fresh.javaHomeFlash() + "/JAMInfo/" + backup)) << backup;
        }
        const QByteArray registry = PhoneTree::readFile(home + "/registry.txt");
        // Jar-Path must be the first line and name the copy in the suite home, not the JAR the
        // install was given.
        EXPECT_TRUE(registry.startsWith("Jar-Path: " + home.toUtf8() + "/Files/game.jar\n")) << registry.constData();
        EXPECT_TRUE(registry.contains("Is-Trusted: 0\n"));
        EXPECT_TRUE(registry.contains("Domain: Untrusted\n"));
        // A moved JAR would be gone; these sources are outside the device.
        EXPECT_TRUE(QFileInfo::exists(sample.jarPath));
        if (!c.push.isEmpty()) {
            EXPECT_EQ(daemon.entries().value(500), QList<QByteArray>{"a.Game\ndatagram://:5000\n*"});
        }
    }
}

TEST_F(InstallFlow, AnUpdateOnThePhoneKeepsItsIdAndData)
{
    SampleSuite v1;
    v1.push = {"datagram://:5000, a.Game, *"};
    ASSERT_TRUE(v1.write(tree.root() + "/src/v1"));
    const InstallRun first = installSilently(v1, AM_Global::PhoneMemory);
    ASSERT_EQ(first.result, 0);
    // Does the plug-in's part after the first install, so that the update starts without a pending
    // marker.
    QFile::remove(marker(".installingid"));
    // Three kinds of data are planted to see what keeping the data covers: the file under rms and
    // the .db file under Files survive the update, the .txt file under Files does not.
    ASSERT_TRUE(PhoneTree::writeFile(first.directory + "/rms/scores.db", "high scores"));
    ASSERT_TRUE(PhoneTree::writeFile(first.directory + "/Files/extra.db", "kept"));
    ASSERT_TRUE(PhoneTree::writeFile(first.directory + "/Files/readme.txt", "not kept"));

    SampleSuite v2;
    v2.version = "2.0";
    // The port moves from 5000 to 5001, so the daemon's single entry at the end proves that the
    // old registration was replaced and not added to.
    v2.push = {"datagram://:5001, a.Game, *"};
    ASSERT_TRUE(v2.write(tree.root() + "/src/v2"));
    // Same JAR URL: the user is asked whether to keep the data.
    user.answer(1, "not a signed application").answer(1, "Keep Data").answer(1, "Additional Charges");
    // No device is passed, yet the script has no location or folder answer: an update stays on the
    // device that holds the old version.
    const InstallRun r = installInteractively(v2);
    daemon.waitUntilIdle();
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(user.pending(), 0) << qPrintable(headersOf(user).join(" | "));
    EXPECT_TRUE(r.isUpdate);
    EXPECT_EQ(r.suiteId, 500);
    EXPECT_EQ(r.oldSuiteId, 500);
    EXPECT_EQ(r.directory, first.directory);
    EXPECT_EQ(PhoneTree::readFile(r.directory + "/rms/scores.db"), "high scores");
    EXPECT_EQ(PhoneTree::readFile(r.directory + "/Files/extra.db"), "kept");
    EXPECT_FALSE(QFileInfo::exists(r.directory + "/Files/readme.txt"));
    EXPECT_FALSE(QFileInfo::exists(r.directory + "_bak"));
    // One line with version 2.0: the old line was replaced, and since the id is used again,
    // maxsuiteid stays at 00500.
    EXPECT_EQ(indexOf(AM_Global::PhoneMemory),
              "00500||Game||Acme||2.0||" + r.directory.toUtf8() + "||DownloadApps/MIDlet00500/Files/game\n");
    EXPECT_EQ(PhoneTree::readFile(tree.javaHomeFlash() + "/JAMInfo/maxsuiteid"), "00500");
    // The marker holds the old id, a comma and the new one; they are equal here because the suite
    // stayed on its device.
    EXPECT_EQ(PhoneTree::readFile(marker(".updatingid")), "00500,00500");
    EXPECT_EQ(daemon.entries().value(500), QList<QByteArray>{"a.Game\ndatagram://:5001\n*"});
}

TEST_F(InstallFlow, AnUpdateOntoTheCardLeavesNothingOnThePhone)
{
    SampleSuite v1;
    ASSERT_TRUE(v1.write(tree.root() + "/src/v1"));
    const InstallRun first = installSilently(v1, AM_Global::PhoneMemory);
    ASSERT_EQ(first.result, 0);
    QFile::remove(marker(".installingid"));
    ASSERT_TRUE(PhoneTree::writeFile(first.directory + "/rms/scores.db", "high scores"));

    SampleSuite v2;
    v2.version = "2.0";
    ASSERT_TRUE(v2.write(tree.root() + "/src/v2"));
    // A silent update follows the device passed in, here the card, although the old version is on
    // the phone.
    const InstallRun r = installSilently(v2, AM_Global::MemoryCard1);
    ASSERT_EQ(r.result, 0);
    const QString cardHome = J2ME_VEXU_GetJavaHome(AM_Global::MemoryCard1);
    EXPECT_TRUE(r.isUpdate);
    // Ids belong to a device: the card's first is 20000, so the move changes the id, and
    // oldSuiteId is what still names the suite that was on the phone.
    EXPECT_EQ(r.suiteId, 20000);
    EXPECT_EQ(r.oldSuiteId, 500);
    EXPECT_EQ(r.directory, cardHome + "/DownloadApps/MIDlet20000");
    // Not interactive: the keep-data question counts as answered yes.
    EXPECT_EQ(PhoneTree::readFile(r.directory + "/rms/scores.db"), "high scores");
    EXPECT_FALSE(QFileInfo::exists(first.directory));
    EXPECT_FALSE(QFileInfo::exists(first.directory + "_bak"));
    // The phone's index loses its line while the card's gains one, so two index files are
    // rewritten and both must be free of backups.
    EXPECT_EQ(indexOf(AM_Global::PhoneMemory), "");
    EXPECT_EQ(indexOf(AM_Global::MemoryCard1),
              "20000||Game||Acme||2.0||" + r.directory.toUtf8() + "||DownloadApps/MIDlet20000/Files/game\n");
    EXPECT_EQ(PhoneTree::readFile(cardHome + "/JAMInfo/maxsuiteid"), "20000");
    EXPECT_EQ(PhoneTree::readFile(marker(".updatingid")), "00500,20000");
    for (const QString& backup : {tree.javaHomeFlash() + "/JAMInfo/index_bak", cardHome + "/JAMInfo/index_bak"}) {
        EXPECT_FALSE(QFileInfo::exists(backup)) << qPrintable(backup);
    }
}

TEST_F(InstallFlow, ANewSuiteGoesWhereTheUserChoosesIt)
{
    // Phone memory, memory card and MegaSIM are all present: the location
    // is asked, then the folder.
    const struct {
        const char* name;
        // The chooser opens with no row selected. Down lands on the first row, so Down, Down,
        // Select ticks Phone; Up wraps round to the last row and ticks the memory card.
        QList<int> locationKeys;  // the chooser's rows: MegaSIM, Phone, Removable memory card
        int locationResult;
        bool cancelConfirmed;
        QList<int> folderKeys;  // the folder chooser starts on uid-games
        int result;
        AM_Global::Device device;
        const char* folder;
        int suiteId;
    } cases[] = {
        {"phone memory", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Select}, 1, false, {}, 0, AM_Global::PhoneMemory,
         "uid-games", 500},
        {"memory card", {Qt::Key_Up, Qt::Key_Select}, 1, false, {Qt::Key_Down}, 0, AM_Global::MemoryCard1,
         "uid-tools", 20000},
        {"location cancelled", {}, 0, true, {}, 902, AM_Global::NoDevice, "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree fresh;
        ASSERT_TRUE(writeUntrustedPolicy(fresh.root()));
        fresh.setState("am", "folders", QStringList{"uid-games", "uid-tools"});
        ScriptedUser scripted;
        scripted.answer(1, "not a signed application");
        scripted.press(c.locationKeys, c.locationResult, "Choose Location");
        // The expected dialogs are gathered beside the scripted answers, so both follow the same
        // path: after a confirmed cancel the folder chooser must not appear.
        QStringList shown = {"ZMessageDlg:Game", "ZSingleSelectDlg:Choose Location"};
        if (c.cancelConfirmed) {
            scripted.answer(1, "Install Cancel");
            shown << "ZMessageDlg:Install Cancel";
        } else {
            scripted.press(c.folderKeys, 1);
            shown << "AM_SelectFolderDlg:Game";
        }
        SampleSuite sample;
        ASSERT_TRUE(sample.write(fresh.root() + "/src"));
        const InstallRun r = installInteractively(sample);
        EXPECT_EQ(r.result, c.result);
        QStringList seen;
        for (const ShownDialog& d : scripted.transcript())
            seen << d.info.className + ":" + d.info.header;
        EXPECT_EQ(seen, shown);
        // Stops the row before at(1) would read past the end of a shorter list.
        ASSERT_GE(scripted.transcript().size(), 2);
        EXPECT_EQ(scripted.transcript().at(1).info.rows, QStringList({"MegaSIM", "Phone", "Removable memory card"}));
        EXPECT_EQ(scripted.transcript().at(1).info.instruction, "Please select the location to install Game?");
        // Both devices are checked in each row: the chosen one must hold the suite, and the other
        // must have no index and no suite home. The cancelled row matches neither device, so both
        // must be empty; its suiteHome, built from -1, is not used there.
        for (AM_Global::Device d : {AM_Global::PhoneMemory, AM_Global::MemoryCard1}) {
            const QString home = J2ME_VEXU_GetJavaHome(d);
            const QString suiteHome = home + QString::asprintf("/DownloadApps/MIDlet%05d", c.suiteId);
            if (c.result == 0 && d == c.device) {
                EXPECT_EQ(r.device, d);
                EXPECT_EQ(r.folder, c.folder);
                EXPECT_EQ(r.suiteId, c.suiteId);
                EXPECT_EQ(r.directory, suiteHome);
                EXPECT_EQ(PhoneTree::readFile(home + "/JAMInfo/index"),
                          QString::asprintf("%05d||Game||Acme||1.0||", c.suiteId).toUtf8() + suiteHome.toUtf8() +
                              QString::asprintf("||DownloadApps/MIDlet%05d/Files/game\n", c.suiteId).toUtf8());
                EXPECT_EQ(PhoneTree::readFile(home + "/JAMInfo/maxsuiteid"),
                          QString::asprintf("%05d", c.suiteId).toUtf8());
                EXPECT_TRUE(QFileInfo::exists(suiteHome + "/Files/game.jar"));
            } else {
                EXPECT_FALSE(QFileInfo::exists(home + "/JAMInfo/index")) << qPrintable(home);
                EXPECT_FALSE(QFileInfo::exists(home + "/DownloadApps/MIDlet00500")) << qPrintable(home);
                EXPECT_FALSE(QFileInfo::exists(home + "/DownloadApps/MIDlet20000")) << qPrintable(home);
            }
        }
        // The marker tells the plug-in of an install, so it exists exactly when the result is 0.
        EXPECT_EQ(QFileInfo::exists(fresh.midpHome() + "/JAMInfo/.installingid"), c.result == 0);
    }
}

TEST_F(InstallFlow, UnsupportedConfigurationOrProfileLeavesNoMarker)
{
    const struct {
        const char* name;
        QByteArray jadLines;
        int result;
    } rows[] = {
        {"lower-case configuration", "MicroEdition-Configuration: cldc-1.1\n", 908},
        {"profile MIDP-2.1", "MicroEdition-Profile: MIDP-2.1\n", 908},
        {"empty JAD profile takes the manifest's", "MicroEdition-Profile: \n", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PhoneTree fresh;
        ASSERT_TRUE(writeUntrustedPolicy(fresh.root()));
        SampleSuite sample;
        sample.extraJad = row.jadLines;
        ASSERT_TRUE(sample.write(fresh.root() + "/src"));
        EXPECT_EQ(installSilently(sample, AM_Global::PhoneMemory).result, row.result);
        // Marker and suite home go together: both are there after a result of 0, neither after
        // 908.
        EXPECT_EQ(QFileInfo::exists(fresh.midpHome() + "/JAMInfo/.installingid"), row.result == 0);
        EXPECT_EQ(QFileInfo::exists(fresh.javaHomeFlash() + "/DownloadApps/MIDlet00500"), row.result == 0);
    }
}

TEST_F(InstallFlow, AJarWithoutManifestIs907AndNamesTheJadsSuite)
{
    SampleSuite sample;
    ASSERT_TRUE(sample.write(tree.root() + "/src"));
    // Overwrites the JAR after the sample is complete, so the JAD stays valid and is the only
    // source left for the name.
    ASSERT_TRUE(PhoneTree::writeFile(sample.jarPath, "not a zip"));
    const InstallRun r = installSilently(sample, AM_Global::PhoneMemory);
    EXPECT_EQ(r.result, 907);
    EXPECT_EQ(r.name, "Game");
    // The JAD names a notify URL, but it is not handed back on this failure.
    EXPECT_TRUE(r.notifyUrl.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tree.midpHome() + "/JAMInfo/.installingid"));
}

// Sizes too large for an int: the JAD's record stops at the first of them,
// so they once counted as no need at all and the suite installed. Either
// order is an invalid descriptor, and nothing is installed.
TEST_F(InstallFlow, SizesTooLargeForAnIntAreAnInvalidDescriptor)
{
    // 99999999999999 is far above INT_MAX, 2147483647. Both orders run in the same tree, so a
    // suite wrongly installed by the first would also be seen by the second.
    for (const QByteArray& lines :
         {QByteArray("MIDlet-Data-Size: 99999999999999\nQel-Data-Space-Requirement: 99999999999999\n"),
          QByteArray("Qel-Data-Space-Requirement: 99999999999999\nMIDlet-Data-Size: 99999999999999\n")}) {
        SCOPED_TRACE(lines.constData());
        SampleSuite s;
        s.extraJad = lines;
        ASSERT_TRUE(s.write(tree.root() + "/src"));
        EXPECT_EQ(installSilently(s, AM_Global::PhoneMemory).result, 906);
        EXPECT_TRUE(indexOf(AM_Global::PhoneMemory).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(tree.javaHomeFlash() + "/DownloadApps/MIDlet00500"));
    }
}

}  // namespace
