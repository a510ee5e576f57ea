// The recovery's cleanup of a device: a suite tree of an ID the device gave
// out (up to maxsuiteid) that no index line names goes; every other entry of
// the directory stays.
#include "PhoneTree.h"

#include "install/J2ME_VEXU_Recovery.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

TEST(RecoveryCleanup, RemovesOnlyTreesOfGivenIdsThatNoIndexLineNames)
{
    PhoneTree tree;
    const QString javaHome = tree.javaHomeFlash();
    const QString apps = javaHome + "/DownloadApps";
    ASSERT_TRUE(PhoneTree::writeFile(J2ME_VEXU_GetIndexPath(javaHome),
                                     "00501||Game||Acme||1.0||" + QFile::encodeName(apps) + "/MIDlet00501||x\n"));
    ASSERT_TRUE(PhoneTree::writeFile(J2ME_VEXU_GetMaxSuiteIdPath(javaHome), "510"));
    const struct {
        const char* name;
        bool directory;
        bool stays;
    } rows[] = {
        {"MIDlet00501", true, true},     // listed
        {"MIDlet00502", true, false},    // given out, listed nowhere
        {"midlet00503", true, false},    // the prefix in another case
        {"MIDlet+0504", true, false},    // the ID as a number reads it
        {"MIDlet 0505", true, false},
        {"MIDlet00abc", true, true},     // no ID
        {"MIDlet00511", true, true},     // above maxsuiteid: not given out by this system
        {"MIDlet00499", true, true},     // below the device's first ID
        {"MIDlet00506", false, true},    // a file
        {"MIDlet0050", true, true},      // four characters after the prefix
        {"MIDlet000507", true, true},    // six
    };
    for (const auto& row : rows) {
        const QString path = apps + "/" + row.name;
        ASSERT_TRUE(row.directory ? PhoneTree::writeFile(path + "/registry.txt", "r")
                                  : PhoneTree::writeFile(path, "f"))
            << row.name;
    }
    // A link to a directory counts as a tree; the link goes, never what it names.
    const QString elsewhere = tree.path("/elsewhere");
    ASSERT_TRUE(PhoneTree::writeFile(elsewhere + "/kept", "k"));
    ASSERT_TRUE(QFile::link(elsewhere, apps + "/MIDlet00508"));

    J2ME_VEXU_Recover(false);

    for (const auto& row : rows)
        EXPECT_EQ(QFileInfo::exists(apps + "/" + row.name), row.stays) << row.name;
    EXPECT_FALSE(QFileInfo(apps + "/MIDlet00508").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere + "/kept"));
}

// Recovery runs twice in one install. What changed on the device after the
// first counts in the second, also once the change is as old as the first's
// listings were.
TEST(RecoveryCleanup, ASecondRecoverySeesWhatChangedAfterTheFirst)
{
    const struct {
        const char* change;
        const char* goes;
        std::function<bool(const QString& javaHome)> make;
    } rows[] = {
        {"a tree of no listed suite made", "MIDlet00503",
         [](const QString& javaHome) { return QDir().mkpath(javaHome + "/DownloadApps/MIDlet00503"); }},
        {"the index no longer lists a suite", "MIDlet00502",
         [](const QString& javaHome) {
             return PhoneTree::writeFile(J2ME_VEXU_GetIndexPath(javaHome), "00501||Game||Acme||1.0||" +
                                                                                QFile::encodeName(javaHome) +
                                                                                "/DownloadApps/MIDlet00501||x\n");
         }},
    };
    for (const auto& row : rows) {
        PhoneTree tree;
        const QString javaHome = tree.javaHomeFlash();
        const QByteArray apps = QFile::encodeName(javaHome) + "/DownloadApps";
        ASSERT_TRUE(PhoneTree::writeFile(J2ME_VEXU_GetIndexPath(javaHome),
                                         "00501||Game||Acme||1.0||" + apps + "/MIDlet00501||x\n" +
                                             "00502||Chess||Acme||1.0||" + apps + "/MIDlet00502||y\n"));
        ASSERT_TRUE(PhoneTree::writeFile(J2ME_VEXU_GetMaxSuiteIdPath(javaHome), "510"));
        ASSERT_TRUE(QDir().mkpath(apps + "/MIDlet00501") && QDir().mkpath(apps + "/MIDlet00502"));
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        J2ME_VEXU_Recover(false);
        ASSERT_TRUE(QFileInfo::exists(apps + "/MIDlet00502")) << row.change;

        ASSERT_TRUE(row.make(javaHome)) << row.change;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        J2ME_VEXU_Recover(false);

        EXPECT_FALSE(QFileInfo::exists(apps + "/" + row.goes)) << row.change;
        EXPECT_TRUE(QFileInfo::exists(apps + "/MIDlet00501")) << row.change;
    }
}

}  // namespace
