#ifndef VEXU_TEST_CERT_FACTORY_H
#define VEXU_TEST_CERT_FACTORY_H

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

// Makes RSA keys and X.509 certificates for tests with the OpenSSL API: roots,
// certificates issued by them with a chosen serial, subject, validity and
// extensions (the maker's private ones included), and PKCS #1 v1.5 SHA-1
// signatures with a key.
class CertFactory {
public:
    struct Key {
        std::shared_ptr<EVP_PKEY> pkey;
        bool isNull() const { return !pkey; }
    };

    struct Extension {
        QByteArray oid;      // dotted, "1.3.6.1.4.1.32473.1.2"
        bool critical;
        QByteArray content;  // the extnValue's content octets
    };

    struct Spec {
        QList<QPair<QString, QString>> subject{{"CN", "Test"}};  // short names: C, L, ST, O, OU, CN
        QByteArray serialHex = "01";  // big-endian magnitude; "a1" is stored as the INTEGER 00 a1
        QByteArray notBefore;  // "YYYYMMDDHHMMSSZ"; empty: a day ago
        QByteArray notAfter;   // empty: a year ahead
        bool ca = false;       // adds a critical basicConstraints CA:TRUE
        QList<Extension> extensions;
    };

    struct Cert {
        QByteArray der;
        Key key;  // the certificate's own key pair
        std::shared_ptr<X509> x509;
        QByteArray pem() const;
        QByteArray base64() const { return der.toBase64(); }
    };

    // A new RSA key pair (65537 as exponent).
    static Key newKey(int bits = 1024);
    // Self-signed with `key` (a new key when null).
    static Cert selfSigned(const Spec& spec, Key key = Key());
    // Issued and signed by `issuer`.
    static Cert issued(const Spec& spec, const Cert& issuer, Key key = Key());
    // "YYYYMMDDHHMMSSZ" for the current time plus `seconds`.
    static QByteArray timeFromNow(long long seconds);
    // RSASSA-PKCS1-v1_5 with SHA-1 over `data`.
    static QByteArray signSha1(const Key& key, const QByteArray& data);
    // Big-endian modulus and public exponent of an RSA key.
    static QByteArray rsaModulus(const Key& key);
    static QByteArray rsaExponent(const Key& key);

    // Private extensions of the maker.
    static const char* const kBoundTagOid;
    static const char* const kTargetDomainOid;
};

#endif
