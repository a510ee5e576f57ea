#ifndef VEXU_PLATFORM_STATE_FILE_H
#define VEXU_PLATFORM_STATE_FILE_H

// A state file on disk: what tells one version from another, its reading,
// and its replacement by a write.

#include "LargeMemory.h"
#include "VexuPlatform.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace VexuPlatform {

// What tells a changed file from the one read: a rename gives a new inode,
// a rewrite in place a new size or modification time.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long seconds = 0;
    long nanoseconds = 0;

    static FileIdentity of(const struct stat& st)
    {
        FileIdentity id;
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.size = st.st_size;
        id.seconds = st.st_mtim.tv_sec;
        id.nanoseconds = st.st_mtim.tv_nsec;
        return id;
    }
    bool operator==(const FileIdentity& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               seconds == o.seconds && nanoseconds == o.nanoseconds;
    }
    bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};

// The file's identity now; none (`exists` false) when it is not there.
FileIdentity identityOf(const QString& file);

// What a write puts in the file, in order: runs of the component's text and
// lines spelled anew. The file is written from them with writev: a store of
// many entries is not copied into a new text first, whose every page would
// be fresh memory in the process that writes it.
struct Pieces {
    struct Piece {
        bool spelled;  // in `spelled`, else in the component's text
        qsizetype at;
        qsizetype length;
    };
    std::vector<Piece> list;
    std::string spelled;
    qsizetype size = 0;  // of the whole file
    int spelledLines = 0;

    void add(bool isSpelled, qsizetype at, qsizetype length)
    {
        if (length == 0)
            return;
        size += length;
        if (!list.empty() && list.back().spelled == isSpelled && list.back().at + list.back().length == at)
            list.back().length += length;
        else
            list.push_back(Piece{isSpelled, at, length});
    }
    void copy(qsizetype at, qsizetype length) { add(false, at, length); }
    void spell(const char* bytes, size_t n)
    {
        const qsizetype at = static_cast<qsizetype>(spelled.size());
        spelled.append(bytes, n);
        add(true, at, static_cast<qsizetype>(n));
    }
};

// The file's bytes, `expected` of them as its identity gave; a file that
// has grown since is read to its end. It is locked shared while it is read:
// a durable write never overwrites a file someone reads (see replaceFile).
bool readFile(const QString& file, qint64 expected, LargeText& bytes);

// Replaces `file` by the pieces (those of the component's text from `text`):
// a durable write through the spare when it can be used, else through a new
// file beside it. The new file is created exclusively and never through a
// link; it keeps the old file's mode (at most 0664). On success `identity`
// is the new file's; a failure is logged.
bool replaceFile(const QString& file, const QByteArray& text, const Pieces& pieces, StateSync sync,
                 FileIdentity& identity);

// The log line of a state file that cannot be written.
void logFailure(const QString& file, const char* what, int error);

}  // namespace VexuPlatform

#endif
