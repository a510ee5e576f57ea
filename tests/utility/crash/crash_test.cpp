// Each of five operations is cut off just before each of its file-changing
// steps in turn, as a crash of the application manager or a flat battery
// would end it: a child process (the test program run again, see
// ChildEnvironment) runs the operation and calls _exit at its N-th step (the
// step seam of the file and process helpers counts them). The
// parent then runs the next operation as the phone would (the same install
// again, the removal again, the move again) with no repair by hand, and
// checks the whole phone: the indexes, maxsuiteid, the suite directories,
// registry.txt and the records agree; the listed suite is whole and holds the
// record stores it had; the main menu names only installed suites; the next
// operation reached its goal.
#include "plugin/J2ME_VEXU_PackageManager.h"

#include "InstallScenario.h"
#include "PhoneTree.h"
#include "ScriptedUser.h"

#include "J2ME_SEC_SecureFile.h"
#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Faults.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include "AM_AppRegistryEntry.h"
#include "AM_AppStore.h"
#include "ZPopup.h"
#include "ZResponder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr short kPhone = 0x0103;  // location given: the phone memory, the default folder
constexpr int kKilled = 86;       // the child's exit status at its kill point
const QByteArray kRecords = "records of version 1.0";
const QByteArray kScores = "scores of version 1.0";

enum class Op { FirstInstall, KeepDataUpdate, OtherUrlUpdate, Removal, MoveToCard };

const char* nameOf(Op op)
{
    switch (op) {
    case Op::FirstInstall: return "first install on an empty phone";
    case Op::KeepDataUpdate: return "update on the phone keeping the record stores";
    case Op::OtherUrlUpdate: return "update from another JAR URL, data not kept";
    case Op::Removal: return "removal";
    case Op::MoveToCard: return "move from the phone memory to the memory card";
    }
    return "?";
}

// The person holding the phone says yes to everything.
class YesUser : public ZResponder {
public:
    YesUser() : previous_(ZPopup::responder())
    {
        ScriptedUser::ensureApplication();
        ZPopup::setResponder(this);
    }
    ~YesUser() override { ZPopup::setResponder(previous_); }
    void respond(ZPopup& popup, const ZDialogInfo&) override { popup.done(1); }

private:
    ZResponder* previous_;
};

// Moves switch to the phone's "kav" identity; as root the tree is handed to
// it, as the phone's trees belong to it.
void handTreeToKav(const QString& root)
{
    if (::geteuid() != 0)
        return;
    const auto hand = [](const QString& path) {
        if (::lchown(QFile::encodeName(path).constData(), 2000, 233) != 0)
            ADD_FAILURE() << "cannot hand " << path.toStdString() << " to kav";
    };
    hand(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        hand(it.next());
}

int installThroughPlugin(const QString& jar, const QString& jad)
{
    J2ME_VEXU_PackageManager pm;
    int result = -100, timeout = 0, suiteId = -1;
    QString notifyUrl, name, vendor, nextUrl;
    QList<QString> list, reports;
    return pm.install(jar, jad, "http://h/x.jar", "http://h/x.jad", result, notifyUrl, name, vendor, list, timeout,
                      reports, nextUrl, suiteId, kPhone);
}

// The ID of "Game" on a device, or -1.
int listedId(AM_Global::Device device)
{
    const QStringList lines = QString::fromLatin1(PhoneTree::readFile(J2ME_VEXU_GetIndexPathOfDevice(device)))
                                  .split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        QStringList fields;
        if (J2ME_VEXU_SplitIndexLine(line, fields) && fields[1] == "Game")
            return fields[0].toInt();
    }
    return -1;
}

