#include "plugin/J2ME_VEXU_MoveSecureFiles.h"

#include "J2ME_SEC_SecureFile.h"
#include "platform/J2ME_VEXU_Faults.h"
#include "platform/J2ME_VEXU_FilePtr.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kKeyMarker = "MIDlet";

enum class KeyFailure { None, Space, Generate };

// The key text of an identifier through the two-call protocol of
// J2ME_VEXU_GenerateKey, with its terminating 0.
KeyFailure keyOf(const QString& secureFileId, std::vector<char>& key)
{
    int size = 0;
    if (J2ME_VEXU_GenerateKey(secureFileId, nullptr, size, kKeyMarker) != J2ME_VEXU_ENCRYPT_ERR_SPACE || size < 1)
        return KeyFailure::Space;
    key.assign(static_cast<size_t>(size), '\0');
    if (J2ME_VEXU_GenerateKey(secureFileId, key.data(), size, kKeyMarker) != 0)
        return KeyFailure::Generate;
    return KeyFailure::None;
}

// The whole file; false with the reason logged.
bool readWhole(const QByteArray& path, std::vector<unsigned char>& bytes)
{
    J2ME_VEXU_FilePtr f(std::fopen(path.constData(), "rb"));
    if (f == nullptr) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "can not read file:[%s]\n", path.constData());
        return false;
    }
    long size = -1;
    if (std::fseek(f.get(), 0, SEEK_END) == 0)
        size = std::ftell(f.get());
    if (size <= 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "error in file:[%s]\n", path.constData());
        return false;
    }
    bytes.assign(static_cast<size_t>(size), 0);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f.get());
    if (got == 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "can not read content from file:[%s]\n", path.constData());
        return false;
    }
    bytes.resize(got);
    return true;
}

// Deciphers the file's bytes under the old key into `plain`; false with the
// reason logged. Nothing on disk is touched.
bool readSecureFile(const QByteArray& path, const QString& oldId, std::array<unsigned char, VEXU_SECURE_FILE_PLAIN_MAX>& plain,
                    int& length)
{
    std::vector<unsigned char> bytes;
    if (!readWhole(path, bytes))
        return false;
    std::vector<char> key;
    switch (keyOf(oldId, key)) {
    case KeyFailure::Space:
        VEXU_LOG(VEXU_LOG_CRITICAL, "error, J2ME_VEXU_ENCRYPT_ERR_SPACE\n");
        return false;
    case KeyFailure::Generate:
        VEXU_LOG(VEXU_LOG_CRITICAL, "J2ME_VEXU_GenerateKey failed\n");
        return false;
    case KeyFailure::None:
        break;
    }
    const int fileLength = static_cast<int>(bytes.size());
    // One spare byte: a one-byte file deciphers to nothing, yet needs a buffer.
    std::vector<unsigned char> out(bytes.size());
    int outLength = fileLength - 1;
    const int r = J2ME_VEXU_Decrypt(key.data(), static_cast<int>(std::strlen(key.data())), bytes.data(), fileLength,
                                    out.data(), &outLength);
    if (r < 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "Decrypt %s Fail!\n", path.constData());
        return false;
    }
    // More than any record this system writes: refused before anything is
    // removed, so that no content is cut short.
    if (r > VEXU_SECURE_FILE_PLAIN_MAX) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "secure file too long:[%s], %d bytes\n", path.constData(), r);
        return false;
    }
    std::memcpy(plain.data(), out.data(), static_cast<size_t>(r));
    length = r;
    return true;
}

// The new file under the same name: created afresh (never through a link put
// at its name), with the old file's mode within the limit of secret records.
int createAnew(const QByteArray& path, mode_t mode)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0)
        ::fchmod(fd, mode);
    return fd;
}

}  // namespace

