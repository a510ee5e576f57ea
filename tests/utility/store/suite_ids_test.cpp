/*
 * Checks the readers of three small id files: the highest suite id of each device, the pair of ids
 * of an update, and the id of the running suite. Each test walks a table of file contents, puts
 * one into place in a fresh phone tree, calls the reader and compares its code, its outputs and,
 * where given, its log message. Missing or empty files are told apart from unreadable ones in the
 * max and running id files, by -1 and -2, while the updating pair has -1 for both.
 */
#include "OutputCapture.h"
#include "PhoneTree.h"

#include "platform/J2ME_VEXU_Device.h"
#include "store/J2ME_VEXU_SuiteIds.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Writes `content`, or with a null content leaves no file at all.
void place(const QString& path, const char* content)
{
    // Removing first keeps the content of the previous table row from standing in for a missing
    // file. ASSERT_TRUE returns from the function it is in, so this one has to be void.
    QFile::remove(path);
    if (content != nullptr) {
        ASSERT_TRUE(PhoneTree::writeFile(path, content));
    }
}

TEST(MaxSuiteId, ReadAndRangeChecked)
{
    PhoneTree tree;
    tree.setState("tapi", "imei", "356938035643809");
    // The device ranges adjoin: 500 to 19999, 20000 to 59999 and 60000 to 89999. "20000" is
    // therefore refused for the phone and accepted for the first card. A lone newline counts as
    // content and gives -2, not the -1 of an empty file.
    struct Case {
        AM_Global::Device device;
        const char* content;
        int result;
        const char* log;
    } cases[] = {
        {AM_Global::PhoneMemory, "00700\n", 700, nullptr},
        {AM_Global::PhoneMemory, "00700", 700, nullptr},
        {AM_Global::PhoneMemory, " 700\n", 700, nullptr},
        {AM_Global::PhoneMemory, "00500", 500, nullptr},
        {AM_Global::PhoneMemory, "19999", 19999, nullptr},
        // Only the first five characters count.
        {AM_Global::PhoneMemory, "007001", 700, nullptr},
        {AM_Global::PhoneMemory, "00499", -2, "Max suite id(499) is out of limitation [500,19999]"},
        {AM_Global::PhoneMemory, "20000", -2, "Max suite id(20000) is out of limitation [500,19999]"},
        {AM_Global::PhoneMemory, "7x", -2, nullptr},
        {AM_Global::PhoneMemory, "\n", -2, nullptr},
        {AM_Global::PhoneMemory, "", -1, nullptr},
        {AM_Global::PhoneMemory, nullptr, -1, nullptr},
        {AM_Global::MemoryCard1, "20000", 20000, nullptr},
        {AM_Global::MemoryCard1, "00700", -2, "Max suite id(700) is out of limitation [20000,59999]"},
        {AM_Global::MegaSim, "89999", 89999, nullptr},
        {AM_Global::MegaSim, "59999", -2, "Max suite id(59999) is out of limitation [60000,89999]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("device %1, '%2'").arg(c.device).arg(c.content ? c.content : "(none)").toStdString());
        place(J2ME_VEXU_GetMaxSuiteIdPath(J2ME_VEXU_GetJavaHome(c.device)), c.content);
        // Starts after the file is in place, so it holds the messages of the reader.
        LogCapture log;
        EXPECT_EQ(J2ME_VEXU_GetMaxSuiteId(c.device), c.result);
        // A null `log` means that the messages aren't checked, not that there must be none.
        if (c.log != nullptr) {
            EXPECT_TRUE(log.contains(c.log)) << log.text().constData();
        }
    }
}

TEST(MaxSuiteId, UnopenableFile)
{
    PhoneTree tree;
    const QString path = J2ME_VEXU_GetMaxSuiteIdPath(J2ME_VEXU_GetJavaHome(AM_Global::PhoneMemory));
    // Creating a child turns the path itself into a directory: it exists but can't be opened as a
    // file, which gives -2 and not the -1 of a missing file.
    ASSERT_TRUE(QDir().mkpath(path + "/x"));
    LogCapture log;
    EXPECT_EQ(J2ME_VEXU_GetMaxSuiteId(AM_Global::PhoneMemory), -2);
    EXPECT_TRUE(log.contains("Can't open " + path + " to read!"));
}

TEST(UpdatingIds, ReadFromTheMarker)
{
    PhoneTree tree;
    const QString path = tree.midpHome() + "/JAMInfo/.updatingid";
    // Two five-character numbers around a comma, with anything after the second ignored. One bad
    // half spoils the pair: "0051x,00530" is logged as 0 and 530, yet both outputs become -1.
    struct Case {
        const char* content;
        int result;
        int oldId;
        int newId;
        const char* log;
    } cases[] = {
        {"00512,00530", 0, 512, 530, nullptr},
        {"00512,00530\n", 0, 512, 530, nullptr},
        {"00512,20001junk", 0, 512, 20001, nullptr},
        {"00512", -1, -1, -1, "Invalid suite ids:  512  0"},
        {"0051x,00530", -1, -1, -1, "Invalid suite ids:  0  530"},
        {"-0001,00530", -1, -1, -1, "Invalid suite ids:  -1  530"},
        {"", -1, -1, -1, "doesn't exist or empty!"},
        {nullptr, -1, -1, -1, "doesn't exist or empty!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(none)");
        place(path, c.content);
        // 7 appears in no row, so an output that the call leaves untouched fails the comparison.
        int oldId = 7;
        int newId = 7;
        LogCapture log;
        EXPECT_EQ(J2ME_VEXU_GetUpdatingIds(oldId, newId), c.result);
        EXPECT_EQ(oldId, c.oldId);
        EXPECT_EQ(newId, c.newId);
        if (c.log != nullptr) {
            EXPECT_TRUE(log.contains(c.log)) << log.text().constData();
        }
    }
}

TEST(RunningId, ReadFromTheVmFile)
{
    PhoneTree tree;
    const QString path = tree.path("/tmp/.javarunningid");
    // Five characters count here too, so "100000" reads as 10000. With no running id (-1) the
    // check gives 0, while an unreadable one (-2) is passed on as -2.
    struct Case {
        const char* content;
        int result;
        int checkOf512;  // J2ME_VEXU_CheckRunningUpdate(512)
    } cases[] = {
        {"512\n", 512, 965},
        {"512", 512, 965},
        {"513\n", 513, 0},
        {"100000", 10000, 0},
        {"-1", -2, -2},
        {"abc", -2, -2},
        {"", -1, 0},
        {nullptr, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(none)");
        place(path, c.content);
        EXPECT_EQ(J2ME_VEXU_GetRunningId(), c.result);
        // Opened after the plain read, so the error message looked for below must come from the
        // check itself, and must be there exactly when it returns -2.
        LogCapture log;
        EXPECT_EQ(J2ME_VEXU_CheckRunningUpdate(512), c.checkOf512);
        EXPECT_EQ(log.contains("Error while reading running id!"), c.checkOf512 == -2);
        // No suite: nothing to compare, whatever the file holds.
        EXPECT_EQ(J2ME_VEXU_CheckRunningUpdate(-1), 0);
    }
}

}  // namespace
