/*
 * Enciphers and deciphers the small secure files of a suite and takes their key text from the
 * suite's identifier. A caller gets the key text from J2ME_VEXU_GetSecureFileKey, then hands whole
 * buffers to the QByteArray wrappers, which size the output and call the raw cipher functions.
 * Those two share one argument check and one XOR pass. The checksum covers the enciphered bytes,
 * so decryption tests it before it writes any plain text. No state is kept between calls; the pass
 * phrase and the checksum mask are fetched anew for each buffer.
 */
#include "J2ME_SEC_SecureFile.h"

#include "J2ME_SEC_Secrets.h"
#include "platform/J2ME_VEXU_Log.h"

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <new>

namespace {

// Has to equal the length of the pass phrase secret, since applyKey uses it as the period of the
// phrase.
constexpr int kPassPhraseLength = 30;

// Checks shared by both directions; 0 when the call may go on. `needed` is
// the output size the direction asks for.
int checkArguments(const char* key, int keyLen, const unsigned char* in, int inLen, unsigned char* out,
                   int* outSize, long long needed)
{
    if (key == nullptr || keyLen <= 0) {
        VEXU_LOG(VEXU_LOG_DBG, " empty key!\n");
        return J2ME_VEXU_ERR_BAD_ARGUMENT;
    }
    if (in == nullptr || inLen <= 0) {
        VEXU_LOG(VEXU_LOG_DBG, " invalid inbuflen!\n");
        return J2ME_VEXU_ERR_BAD_ARGUMENT;
    }
    // No capacity to read, and none to hand the needed size back in.
    if (outSize == nullptr)
        return J2ME_VEXU_ERR_BAD_ARGUMENT;
    // A null output is answered like a small one, so a caller can ask for the size first: for 62
    // plain bytes to encrypt, *outSize comes back as 63.
    if (out == nullptr || *outSize < needed) {
        VEXU_LOG(VEXU_LOG_DBG, " not enough outbufsize!\n");
        *outSize = static_cast<int>(needed);
        return J2ME_VEXU_ENCRYPT_ERR_SPACE;
    }
    return 0;
}

// Both directions are the same XOR of key text and pass phrase.
void applyKey(const char* key, int keyLen, const unsigned char* in, int n, unsigned char* out)
{
    // The setting is taken only at its full length, so the phrase is never short.
    const QByteArray phrase = J2ME_SEC_GetSecret(J2ME_SEC_SECRET_CIPHER_PASS_PHRASE);
    Q_ASSERT(phrase.size() == kPassPhraseLength);
    // Key text and phrase repeat with their own periods: with a 5-byte key, byte 32 is XORed with
    // key[2] and phrase[2]. XOR undoes itself, so a second pass with the same key restores the
    // input.
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(in[i] ^ static_cast<unsigned char>(key[i % keyLen]) ^
                                            static_cast<unsigned char>(phrase[i % kPassPhraseLength]));
}

}  // namespace

int J2ME_VEXU_GenerateKey(const QString& secureFileId, char* buf, int& size, const char* marker)
{
    if (secureFileId.isEmpty() || marker == nullptr || *marker == '\0')
        return J2ME_VEXU_ERR_BAD_ARGUMENT;
    const QByteArray id = secureFileId.toLatin1();
    // The first occurrence of the marker counts: "12MIDletAB" has it at 2, so the key text is "AB"
    // and the needed size 3.
    const int at = static_cast<int>(id.indexOf(marker));
    if (at < 0)
        return J2ME_VEXU_ERR_BAD_ARGUMENT;
    const QByteArray keyText = id.mid(at + static_cast<int>(std::strlen(marker)));
    const int needed = static_cast<int>(keyText.size()) + 1;
    if (buf != nullptr && size >= needed) {
        std::memcpy(buf, keyText.constData(), static_cast<size_t>(needed));  // with its 0
        return 0;
    }
    size = needed;
    return J2ME_VEXU_ENCRYPT_ERR_SPACE;
}

int J2ME_VEXU_Encrypt(const char* key, int keyLen, const unsigned char* in, int inLen, unsigned char* out,
                      int* outSize)
{
    // The sum is formed in 64 bits, so an inLen at the int limit does not wrap before it is
    // compared with the capacity.
    const int checked = checkArguments(key, keyLen, in, inLen, out, outSize, static_cast<long long>(inLen) + 1);
    if (checked != 0)
        return checked;
    // Clears the whole capacity, so bytes behind the result are 0. It happens before the input is
    // read, so `in` and `out` must not overlap.
    std::memset(out, 0, static_cast<size_t>(*outSize));
    applyKey(key, keyLen, in, inLen, out);
    unsigned char sum = 0;
    for (int i = 0; i < inLen; ++i)
        sum ^= out[i];
    out[inLen] = static_cast<unsigned char>(sum ^ J2ME_SEC_GetSecretByte(J2ME_SEC_SECRET_CIPHER_CHECKSUM_MASK));
    return inLen + 1;
}