int rekeySecureFile(QString filePath, QString oldSecureFileId, QString newSecureFileId)
{
    const QByteArray path = QFile::encodeName(filePath);
    VEXU_LOG(VEXU_LOG_DBG, "re-key [%s] from [%s] to [%s]\n", path.constData(), oldSecureFileId.toLatin1().constData(),
             newSecureFileId.toLatin1().constData());

    std::array<unsigned char, VEXU_SECURE_FILE_PLAIN_MAX> plain{};
    int length = 0;
    if (!readSecureFile(path, oldSecureFileId, plain, length)) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "can not readSecurefile[%s]\n", path.constData());
        return J2ME_VEXU_ERR_FAILED;
    }
    if (length < 1) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "read file error\n");
        return J2ME_VEXU_ERR_FAILED;
    }

    struct stat st {};
    const mode_t mode = ::lstat(path.constData(), &st) == 0 ? (st.st_mode & VEXU_SECRET_MODE) : VEXU_SECRET_MODE;
    J2ME_VEXU_Step("unlink", filePath);
    if (!QFile::remove(filePath)) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "can not delete file:[%s], errno=[%d]\n", path.constData(), errno);
        return J2ME_VEXU_ERR_FAILED;
    }

    std::vector<char> key;
    if (keyOf(newSecureFileId, key) != KeyFailure::None) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "can not writeSecureFile\n");
        return J2ME_VEXU_ERR_FAILED;
    }
    std::vector<unsigned char> out(static_cast<size_t>(length) + 1);
    int outLength = length + 1;
    const int r = J2ME_VEXU_Encrypt(key.data(), static_cast<int>(std::strlen(key.data())), plain.data(), length,
                                    out.data(), &outLength);
    if (r < 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "Encrypt %s Fail!\n", path.constData());
        VEXU_LOG(VEXU_LOG_CRITICAL, "can not writeSecureFile\n");
        return J2ME_VEXU_ERR_FAILED;
    }

    J2ME_VEXU_Step("record", filePath);
    const int fd = J2ME_VEXU_FaultAt(VEXU_FAULT_RECORD, filePath) ? -1 : createAnew(path, mode);
    if (fd < 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "can not open file to write , failed\n");
        VEXU_LOG(VEXU_LOG_CRITICAL, "can not writeSecureFile\n");
        return J2ME_VEXU_ERR_FAILED;
    }
    J2ME_VEXU_FilePtr f(::fdopen(fd, "wb"));
    if (f == nullptr) {
        ::close(fd);
        VEXU_LOG(VEXU_LOG_CRITICAL, "can not open file to write , failed\n");
        VEXU_LOG(VEXU_LOG_CRITICAL, "can not writeSecureFile\n");
        return J2ME_VEXU_ERR_FAILED;
    }
    const bool written = std::fwrite(out.data(), 1, static_cast<size_t>(r), f.get()) == static_cast<size_t>(r);
    if (!J2ME_VEXU_CloseWritten(f) || !written) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "write file error\n");
        VEXU_LOG(VEXU_LOG_CRITICAL, "can not writeSecureFile\n");
        return J2ME_VEXU_ERR_FAILED;
    }
    VEXU_LOG(VEXU_LOG_DBG, "re-keyed [%s]\n", path.constData());
    return 0;
}

int moveSecureFiles(const QString& newSuiteDir, const QString& oldSecureFileId)
{
    // The identifier's own last components: "<area>/MIDlet%05d" of the new
    // directory and "Files/<JAR name>" of the old identifier. A Java home
    // whose path holds "MIDlet" or "Files" elsewhere changes neither.
    const int files = oldSecureFileId.indexOf(QLatin1String("/Files/"));
    const QStringList dirParts = newSuiteDir.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (files < 0 || dirParts.size() < 2 || !dirParts.last().startsWith(QLatin1String(kKeyMarker))) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "not a suite's identifier or directory: [%s], [%s]\n",
                 oldSecureFileId.toLatin1().constData(), QFile::encodeName(newSuiteDir).constData());
        return J2ME_VEXU_ERR_FAILED;
    }
    const QString tail = oldSecureFileId.mid(files + 1);
    const QString newId = dirParts[dirParts.size() - 2] + QLatin1Char('/') + dirParts.last() + QLatin1Char('/') + tail;
    // The identifier is in the index's byte form; the directory is a path.
    const QByteArray base = QFile::encodeName(newSuiteDir) + '/' + tail.toLatin1();
    VEXU_LOG(VEXU_LOG_DBG, "move secure files of [%s] as [%s]\n", oldSecureFileId.toLatin1().constData(),
             newId.toLatin1().constData());

    if (rekeySecureFile(QFile::decodeName(base + ".ss"), oldSecureFileId, newId) != 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "move ss file failed\n");
        return J2ME_VEXU_ERR_FAILED;
    }
    const QString rh = QFile::decodeName(base + ".rh");
    // A suite without a root-certificate hash has no .rh.
    if (QFileInfo::exists(rh) && rekeySecureFile(rh, oldSecureFileId, newId) != 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "move rh file failed\n");
        return J2ME_VEXU_ERR_FAILED;
    }
    return 0;
}
