#include "platform/J2ME_VEXU_Process.h"

#include "platform/J2ME_VEXU_Faults.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Forks, runs argv[0] (through PATH when it has no "/") and waits for it.
int runChild(const char* file, char* const argv[])
{
    struct sigaction deflt {};
    struct sigaction previous {};
    deflt.sa_handler = SIG_DFL;
    sigemptyset(&deflt.sa_mask);
    sigaction(SIGCHLD, &deflt, &previous);

    const pid_t pid = fork();
    if (pid < 0) {
        perror("statusSystem fork error:");
        sigaction(SIGCHLD, &previous, nullptr);
        return -1;
    }
    if (pid == 0) {
        execvp(file, argv);
        _exit(127);
    }

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        const int error = errno;
        VEXU_LOG(VEXU_LOG_ERROR, "J2ME_VEXU_StatusSystem, waitpid returns -1, errno=[%d], status=[%d]\n",
                 error, status);
        if (error != EINTR) {
            sigaction(SIGCHLD, &previous, nullptr);
            return -1;
        }
    }
    sigaction(SIGCHLD, &previous, nullptr);
    return status;
}

}  // namespace

int J2ME_VEXU_StatusSystem(const char* cmd)
{
    // As a tool that ran and exited with 1.
    if (J2ME_VEXU_FaultAt(VEXU_FAULT_SHELL, QString::fromUtf8(cmd)))
        return 1 << 8;
    char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(cmd), nullptr};
    return runChild("/bin/sh", argv);
}

int J2ME_VEXU_StatusSystem(const QStringList& args)
{
    if (args.isEmpty())
        return -1;
    if (J2ME_VEXU_FaultAt(VEXU_FAULT_SHELL, args.join(QLatin1Char(' '))))
        return 1 << 8;
    QList<QByteArray> words;
    for (const QString& arg : args)
        words.append(QFile::encodeName(arg));
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return runChild(argv[0], argv.data());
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
    const QByteArray cmd = "rm -rf -- " + J2ME_VEXU_ShellQuote(path);
    if (J2ME_VEXU_StatusSystem(cmd.constData()) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error in system call to %s!\n", cmd.constData());
        return J2ME_VEXU_ERR_IO;
    }
    return 0;
}
