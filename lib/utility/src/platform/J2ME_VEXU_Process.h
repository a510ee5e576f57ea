#ifndef J2ME_VEXU_PROCESS_H
#define J2ME_VEXU_PROCESS_H

#include "J2ME_VEXU_Export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs `cmd` through /bin/sh -c and returns its wait status as waitpid gave it
// (exit code n gives n * 256); -1 when the child cannot be created or waited for.
int J2ME_VEXU_StatusSystem(const char* cmd);
// Runs a tool (found on PATH) with its arguments, each passed as one word
// and never through a shell; the wait status as above, -1 for no tool.
int J2ME_VEXU_StatusSystem(const QStringList& argv);

// One shell word that stands for `text` exactly, whatever it holds:
// 'it'\''s' for it's. Every piece of outside text in a command line goes
// through it.
QByteArray J2ME_VEXU_ShellQuote(const QByteArray& text);
QByteArray J2ME_VEXU_ShellQuote(const QString& text);

// Removes a file or a directory tree; 0 also when nothing was there, -2 on failure.
VEXU_EXPORT int J2ME_VEXU_RmRf(const QString& path);

#endif
