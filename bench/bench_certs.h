#ifndef VEXU_BENCH_CERTS_H
#define VEXU_BENCH_CERTS_H

#include <QByteArray>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

// A certificate of `key` signed by `issuerKey` (self-signed when `issuer` is
// null), valid from a day ago for a year; a CA when `ca`. Its DER bytes;
// `keep`, when not null, receives the certificate, which the caller frees.
QByteArray benchCertificate(const char* cn, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, bool ca, X509** keep);

// RSASSA-PKCS1-v1_5 with SHA-1 over `data`, as a signed JAD carries it.
QByteArray benchSignSha1(EVP_PKEY* key, const QByteArray& data);

#endif
