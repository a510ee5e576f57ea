// vexu-host: plays the phone's application manager and the other programs that
// call the library, one command at a time, on the tree named by the
// environment (see tools/sandbox-env.sh).
#include "HostCommand.h"
#include "HostPlugin.h"

#include "VexuPlatform.h"
#include "aplog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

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

void hostPrint(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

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
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt wants a private runtime directory; keep it inside the sandbox.
        const QString runtime = VexuPlatform::path("/tmp/runtime-vexu-host");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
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
