/*
 * Exercises the low-level helpers for logging, child processes, file removal, copying and
 * replacement, directory making, syncing, tree sizes, UTF-16 strings and version comparison. Most
 * tests use a PhoneTree as scratch space, call one helper, and then check its result, what is left
 * on disk and the log. Some change state of the whole process, such as the umask, the SIGCHLD
 * disposition or the step and fault hooks, and put it back, because it would otherwise reach tests
 * run later in the same process.
 */
#include "OutputCapture.h"
#include "PhoneTree.h"

#include "platform/J2ME_VEXU_Faults.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_NewFile.h"
#include "platform/J2ME_VEXU_Process.h"
#include "platform/J2ME_VEXU_Utf16.h"
#include "platform/J2ME_VEXU_Version.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(Log, EachPrefixCarriesItsLevelWordAndLevel8WritesNothing)
{
    LogCapture log;
    VEXU_LOG(VEXU_LOG_CRITICAL, "critical %d\n", 1);
    VEXU_LOG(VEXU_LOG_ERROR, "error\n");
    VEXU_LOG(VEXU_LOG_WARNING, "warning\n");
    VEXU_LOG(VEXU_LOG_INFO, "info\n");
    VEXU_LOG(VEXU_LOG_DBG, "debug\n");
    SEC_LOG(VEXU_LOG_ERROR, "sec error\n");
    SEC_LOG(VEXU_LOG_DBG, "sec debug\n");
    AM_ERROR("am error");
    AM_DEBUG("am debug");
    const QStringList lines = log.lines();
    // Nine calls give six lines, since the three debug calls write nothing. The test must stop
    // here on another count, because the lines are indexed below.
    ASSERT_EQ(lines.size(), 6) << log.text().constData();
    EXPECT_TRUE(lines[0].contains(QRegularExpression(
        "^kvm:native:vexu_port:<helpers_test\\.cpp:\\d+:jCritical_port>critical 1$")))
        << qPrintable(lines[0]);
    EXPECT_TRUE(lines[1].contains(QRegularExpression("^kvm:native:vexu_port:<helpers_test\\.cpp:\\d+:jError_port>error$")));
    EXPECT_TRUE(lines[2].endsWith(":jWarning_port>warning"));
    EXPECT_TRUE(lines[3].endsWith(":jInfo_port>info"));
    EXPECT_TRUE(lines[4].contains(QRegularExpression("^kvm:native:java_genernal:<helpers_test\\.cpp:\\d+:jError>sec error$")));
    // AM_ERROR prints the path of the source file, while the other two macros print only its base
    // name.
    EXPECT_TRUE(lines[5].contains(QRegularExpression("^\\(tests/utility/platform/helpers_test\\.cpp:\\d+\\)AMERROR - am error$")))
        << qPrintable(lines[5]);
}

TEST(Log, WritesToStandardOutputWithoutAStream)
{
    StdoutCapture out;
    // Called directly, the function adds no prefix; the level only decides whether the text is
    // written.
    J2ME_VEXU_Log(VEXU_LOG_INFO, "to stdout %s\n", "ok");
    J2ME_VEXU_Log(VEXU_LOG_DBG, "dropped\n");
    EXPECT_EQ(out.text(), QByteArray("to stdout ok\n"));
}

TEST(StatusSystem, ReturnsTheWaitStatus)
{
    EXPECT_EQ(J2ME_VEXU_StatusSystem("true"), 0);
    EXPECT_EQ(J2ME_VEXU_StatusSystem("exit 1"), 256);
    // The result is the raw wait status, with the exit code in the second byte: exit 3 gives 3 *
    // 256 = 768. A command the shell cannot find ends as exit code 127.
    EXPECT_EQ(J2ME_VEXU_StatusSystem("exit 3"), 3 * 256);
    EXPECT_EQ(J2ME_VEXU_StatusSystem("no-such-command-vexu 2>/dev/null"), 127 * 256);
}

// The wait must still see the child when the caller ignores SIGCHLD (an
// ignored SIGCHLD reaps children at once), and the caller's disposition comes back.
TEST(StatusSystem, WaitsWhileTheCallerIgnoresSigchldAndRestoresIt)
{
    struct sigaction ignore {};
    struct sigaction saved {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &saved), 0);
    // With children reaped at once, a plain wait would find no child and lose the exit code 2.
    EXPECT_EQ(J2ME_VEXU_StatusSystem("exit 2"), 2 * 256);
    // A null new action only reads the current disposition, so the check itself changes nothing.
    struct sigaction after {};
    ::sigaction(SIGCHLD, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    ::sigaction(SIGCHLD, &saved, nullptr);
}

