// vexu-host: plays the phone's application manager and the other programs that
// call the library, one command at a time, on the tree named by the
// environment (see tools/sandbox-env.sh).
#include "HostCommand.h"
#include "HostPlugin.h"

#include "AM_AppStore.h"
#include "VexuPlatform.h"
#include "aplog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {
QList<HostCommand>& registry()
{
    static QList<HostCommand> commands;
    return commands;
}
}  // namespace

bool registerHostCommand(const HostCommand& command)
{
    registry().append(command);
    return true;
}

const QList<HostCommand>& hostCommands()
{
    return registry();
}

namespace {
// Where the results go: the original standard output (see main).
FILE* g_results = stdout;
}  // namespace

void hostPrint(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), g_results);
    std::fputc('\n', g_results);
    std::fflush(g_results);
}

// The JAR library prints its trace lines on standard output, by design: the
// results keep a copy of the original standard output, and standard output
// itself is pointed at the log, so that those lines land beside the
// library's other log lines and not among the results.
static void keepStandardOutputForResults(FILE* log)
{
    std::fflush(stdout);
    const int results = ::dup(STDOUT_FILENO);
    if (results < 0)
        return;
    FILE* stream = ::fdopen(results, "w");
    const int target = log != nullptr ? ::fileno(log) : STDERR_FILENO;
    if (stream == nullptr || ::dup2(target, STDOUT_FILENO) < 0) {
        if (stream != nullptr)
            std::fclose(stream);
        else
            ::close(results);
        return;
    }
    g_results = stream;
}

// The application manager holds its main-menu registry from its start: here
// it is read on a thread of its own while the window system starts, so that
// a phone of many suites is not read in line when a command first looks at
// it (the plug-in's recovery does, for every command but the usage). Joined
// before the program ends.
class RegistryRead {
public:
    explicit RegistryRead(bool wanted)
    {
        if (!wanted)
            return;
        try {
            thread_ = std::thread([] { AM_AppStore::count(); });
        } catch (const std::system_error&) {
            // Read when first looked at, as without the thread.
        }
    }
    ~RegistryRead()
    {
        if (thread_.joinable())
            thread_.join();
    }
    RegistryRead(const RegistryRead&) = delete;
    RegistryRead& operator=(const RegistryRead&) = delete;

private:
    std::thread thread_;
};

static int usage()
{
    hostPrint("usage: vexu-host COMMAND [ARGS...]\n\ncommands:");
    for (const HostCommand& c : hostCommands())
        hostPrint(QString("  %1 %2\n      %3").arg(c.name, c.usage, c.help));
    return 2;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The library's log goes to a file of the sandbox (or stderr), so that
    // standard output shows only what the commands print.
    FILE* log = nullptr;
    if (qgetenv("VEXU_HOST_LOG") == "stderr") {
        libaplog_to_module_ptr = stderr;
    } else {
        const QByteArray logPath = VexuPlatform::pathBytes("/tmp/vexu-host.log");
        log = std::fopen(logPath.constData(), "a");
        libaplog_to_module_ptr = log != nullptr ? log : stderr;
    }
    keepStandardOutputForResults(log);
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt wants a private runtime directory; keep it inside the sandbox.
        const QString runtime = VexuPlatform::path("/tmp/runtime-vexu-host");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    // Started once the environment is set: the thread reads it.
    const bool usageOnly = argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0;
    const RegistryRead registryRead(!usageOnly);
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == "help" || args.first() == "--help")
        return usage();
    const QString name = args.takeFirst();
    for (const HostCommand& c : hostCommands()) {
        if (name == c.name) {
            const int rc = c.run(args);
            releaseHostPlugin();
            libaplog_to_module_ptr = nullptr;
            if (log != nullptr)
                std::fclose(log);
            return rc;
        }
    }
    hostPrint("unknown command: " + name);
    return usage();
}
