#ifndef VEXU_HOST_COMMAND_H
#define VEXU_HOST_COMMAND_H

#include <QStringList>

#include <functional>

// A command of the host program. Each command lives in its own cmd_*.cpp and
// registers itself with VEXU_HOST_COMMAND; main() dispatches on the first
// argument. A command prints what the library returns and gives the exit code.
struct HostCommand {
    const char* name;
    const char* usage;
    const char* help;
    std::function<int(const QStringList& args)> run;
};

bool registerHostCommand(const HostCommand& command);
const QList<HostCommand>& hostCommands();

// Prints to standard output (UTF-8).
void hostPrint(const QString& line);

#define VEXU_HOST_CONCAT2(a, b) a##b
#define VEXU_HOST_CONCAT(a, b) VEXU_HOST_CONCAT2(a, b)
#define VEXU_HOST_COMMAND(name, usage, help, fn) \
    static const bool VEXU_HOST_CONCAT(hostCommand_, __LINE__) = registerHostCommand({name, usage, help, fn})

#endif