int J2ME_VEXU_Decrypt(const char* key, int keyLen, const unsigned char* in, int inLen, unsigned char* out,
                      int* outSize)
{
    const int checked = checkArguments(key, keyLen, in, inLen, out, outSize, static_cast<long long>(inLen) - 1);
    if (checked != 0)
        return checked;
    if (*outSize > 0)
        std::memset(out, 0, static_cast<size_t>(*outSize));
    // Starting from the mask and folding in the stored checksum byte too, an intact buffer cancels
    // to 0: enciphered bytes 12 34 (hex) were stored with 26 ^ mask, and mask ^ 12 ^ 34 ^ 26 ^
    // mask is 0.
    unsigned char sum = J2ME_SEC_GetSecretByte(J2ME_SEC_SECRET_CIPHER_CHECKSUM_MASK);
    for (int i = 0; i < inLen; ++i)
        sum ^= in[i];
    if (sum != 0) {
        VEXU_LOG(VEXU_LOG_DBG, " Checksum Fail!\n");
        return J2ME_VEXU_ENCRYPT_ERR_CHECKSUM;
    }
    applyKey(key, keyLen, in, inLen - 1, out);
    return inLen - 1;
}

int J2ME_VEXU_GetSecureFileKey(const QString& secureFileId, QByteArray& key)
{
    int size = 0;
    // Without a buffer the space error is the good answer, and `size` then counts the terminator.
    // Any other result means that the identifier is empty or lacks the marker.
    if (J2ME_VEXU_GenerateKey(secureFileId, nullptr, size, "MIDlet") != J2ME_VEXU_ENCRYPT_ERR_SPACE || size < 1)
        return J2ME_VEXU_ERR_IO;
    char* buffer = new (std::nothrow) char[static_cast<size_t>(size)];
    if (buffer == nullptr)
        return J2ME_VEXU_ERR_IO;
    const int result = J2ME_VEXU_GenerateKey(secureFileId, buffer, size, "MIDlet");
    // An identifier that ends in the marker gives an empty key with result 0; the cipher functions
    // then refuse that key.
    if (result == 0)
        key = QByteArray(buffer, size - 1);
    delete[] buffer;
    return result == 0 ? 0 : J2ME_VEXU_ERR_IO;
}

QByteArray J2ME_VEXU_GetSecureFilePath(const QString& javaHome, const QString& secureFileId, const char* extension)
{
    return QFile::encodeName(javaHome) + '/' + secureFileId.toLatin1() + extension;
}

namespace {

using CipherFunction = int (*)(const char*, int, const unsigned char*, int, unsigned char*, int*);

// The result is built in a buffer of its own, so `in` and `out` may be the same object, and `out`
// keeps its old content when the cipher fails.
int runCipher(CipherFunction cipher, const QByteArray& key, const QByteArray& in, int outLength, QByteArray& out)
{
    // One spare byte, so that even an empty result has a buffer to point at.
    QByteArray buffer(qMax(outLength, 0) + 1, '\0');
    int size = qMax(outLength, 0);
    const int result = cipher(key.constData(), static_cast<int>(key.size()),
                              reinterpret_cast<const unsigned char*>(in.constData()), static_cast<int>(in.size()),
                              reinterpret_cast<unsigned char*>(buffer.data()), &size);
    if (result >= 0)
        out = buffer.left(result);
    return result;
}

}  // namespace

int J2ME_VEXU_EncryptBuffer(const QByteArray& key, const QByteArray& plain, QByteArray& out)
{
    return runCipher(J2ME_VEXU_Encrypt, key, plain, static_cast<int>(plain.size()) + 1, out);
}

int J2ME_VEXU_DecryptBuffer(const QByteArray& key, const QByteArray& data, QByteArray& out)
{
    return runCipher(J2ME_VEXU_Decrypt, key, data, static_cast<int>(data.size()) - 1, out);
}

bool J2ME_VEXU_GetSsCount(const QByteArray& plain, int& count)
{
    if (plain.size() < J2ME_VEXU_SS_RECORD_SIZE)
        return false;
    // Reads bytes 1 to 4, whatever their alignment: 35 00 00 00 (hex) gives 53. The value is
    // handed on as stored, without a range check, so a caller that uses it as a loop bound has to
    // limit it.
    count = qFromLittleEndian<qint32>(plain.constData() + J2ME_VEXU_SS_COUNT_OFFSET);
    return true;
}
