/*
 * Builds keys and certificates directly on OpenSSL objects. selfSigned and issued both end in
 * make, which fills an X509, signs it and only then encodes it to DER. Key and Cert hold their
 * OpenSSL objects in shared pointers with the matching free function, so copies share one object.
 * A failed check in require ends the call with a runtime_error, so a test gets no half-made
 * certificate.
 */
#include "CertFactory.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <ctime>
#include <stdexcept>

const char* const CertFactory::kBoundTagOid = "1.3.6.1.4.1.32473.1.1";
const char* const CertFactory::kTargetDomainOid = "1.3.6.1.4.1.32473.1.2";

namespace {

void require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("CertFactory: ") + what);
}

// A 14-digit year form is accepted and stored as RFC 5280 wants it: "20300101000000Z" becomes the
// two-digit-year UTCTime, while years from 2050 stay GeneralizedTime.
void setTime(ASN1_TIME* field, const QByteArray& text)
{
    require(ASN1_TIME_set_string_X509(field, text.constData()) == 1, "bad time text");
}

// OpenSSL copies the OID and the value into the extension, and the extension into the certificate,
// so all three are freed here. The -1 appends, which keeps the extensions in the order of the
// calls.
void addExtension(X509* x, const CertFactory::Extension& e)
{
    ASN1_OBJECT* oid = OBJ_txt2obj(e.oid.constData(), 1);
    require(oid != nullptr, "bad OID");
    ASN1_OCTET_STRING* value = ASN1_OCTET_STRING_new();
    ASN1_OCTET_STRING_set(value, reinterpret_cast<const unsigned char*>(e.content.constData()),
                          static_cast<int>(e.content.size()));
    X509_EXTENSION* ext = X509_EXTENSION_create_by_OBJ(nullptr, oid, e.critical ? 1 : 0, value);
    require(ext != nullptr && X509_add_ext(x, ext, -1) == 1, "cannot add extension");
    X509_EXTENSION_free(ext);
    ASN1_OCTET_STRING_free(value);
    ASN1_OBJECT_free(oid);
}

// The common path of both kinds of certificate. A null issuer makes the subject its own issuer,
// and a null issuerKey makes the certificate's own key the signer; the two have to be passed
// together for the names and the signature to agree.
CertFactory::Cert make(const CertFactory::Spec& spec, CertFactory::Key key, X509* issuer,
                       const CertFactory::Key* issuerKey)
{
    if (key.isNull())
        key = CertFactory::newKey();
    X509* x = X509_new();
    require(x != nullptr, "X509_new");
    CertFactory::Cert cert;
    cert.x509.reset(x, X509_free);
    cert.key = key;
    // The field counts from zero, so 2 means version 3, the version that may carry extensions.
    X509_set_version(x, 2);

    BIGNUM* serial = nullptr;
    // The result is the number of hex digits read; an empty text gives 0 and throws.
    require(BN_hex2bn(&serial, spec.serialHex.constData()) > 0, "bad serial");
    ASN1_INTEGER* asnSerial = BN_to_ASN1_INTEGER(serial, nullptr);
    X509_set_serialNumber(x, asnSerial);
    ASN1_INTEGER_free(asnSerial);
    BN_free(serial);

    // This pointer is to the name inside the certificate, so the entries added below need no
    // setter afterwards.
    X509_NAME* name = X509_get_subject_name(x);
    for (const auto& part : spec.subject) {
        const QByteArray value = part.second.toUtf8();
        require(X509_NAME_add_entry_by_txt(name, part.first.toLatin1().constData(), MBSTRING_UTF8,
                                           reinterpret_cast<const unsigned char*>(value.constData()),
                                           static_cast<int>(value.size()), -1, 0)
                    == 1,
                "bad name part");
    }
    // The name is copied here, so for a self-signed certificate the subject has to be complete by
    // now.
    X509_set_issuer_name(x, issuer != nullptr ? X509_get_subject_name(issuer) : name);

    setTime(X509_getm_notBefore(x), spec.notBefore.isEmpty() ? CertFactory::timeFromNow(-86400) : spec.notBefore);
    setTime(X509_getm_notAfter(x), spec.notAfter.isEmpty() ? CertFactory::timeFromNow(365LL * 86400) : spec.notAfter);
    X509_set_pubkey(x, key.pkey.get());

    if (spec.ca)
        addExtension(x, {"2.5.29.19", true, QByteArray::fromHex("30030101ff")});
    for (const CertFactory::Extension& e : spec.extensions)
        addExtension(x, e);

    // The signature covers the fields set above; anything changed after it would no longer match.
    EVP_PKEY* signer = issuerKey != nullptr ? issuerKey->pkey.get() : key.pkey.get();
    require(X509_sign(x, signer, EVP_sha256()) > 0, "X509_sign");

    // The first call only measures. The second writes and moves p past the end, which is why p is
    // separate from the array's own pointer.
    const int length = i2d_X509(x, nullptr);
    require(length > 0, "i2d_X509");
    cert.der.resize(length);
    unsigned char* p = reinterpret_cast<unsigned char*>(cert.der.data());
    i2d_X509(x, &p);
    return cert;
}