// The operation as the application manager runs it; the install operations
// install `jar` and `jad`. True when it reports success.
bool runOperation(Op op, const QString& jar, const QString& jad)
{
    YesUser user;
    switch (op) {
    case Op::FirstInstall:
    case Op::KeepDataUpdate:
    case Op::OtherUrlUpdate:
        return installThroughPlugin(jar, jad) == 1;
    case Op::Removal: {
        J2ME_VEXU_PackageManager pm;
        const int id = listedId(AM_Global::PhoneMemory);
        return id >= 0 && pm.uninstall(id, false, 0) == 1;
    }
    case Op::MoveToCard: {
        J2ME_VEXU_PackageManager pm;
        const int id = listedId(AM_Global::PhoneMemory);
        return id >= 0 && pm.moveToCard(id, AM_Global::MemoryCard1) == 1;
    }
    }
    return false;
}

// The child's side. The parent runs this program again with
// VEXU_CRASH_CHILD="<operation> <kill step> <pipe fd> <JAR> <JAD>" and the
// phone tree's environment; before any test runs, the child counts the steps
// of the operation, ends itself with _exit at the kill step (0: never), and
// otherwise writes the count and the syncs it asked for to the pipe. A
// fresh process, not a fork: the widget toolkit's threads do not survive a
// fork. The syncs are counted, not run: a process that ends loses nothing
// that the storage has not been handed yet, only a power cut does.
class ChildEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* plan = std::getenv("VEXU_CRASH_CHILD");
        if (plan == nullptr)
            return;
        const QStringList f = QString::fromUtf8(plan).split(' ');
        if (f.size() != 5)
            ::_exit(2);
        const int killAt = f[1].toInt();
        const int fd = f[2].toInt();
        int counts[2] = {0, 0};  // steps, syncs
        J2ME_VEXU_SetStepHook([&counts, killAt](const char*, const QString&) {
            if (++counts[0] == killAt)
                ::_exit(kKilled);
        });
        J2ME_VEXU_SetSyncHook([&counts] {
            ++counts[1];
            return false;
        });
        runOperation(static_cast<Op>(f[0].toInt()), f[3], f[4]);
        const bool written = ::write(fd, counts, sizeof counts) == sizeof counts;
        std::fflush(nullptr);
        ::_exit(written ? 0 : 1);
    }
};
::testing::Environment* const g_child = ::testing::AddGlobalTestEnvironment(new ChildEnvironment);

SampleSuite version(const QByteArray& number)
{
    SampleSuite s;
    s.version = number;
    return s;
}

