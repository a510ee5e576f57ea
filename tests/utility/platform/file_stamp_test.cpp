// A stamp tells a file or directory that stayed as it was from one that
// changed in any way a reading of it could see; one of a file changed just
// now tells nothing.
#include "platform/J2ME_VEXU_FileStamp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <thread>

namespace {

// True only if the file opened and took every byte. The QFile closes on return, so the bytes are
// written out before a stamp is taken.
bool write(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile f(path);
    return f.open(mode) && f.write(bytes) == bytes.size();
}

// Longer than the step of time of any file system a stamp trusts its times on.
void letSettle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
}

TEST(FileStamp, AnyChangeAReadingCouldSeeGivesAnotherStamp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("file");
    const QString tree = dir.filePath("tree");
    // Size alone cannot tell these apart: "ABCD" has the length of "abcd", and the renamed file
    // even holds the same bytes. The lambdas capture by reference and run only after the loop has
    // rebuilt the file and tree.
    const struct {
        const char* change;
        const char* path;
        std::function<bool()> make;
    } rows[] = {
        {"none", "file", [] { return true; }},
        {"the same bytes' count written anew", "file", [&] { return write(file, "ABCD"); }},
        {"grown", "file", [&] { return write(file, "e", QIODevice::Append); }},
        {"another file renamed over it",
         "file",
         [&] { return write(file + ".new", "abcd") && ::rename(qPrintable(file + ".new"), qPrintable(file)) == 0; }},
        {"its mode", "file", [&] { return ::chmod(qPrintable(file), 0600) == 0; }},
        {"a subdirectory made", "tree", [&] { return QDir(tree).mkdir("MIDlet00002"); }},
        {"a subdirectory renamed", "tree", [&] { return QDir(tree).rename("MIDlet00001", "MIDlet00003"); }},
        {"a file removed", "tree", [&] { return QFile::remove(tree + "/note"); }},
    };
    for (const auto& row : rows) {
        // Each row starts from the same file and tree, so an earlier row's change cannot leak into
        // the next.
        QDir(tree).removeRecursively();
        QFile::remove(file);
        ASSERT_TRUE(write(file, "abcd") && QDir().mkpath(tree + "/MIDlet00001") && write(tree + "/note", "n"));
        // A stamp taken too soon is unsettled and equals nothing, which would break the "none"
        // row.
        letSettle();
        const QString path = dir.filePath(row.path);
        const J2ME_VEXU_FileStamp before = J2ME_VEXU_FileStamp::of(path);
        ASSERT_TRUE(before.settled()) << row.change;
        ASSERT_TRUE(row.make()) << row.change;
        letSettle();
        const J2ME_VEXU_FileStamp after = J2ME_VEXU_FileStamp::of(path);
        ASSERT_TRUE(after.settled()) << row.change;
        // Only the row that changes nothing may give equal stamps.
        EXPECT_EQ(after == before, std::string(row.change) == "none") << row.change;
    }
}

TEST(FileStamp, AStampOfWhatJustChangedOrIsNotThereEqualsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("file");
    ASSERT_TRUE(write(file, "abcd"));
    // There is no wait here, so the stamp is unsettled and differs even from a second stamp of the
    // same untouched file.
    const J2ME_VEXU_FileStamp fresh = J2ME_VEXU_FileStamp::of(file);
    EXPECT_FALSE(fresh.settled());
    EXPECT_FALSE(fresh == J2ME_VEXU_FileStamp::of(file));

    // Two missing files never count as unchanged either.
    const J2ME_VEXU_FileStamp missing = J2ME_VEXU_FileStamp::of(dir.filePath("none"));
    EXPECT_FALSE(missing.settled());
    EXPECT_FALSE(missing == J2ME_VEXU_FileStamp::of(dir.filePath("none")));
}

}  // namespace
