#ifndef VEXU_TEST_VERIFY_FIXTURE_H
#define VEXU_TEST_VERIFY_FIXTURE_H

#include "CertFactory.h"

#include <QByteArray>
#include <QList>
#include <QString>

class J2ME_VEXU_SuiteProperties;

// Certificates of the tests. Names carry C, L, O and CN so that the texts
// built from them show each part.
namespace VerifyPki {

CertFactory::Params named(const QString& cn, bool ca);
// A CA certificate under `issuer` (self-signed when null).
CertFactory::Cert ca(const QString& cn, const CertFactory::Cert* issuer);
// An ordinary (non-CA) certificate under `issuer`.
CertFactory::Cert leaf(const QString& cn, const CertFactory::Cert& issuer);
// Validity a year in the past.
CertFactory::Params expired(CertFactory::Params params);

// keyUsage with the given first byte of bits (0x80 digitalSignature,
// 0x04 keyCertSign, 0x02 cRLSign).
CertFactory::Extension keyUsage(unsigned char bits);

// SHA-1 of the DER RSAPublicKey, as a domain keeps it.
QByteArray keyHash(const CertFactory::Cert& cert);

}  // namespace VerifyPki

// The blocks a signature can recover to, for a key of `k` bytes.
namespace VerifyBlocks {

// 00 01 FF..FF 00 DigestInfo(SHA-1) digest: the one valid encoding.
QByteArray pkcs1(int k, const QByteArray& digest);
// The RSA private-key operation on `block` without any padding: a
// "signature" that recovers to exactly `block`.
QByteArray rawSign(const CertFactory::Key& key, const QByteArray& block);
// Bytes of the key's modulus.
int modulusBytes(const CertFactory::Key& key);

}  // namespace VerifyBlocks

// A JAR: its manifest and one more entry.
QByteArray jarWithManifest(const QByteArray& manifest);
// "MIDlet-Certificate-<n>-<m>: <Base64>" lines, chains from 1, each chain
// signer first.
QByteArray certificateLines(const QList<QList<CertFactory::Cert>>& chains);

// Parses descriptor text the way the installer reads a file (one byte per
// character); the parse result.
int parseJadText(J2ME_VEXU_SuiteProperties& props, const QByteArray& text);
int parseManifestText(J2ME_VEXU_SuiteProperties& props, const QByteArray& text);

#endif
