/*
 * Writes a file's replacement under a second name and renames it over the target once it is
 * complete. The open descriptor marks a pending replacement: the constructor sets it only after
 * every step has succeeded, and commit, discard and a move clear it. The destructor can therefore
 * call discard in any state. A process-wide hook can veto the rename.
 */
#include "platform/J2ME_VEXU_NewFile.h"

#include "platform/J2ME_VEXU_Results.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

J2ME_VEXU_ReplaceFileHook g_replaceHook = nullptr;

}  // namespace

void J2ME_VEXU_SetReplaceFileHook(J2ME_VEXU_ReplaceFileHook hook)
{
    g_replaceHook = hook;
}

J2ME_VEXU_NewFile::J2ME_VEXU_NewFile(const QString& path, mode_t mode, ModeRule rule, const QString& newPath)
    : path_(QFile::encodeName(path)),
      newPath_(QFile::encodeName(newPath.isEmpty() ? path + QLatin1String(".new") : newPath))
{
    // Equal names would make the unlink below remove the old file itself.
    if (path_.isEmpty() || newPath_ == path_)
        return;
    // 0600 until the mode is set below, so that no other user can open it
    // in between. A leftover of an interrupted write (or anything else at
    // the new name, a link too) is removed and the creation tried once more.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(newPath_.constData(), flags, 0600);
    if (fd < 0 && errno == EEXIST) {
        if (::unlink(newPath_.constData()) != 0 && errno != ENOENT)
            return;
        fd = ::open(newPath_.constData(), flags, 0600);
    }
    if (fd < 0)
        return;
    mode &= 07777;
    struct stat old {};
    // Narrowing is a bitwise and: 0664 over an old 0600 gives 0600. With lstat, a link at the path
    // lends no mode.
    if (rule == KeepOldMode && ::lstat(path_.constData(), &old) == 0 && S_ISREG(old.st_mode))
        mode &= old.st_mode;
    if (::fchmod(fd, mode) != 0) {
        ::close(fd);
        ::unlink(newPath_.constData());
        return;
    }
    fd_ = fd;
}

J2ME_VEXU_NewFile::J2ME_VEXU_NewFile(J2ME_VEXU_NewFile&& other) noexcept
    : path_(std::move(other.path_)), newPath_(std::move(other.newPath_)), fd_(other.fd_), stream_(other.stream_)
{
    // Leaves the source with nothing pending, so its destructor neither closes the descriptor nor
    // unlinks the file.
    other.fd_ = -1;
    other.stream_ = nullptr;
}

J2ME_VEXU_NewFile::~J2ME_VEXU_NewFile()
{
    discard();
}

FILE* J2ME_VEXU_NewFile::stream()
{
    if (stream_ == nullptr && fd_ >= 0)
        stream_ = ::fdopen(fd_, "wb");
    return stream_;
}

bool J2ME_VEXU_NewFile::write(const char* data, qint64 size)
{
    if (fd_ < 0)
        return false;
    // Once a stream exists, bytes go through its buffer to stay in order with earlier stream
    // output.
    if (stream_ != nullptr)
        return std::fwrite(data, 1, static_cast<size_t>(size), stream_) == static_cast<size_t>(size);
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

bool J2ME_VEXU_NewFile::close()
{
    bool ok = true;
    // fclose also closes the descriptor beneath, so only one branch may run.
    if (stream_ != nullptr)
        ok = std::fclose(stream_) == 0;
    else if (fd_ >= 0)
        ok = ::close(fd_) == 0;
    stream_ = nullptr;
    fd_ = -1;
    return ok;
}

int J2ME_VEXU_NewFile::commit(bool sync)
{
    if (fd_ < 0)
        return J2ME_VEXU_ERR_IO;
    // Flushed before fsync, which cannot see bytes still in the stream's buffer.
    bool ok = stream_ == nullptr || std::fflush(stream_) == 0;
    ok = ok && (!sync || ::fsync(fd_) == 0);
    // A file the storage refused is no file, whatever was buffered.
    ok = close() && ok;
    ok = ok && (g_replaceHook == nullptr || g_replaceHook(QFile::decodeName(path_)) == 0);
    ok = ok && ::rename(newPath_.constData(), path_.constData()) == 0;
    if (!ok) {
        ::unlink(newPath_.constData());
        return J2ME_VEXU_ERR_IO;
    }
    return 0;
}

void J2ME_VEXU_NewFile::discard()
{
    // After a commit nothing is pending, and the new name is left alone.
    if (fd_ < 0)
        return;
    close();
    ::unlink(newPath_.constData());
}