// The argument-vector form runs the tool itself: no shell reads the words,
// a tool that cannot be started is -1, and an ignored SIGCHLD cannot steal
// the child's status.
TEST(StatusSystem, ArgumentVectorFormPassesEachWordAsItIs)
{
    PhoneTree tree;
    const QString out = tree.path("/argv-out");
    const QString word = QStringLiteral("$(echo no) 'q' ; x");
    // After the script, sh takes the next word as $0, so word is $1 and out is $2. Had another
    // shell read the words first, $(echo no) would have been replaced and the quotes lost.
    EXPECT_EQ(J2ME_VEXU_StatusSystem(QStringList{"sh", "-c", "printf %s \"$1\" > \"$2\"", "sh", word, out}), 0);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), word);

    EXPECT_EQ(J2ME_VEXU_StatusSystem(QStringList{"false"}), 256);
    // The string form gives 127 * 256 for a missing command because its shell did start; here
    // nothing starts, so the result is -1. An empty list gives -1 too.
    EXPECT_EQ(J2ME_VEXU_StatusSystem(QStringList{"no-such-command-vexu"}), -1);
    EXPECT_EQ(J2ME_VEXU_StatusSystem(QStringList{}), -1);

    struct sigaction ignore {};
    struct sigaction saved {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &saved), 0);
    EXPECT_EQ(J2ME_VEXU_StatusSystem(QStringList{"sh", "-c", "exit 4"}), 4 * 256);
    struct sigaction after {};
    ::sigaction(SIGCHLD, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    ::sigaction(SIGCHLD, &saved, nullptr);
}

// Tools run together: each one's wait status in its place, a faulted one not
// run, and every step reported before the first tool starts (a process cut
// off at a step leaves no tool of its own running).
TEST(StatusSystem, ToolsRunTogetherEachWithItsOwnStatus)
{
    PhoneTree tree;
    const QString made = tree.path("/made");
    QStringList stepsSeen;
    bool toolRanBeforeAStep = false;
    J2ME_VEXU_SetStepHook([&](const char* action, const QString& what) {
        stepsSeen << QString::fromLatin1(action) + ": " + what;
        // The file made by touch shows whether a tool has already run when a step is reported. One
        // sighting keeps the flag true through the later steps.
        toolRanBeforeAStep = toolRanBeforeAStep || QFileInfo::exists(made);
    });
    J2ME_VEXU_SetFaultHook([](J2ME_VEXU_FAULT_T kind, const QString& what) {
        // The fault is matched on the tool's words joined by spaces, so it hits only the entry
        // that exits with 9.
        return kind == VEXU_FAULT_SHELL && what == "sh -c exit 9";
    });
    const std::vector<int> status = J2ME_VEXU_StatusSystemTogether({
        QStringList{"touch", made},
        QStringList{"false"},
        QStringList{},
        QStringList{"no-such-command-vexu"},
        QStringList{"sh", "-c", "exit 9"},
        QStringList{"sh", "-c", "exit 3"},
    });
    // The step hook holds references to locals of this test, so it must be cleared before they go
    // out of scope.
    J2ME_VEXU_SetStepHook(nullptr);
    J2ME_VEXU_SetFaultHook(nullptr);
    // The faulted tool reports 256, as if it had exited with 1; had it run, the status would be 9
    // * 256. The empty list and the missing command give -1 without disturbing their neighbours.
    EXPECT_EQ(status, (std::vector<int>{0, 256, -1, -1, 256, 3 * 256}));
    EXPECT_TRUE(QFileInfo::exists(made));
    EXPECT_FALSE(toolRanBeforeAStep);
    // A missing command still reports its step, since steps come before any start. The empty list
    // and the faulted tool report none.
    EXPECT_EQ(stepsSeen, (QStringList{"spawn: touch " + made, "spawn: false", "spawn: no-such-command-vexu",
                                      "spawn: sh -c exit 3"}));
}

