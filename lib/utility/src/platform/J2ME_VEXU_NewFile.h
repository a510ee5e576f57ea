#ifndef J2ME_VEXU_NEWFILE_H
#define J2ME_VEXU_NEWFILE_H

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <sys/types.h>

// A file that replaces `path` whole, so that at every instant `path` is the
// old file or the new one, and that is never written through a link:
//   - the constructor removes whatever stands at the new name (a file left by
//     a failed write, or a link planted there) and creates the new file there
//     afresh (O_CREAT | O_EXCL | O_NOFOLLOW), its mode set on the descriptor
//     so that the process's file-creation mask does not change it;
//   - the caller writes it through fd(), write() or stream();
//   - commit() flushes it, syncs it to storage when asked, closes it and
//     renames it over `path` (a link at `path` is replaced, not followed);
//   - dropped without a commit, or when the commit fails, the new file is
//     removed and `path` stays as it was.
class J2ME_VEXU_NewFile {
public:
    enum ModeRule {
        KeepOldMode,  // `mode`, narrowed to that of a regular file at `path`
        ExactMode,    // `mode` whatever stood at `path`
    };

    // `newPath` defaults to `path` + ".new".
    explicit J2ME_VEXU_NewFile(const QString& path, mode_t mode, ModeRule rule = KeepOldMode,
                               const QString& newPath = QString());
    J2ME_VEXU_NewFile(J2ME_VEXU_NewFile&& other) noexcept;
    ~J2ME_VEXU_NewFile();
    J2ME_VEXU_NewFile(const J2ME_VEXU_NewFile&) = delete;
    J2ME_VEXU_NewFile& operator=(const J2ME_VEXU_NewFile&) = delete;
    J2ME_VEXU_NewFile& operator=(J2ME_VEXU_NewFile&&) = delete;

    // Whether the new file was created (and not yet committed or dropped).
    bool isOpen() const { return fd_ >= 0; }
    // Its descriptor, -1 when it is not open.
    int fd() const { return fd_; }
    // The descriptor as a C stream, owned here; null when it is not open.
    FILE* stream();
    // Writes all `size` bytes (retrying short writes); false on failure.
    bool write(const char* data, qint64 size);

    // Puts the new file in place; 0, or J2ME_VEXU_ERR_IO with the new file
    // removed and `path` unchanged.
    int commit(bool sync = true);
    // Removes the new file; `path` stays as it was.
    void discard();

    const QByteArray& path() const { return path_; }
    const QByteArray& newPath() const { return newPath_; }

private:
    bool close();

    QByteArray path_;
    QByteArray newPath_;
    int fd_ = -1;
    FILE* stream_ = nullptr;
};

// Test seam: when set, called before the rename of every J2ME_VEXU_NewFile
// (J2ME_VEXU_ReplaceFile, J2ME_VEXU_CopyFile and every other writer of a
// whole file) with the target path; a non-zero result makes the rename fail,
// as a full device or a failed write would.
using J2ME_VEXU_ReplaceFileHook = int (*)(const QString& path);
void J2ME_VEXU_SetReplaceFileHook(J2ME_VEXU_ReplaceFileHook hook);

#endif
