#ifndef J2ME_VEXU_PROCESS_H
#define J2ME_VEXU_PROCESS_H

#include "J2ME_VEXU_Export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Runs `cmd` through /bin/sh -c and returns its wait status as waitpid gave it
// (exit code n gives n * 256); -1 when the child cannot be created or waited for.
int J2ME_VEXU_StatusSystem(const char* cmd);
// Runs a tool (found on PATH) with its arguments, each passed as one word
// and never through a shell; the wait status as above, -1 for no tool.
int J2ME_VEXU_StatusSystem(const QStringList& argv);

// Where a tool runs and where its output goes, set up by the spawn itself.
struct J2ME_VEXU_ChildSetup {
    QString workingDir;       // empty: the caller's
    QString outputFile;       // standard output into this file, created new
                              // (never opened through a link); empty: the caller's
    bool dropOutput = false;  // standard output to /dev/null (without an outputFile)
    bool dropErrors = false;  // standard error to /dev/null
};
// As above, with the child set up so; -1 also when the set-up fails (no such
// working directory, the output file exists).
int J2ME_VEXU_StatusSystem(const QStringList& argv, const J2ME_VEXU_ChildSetup& setup);
// Runs the tools at once, each as the form above without a set-up, and waits
// for all of them: their wait statuses in the same order (-1 for an empty
// command or a tool that cannot run).
std::vector<int> J2ME_VEXU_StatusSystemTogether(const std::vector<QStringList>& tools);
// The words of a command as one line, for the log.
QByteArray J2ME_VEXU_CommandText(const QStringList& argv);

// One shell word that stands for `text` exactly, whatever it holds:
// 'it'\''s' for it's. Every piece of outside text in a command line goes
// through it.
QByteArray J2ME_VEXU_ShellQuote(const QByteArray& text);
QByteArray J2ME_VEXU_ShellQuote(const QString& text);

// Removes a file or a directory tree; 0 also when nothing was there, -2 on failure.
VEXU_EXPORT int J2ME_VEXU_RmRf(const QString& path);

#endif
