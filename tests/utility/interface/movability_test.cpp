// Whether a suite can be moved or sent, and the check-for-update mark.
#include "InstalledSuite.h"
#include "PhoneTree.h"

#include "interface/J2ME_VEXU_APIs.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// One row is a suite and the answers expected for it. The last two fields belong together: how is
// the value left in the out-parameter, howResult the code returned with it.
struct SuiteShape {
    const char* shape;
    int id;
    QByteArray area;      // empty: not installed at all
    QByteArray registry;
    int movable;          // J2ME_VEXU_CheckMovable, either type
    int sendAs;           // J2ME_VEXU_CheckSendAvailable(id)
    int how;              // J2ME_VEXU_CheckSendAvailable(id, how), from 7
    int howResult;
};

const QByteArray kJadUrl = "Qel-Midlet-URL: http://example.com/g.jad\n";
// This text must stay above kRegistry, which is built from it at start-up; objects in one source
// file are initialised in the order they are written.
const QByteArray kNoJarPath = "Perm-Path: /p\nNum-MIDlets: 1\nMIDlet-1: G, , g.G\n";
const QByteArray kRegistry = "Jar-Path: /j/G.jar\n" + kNoJarPath;

// Moving needs a downloaded suite with a Jar-Path line. CheckSendAvailable(id) gives 2 for a
// movable suite, 1 when only a JAD URL is left and 0 otherwise. The form with how puts the URL
// first: 1 and code 0 with a URL, 2 but still -4 for a movable suite without one, and an untouched
// how with -4 for the rest.
TEST(Movability, movableAndSendAnswers)
{
    PhoneTree tree;
    const SuiteShape rows[] = {
        {"downloaded, JAD URL", 512, "DownloadApps", kRegistry + kJadUrl, 1, 2, 1, 0},
        {"downloaded, no JAD URL", 513, "DownloadApps", kRegistry, 1, 2, 2, -4},
        {"preloaded, JAD URL", 514, "SystemApps", kRegistry + kJadUrl, 0, 1, 1, 0},
        {"preloaded, no JAD URL", 515, "SystemApps", kRegistry, 0, 0, 7, -4},
        {"registry without Jar-Path, JAD URL", 516, "DownloadApps", kNoJarPath + kJadUrl, 0, 1, 1, 0},
        {"not installed", 517, "", "", 0, 0, 7, -4},
        {"in no device range", 100, "", "", 0, 0, 7, -4},
    };
    // Installing is done for all rows before the first question, so each answer is given with the
    // other suites present too.
    for (const SuiteShape& row : rows) {
        if (row.area.isEmpty())
            continue;
        InstalledSuite suite;
        suite.id = row.id;
        suite.area = row.area;
        ASSERT_TRUE(suite.install()) << row.shape;
        ASSERT_TRUE(PhoneTree::writeFile(suite.home() + "/registry.txt", row.registry));
    }
    for (const SuiteShape& row : rows) {
        SCOPED_TRACE(row.shape);
        EXPECT_EQ(J2ME_VEXU_CheckMovable(row.id, VEXU_MOVE_TYPE_MOVE), row.movable);
        EXPECT_EQ(J2ME_VEXU_CheckMovable(row.id, VEXU_MOVE_TYPE_SEND), row.movable);
        // Starting from the opposite of the expected value shows that the function really writes
        // its output.
        bool movable = row.movable == 0;
        EXPECT_EQ(J2ME_VEXU_CheckMovable(row.id, movable), 0);
        EXPECT_EQ(movable, row.movable == 1);
        EXPECT_EQ(J2ME_VEXU_CheckSendAvailable(row.id), row.sendAs);
        int how = 7;
        EXPECT_EQ(J2ME_VEXU_CheckSendAvailable(row.id, how), row.howResult);
        EXPECT_EQ(how, row.how);
    }
}

// The mark is a file whose presence alone counts, so an empty one will do. Passing true asks and
// false clears; both return 1 if the mark was there before the call and 0 if not.
TEST(Movability, checkForUpdateMark)
{
    PhoneTree tree;
    const QString mark = tree.path("/tmp/.javacheckupdate.dat");
    EXPECT_EQ(J2ME_VEXU_MarkForCheckForUpdate(true), 0);
    EXPECT_FALSE(QFile::exists(mark)) << "asking never makes the mark";
    EXPECT_EQ(J2ME_VEXU_MarkForCheckForUpdate(false), 0) << "nothing to clear";

    ASSERT_TRUE(PhoneTree::writeFile(mark, ""));
    EXPECT_EQ(J2ME_VEXU_MarkForCheckForUpdate(true), 1);
    EXPECT_EQ(J2ME_VEXU_MarkForCheckForUpdate(true), 1) << "asking leaves it";
    EXPECT_EQ(J2ME_VEXU_MarkForCheckForUpdate(false), 1);
    EXPECT_FALSE(QFile::exists(mark));
    EXPECT_EQ(J2ME_VEXU_MarkForCheckForUpdate(true), 0);
}

}  // namespace
