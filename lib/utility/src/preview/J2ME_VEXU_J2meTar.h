#ifndef J2ME_VEXU_J2METAR_H
#define J2ME_VEXU_J2METAR_H

#include "J2ME_VEXU_Export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A .j2me.tar package carries one suite: one JAD member and one content
// member (.jar or .dcf), anywhere in its tree; any other member must be a
// directory. Packages come from outside, so they are listed before anything
// is unpacked: a member with an absolute path or a ".." component, or one
// that is a link, a device or anything else but a file or a directory,
// refuses the whole package.

// 1 for a well-formed package, else 0. Leaves no files behind.
VEXU_EXPORT int J2ME_VEXU_ConfirmFileType(const QString& path);

// Unpacks the package into a new temporary directory and picks up its JAD
// and content file (both emptied first; the JAD only set when there is
// exactly one). tempDir is set on every result but -4 and the caller removes
// it; a refused package has already taken it away. 0; J2ME_VEXU_ERR_NO_SUITE
// wrong name or missing file; J2ME_VEXU_ERR_IO no temporary directory;
// J2ME_VEXU_ERR_FAILED the package is refused, tar fails, or no single
// content file was found.
VEXU_EXPORT int J2ME_VEXU_Extract_J2meTar(const QString& tarPath, QString& jarPath, QString& jadPath,
                                          QString& tempDir);

// The JAD (kept unchanged unless exactly one is found) and the content file
// below `dir`: the only "*.drm.jar", else the only "*.jar", else the only
// "*.dcf". 0, or J2ME_VEXU_ERR_FAILED when no pattern finds exactly one.
int J2ME_VEXU_PickUpJadAndJar(const QString& dir, QString& jadPath, QString& jarPath);

// Appends every file below `dir` whose name matches the wildcard `pattern`:
// a directory's files (by name, case ignored) before its subdirectories',
// depth first. Links are neither listed nor followed. `found` is not emptied.
void findFilesRecursive(const QString& dir, const QString& pattern, QStringList& found);

// Judges a package by tar's two listings of it, the plain and the verbose
// one (escape-quoted, so one member a line; paired line by line): -1 refused
// (a member outside the directory or neither a file nor a directory, or
// listings that list nothing or do not pair up); 0 safe to unpack but not
// well-formed; 1 well-formed: one JAD member, one content member, all else
// directories.
int J2ME_VEXU_JudgeListing(const QByteArray& names, const QByteArray& kinds);

// True for an archive member name that would land outside the directory it
// is unpacked in: absolute, or with a ".." component.
bool J2ME_VEXU_MemberEscapes(const QByteArray& name);

#endif
