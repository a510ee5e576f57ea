#ifndef VEXU_TEST_VERIFY_FIXTURE_H
#define VEXU_TEST_VERIFY_FIXTURE_H

#include "CertFactory.h"
#include "JadSigning.h"

#include <QByteArray>
#include <QList>
#include <QString>

class J2ME_VEXU_SuiteProperties;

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

// Parses descriptor text the way the installer reads a file (one byte per
// character); the parse result.
int parseJadText(J2ME_VEXU_SuiteProperties& props, const QByteArray& text);
int parseManifestText(J2ME_VEXU_SuiteProperties& props, const QByteArray& text);

#endif
