/*
 * Makes inputs for signature and descriptor tests: padded digest blocks, signatures that recover
 * to a chosen block, a small JAR, and text handed to the descriptor parsers. A test can build a
 * block with pkcs1() for the size modulusBytes() gives, alter it, and turn it into a signature
 * with rawSign().
 */
#include "VerifyFixture.h"

#include "ZipWriter.h"

#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <stdexcept>

namespace VerifyBlocks {

QByteArray pkcs1(int k, const QByteArray& digest)
{
    const QByteArray digestInfo = QByteArray::fromHex("3021300906052b0e03021a05000414");
    // The length is given because the literal starts with a zero byte and would otherwise read as
    // empty.
    QByteArray block("\x00\x01", 2);
    // For k = 128 and a 20-byte digest this is 128 - 3 - 15 - 20 = 90 filler bytes, which makes
    // the block exactly k long.
    block += QByteArray(k - 3 - digestInfo.size() - digest.size(), '\xff');
    block += '\0';
    return block + digestInfo + digest;
}

QByteArray rawSign(const CertFactory::Key& key, const QByteArray& block)
{
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key.pkey.get(), nullptr);
    size_t length = static_cast<size_t>(EVP_PKEY_get_size(key.pkey.get()));
    QByteArray out(static_cast<int>(length), '\0');
    // Without padding, RSA needs a block as long as the modulus and smaller in value; otherwise
    // signing fails and this throws.
    const bool ok = ctx != nullptr && EVP_PKEY_sign_init(ctx) == 1
                    && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING) == 1
                    && EVP_PKEY_sign(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
                                     reinterpret_cast<const unsigned char*>(block.constData()),
                                     static_cast<size_t>(block.size()))
                           == 1;
    EVP_PKEY_CTX_free(ctx);
    if (!ok)
        throw std::runtime_error("raw RSA signing failed");
    out.resize(static_cast<int>(length));
    return out;
}

int modulusBytes(const CertFactory::Key& key)
{
    return EVP_PKEY_get_size(key.pkey.get());
}

}  // namespace VerifyBlocks

QByteArray jarWithManifest(const QByteArray& manifest)
{
    ZipWriter zip;
    zip.add("META-INF/MANIFEST.MF", manifest);
    zip.add("a/Game.class", QByteArray("not checked here, only signed"));
    return zip.bytes();
}

int parseJadText(J2ME_VEXU_SuiteProperties& props, const QByteArray& text)
{
    QString latin1 = QString::fromLatin1(text);
    return props.parseJad(latin1);
}

int parseManifestText(J2ME_VEXU_SuiteProperties& props, const QByteArray& text)
{
    QString latin1 = QString::fromLatin1(text);
    return props.parseManifest(latin1);
}
