/*
 * Builds test certificates that share one subject layout and turns them into the JAD attributes
 * that sign a JAR. Parameters pass through CertFactory to become certificates, and the line
 * builders then print those in chain order. The first certificate of a chain must carry the key
 * that signs the JAR.
 */
#include "JadSigning.h"

#include <QCryptographicHash>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace TestPki {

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
    // The window runs from two years ago to one year ago, so it is over whatever day the tests
    // run.
    params.notBefore = CertFactory::timeFromNow(-2LL * 365 * 86400);
    params.notAfter = CertFactory::timeFromNow(-365LL * 86400);
    return params;
}

CertFactory::Extension keyUsage(unsigned char bits)
{
    // BIT STRING: 03 02 <unused bits> <bits>; trailing zero bits unused.
    int unused = 0;
    // Counts the trailing zero bits, at most 7: 0x04 gives 2, so the content is 03 02 02 04. A
    // zero byte stops at 7.
    while (unused < 7 && (bits & (1 << unused)) == 0)
        ++unused;
    const char content[] = {0x03, 0x02, static_cast<char>(unused), static_cast<char>(bits)};
    return {"2.5.29.15", true, QByteArray(content, 4)};
}

QByteArray keyHash(const CertFactory::Cert& cert)
{
    // With a null pointer i2d_PublicKey allocates the buffer itself, so it must be released with
    // OPENSSL_free once hashed.
    unsigned char* der = nullptr;
    const int n = i2d_PublicKey(cert.key.pkey.get(), &der);
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(der), n), QCryptographicHash::Sha1);
    OPENSSL_free(der);
    return hash;
}

}  // namespace TestPki

QByteArray certificateLines(const QList<QList<CertFactory::Cert>>& chains)
{
    QByteArray lines;
    // An empty chain prints nothing but still uses up its number, so the next chain keeps its own
    // position.
    for (int n = 0; n < chains.size(); ++n) {
        for (int m = 0; m < chains[n].size(); ++m)
            lines += "MIDlet-Certificate-" + QByteArray::number(n + 1) + "-" + QByteArray::number(m + 1) + ": "
                     + chains[n][m].base64() + "\n";
    }
    return lines;
}

QByteArray jarSignatureLine(const CertFactory::Key& key, const QByteArray& jar)
{
    return "MIDlet-Jar-RSA-SHA1: " + CertFactory::signSha1(key, jar).toBase64() + "\n";
}

QByteArray signingLines(const QList<CertFactory::Cert>& chain, const QByteArray& jar)
{
    // Without a signer there is no key to sign with, and first() on an empty list is invalid.
    if (chain.isEmpty())
        return QByteArray();
    return jarSignatureLine(chain.first().key, jar) + certificateLines({chain});
}