// A tool run without a shell; true when it exited 0.
bool runTool(const QStringList& args)
{
    QList<QByteArray> words;
    for (const QString& a : args)
        words << QFile::encodeName(a);
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One phone, prepared for one operation once, and put back to that state
// before each kill point (the paths in its records name its root, so it
// keeps its root).
struct Phone {
    PhoneTree tree;
    QTemporaryDir saved;
    Op op;
    SampleSuite next;      // what the install operations install
    QString nextFile;      // its source file name
    bool dataKept = true;  // the operation keeps the record stores

    explicit Phone(Op o) : op(o)
    {
        ScriptedUser::ensureApplication();  // the install's progress dialog is a widget
        EXPECT_TRUE(writeUntrustedPolicy(tree.root()));
        EXPECT_TRUE(QDir().mkpath(tree.javaHomeFlash()));
        tree.removeCard("MEGASIM1_MOUNT_PATH");
        if (op != Op::FirstInstall) {
            SampleSuite first = version("1.0");
            EXPECT_TRUE(first.write(tree.root() + "/src", "game"));
            EXPECT_EQ(install(first), 1);
            const QString home = listedHome();
            EXPECT_TRUE(PhoneTree::writeFile(home + "/rms/store.db", kRecords));
            EXPECT_TRUE(PhoneTree::writeFile(home + "/Files/scores.db", kScores));
        }
        next = version(op == Op::FirstInstall ? "1.0" : "2.0");
        // Another JAR URL: the JAD's MIDlet-Jar-URL names the file.
        nextFile = op == Op::OtherUrlUpdate ? "game2" : "game";
        dataKept = op != Op::OtherUrlUpdate;
        writeSources();
        if (op == Op::MoveToCard)
            handTreeToKav(tree.root());
        EXPECT_TRUE(runTool({"cp", "-a", "--", tree.root() + "/.", saved.path()}));
    }

    void restore()
    {
        EXPECT_TRUE(QDir(tree.root()).removeRecursively());
        EXPECT_TRUE(runTool({"cp", "-a", "--", saved.path() + "/.", tree.root()}));
    }

    void writeSources() { EXPECT_TRUE(next.write(tree.root() + "/src", nextFile)); }

    static int install(const SampleSuite& s) { return installThroughPlugin(s.jarPath, s.jadPath); }
    static QString listedHome()
    {
        const int id = listedId(AM_Global::PhoneMemory);
        return id < 0 ? QString() : J2ME_VEXU_GetSuiteHome(id);
    }
    bool run() { return runOperation(op, next.jarPath, next.jadPath); }

    // The operation in a child process, ended just before its step
    // `killAt` (0: never). The steps it took (and in `syncs` the syncs it
    // asked for), or -1 when it was killed.
    int runInChild(int killAt, int* syncs = nullptr)
    {
        std::fflush(nullptr);
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return -2;
        const QByteArray plan = QString("%1 %2 %3 %4 %5")
                                    .arg(static_cast<int>(op))
                                    .arg(killAt)
                                    .arg(pipeFds[1])
                                    .arg(next.jarPath, next.jadPath)
                                    .toUtf8();
        ::setenv("VEXU_CRASH_CHILD", plan.constData(), 1);
        QByteArray self = QFile::encodeName(QFileInfo("/proc/self/exe").symLinkTarget());
        QByteArray filter = "--gtest_filter=*CrashRecovery.*";
        char* argv[] = {self.data(), filter.data(), nullptr};
        pid_t pid = -1;
        const int spawned = ::posix_spawn(&pid, self.constData(), nullptr, nullptr, argv, environ);
        ::unsetenv("VEXU_CRASH_CHILD");
        ::close(pipeFds[1]);
        if (spawned != 0) {
            ::close(pipeFds[0]);
            return -2;
        }
        int counts[2] = {-2, -2};
        const bool read = ::read(pipeFds[0], counts, sizeof counts) == sizeof counts;
        const int steps = counts[0];
        if (syncs != nullptr)
            *syncs = counts[1];
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kKilled)
            return -1;
        return read && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? steps : -2;
    }

    // The record stores of the listed suite as the user left them.
    QMap<QString, QByteArray> dataOf(const QString& home) const
    {
        return {{"rms/store.db", PhoneTree::readFile(home + "/rms/store.db")},
                {"Files/scores.db", PhoneTree::readFile(home + "/Files/scores.db")}};
    }
};

