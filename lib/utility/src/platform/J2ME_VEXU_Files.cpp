#include "platform/J2ME_VEXU_Files.h"

#include "platform/J2ME_VEXU_Faults.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Directories already entered on this walk, by device and inode, so that a
// symbolic link back up the tree is not walked again.
using Visited = QSet<QPair<quint64, quint64>>;

unsigned int treeSize(const QByteArray& path, const struct stat& st, Visited& visited);

// Bytes under the directory at path, which st describes; read with readdir and
// stat, as a size query runs after every install.
unsigned int dirSize(const QByteArray& path, const struct stat& st, Visited& visited)
{
    const QPair<quint64, quint64> key(st.st_dev, st.st_ino);
    if (visited.contains(key))
        return 0;
    visited.insert(key);
    unsigned int total = static_cast<unsigned int>(st.st_size);
    DIR* dir = ::opendir(path.constData());
    if (dir == nullptr)
        return total;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;  // hidden, and the directory itself and its parent
        const QByteArray child = path + '/' + entry->d_name;
        struct stat childStat {};
        // Followed like a link to a file or directory; anything else counts nothing.
        if (::stat(child.constData(), &childStat) == 0)
            total += treeSize(child, childStat, visited);
    }
    ::closedir(dir);
    return total;
}

unsigned int treeSize(const QByteArray& path, const struct stat& st, Visited& visited)
{
    if (S_ISREG(st.st_mode))
        return static_cast<unsigned int>(st.st_size);
    return S_ISDIR(st.st_mode) ? dirSize(path, st, visited) : 0;
}

}  // namespace

int J2ME_VEXU_MakeDirs(const QString& dir)
{
    // An empty path names no directory; its "parent" would be empty as well,
    // and the walk up the tree would never end.
    if (dir.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error: failed to create dir: %s\n", "");
        return J2ME_VEXU_ERR_IO;
    }
    const QFileInfo info(dir);
    if (info.isDir())
        return 0;
    const QString absolute = info.absoluteFilePath();
    const QString parent = QFileInfo(absolute).absolutePath();

    bool parentCreated = false;
    if (!QFileInfo(parent).exists()) {
        if (J2ME_VEXU_MakeDirs(parent) != 0) {
            VEXU_LOG(VEXU_LOG_ERROR, "Error: failed to create parent path: %s\n", qPrintable(parent));
            return J2ME_VEXU_ERR_IO;
        }
        parentCreated = true;
    }

    const QByteArray path = QFile::encodeName(absolute);
    J2ME_VEXU_Step("mkdir", absolute);
    if (::mkdir(path.constData(), VEXU_DIR_MODE) != 0 && !(errno == EEXIST && QFileInfo(absolute).isDir())) {
        if (parentCreated)
            VEXU_LOG(VEXU_LOG_ERROR, "Error: failed to create %s\n", path.constData());
        else
            VEXU_LOG(VEXU_LOG_ERROR, "Error: failed to create dir: %s\n", path.constData());
        return J2ME_VEXU_ERR_IO;
    }
    // Mode and owner are set on the directory just made, through a descriptor
    // that does not follow a link put in its place.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // The full mode, so that the process's file-creation mask does not narrow it.
    if (fd < 0 || ::fchmod(fd, VEXU_DIR_MODE) != 0) {
        if (parentCreated)
            VEXU_LOG(VEXU_LOG_ERROR, "Error: Can't change dir mode to 0775!\n");
        else
            VEXU_LOG(VEXU_LOG_ERROR, "Error: Can't change dir: %s mode to 0775!\n", path.constData());
    }
    if (fd < 0 || ::fchown(fd, VEXU_DIR_OWNER, VEXU_DIR_GROUP) != 0) {
        if (parentCreated)
            VEXU_LOG(VEXU_LOG_ERROR, "Error: Can't change dir owner to kav!\n");
        else
            VEXU_LOG(VEXU_LOG_ERROR, "Error: Can't change dir: %s owner to (drm,kav)!\n", path.constData());
    }
    if (fd >= 0)
        ::close(fd);
    return 0;
}

