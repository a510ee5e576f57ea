#include "StateFile.h"

#include "aplog.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/uio.h>
#include <unistd.h>

namespace VexuPlatform {

FileIdentity identityOf(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return FileIdentity();
    return FileIdentity::of(st);
}

bool readFile(const QString& file, qint64 expected, LargeText& bytes)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A file that a write has made the spare since it was opened is being
    // overwritten: the lock waits for that write, which leaves it the file
    // again, whole.
    while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    bytes = LargeText(static_cast<size_t>(std::max<qint64>(expected, 0)) + 1);
    bool ok = true;
    for (;;) {
        // Room for one byte more than expected: the read that finds the end
        // needs no larger text.
        if (bytes.size() == bytes.capacity())
            bytes.reserveMore(4096);
        const ssize_t n = ::read(fd, bytes.data() + bytes.size(), bytes.capacity() - bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.grow(static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
}

void logFailure(const QString& file, const char* what, int error)
{
    FILE* stream = libaplog_to_module_ptr != nullptr ? libaplog_to_module_ptr : stderr;
    std::fprintf(stream, "VexuPlatform: cannot write state file %s: %s: %s\n", qPrintable(file), what,
                 std::strerror(error));
    std::fflush(stream);
}

namespace {

// Writes the pieces, those of the component's text from `text`.
bool writePieces(int fd, const QByteArray& text, const Pieces& pieces)
{
    std::vector<iovec> vectors;
    vectors.reserve(pieces.list.size());
    for (const Pieces::Piece& piece : pieces.list) {
        const char* base = piece.spelled ? pieces.spelled.data() : text.constData();
        vectors.push_back(iovec{const_cast<char*>(base + piece.at), static_cast<size_t>(piece.length)});
    }
    size_t next = 0;
    while (next < vectors.size()) {
        const int count = static_cast<int>(std::min<size_t>(vectors.size() - next, IOV_MAX));
        const ssize_t n = ::writev(fd, vectors.data() + next, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // Past what was written; a piece written in part goes on from there.
        size_t done = static_cast<size_t>(n);
        while (next < vectors.size() && done >= vectors[next].iov_len) {
            done -= vectors[next].iov_len;
            ++next;
        }
        if (done > 0) {
            vectors[next].iov_base = static_cast<char*>(vectors[next].iov_base) + done;
            vectors[next].iov_len -= done;
        }
    }
    return true;
}

bool syncDirectory(const QString& file, const QByteArray& dir)
{
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0 && ::fsync(dirFd) == 0) {
        ::close(dirFd);
        return true;
    }
    const int error = errno;
    if (dirFd >= 0)
        ::close(dirFd);
    logFailure(file, "directory sync", error);
    return false;
}

// Cleared once a file system refuses to exchange two names.
std::atomic<bool> g_exchanges{true};

// A durable write takes no new file: it overwrites the file's spare beside
// it (the file as it was before the last such write) and exchanges the two
// names. The spare's blocks are taken already and the file's are not freed:
// a new file of a store of many entries costs the allocation of each of its
// blocks, and freeing the old one costs the discard of each of its blocks.
// The spare is used only when it is this user's plain file, linked nowhere
// else, and no other writer holds it nor a reader what it held (a lock, see
// readFile); the file must be a plain file or not be there. 1 written; 0 the
// spare was not used, the file untouched; -1 failed (logged).
int replaceThroughSpare(const QString& file, const QByteArray& target, const QByteArray& dir, mode_t mode,
                        const QByteArray& text, const Pieces& pieces, FileIdentity& identity)
{
    if (!g_exchanges.load())
        return 0;
    struct stat current {};
    const bool targetThere = ::lstat(target.constData(), &current) == 0;
    if (!targetThere && errno != ENOENT)
        return 0;
    const bool targetIsFile = targetThere && S_ISREG(current.st_mode);
    if (targetThere && !targetIsFile)
        return 0;  // a link or a directory: the new file's rename deals with it
    const QByteArray spare = target + ".spare";
    bool created = false;
    int fd = ::open(spare.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(spare.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        created = fd >= 0;
    }
    if (fd < 0)
        return 0;
    struct stat st {};
    struct stat named {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid() ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::lstat(spare.constData(), &named) != 0 ||
        named.st_dev != st.st_dev || named.st_ino != st.st_ino) {
        ::close(fd);
        if (created)
            ::unlink(spare.constData());
        return 0;
    }
    const char* failed = nullptr;
    if (::fchmod(fd, mode) != 0)
        failed = "mode";
    else if (!writePieces(fd, text, pieces))
        failed = "write";
    else if (::ftruncate(fd, static_cast<off_t>(pieces.size)) != 0)
        failed = "size";
    else if (::fdatasync(fd) != 0)
        failed = "sync";
    else if (::fstat(fd, &st) != 0)
        failed = "stat";
    int error = errno;
    bool exchanged = false;
    if (failed == nullptr) {
        // The file as it was becomes the spare; a file not there yet takes the spare's name.
        exchanged = targetIsFile ? ::renameat2(AT_FDCWD, spare.constData(), AT_FDCWD, target.constData(),
                                               RENAME_EXCHANGE) == 0
                                 : ::rename(spare.constData(), target.constData()) == 0;
        if (!exchanged) {
            failed = "rename";
            error = errno;
        }
    }
    ::close(fd);  // its lock goes once it is the file
    if (failed != nullptr) {
        if (created)
            ::unlink(spare.constData());
        if (targetIsFile && !exchanged && (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP)) {
            g_exchanges = false;
            return 0;  // the file untouched: a new file takes its place
        }
        logFailure(file, failed, error);
        return -1;
    }
    if (!syncDirectory(file, dir))
        return -1;
    identity = FileIdentity::of(st);
    return 1;
}

}  // namespace

bool replaceFile(const QString& file, const QByteArray& text, const Pieces& pieces, StateSync sync,
                 FileIdentity& identity)
{
    const QByteArray target = QFile::encodeName(file);
    const QByteArray dir = QFile::encodeName(QFileInfo(file).absolutePath());
    mode_t mode = 0664;
    struct stat old {};
    if (::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 0664;
    if (sync == StateSync::Durable) {
        const int spared = replaceThroughSpare(file, target, dir, mode, text, pieces, identity);
        if (spared != 0)
            return spared > 0;
    }
    static unsigned counter = 0;
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".new-" + QByteArray::number(::getpid()) + "-" + QByteArray::number(++counter);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        logFailure(file, "create", errno);
        return false;
    }
    const char* failed = nullptr;
    struct stat st {};
    if (::fchmod(fd, mode) != 0)
        failed = "mode";
    else if (!writePieces(fd, text, pieces))
        failed = "write";
    else if (sync == StateSync::Durable && ::fdatasync(fd) != 0)
        failed = "sync";
    else if (::fstat(fd, &st) != 0)
        failed = "stat";
    int error = errno;
    if (::close(fd) != 0 && failed == nullptr) {
        failed = "close";
        error = errno;
    }
    if (failed == nullptr && ::rename(temp.constData(), target.constData()) != 0) {
        failed = "rename";
        error = errno;
    }
    if (failed != nullptr) {
        ::unlink(temp.constData());
        logFailure(file, failed, error);
        return false;
    }
    if (sync == StateSync::Durable && !syncDirectory(file, dir))
        return false;
    identity = FileIdentity::of(st);
    return true;
}

}  // namespace VexuPlatform