// Every disagreement between the devices' records, the directories and the
// main menu, one line each.
QStringList inconsistencies()
{
    QStringList problems;
    int listings = 0;
    QList<int> listed;
    for (const AM_Global::Device device : {AM_Global::PhoneMemory, AM_Global::MemoryCard1}) {
        const QString home = J2ME_VEXU_GetJavaHome(device);
        const QString jam = home + "/JAMInfo/";
        for (const char* leftover : {"index_bak", "maxsuiteid_bak"})
            if (QFileInfo::exists(jam + leftover))
                problems << jam + leftover + " left behind";
        const QStringList lines =
            QString::fromLatin1(PhoneTree::readFile(jam + "index")).split('\n', Qt::SkipEmptyParts);
        bool maxOk = false;
        const int max = QString::fromLatin1(PhoneTree::readFile(jam + "maxsuiteid")).toInt(&maxOk);
        QStringList homes;
        for (const QString& line : lines) {
            QStringList f;
            if (!J2ME_VEXU_SplitIndexLine(line, f)) {
                problems << "index line " + line + " unreadable";
                continue;
            }
            const int id = f[0].toInt();
            listed << id;
            if (f[1] == "Game")
                ++listings;
            if (!maxOk || id > max)
                problems << QString("suite %1 above maxsuiteid").arg(id);
            const QString dir = QString::fromUtf8(f[4].toLatin1());
            homes << QFileInfo(dir).fileName();
            const QByteArray registry = PhoneTree::readFile(dir + "/registry.txt");
            if (registry.isEmpty())
                problems << "suite " + f[0] + " has no registry.txt";
            if (!registry.contains("Jar-Path: " + dir.toUtf8() + "/Files/"))
                problems << "registry.txt of " + f[0] + " names another directory";
            const QString records = dir + "/Files/" + f[5].section('/', -1);
            for (const char* ext : {".ap", ".ii"})
                if (QFileInfo(records + ext).size() == 0)
                    problems << "suite " + f[0] + " lacks " + ext;
            QByteArray key, plain;
            if (J2ME_VEXU_GetSecureFileKey(f[5], key) != 0 ||
                J2ME_VEXU_DecryptBuffer(key, PhoneTree::readFile(records + ".ss"), plain) < 0)
                problems << "suite " + f[0] + " has no readable .ss";
            const QString jar = QString::fromUtf8(registry.mid(registry.indexOf("Jar-Path: ") + 10).split('\n')[0]);
            if (!QFileInfo(jar).isFile())
                problems << "suite " + f[0] + " has no JAR";
        }
        for (const QString& dir : QDir(home + "/DownloadApps").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (!homes.contains(dir))
                problems << "directory " + dir + " of no listed suite";
    }
    for (const char* marker : {".installingid", ".updatingid", ".movingid"})
        if (QFileInfo::exists(J2ME_VEXU_GetMidpHome() + "/JAMInfo/" + marker))
            problems << QString(marker) + " left behind";
    if (listings > 1)
        problems << "Game listed more than once";
    int entries = 0;
    for (const QString& uid : AM_AppStore::uids()) {
        const int id = AM_AppStore::javaID(uid);
        if (AM_AppStore::objectType(uid) != 2)
            continue;
        ++entries;
        if (!listed.contains(id))
            problems << QString("main-menu entry of suite %1, which is not installed").arg(id);
        AM_JavaAppRegistryEntry e;
        AM_AppStore::read(uid, e);
        if (!QFileInfo(e.directory).isDir())
            problems << "main-menu entry " + uid + " names a missing directory";
    }
    if (entries != listed.size())
        problems << QString("%1 main-menu entries for %2 suites").arg(entries).arg(listed.size());
    return problems;
}

struct Counts {
    int killPoints = 0, inconsistent = 0, dataLost = 0, nextFailed = 0;
};

// The parent's syncs are skipped as the children's are.
class SkippedSyncs {
public:
    SkippedSyncs() { J2ME_VEXU_SetSyncHook([] { return false; }); }
    ~SkippedSyncs() { J2ME_VEXU_SetSyncHook(nullptr); }
};

// One operation per test, so that the five run side by side.
class CrashRecovery : public ::testing::TestWithParam<Op> {};

TEST_P(CrashRecovery, EveryKillPointLeavesAWorkingPhone)
{
    SkippedSyncs skipped;
    const Op op = GetParam();
    Phone phone(op);
    const QMap<QString, QByteArray> dataBefore = phone.dataOf(Phone::listedHome());
    int syncs = 0;
    const int last = phone.runInChild(0, &syncs);
    ASSERT_GT(last, 0) << "the operation's clean run";
    EXPECT_TRUE(inconsistencies().isEmpty()) << qPrintable(inconsistencies().join("\n"));
    Counts counts;
    for (int n = 1; n <= last; ++n) {
        SCOPED_TRACE(n);
        phone.restore();
        ASSERT_EQ(phone.runInChild(n), -1) << "killed at step " << n;
        ++counts.killPoints;

        // What the recovery alone makes of it, as the application manager
        // starts again: a whole phone, and the user's records wherever the
        // suite is listed (the old version, or a new one that keeps them).
        bool lost = false;
        bool broken = false;
        {
            J2ME_VEXU_PackageManager restarted;
            const QStringList problems = inconsistencies();
            if (!problems.isEmpty()) {
                broken = true;
                ADD_FAILURE() << "kill at step " << n << ", after the recovery:\n" << qPrintable(problems.join("\n"));
            }
            const int id = std::max(listedId(AM_Global::PhoneMemory), listedId(AM_Global::MemoryCard1));
            const bool oldVersion =
                !PhoneTree::readFile(J2ME_VEXU_GetIndexPathOfDevice(AM_Global::PhoneMemory)).contains("||2.0||");
            if (op != Op::FirstInstall && id >= 0 && (oldVersion || phone.dataKept) &&
                phone.dataOf(J2ME_VEXU_GetSuiteHome(id)) != dataBefore) {
                lost = true;
                ADD_FAILURE() << "kill at step " << n << ": the recovery lost the record stores";
            }
        }

        // The next operation, as the user would start it again.
        if (op != Op::Removal && op != Op::MoveToCard)
            phone.writeSources();
        if (op == Op::MoveToCard)
            handTreeToKav(phone.tree.root());
        phone.run();

        const QStringList problems = inconsistencies();
        if (!problems.isEmpty()) {
            broken = true;
            ADD_FAILURE() << "kill at step " << n << ", after the next operation:\n" << qPrintable(problems.join("\n"));
        }
        const int onPhone = listedId(AM_Global::PhoneMemory);
        const int onCard = listedId(AM_Global::MemoryCard1);
        bool reached = false;
        QString home;
        switch (op) {
        case Op::FirstInstall:
        case Op::KeepDataUpdate:
        case Op::OtherUrlUpdate: {
            reached = onPhone >= 0 && onCard < 0;
            const QByteArray index = PhoneTree::readFile(J2ME_VEXU_GetIndexPathOfDevice(AM_Global::PhoneMemory));
            reached = reached && index.contains("||Game||Acme||" + phone.next.version + "||");
            home = onPhone >= 0 ? J2ME_VEXU_GetSuiteHome(onPhone) : QString();
            break;
        }
        case Op::Removal:
            reached = onPhone < 0 && onCard < 0;
            break;
        case Op::MoveToCard:
            reached = onPhone < 0 && onCard >= 0;
            home = onCard >= 0 ? J2ME_VEXU_GetSuiteHome(onCard) : QString();
            break;
        }
        if (!reached) {
            ++counts.nextFailed;
            ADD_FAILURE() << "kill at step " << n << ": the next operation did not reach its goal";
        }
        if (op != Op::FirstInstall && op != Op::Removal && phone.dataKept && reached &&
            phone.dataOf(home) != dataBefore) {
            lost = true;
            ADD_FAILURE() << "kill at step " << n << ": the record stores were lost";
        }
        counts.inconsistent += broken ? 1 : 0;
        counts.dataLost += lost ? 1 : 0;
    }
    std::printf("crash: %s: kill points %d, inconsistent %d, data lost %d, next failed %d (syncs %d)\n",
                nameOf(op), counts.killPoints, counts.inconsistent, counts.dataLost, counts.nextFailed, syncs);
    std::fflush(stdout);
}

std::string testName(const ::testing::TestParamInfo<Op>& info)
{
    static const char* const names[] = {"FirstInstall", "KeepDataUpdate", "OtherUrlUpdate", "Removal", "MoveToCard"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Operations, CrashRecovery,
                         ::testing::Values(Op::FirstInstall, Op::KeepDataUpdate, Op::OtherUrlUpdate, Op::Removal,
                                           Op::MoveToCard),
                         testName);

}  // namespace
