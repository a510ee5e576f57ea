#ifndef VEXU_TEST_JAD_SIGNING_H
#define VEXU_TEST_JAD_SIGNING_H

#include "CertFactory.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Certificates of the tests. Names carry C, L, O and CN so that the texts
// built from them show each part.
namespace TestPki {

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

}  // namespace TestPki

// The JAD lines that sign a JAR.
// "MIDlet-Certificate-<n>-<m>: <Base64>" lines, chains from 1, each chain
// signer first.
QByteArray certificateLines(const QList<QList<CertFactory::Cert>>& chains);
// "MIDlet-Jar-RSA-SHA1: <Base64>" with the JAR signed by `key`.
QByteArray jarSignatureLine(const CertFactory::Key& key, const QByteArray& jar);
// Both for one chain (signer first): the JAR signed by the chain's signer.
QByteArray signingLines(const QList<CertFactory::Cert>& chain, const QByteArray& jar);

#endif
