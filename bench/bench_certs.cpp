/*
 * Builds X.509 certificates and SHA-1 signatures with OpenSSL for the suites that the benchmark
 * generates. Both functions return plain bytes: a certificate is filled in, signed and then
 * encoded, while a signature comes back empty when OpenSSL reports an error.
 */
#include "bench_certs.h"

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

QByteArray benchCertificate(const char* cn, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, bool ca, X509** keep)
{
    X509* x = X509_new();
    // X.509 numbers its versions from zero: 2 means version 3, the one that may carry extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    X509_set_issuer_name(x, issuer != nullptr ? X509_get_subject_name(issuer) : name);
    X509_gmtime_adj(X509_getm_notBefore(x), -86400);
    X509_gmtime_adj(X509_getm_notAfter(x), 365L * 86400);
    X509_set_pubkey(x, key);
    if (ca) {
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, issuer != nullptr ? issuer : x, x, nullptr, nullptr, 0);
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE");
        X509_add_ext(x, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes after the fields and the extension are set, because the signature covers them.
    X509_sign(x, issuerKey != nullptr ? issuerKey : key, EVP_sha256());
    // The first call only returns the length; the second writes the bytes and moves p past them.
    QByteArray der(i2d_X509(x, nullptr), '\0');
    unsigned char* p = reinterpret_cast<unsigned char*>(der.data());
    i2d_X509(x, &p);
    if (keep != nullptr)
        *keep = x;
    else
        X509_free(x);
    return der;
}

QByteArray benchSignSha1(EVP_PKEY* key, const QByteArray& data)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t length = 0;
    QByteArray out;
    if (ctx != nullptr && EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, key) == 1
        && EVP_DigestSign(ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(data.constData()),
                          static_cast<size_t>(data.size()))
               == 1) {
        // The length so far is an upper bound; the signing call sets the real one, to which the
        // array is then cut.
        out.resize(static_cast<int>(length));
        if (EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
                           reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()))
            != 1)
            out.clear();
        else
            out.resize(static_cast<int>(length));
    }
    EVP_MD_CTX_free(ctx);
    return out;
}