// OpenSSL allocates the number because bn starts null, and it is freed here. The output has no
// leading zero bytes: the exponent 65537 gives the three bytes 01 00 01.
QByteArray bnParam(const CertFactory::Key& key, const char* param)
{
    BIGNUM* bn = nullptr;
    require(EVP_PKEY_get_bn_param(key.pkey.get(), param, &bn) == 1, "no RSA parameter");
    QByteArray out(BN_num_bytes(bn), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char*>(out.data()));
    BN_free(bn);
    return out;
}

}  // namespace

QByteArray CertFactory::Cert::pem() const
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, x509.get());
    char* data = nullptr;
    // data points into the BIO's own buffer, so the bytes are copied before the BIO is freed.
    const long length = BIO_get_mem_data(bio, &data);
    QByteArray out(data, static_cast<int>(length));
    BIO_free(bio);
    return out;
}

CertFactory::Key CertFactory::newKey(int bits)
{
    EVP_PKEY* pkey = EVP_RSA_gen(static_cast<unsigned int>(bits));
    require(pkey != nullptr, "EVP_RSA_gen");
    Key key;
    key.pkey.reset(pkey, EVP_PKEY_free);
    return key;
}

CertFactory::Cert CertFactory::selfSigned(const Spec& spec, Key key)
{
    return make(spec, key, nullptr, nullptr);
}

// `key` becomes the new certificate's own pair; the signature is made with issuer.key, so the
// issuer must carry its private key.
CertFactory::Cert CertFactory::issued(const Spec& spec, const Cert& issuer, Key key)
{
    return make(spec, key, issuer.x509.get(), &issuer.key);
}

QByteArray CertFactory::timeFromNow(long long seconds)
{
    const time_t when = time(nullptr) + static_cast<time_t>(seconds);
    struct tm utc;
    // UTC, because the text ends in Z; negative seconds give a time in the past.
    gmtime_r(&when, &utc);
    char text[32];
    strftime(text, sizeof(text), "%Y%m%d%H%M%SZ", &utc);
    return QByteArray(text);
}

// The call with a null output asks for the room needed, and the second one signs and sets the true
// length, to which the result is cut. A 1024-bit key gives 128 bytes.
QByteArray CertFactory::signSha1(const Key& key, const QByteArray& data)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t length = 0;
    require(EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, key.pkey.get()) == 1
                && EVP_DigestSign(ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(data.constData()),
                                  static_cast<size_t>(data.size()))
                       == 1,
            "sign init");
    QByteArray out(static_cast<int>(length), '\0');
    require(EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
                           reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()))
                == 1,
            "sign");
    EVP_MD_CTX_free(ctx);
    out.resize(static_cast<int>(length));
    return out;
}

QByteArray CertFactory::rsaModulus(const Key& key)
{
    return bnParam(key, OSSL_PKEY_PARAM_RSA_N);
}

QByteArray CertFactory::rsaExponent(const Key& key)
{
    return bnParam(key, OSSL_PKEY_PARAM_RSA_E);
}
