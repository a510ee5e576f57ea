#include "VerifyFixture.h"

#include "ZipWriter.h"

#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <QCryptographicHash>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <stdexcept>

namespace VerifyPki {

CertFactory::Params named(const QString& cn, bool isCa)
{
    CertFactory::Params params;
    params.subject = {{"C", "FI"}, {"L", "Espoo"}, {"O", "Test Org"}, {"CN", cn}};
    params.ca = isCa;
    return params;
}

CertFactory::Cert ca(const QString& cn, const CertFactory::Cert* issuer)
{
    const CertFactory::Params params = named(cn, true);
    return issuer == nullptr ? CertFactory::selfSigned(params) : CertFactory::issued(params, *issuer);
}

CertFactory::Cert leaf(const QString& cn, const CertFactory::Cert& issuer)
{
    return CertFactory::issued(named(cn, false), issuer);
}

CertFactory::Params expired(CertFactory::Params params)
{
    params.notBefore = CertFactory::timeFromNow(-2LL * 365 * 86400);
    params.notAfter = CertFactory::timeFromNow(-365LL * 86400);
    return params;
}

CertFactory::Extension keyUsage(unsigned char bits)
{
    // BIT STRING: 03 02 <unused bits> <bits>; trailing zero bits unused.
    int unused = 0;
    while (unused < 7 && (bits & (1 << unused)) == 0)
        ++unused;
    const char content[] = {0x03, 0x02, static_cast<char>(unused), static_cast<char>(bits)};
    return {"2.5.29.15", true, QByteArray(content, 4)};
}

QByteArray keyHash(const CertFactory::Cert& cert)
{
    unsigned char* der = nullptr;
    const int n = i2d_PublicKey(cert.key.pkey.get(), &der);
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(der), n), QCryptographicHash::Sha1);
    OPENSSL_free(der);
    return hash;
}

}  // namespace VerifyPki

namespace VerifyBlocks {

QByteArray pkcs1(int k, const QByteArray& digest)
{
    const QByteArray digestInfo = QByteArray::fromHex("3021300906052b0e03021a05000414");
    QByteArray block("\x00\x01", 2);
    block += QByteArray(k - 3 - digestInfo.size() - digest.size(), '\xff');
    block += '\0';
    return block + digestInfo + digest;
}

QByteArray rawSign(const CertFactory::Key& key, const QByteArray& block)
{
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key.pkey.get(), nullptr);
    size_t length = static_cast<size_t>(EVP_PKEY_get_size(key.pkey.get()));
    QByteArray out(static_cast<int>(length), '\0');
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

QByteArray certificateLines(const QList<QList<CertFactory::Cert>>& chains)
{
    QByteArray lines;
    for (int n = 0; n < chains.size(); ++n) {
        for (int m = 0; m < chains[n].size(); ++m)
            lines += "MIDlet-Certificate-" + QByteArray::number(n + 1) + "-" + QByteArray::number(m + 1) + ": "
                     + chains[n][m].base64() + "\n";
    }
    return lines;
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
