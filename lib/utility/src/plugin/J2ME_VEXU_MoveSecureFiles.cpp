#include "plugin/J2ME_VEXU_MoveSecureFiles.h"

#include "J2ME_SEC_SecureFile.h"
#include "platform/J2ME_VEXU_Faults.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_NewFile.h"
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

// The whole file, when it is a regular file (not a link, a directory or a
// device) of at most VEXU_SECURE_FILE_MAX bytes by its own size; false with
// the reason logged. Nothing larger is ever allocated.
bool readWhole(const QByteArray& path, std::vector<unsigned char>& bytes)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "can not read file:[%s]\n", path.constData());
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "error in file:[%s]\n", path.constData());
        ::close(fd);
        return false;
    }
    if (st.st_size > VEXU_SECURE_FILE_MAX) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "secure file too long:[%s], %lld bytes\n", path.constData(),
                 static_cast<long long>(st.st_size));
        ::close(fd);
        return false;
    }
    bytes.assign(static_cast<size_t>(st.st_size), 0);
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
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
    // The re-keyed file replaces the old one through a new name: until the
    // rename the old record stands whole, and a link at either name is never
    // written through. It keeps the old file's mode within that of secrets.
    if (J2ME_VEXU_FaultAt(VEXU_FAULT_RECORD, filePath)) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "can not open file to write , failed\n");
        VEXU_LOG(VEXU_LOG_CRITICAL, "can not writeSecureFile\n");
        return J2ME_VEXU_ERR_FAILED;
    }
    J2ME_VEXU_NewFile file(filePath, VEXU_SECRET_MODE);
    if (!file.isOpen()) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "can not open file to write , failed\n");
        VEXU_LOG(VEXU_LOG_CRITICAL, "can not writeSecureFile\n");
        return J2ME_VEXU_ERR_FAILED;
    }
    if (!file.write(reinterpret_cast<const char*>(out.data()), r) || file.commit(false) != 0) {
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