// The working directory and the output files are set up by the spawn, with
// no shell: a directory or file name means only itself.
TEST(StatusSystem, TheChildRunsWhereItIsToldAndWritesWhereItIsTold)
{
    PhoneTree tree;
    // The space, semicolon and quotes would split or end a shell command, so the name works only
    // if no shell reads it.
    const QString dir = tree.path("/work dir; 'x'");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString listing = dir + "/listing";

    J2ME_VEXU_ChildSetup setup;
    setup.workingDir = dir;
    setup.outputFile = listing;
    setup.dropErrors = true;
    EXPECT_EQ(J2ME_VEXU_StatusSystem(QStringList{"sh", "-c", "pwd; echo lost >&2"}, setup), 0);
    // The directory printed by pwd is all the file holds; the text sent to standard error is gone.
    EXPECT_EQ(PhoneTree::readFile(listing), dir.toUtf8() + "\n");

    // An output file is created new: not over one that stands, not through a link.
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/outside"), "kept"));
    ASSERT_TRUE(QFile::link(tree.path("/outside"), dir + "/link"));
    // Each row has a setup that fails before the tool runs, either at opening the output file or
    // at entering the working directory.
    const struct {
        const char* name;
        QString workingDir, outputFile;
    } refused[] = {
        {"output file exists", dir, listing},
        {"output file is a link", dir, dir + "/link"},
        {"no such working directory", tree.path("/missing"), QString()},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        J2ME_VEXU_ChildSetup bad;
        bad.workingDir = c.workingDir;
        bad.outputFile = c.outputFile;
        LogCapture log;
        // A failed setup gives -1, the same result as a tool that cannot be started.
        EXPECT_EQ(J2ME_VEXU_StatusSystem(QStringList{"sh", "-c", "echo written"}, bad), -1);
        EXPECT_TRUE(log.contains("J2ME_VEXU_StatusSystem, cannot run sh")) << log.text().constData();
    }
    // Neither the existing listing nor the file behind the link may have been emptied or written.
    EXPECT_EQ(PhoneTree::readFile(listing), dir.toUtf8() + "\n");
    EXPECT_EQ(PhoneTree::readFile(tree.path("/outside")), "kept");

    StdoutCapture out;
    J2ME_VEXU_ChildSetup quiet;
    // This drops only the standard output of the child it is passed to; the next call, without a
    // setup, prints as usual.
    quiet.dropOutput = true;
    EXPECT_EQ(J2ME_VEXU_StatusSystem(QStringList{"sh", "-c", "echo dropped"}, quiet), 0);
    EXPECT_EQ(J2ME_VEXU_StatusSystem(QStringList{"sh", "-c", "echo shown"}), 0);
    EXPECT_EQ(out.text(), "shown\n");
}

TEST(RmRf, RemovesExactlyThePathWhateverItHolds)
{
    PhoneTree tree;
    const QString base = tree.path("/rm");
    // Each name means something to a shell or to an option parser, so it is removed correctly only
    // when passed as one plain word.
    const QStringList names = {"with space", "quote'in", "semi;colon", "-leading", "--rf", "$(touch x)", "back\\slash"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(PhoneTree::writeFile(base + "/" + name + "/inner/file", "x"));
        ASSERT_TRUE(PhoneTree::writeFile(base + "/sibling", "keep"));
        // The names are passed relative to this directory, which lets those with a leading dash
        // reach the tool as they are.
        ASSERT_EQ(QDir::setCurrent(base), true);
        // A relative path that begins with "-" must not be taken for an option.
        EXPECT_EQ(J2ME_VEXU_RmRf(name), 0);
        EXPECT_FALSE(QFileInfo::exists(base + "/" + name));
        EXPECT_TRUE(QFileInfo::exists(base + "/sibling"));
        // A shell that expanded "$(touch x)" would leave this file behind.
        EXPECT_FALSE(QFileInfo::exists(base + "/x"));
    }
    QDir::setCurrent(tree.root());
    // A missing path counts as success, as with rm -f. The empty path below must also succeed and
    // remove nothing.
    EXPECT_EQ(J2ME_VEXU_RmRf(base + "/missing"), 0);
    EXPECT_EQ(J2ME_VEXU_RmRf(QString()), 0);
    EXPECT_TRUE(QFileInfo::exists(base + "/sibling"));
}

TEST(RmRf, FailureGivesMinus2AndItsLogLine)
{
    // Permission bits do not stop root, so the removal would succeed and there would be no failure
    // to check.
    if (geteuid() == 0)
        GTEST_SKIP() << "root removes files in read-only directories";
    PhoneTree tree;
    // Without write permission on this directory its entries cannot be unlinked. The permission is
    // given back at the end so that the tree can be cleaned up.
    const QString dir = tree.path("/locked");
    ASSERT_TRUE(PhoneTree::writeFile(dir + "/f", "x"));
    ::chmod(QFile::encodeName(dir).constData(), 0500);
    LogCapture log;
    EXPECT_EQ(J2ME_VEXU_RmRf(dir + "/f"), -2);
    EXPECT_TRUE(log.contains("Error in system call to rm -rf -- " + dir + "/f!"));
    ::chmod(QFile::encodeName(dir).constData(), 0700);
}

