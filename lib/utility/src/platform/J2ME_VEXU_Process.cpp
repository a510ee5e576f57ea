#include "platform/J2ME_VEXU_Process.h"

#include "platform/J2ME_VEXU_Faults.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// SIGCHLD at its default while a child runs, so that a handler of the
// embedding program cannot reap it before we wait.
class DefaultChildSignal {
public:
    DefaultChildSignal()
    {
        struct sigaction deflt {};
        deflt.sa_handler = SIG_DFL;
        sigemptyset(&deflt.sa_mask);
        sigaction(SIGCHLD, &deflt, &previous);
    }
    ~DefaultChildSignal() { sigaction(SIGCHLD, &previous, nullptr); }
    DefaultChildSignal(const DefaultChildSignal&) = delete;
    DefaultChildSignal& operator=(const DefaultChildSignal&) = delete;

private:
    struct sigaction previous {};
};

int waitChild(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        const int error = errno;
        VEXU_LOG(VEXU_LOG_ERROR, "J2ME_VEXU_StatusSystem, waitpid returns -1, errno=[%d], status=[%d]\n",
                 error, status);
        if (error != EINTR)
            return -1;
    }
    return status;
}

}  // namespace

int J2ME_VEXU_StatusSystem(const char* cmd)
{
    // As a tool that ran and exited with 1.
    if (J2ME_VEXU_FaultAt(VEXU_FAULT_SHELL, QString::fromUtf8(cmd)))
        return 1 << 8;
    J2ME_VEXU_Step("spawn", QString::fromUtf8(cmd));
    DefaultChildSignal childSignal;
    const pid_t pid = fork();
    if (pid < 0) {
        perror("statusSystem fork error:");
        return -1;
    }
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", cmd, static_cast<char*>(nullptr));
        _exit(127);
    }
    return waitChild(pid);
}

int J2ME_VEXU_StatusSystem(const QStringList& args)
{
    return J2ME_VEXU_StatusSystem(args, J2ME_VEXU_ChildSetup());
}

namespace {

// Starts a tool as J2ME_VEXU_StatusSystem describes; the child's pid, or -1
// (logged) when it cannot run. The caller holds SIGCHLD at its default.
pid_t spawnTool(const QStringList& args, const J2ME_VEXU_ChildSetup& setup)
{
    QList<QByteArray> words;
    for (const QString& arg : args)
        words.append(QFile::encodeName(arg));
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // The file actions run in the child before the tool: a failed one makes
    // the spawn fail with its errno.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    const QByteArray dir = QFile::encodeName(setup.workingDir);
    const QByteArray output = QFile::encodeName(setup.outputFile);
    int error = 0;
    if (!dir.isEmpty())
        error = posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    if (error == 0 && !output.isEmpty())
        error = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.constData(),
                                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    else if (error == 0 && setup.dropOutput)
        error = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (error == 0 && setup.dropErrors)
        error = posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // Spawned, not forked: copying the page tables of a large process costs
    // more than the tool itself (a copy of a JAR, say).
    pid_t pid = 0;
    if (error == 0)
        error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error == 0)
        return pid;
    VEXU_LOG(VEXU_LOG_ERROR, "J2ME_VEXU_StatusSystem, cannot run %s, errno=[%d]\n", argv[0], error);
    return -1;
}

}  // namespace

int J2ME_VEXU_StatusSystem(const QStringList& args, const J2ME_VEXU_ChildSetup& setup)
{
    if (args.isEmpty())
        return -1;
    if (J2ME_VEXU_FaultAt(VEXU_FAULT_SHELL, args.join(QLatin1Char(' '))))
        return 1 << 8;
    J2ME_VEXU_Step("spawn", args.join(QLatin1Char(' ')));
    DefaultChildSignal childSignal;
    const pid_t pid = spawnTool(args, setup);
    return pid < 0 ? -1 : waitChild(pid);
}

std::vector<int> J2ME_VEXU_StatusSystemTogether(const std::vector<QStringList>& tools)
{
    std::vector<int> status(tools.size(), -1);
    std::vector<pid_t> pids(tools.size(), -1);
    std::vector<bool> faulted(tools.size(), false);
    // Every step is taken before the first child starts: a process cut off
    // at one leaves no tool of its own still running.
    for (size_t i = 0; i < tools.size(); ++i) {
        if (tools[i].isEmpty())
            continue;
        faulted[i] = J2ME_VEXU_FaultAt(VEXU_FAULT_SHELL, tools[i].join(QLatin1Char(' ')));
        if (faulted[i])
            status[i] = 1 << 8;
        else
            J2ME_VEXU_Step("spawn", tools[i].join(QLatin1Char(' ')));
    }
    DefaultChildSignal childSignal;
    for (size_t i = 0; i < tools.size(); ++i) {
        if (!tools[i].isEmpty() && !faulted[i])
            pids[i] = spawnTool(tools[i], J2ME_VEXU_ChildSetup());
    }
    for (size_t i = 0; i < tools.size(); ++i) {
        if (pids[i] >= 0)
            status[i] = waitChild(pids[i]);
    }
    return status;
}

QByteArray J2ME_VEXU_CommandText(const QStringList& argv)
{
    return QFile::encodeName(argv.join(QLatin1Char(' ')));
}

QByteArray J2ME_VEXU_ShellQuote(const QByteArray& text)
{
    QByteArray word;
    word.reserve(text.size() + 2);
    word += '\'';
    for (const char c : text) {
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    word += '\'';
    return word;
}

QByteArray J2ME_VEXU_ShellQuote(const QString& text)
{
    return J2ME_VEXU_ShellQuote(text.toLocal8Bit());
}

int J2ME_VEXU_RmRf(const QString& path)
{
    // An empty path would name nothing; "--" keeps a path that begins with
    // "-" from being read as an option.
    if (path.isEmpty())
        return 0;
    const QStringList cmd{QStringLiteral("rm"), QStringLiteral("-rf"), QStringLiteral("--"), path};
    if (J2ME_VEXU_StatusSystem(cmd) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error in system call to %s!\n", J2ME_VEXU_CommandText(cmd).constData());
        return J2ME_VEXU_ERR_IO;
    }
    return 0;
}
