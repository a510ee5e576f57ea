#ifndef J2ME_VEXU_FILES_H
#define J2ME_VEXU_FILES_H

#include <QByteArray>
#include <QString>

// The owner and group of every directory the installer creates.
constexpr int VEXU_DIR_OWNER = 518;
constexpr int VEXU_DIR_GROUP = 233;

// Creates `dir` and every missing parent, mode 0777, owner 518:233;
// 0 also when it exists, -2 when a directory cannot be created.
int J2ME_VEXU_MakeDirs(const QString& dir);

// Copies one file into a new or truncated file; 0 or -2.
int J2ME_VEXU_CopyFile(const char* from, const char* to);

// Flush a directory's entries or an open file to storage; 0 or -1.
int J2ME_VEXU_SyncDir(const char* path);
int J2ME_VEXU_SyncFile(int fd);

// Bytes of a file or of a directory tree (hidden entries left out, each
// directory entry's own size counted); 0 for anything else.
unsigned int J2ME_VEXU_GetFileTreeSize(const QString& path);

// Replaces `path` with `data` without a moment where neither version exists:
// writes `newPath` (default: path + ".new"), flushes and syncs it, then renames
// it over `path`. On failure the old file is left as it was and the new one
// removed; 0 on success, -2 on failure.
int J2ME_VEXU_ReplaceFile(const QString& path, const QByteArray& data,
                          const QString& newPath = QString());

// Test seam: when set, called before the rename of J2ME_VEXU_ReplaceFile with
// the target path; a non-zero result makes the rename fail.
using J2ME_VEXU_ReplaceFileHook = int (*)(const QString& path);
void J2ME_VEXU_SetReplaceFileHook(J2ME_VEXU_ReplaceFileHook hook);

#endif