TEST(MakeDirs, CreatesMissingParentsWithMode0775UnderAnyUmask)
{
    PhoneTree tree;
    const QString a = tree.path("/a");
    ASSERT_TRUE(QDir().mkpath(a));
    // This mask would cut 0775 down to 0700 in a plain mkdir, so the helper has to set the mode
    // itself. The old mask returns before the first assertion that follows, so a failure there
    // cannot leave it changed.
    const mode_t old = ::umask(077);
    const int result = J2ME_VEXU_MakeDirs(a + "/b/c");
    ::umask(old);
    ASSERT_EQ(result, 0);
    for (const QString& d : {a + "/b", a + "/b/c"}) {
        SCOPED_TRACE(d.toStdString());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(d).constData(), &st), 0);
        // Never writable by other users, whatever the mask.
        EXPECT_EQ(st.st_mode & 07777, 0775u);
        // Only a privileged process can give a directory to another owner, so the ids are checked
        // for root alone.
        if (geteuid() == 0) {
            EXPECT_EQ(st.st_uid, 518u);
            EXPECT_EQ(st.st_gid, 233u);
        }
    }
    // An existing directory is left as it is.
    ::chmod(QFile::encodeName(a).constData(), 0700);
    // Success is reported for a directory that exists, and its mode stays 0700 instead of being
    // widened to 0775.
    EXPECT_EQ(J2ME_VEXU_MakeDirs(a), 0);
    struct stat st {};
    ::stat(QFile::encodeName(a).constData(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST(MakeDirs, FailuresGiveMinus2AndTheirLines)
{
    PhoneTree tree;
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/file"), "x"));
    // A regular file stands in the way in the first three rows. For "/file/sub/deeper" the parent
    // fails first, so the log names "/file/sub" and not the directory asked for.
    struct Case {
        const char* name;
        QString dir;
        QStringList lines;
    } cases[] = {
        {"a file in the way", tree.path("/file/sub"), {"Error: failed to create dir: " + tree.path("/file/sub") + "\n"}},
        {"a parent that cannot be made", tree.path("/file/sub/deeper"),
         {"Error: failed to create dir: " + tree.path("/file/sub") + "\n",
          "Error: failed to create parent path: " + tree.path("/file/sub") + "\n"}},
        {"the file itself", tree.path("/file"), {"Error: failed to create dir: " + tree.path("/file") + "\n"}},
        {"an empty path", QString(), {"Error: failed to create dir: \n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(J2ME_VEXU_MakeDirs(c.dir), -2);
        // The ">" closes the log prefix, so the message has to begin right after it.
        for (const QString& line : c.lines)
            EXPECT_TRUE(log.contains(">" + line)) << log.text().constData();
    }
}

TEST(CopyFile, CopiesBytesAndReportsOpenFailures)
{
    PhoneTree tree;
    QByteArray data;
    // Stepping by 7 passes through all 256 byte values, zero and newline included, so a copy that
    // treats the data as text would show.
    for (int i = 0; i < 10000; ++i)
        data.append(static_cast<char>(i * 7));
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/from"), data));
    EXPECT_EQ(J2ME_VEXU_CopyFile(qPrintable(tree.path("/from")), qPrintable(tree.path("/to"))), 0);
    EXPECT_EQ(PhoneTree::readFile(tree.path("/to")), data);
    LogCapture log;
    EXPECT_EQ(J2ME_VEXU_CopyFile(qPrintable(tree.path("/none")), qPrintable(tree.path("/to2"))), -2);
    EXPECT_TRUE(log.contains("Can't open " + tree.path("/none") + " to read!"));
    // The source is readable here and the destination's directory is missing, which separates the
    // write failure from the read failure above.
    EXPECT_EQ(J2ME_VEXU_CopyFile(qPrintable(tree.path("/from")), qPrintable(tree.path("/no/dir/to"))), -2);
    EXPECT_TRUE(log.contains("Can't open " + tree.path("/no/dir/to") + " to write!"));
    // A directory opens for reading but gives no bytes: a failed copy, not an empty file.
    EXPECT_EQ(J2ME_VEXU_CopyFile(qPrintable(tree.root()), qPrintable(tree.path("/to3"))), -2);
}

TEST(Sync, FilesAndDirectories)
{
    PhoneTree tree;
    LogCapture log;
    EXPECT_EQ(J2ME_VEXU_SyncDir(qPrintable(tree.root())), 0);
    EXPECT_TRUE(log.contains(":jCritical_port>Dir = " + tree.root() + ",fdDir = "));
    EXPECT_TRUE(log.contains(", syncResult = 0, Close =0\n\n"));
    // A null path is refused with its own log line, before the case of a path that cannot be
    // opened.
    EXPECT_EQ(J2ME_VEXU_SyncDir(nullptr), -1);
    EXPECT_TRUE(log.contains(":jCritical_port>path string is null \n\n"));
    EXPECT_EQ(J2ME_VEXU_SyncDir(qPrintable(tree.path("/missing"))), -1);
    EXPECT_TRUE(log.contains(":jCritical_port>Can't open " + tree.path("/missing") + "\n\n"));

    // A negative descriptor gives -1 and a log line.
    EXPECT_EQ(J2ME_VEXU_SyncFile(-1), -1);
    EXPECT_TRUE(log.contains(":jCritical_port>fd < 0 \n\n"));
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/f"), "x"));
    QFile f(tree.path("/f"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    EXPECT_EQ(J2ME_VEXU_SyncFile(f.handle()), 0);
    EXPECT_TRUE(log.contains(QString(":jCritical_port>File sync fd = %1,Result =0\n\n").arg(f.handle())));
    // F_GETFD fails on a closed descriptor, so any other answer means SyncFile left the caller's
    // file open.
    EXPECT_NE(::fcntl(f.handle(), F_GETFD), -1) << "the descriptor stays open";
}

TEST(FileTreeSize, CountsFilesAndDirectoryEntriesAndSkipsHiddenAndLoops)
{
    PhoneTree tree;
    const QString d = tree.path("/tree");
    ASSERT_TRUE(QDir().mkpath(d + "/empty"));
    // A directory's own size depends on the file system, so it is measured instead of written as a
    // number.
    const unsigned int emptyDir = static_cast<unsigned int>(QFileInfo(d + "/empty").size());
    EXPECT_EQ(J2ME_VEXU_GetFileTreeSize(d + "/empty"), emptyDir);
    EXPECT_GT(J2ME_VEXU_GetFileTreeSize(d + "/empty"), 0u);
    ASSERT_TRUE(PhoneTree::writeFile(d + "/a", QByteArray(100, 'a')));
    ASSERT_TRUE(PhoneTree::writeFile(d + "/sub/b", QByteArray(50, 'b')));
    ASSERT_TRUE(PhoneTree::writeFile(d + "/.hidden", QByteArray(1000, 'h')));
    // Measured only after the entries exist, because adding them can change a directory's size.
    const unsigned int dirSize = static_cast<unsigned int>(QFileInfo(d).size());
    const unsigned int subSize = static_cast<unsigned int>(QFileInfo(d + "/sub").size());
    // Each directory counts its own size and each file its length: 100 for a and 50 for b. The
    // 1000 bytes of .hidden are left out.
    EXPECT_EQ(J2ME_VEXU_GetFileTreeSize(d), dirSize + emptyDir + 100 + subSize + 50);
    EXPECT_EQ(J2ME_VEXU_GetFileTreeSize(d + "/a"), 100u);
    EXPECT_EQ(J2ME_VEXU_GetFileTreeSize(d + "/none"), 0u);
    // A link back up the tree is not walked again.
    ASSERT_TRUE(QFile::link(d, d + "/sub/loop"));
    // The loop link adds nothing to the sum; following it would count the tree again and might
    // never end.
    EXPECT_EQ(J2ME_VEXU_GetFileTreeSize(d), dirSize + emptyDir + 100 + subSize + 50);
    // A link to a file counts the file; one to nothing counts nothing.
    ASSERT_TRUE(QFile::link(d + "/a", d + "/sub/toA"));
    ASSERT_TRUE(QFile::link(d + "/gone", d + "/sub/dangling"));
    // The last 100 is the file a counted a second time through the link, while the dangling link
    // adds nothing.
    EXPECT_EQ(J2ME_VEXU_GetFileTreeSize(d), dirSize + emptyDir + 100 + subSize + 50 + 100);
}

TEST(ReplaceFile, WritesThroughANewFileAndKeepsTheOldOnFailure)
{
    PhoneTree tree;
    const QString target = tree.path("/data.txt");
    ASSERT_TRUE(PhoneTree::writeFile(target, "old"));
    // With no temporary name given, the new bytes go to the target's name plus ".new", which is
    // gone after success.
    EXPECT_EQ(J2ME_VEXU_ReplaceFile(target, "new"), 0);
    EXPECT_EQ(PhoneTree::readFile(target), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(target + ".new"));

    // A hook that returns non-zero makes the replacement fail, which is how the failure path is
    // reached without a real disk error.
    J2ME_VEXU_SetReplaceFileHook([](const QString&) { return 1; });
    EXPECT_EQ(J2ME_VEXU_ReplaceFile(target, "lost", tree.path("/data_md.txt")), -2);
    J2ME_VEXU_SetReplaceFileHook(nullptr);
    // The old bytes stay and the named temporary file is removed, so a failed rewrite leaves no
    // trace.
    EXPECT_EQ(PhoneTree::readFile(target), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(tree.path("/data_md.txt")));
}

// Uses lstat, so a link reports its own mode and not its target's. A path that cannot be examined
// gives 0.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(ReplaceFile, NeverWritesThroughWhatStandsAtTheTemporaryName)
{
    PhoneTree tree;
    const QString target = tree.path("/registry.txt");
    const QString temp = tree.path("/registry.new");
    const QString victim = tree.path("/victim");
    struct Case {
        const char* name;
        bool link;          // a link to the victim planted at the temporary name
        bool danglingLink;  // a link to a file that does not exist yet
    } cases[] = {
        {"a link to another file", true, false},
        {"a link to a missing file", false, true},
        {"a file left by a failed rewrite", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a link takes away the link and not the file behind it, so both names have to be
        // cleared for each row.
        QFile::remove(victim);
        QFile::remove(temp);
        ASSERT_TRUE(PhoneTree::writeFile(target, "old"));
        // The victim exists only in this row. Its mode 0600 lets the check below notice a mode
        // change made through the link, not just a write.
        if (c.link) {
            ASSERT_TRUE(PhoneTree::writeFile(victim, "precious"));
            ::chmod(QFile::encodeName(victim).constData(), 0600);
        }
        if (c.link || c.danglingLink) {
            ASSERT_TRUE(QFile::link(victim, temp));
        } else {
            ASSERT_TRUE(PhoneTree::writeFile(temp, "leftover"));
        }
        EXPECT_EQ(J2ME_VEXU_ReplaceFile(target, "new", temp), 0);
        EXPECT_EQ(PhoneTree::readFile(target), QByteArray("new"));
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        // Both checks are needed: exists() follows links and is false for a dangling one, which
        // only isSymLink() reveals.
        EXPECT_FALSE(QFileInfo::exists(temp) || QFileInfo(temp).isSymLink());
        if (c.link) {
            EXPECT_EQ(PhoneTree::readFile(victim), QByteArray("precious"));
            EXPECT_EQ(modeOf(victim), 0600u);
        } else {
            // In the dangling row, writing through the link would have created this file.
            EXPECT_FALSE(QFileInfo::exists(victim));
        }
    }
}

TEST(ReplaceFile, KeepsTheOldModeButNeverMoreThanTheCeiling)
{
    PhoneTree tree;
    const QString target = tree.path("/f");
    // With an old file, the new mode is the bits it shares with the ceiling: 0777 under 0664 gives
    // 0664, and 0644 under 0660 gives 0640. Without one, the ceiling itself is used.
    struct Case {
        const char* name;
        mode_t old;     // 0: no old file
        mode_t ceiling;
        mode_t expected;
    } cases[] = {
        {"no old file", 0, VEXU_FILE_MODE, 0664},
        {"no old file, a secret", 0, VEXU_SECRET_MODE, 0660},
        {"private old file", 0600, VEXU_FILE_MODE, 0600},
        {"world-writable old file", 0777, VEXU_FILE_MODE, 0664},
        {"group-readable secret", 0640, VEXU_SECRET_MODE, 0640},
        {"world-readable secret", 0644, VEXU_SECRET_MODE, 0640},
    };
    // A mask of zero removes nothing, so the modes seen below are the helper's own choice.
    const mode_t mask = ::umask(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(target);
        if (c.old != 0) {
            ASSERT_TRUE(PhoneTree::writeFile(target, "old"));
            ::chmod(QFile::encodeName(target).constData(), c.old);
        }
        EXPECT_EQ(J2ME_VEXU_ReplaceFile(target, "new", QString(), c.ceiling), 0);
        EXPECT_EQ(modeOf(target), c.expected);
    }
    ::umask(mask);
}

// A copy's destination is replaced through a new file: a link planted at it
// (or at the new file's name) is replaced, never written through, and a copy
// that fails leaves the destination as it was.
TEST(CopyFile, NeverWritesThroughALinkAtItsDestination)
{
    PhoneTree tree;
    const QString from = tree.path("/JAMInfo/index");
    const QString to = tree.path("/JAMInfo/index_bak");
    const QString victim = tree.path("/outside/victim");
    // The link is planted once at the destination and once at the name the copy writes first, as
    // either could lead the bytes outside.
    struct Case {
        const char* name;
        QString linkAt;  // where a link to the victim is planted
    } cases[] = {
        {"a link at the destination", to},
        {"a link at the new file's name", to + ".new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PhoneTree::writeFile(from, "00512||Game||Acme||1.0||/d||id\n"));
        ASSERT_TRUE(PhoneTree::writeFile(victim, "precious"));
        // Both names are cleared because the row before leaves a finished copy at the destination,
        // where the link could not be made.
        QFile::remove(to);
        QFile::remove(to + ".new");
        ASSERT_TRUE(QFile::link(victim, c.linkAt));
        EXPECT_EQ(J2ME_VEXU_CopyFile(qPrintable(from), qPrintable(to)), 0);
        EXPECT_EQ(PhoneTree::readFile(to), PhoneTree::readFile(from));
        EXPECT_FALSE(QFileInfo(to).isSymLink());
        // exists() alone would miss a dangling link left at the temporary name.
        EXPECT_FALSE(QFileInfo(to + ".new").isSymLink() || QFileInfo::exists(to + ".new"));
        EXPECT_EQ(PhoneTree::readFile(victim), QByteArray("precious"));
    }

    // A failed copy (a source that is no regular file) keeps the old bytes.
    ASSERT_TRUE(PhoneTree::writeFile(to, "old"));
    // The source is a directory, so the copy fails, and it has to do so before the destination is
    // touched.
    EXPECT_EQ(J2ME_VEXU_CopyFile(qPrintable(tree.path("/JAMInfo")), qPrintable(to)), -2);
    EXPECT_EQ(PhoneTree::readFile(to), QByteArray("old"));
    EXPECT_FALSE(QFileInfo::exists(to + ".new"));
}

TEST(CopyFile, ALinkedSourceIsReadOnlyWhenTheCallerFollowsIt)
{
    PhoneTree tree;
    const QString outside = tree.path("/outside/secret");
    const QString link = tree.path("/suite/Files/x.db");
    const QString to = tree.path("/new/x.db");
    ASSERT_TRUE(PhoneTree::writeFile(outside, "not the suite's"));
    ASSERT_TRUE(QDir().mkpath(tree.path("/suite/Files")));
    ASSERT_TRUE(QDir().mkpath(tree.path("/new")));
    ASSERT_TRUE(QFile::link(outside, link));
    LogCapture log;
    // Refusing a link looks like any unreadable source: -2, the same log line and no destination
    // file.
    EXPECT_EQ(J2ME_VEXU_CopyFile(qPrintable(link), qPrintable(to), J2ME_VEXU_SourceLink::Refuse), -2);
    EXPECT_TRUE(log.contains("Can't open " + link + " to read!")) << log.text().constData();
    EXPECT_FALSE(QFileInfo::exists(to));
    // Without the last argument the link is followed and the outside file's bytes are copied.
    EXPECT_EQ(J2ME_VEXU_CopyFile(qPrintable(link), qPrintable(to)), 0);
    EXPECT_EQ(PhoneTree::readFile(to), QByteArray("not the suite's"));
}

// The new file's mode is set on it, whatever the process's file-creation
// mask; a new file that is not committed goes and leaves the old one.
TEST(NewFile, ModeIsSetNotMaskedAndADroppedFileLeavesTheOld)
{
    PhoneTree tree;
    const QString target = tree.path("/Files/Game.ap");
    ASSERT_TRUE(PhoneTree::writeFile(target, "old"));
    ::chmod(QFile::encodeName(target).constData(), 0600);
    // Under this mask a newly created file would lose all group and other bits, so 0664 can appear
    // below only if it is set explicitly.
    const mode_t mask = ::umask(0077);
    {
        // By default the old file's mode narrows the new one: 0600 under the ceiling 0664 stays
        // 0600.
        J2ME_VEXU_NewFile kept(target, VEXU_FILE_MODE);
        ASSERT_TRUE(kept.write("one", 3));
        EXPECT_EQ(kept.commit(), 0);
    }
    EXPECT_EQ(modeOf(target), 0600u) << "the old file's narrower mode is kept";
    {
        // ExactMode ignores the old file's 0600 and gives the full 0664, despite the mask.
        J2ME_VEXU_NewFile exact(target, VEXU_FILE_MODE, J2ME_VEXU_NewFile::ExactMode);
        ASSERT_TRUE(exact.write("two", 3));
        EXPECT_EQ(exact.commit(), 0);
    }
    EXPECT_EQ(modeOf(target), 0664u);
    {
        // This object is never committed. It goes out of scope with the block, and the checks
        // after it rely on the cleanup having happened by then.
        J2ME_VEXU_NewFile dropped(target, VEXU_FILE_MODE);
        ASSERT_TRUE(dropped.write("three", 5));
    }
    ::umask(mask);
    // The bytes from the last commit remain, and "three" never reaches the target.
    EXPECT_EQ(PhoneTree::readFile(target), QByteArray("two"));
    EXPECT_FALSE(QFileInfo::exists(target + ".new"));
}

// A directory the caller writes into as its own is never a link to one.
TEST(MakeOwnDir, RefusesWhatExistsAndIsNotItselfADirectory)
{
    PhoneTree tree;
    const QString outside = tree.path("/outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QDir().mkpath(tree.path("/home/real")));
    ASSERT_TRUE(QFile::link(outside, tree.path("/home/link")));
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/home/file"), "x"));
    // A missing directory is made together with its parents, and a real one is accepted. A link is
    // refused even when it leads to a directory.
    struct Case {
        const char* name;
        const char* dir;
        int result;
    } cases[] = {
        {"missing", "/home/new/rms", 0},
        {"a directory", "/home/real", 0},
        {"a link to a directory", "/home/link", -2},
        {"a file", "/home/file", -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(J2ME_VEXU_MakeOwnDir(tree.path(c.dir)), c.result);
        // The message must appear for exactly the refused rows.
        EXPECT_EQ(log.contains("Error: " + tree.path(c.dir) + " exists and is not a directory!"), c.result != 0);
    }
    EXPECT_TRUE(QFileInfo(tree.path("/home/new/rms")).isDir());
    // Nothing may have been created in the directory behind the link.
    EXPECT_TRUE(QDir(outside).isEmpty());
}

TEST(Utf16String, LengthPrefixedBytes)
{
    // The format is a four-byte count of UTF-16 units, low byte first, then the units, also low
    // byte first: "A" is 01000000 4100. The count is of units, not bytes, so two characters give 2
    // before four bytes. An empty string is the count ffffffff with nothing after it.
    struct Case {
        const char* name;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"empty", QString(), QByteArray::fromHex("ffffffff")},
        {"empty but not null", QString(""), QByteArray::fromHex("ffffffff")},
        {"A", QStringLiteral("A"), QByteArray::fromHex("010000004100")},
        {"non-ASCII", QString::fromUtf8("\xe4\xb8\xad" "b"), QByteArray::fromHex("020000002d4e6200")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FILE* f = std::tmpfile();
        ASSERT_EQ(J2ME_VEXU_WriteUtf16String(c.text, f), 0);
        std::fflush(f);
        // The file position after writing is the number of bytes written, which sizes the buffer
        // before the rewind.
        QByteArray written(static_cast<int>(std::ftell(f)), '\0');
        std::rewind(f);
        ASSERT_EQ(std::fread(written.data(), 1, static_cast<size_t>(written.size()), f), static_cast<size_t>(written.size()));
        std::fclose(f);
        EXPECT_EQ(written.toHex(), c.bytes.toHex());
        // The encoder that returns bytes must agree with the one that writes to a file.
        EXPECT_EQ(J2ME_VEXU_EncodeUtf16String(c.text).toHex(), c.bytes.toHex());
        qsizetype offset = 0;
        QString back;
        ASSERT_TRUE(J2ME_VEXU_DecodeUtf16String(c.bytes, offset, back));
        // Null and empty strings share one encoded form, so decoding cannot tell them apart.
        EXPECT_EQ(back, c.text.isNull() ? QString("") : c.text);
        EXPECT_EQ(offset, c.bytes.size());
    }
    qsizetype offset = 0;
    QString s;
    // The count promises five units, ten bytes, but one byte follows. Decoding fails and leaves
    // the offset at 0, so the caller's position is not lost.
    EXPECT_FALSE(J2ME_VEXU_DecodeUtf16String(QByteArray::fromHex("0500000041"), offset, s));
    EXPECT_EQ(offset, 0);

    // The array ends in a zero unit and belongs to the caller, who frees it with delete[].
    unsigned short* units = J2ME_VEXU_ToUtf16(QStringLiteral("hi"));
    EXPECT_EQ(units[0], 'h');
    EXPECT_EQ(units[1], 'i');
    EXPECT_EQ(units[2], 0);
    delete[] units;
}

TEST(CompareVersion, PartByPartAsNumbers)
{
    // Parts compare as numbers, so 1.2 is older than 1.10, as 2 is less than 10. When the shared
    // parts are equal, the version with fewer parts is the older: 1.0 comes before 1.0.0. A part
    // that is no number counts as 0, and an empty part is skipped, which makes 1..2 equal to 1.2.
    struct Case {
        const char* oldV;
        const char* newV;
        int expected;
    } cases[] = {
        {"1.0", "1.0", 0},   {"1.2", "1.10", -1}, {"2.0", "1.9.9", 1}, {"1.0", "1.0.0", -1},
        {"1.00", "1.0", 0},  {"1.a", "1.0", 0},   {"1..2", "1.2", 0},  {"1.0.1", "1.0", 1},
        {"", "1", -1},       {"10", "9", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldV) + " vs " + c.newV);
        EXPECT_EQ(J2ME_VEXU_CompareVersion(c.oldV, c.newV), c.expected);
    }
}

}  // namespace
