#include "J2ME_SEC_PolicyFile.h"

#include "J2ME_SEC_Hash.h"
#include "J2ME_SEC_Secrets.h"
#include "J2ME_SEC_String.h"
#include "platform/J2ME_VEXU_Results.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray digestOf(const char* path, const QByteArray& key)
{
    J2ME_SEC_String* digest = nullptr;
    const int result = J2ME_SEC_HashFile(digest, path,
                                         reinterpret_cast<const unsigned char*>(key.constData()),
                                         static_cast<int>(key.size()));
    QByteArray bytes;
    if (result == 0 && digest != nullptr && digest->length == J2ME_SEC_POLICY_DIGEST_SIZE)
        bytes = QByteArray(reinterpret_cast<const char*>(digest->data), digest->length);
    delete digest;
    return bytes;
}

}  // namespace

bool J2ME_SEC_ReadPolicyLine(FILE* f, QByteArray& line)
{
    line.clear();
    // Read by count, not as C strings: a 0 byte inside a line must not cut
    // it short and join the next line to it.
    char buffer[J2ME_SEC_POLICY_LINE_BUFFER];
    int c = 0;
    int n = 0;
    while ((c = std::getc(f)) != EOF) {
        buffer[n++] = static_cast<char>(c);
        if (c == '\n' || n == static_cast<int>(sizeof buffer)) {
            line.append(buffer, n);
            n = 0;
            if (c == '\n')
                break;
        }
    }
    if (n > 0)
        line.append(buffer, n);
    return !line.isEmpty();
}

QByteArray J2ME_SEC_PolicyDigest(const char* path)
{
    return digestOf(path, J2ME_SEC_GetSecret(J2ME_SEC_SECRET_POLICY_DIGEST_KEY));
}

QByteArray J2ME_SEC_PlainDigest(const char* path)
{
    return digestOf(path, QByteArray());
}

J2ME_VEXU_NewFile J2ME_SEC_CreatePolicyFile(const char* path)
{
    // The umask must not narrow the mode the other readers rely on.
    return J2ME_VEXU_NewFile(QFile::decodeName(path != nullptr ? path : ""), J2ME_SEC_POLICY_FILE_MODE,
                             J2ME_VEXU_NewFile::ExactMode);
}

int J2ME_SEC_WriteDigestFile(const char* path, const QByteArray& digest)
{
    J2ME_VEXU_NewFile file = J2ME_SEC_CreatePolicyFile(path);
    return file.write(digest.constData(), digest.size()) && file.commit(false) == 0 ? 0 : J2ME_VEXU_ERR_FAILED;
}

int J2ME_SEC_ReadDigestFile(const char* path, QByteArray& digest)
{
    digest.clear();
    QByteArray data;
    const int read = J2ME_SEC_ReadSmallFile(path, J2ME_SEC_POLICY_DIGEST_SIZE, data);
    if (read != 0)
        return read;
    if (data.size() != J2ME_SEC_POLICY_DIGEST_SIZE)
        return 2;
    digest = data;
    return 0;
}

int J2ME_SEC_ReadSmallFile(const char* path, int maxBytes, QByteArray& data)
{
    data.clear();
    FILE* f = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (f == nullptr)
        return 1;
    QByteArray buffer(maxBytes, '\0');
    const size_t n = std::fread(buffer.data(), 1, static_cast<size_t>(maxBytes), f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return 2;
    buffer.resize(static_cast<qsizetype>(n));
    data = buffer;
    return 0;
}