int J2ME_VEXU_MakeOwnDir(const QString& dir)
{
    struct stat st {};
    const QByteArray path = QFile::encodeName(dir);
    if (::lstat(path.constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error: %s exists and is not a directory!\n", path.constData());
        return J2ME_VEXU_ERR_IO;
    }
    return J2ME_VEXU_MakeDirs(dir);
}

int J2ME_VEXU_CopyFile(const char* from, const char* to, J2ME_VEXU_SourceLink sourceLink)
{
    if (J2ME_VEXU_FaultAt(VEXU_FAULT_COPY, QFile::decodeName(to))) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to write!\n", to);
        return -2;
    }
    const int flags = O_RDONLY | O_CLOEXEC | (sourceLink == J2ME_VEXU_SourceLink::Refuse ? O_NOFOLLOW : 0);
    const int in = ::open(from, flags);
    struct stat st {};
    // Only a regular file has bytes to copy: a directory, a pipe or a device
    // would fail or block the copy, and a link refused here is never read.
    if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to read!\n", from);
        if (in >= 0)
            ::close(in);
        return J2ME_VEXU_ERR_IO;
    }
    J2ME_VEXU_Step("copy", QFile::decodeName(to));
    J2ME_VEXU_NewFile out(QFile::decodeName(to), VEXU_FILE_MODE);
    if (!out.isOpen()) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to write!\n", to);
        ::close(in);
        return J2ME_VEXU_ERR_IO;
    }
    bool ok = true;
    char block[4096];
    for (;;) {
        const ssize_t n = ::read(in, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            break;
        if (n < 0 || !out.write(block, n)) {
            ok = false;
            break;
        }
    }
    ::close(in);
    if (!ok) {
        out.discard();
        return J2ME_VEXU_ERR_IO;
    }
    // Not synced to storage, as no file the interactive install writes is:
    // it leaves that to the system.
    return out.commit(false) == 0 ? 0 : J2ME_VEXU_ERR_IO;
}

int J2ME_VEXU_RemoveFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT ? 0 : J2ME_VEXU_ERR_IO;
    J2ME_VEXU_Step("unlink", path);
    if (::unlink(name.constData()) != 0 && errno != ENOENT) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error: Can't delete file %s!\n", name.constData());
        return J2ME_VEXU_ERR_IO;
    }
    return 0;
}

int J2ME_VEXU_RenameFile(const QString& from, const QString& to)
{
    J2ME_VEXU_Step("rename", to);
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't rename %s!\n", QFile::encodeName(from).constData());
        return J2ME_VEXU_ERR_IO;
    }
    return 0;
}

void J2ME_VEXU_SyncAll()
{
    if (J2ME_VEXU_SyncWanted())
        ::sync();
}

int J2ME_VEXU_SyncDir(const char* path)
{
    if (path == nullptr) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "path string is null \n\n");
        return J2ME_VEXU_ERR_FAILED;
    }
    DIR* dir = ::opendir(path);
    if (dir == nullptr) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "Can't open %s\n\n", path);
        return J2ME_VEXU_ERR_FAILED;
    }
    const int fd = ::dirfd(dir);
    if (fd < 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "get dir fd failed\n\n");
        ::closedir(dir);
        return J2ME_VEXU_ERR_FAILED;
    }
    const int syncResult = ::fsync(fd);
    if (syncResult != 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "sync dir %s failed\n\n", path);
        if (::closedir(dir) != 0)
            VEXU_LOG(VEXU_LOG_CRITICAL, "close dir %s failed\n\n", path);
        return J2ME_VEXU_ERR_FAILED;
    }
    const int closeResult = ::closedir(dir);
    if (closeResult != 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "close dir %s failed\n\n", path);
        return J2ME_VEXU_ERR_FAILED;
    }
    VEXU_LOG(VEXU_LOG_CRITICAL, "Dir = %s,fdDir = %d, syncResult = %d, Close =%d\n\n", path, fd,
             syncResult, closeResult);
    return 0;
}

int J2ME_VEXU_SyncFile(int fd)
{
    if (fd < 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "fd < 0 \n\n");
        return J2ME_VEXU_ERR_FAILED;
    }
    const int result = ::fsync(fd);
    if (result != 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "sync file %d failed\n\n", fd);
        return J2ME_VEXU_ERR_FAILED;
    }
    VEXU_LOG(VEXU_LOG_CRITICAL, "File sync fd = %d,Result =%d\n\n", fd, result);
    return 0;
}

unsigned int J2ME_VEXU_GetFileTreeSize(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0)
        return 0;
    Visited visited;
    return treeSize(name, st, visited);
}

int J2ME_VEXU_ReplaceFile(const QString& path, const QByteArray& data, const QString& newPath, mode_t maxMode,
                          bool sync)
{
    const QString temp = newPath.isEmpty() ? path + ".new" : newPath;
    const QByteArray tempName = QFile::encodeName(temp);
    if (J2ME_VEXU_FaultAt(VEXU_FAULT_OPEN, path)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to write!\n", tempName.constData());
        return -2;
    }
    J2ME_VEXU_Step("replace", path);
    J2ME_VEXU_NewFile file(path, maxMode, J2ME_VEXU_NewFile::KeepOldMode, temp);
    if (!file.isOpen()) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to write!\n", tempName.constData());
        return J2ME_VEXU_ERR_IO;
    }
    if (!file.write(data.constData(), data.size()) || file.commit(sync) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Write File %s error!\n", tempName.constData());
        return J2ME_VEXU_ERR_IO;
    }
    return 0;
}
