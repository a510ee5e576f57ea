#ifndef J2ME_VEXU_FILES_H
#define J2ME_VEXU_FILES_H

#include "platform/J2ME_VEXU_NewFile.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// The owner and group of every directory the installer creates.
constexpr int VEXU_DIR_OWNER = 518;
constexpr int VEXU_DIR_GROUP = 233;

// Nothing the system creates is writable by other users: directories get at
// most VEXU_DIR_MODE, files at most VEXU_FILE_MODE, secrets and permission
// records at most VEXU_SECRET_MODE.
constexpr mode_t VEXU_DIR_MODE = 0775;
constexpr mode_t VEXU_FILE_MODE = 0664;
constexpr mode_t VEXU_SECRET_MODE = 0660;

// Creates `dir` and every missing parent, mode VEXU_DIR_MODE, owner 518:233;
// 0 also when it exists, J2ME_VEXU_ERR_IO when a directory cannot be created.
int J2ME_VEXU_MakeDirs(const QString& dir);

// J2ME_VEXU_MakeDirs for a directory the caller writes into as its own (a
// suite home and its rms and Files): a path that exists must be a directory
// itself, not a link to one, else J2ME_VEXU_ERR_IO with an Error line.
int J2ME_VEXU_MakeOwnDir(const QString& dir);

// Whether a copy reads its source through a link. A link inside a suite's
// own files points at what is not the suite's: such a source is refused.
enum class J2ME_VEXU_SourceLink { Follow, Refuse };

// Copies one regular file's bytes to `to` through a J2ME_VEXU_NewFile (at
// `to` + ".new", renamed over `to`; at most VEXU_FILE_MODE, an existing
// file's mode kept within it), so that a link at `to` is replaced, never
// written through, and a failed copy leaves `to` as it was; 0 or -2.
int J2ME_VEXU_CopyFile(const char* from, const char* to,
                       J2ME_VEXU_SourceLink sourceLink = J2ME_VEXU_SourceLink::Follow);

// Removes one file (never a directory); 0 also when there was none, -2 when
// it stays. Renames one file or directory within its file system; 0 or -2.
// Both are steps of the fault seam's step counter.
int J2ME_VEXU_RemoveFile(const QString& path);
int J2ME_VEXU_RenameFile(const QString& from, const QString& to);

// Everything written so far reaches storage before anything written after:
// used only where recovering from an interruption depends on the order of
// two writes.
void J2ME_VEXU_SyncAll();

// Flush a directory's entries or an open file to storage; 0 or J2ME_VEXU_ERR_FAILED.
int J2ME_VEXU_SyncDir(const char* path);
int J2ME_VEXU_SyncFile(int fd);

// Bytes of a file or of a directory tree (hidden entries left out, each
// directory entry's own size counted); 0 for anything else.
unsigned int J2ME_VEXU_GetFileTreeSize(const QString& path);

// Replaces `path` with `data` without a moment where neither version exists:
// removes a leftover `newPath` (default: path + ".new"), creates it afresh
// without following a link there, writes it, syncs it to storage unless
// `sync` is false, then renames it over `path`. The new file gets the old
// file's mode, never more than `maxMode` (which is also the mode of a file
// that did not exist), set on the open descriptor. On failure the old file is
// left as it was and the new one removed; 0 on success, -2 on failure.
int J2ME_VEXU_ReplaceFile(const QString& path, const QByteArray& data,
                          const QString& newPath = QString(), mode_t maxMode = VEXU_FILE_MODE, bool sync = true);


#endif
