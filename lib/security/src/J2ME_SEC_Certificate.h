#ifndef J2ME_SEC_CERTIFICATE_H
#define J2ME_SEC_CERTIFICATE_H

#include "J2ME_SEC_Base64.h"

#include <QByteArray>

struct cert_Record;

// One X.509 certificate of a suite's certificate chain or of a domain's root:
// DER in mode 0, Base64 text in mode 1.
class J2ME_SEC_Certificate : public J2ME_SEC_Base64 {
public:
    // Results.
    enum {
        CERT_OK = 0,
        CERT_ERR_MEMORY = 1,
        CERT_ERR_FORMAT = 2,  // not a certificate, refused extension, toolkit error
        CERT_ERR_EXPIRED = 4, // the current time lies outside the validity period
    };
    // Name parts as the toolkit numbers them.
    enum {
        NAME_COMMON_NAME = 1,
        NAME_COUNTRY = 2,
        NAME_LOCALITY = 3,
        NAME_ORGANIZATION = 5,
        NAME_ORGANIZATIONAL_UNIT = 6,
    };

    int chain;              // 0-based chain number
    int _position;          // 0-based position in the chain; 0 is the signer
    cert_Record* parsed;    // owned; null until parsed
    J2ME_SEC_Certificate* next;  // owned; next certificate of the chain
    int _target_domain;     // domain type named by the target-domain extension
    int _isFlexDomain;      // 1 unless the certificate names a fixed target domain

    J2ME_SEC_Certificate(const void* bytes, int len, int mode, int chain, int position);
    J2ME_SEC_Certificate(const J2ME_SEC_Certificate& other);
    ~J2ME_SEC_Certificate() override;
    J2ME_SEC_Certificate& operator=(const J2ME_SEC_Certificate&) = delete;

    // Parses the certificate once: again only after a failure or when its
    // bytes were replaced.
    int parse();
    int isValid(int skipTime);
    int isInValidityPeriod();
    // The same against a current time the caller read once (currentTime), so
    // that one verification asks the network for the time only once.
    int isValidAt(int skipTime, unsigned long now);
    int isInValidityPeriodAt(unsigned long now);
    // The network time when the telephony client has one, else the system
    // clock; unsigned 32-bit seconds since 1970. While a
    // J2ME_SEC_VerificationTime lives, the time read first.
    static unsigned long currentTime();
    // Bits of the certificate's RSA modulus; 0 when it has no RSA key or
    // cannot be parsed.
    int rsaKeyBits();
    // Unsigned 32-bit seconds since 1970, dates outside that range clamped.
    int getValidityDates(unsigned long& notBefore, unsigned long& notAfter);
    int getTargetDomain(int defaultType);
    // "%02x " per content byte of the serial number.
    int getSerialNumber(J2ME_SEC_String*& out);
    // `out` is left unchanged when the name has no such part.
    int getNamePart(int part, J2ME_SEC_String*& out, int issuer);
    int getCommonName(J2ME_SEC_String*& out, int issuer);
    int getCountry(J2ME_SEC_String*& out, int issuer);
    int getLocality(J2ME_SEC_String*& out, int issuer);
    int getOrganization(J2ME_SEC_String*& out, int issuer);
    int getOrganizationalUnit(J2ME_SEC_String*& out, int issuer);
    // "C=..;L=..;O=..;OU=..;CN=.." of the subject, as the domains and the
    // signer text show it; a part the name lacks leaves its label empty.
    QByteArray getSubjectSummary();
    // The DER bytes of the subject or issuer Name.
    int getSubjectDN(J2ME_SEC_String*& out);
    int getIssuerDN(J2ME_SEC_String*& out);

protected:
    // Parses unless already parsed.
    int parsedRecord();

private:
    // The bytes the kept record was parsed from.
    const unsigned char* parsedData_ = nullptr;
    int parsedLength_ = 0;
    // A copy starts unparsed; the parse of the certificate it was copied
    // from waits here and is taken by its first parse, so that the bytes are
    // not parsed again.
    cert_Record* copiedParse_ = nullptr;
    int copiedTargetDomain_ = 0;
    int copiedIsFlexDomain_ = 1;

    int parseCertExtensions();
    // A Base64 holder decoded in place, then parsed.
    int decodeAndParse();
};

// One verification of a suite: while an instance lives (on this thread), the
// certificates' current time is read from the network once and kept, so that
// every check of the verification uses the same time and the telephony
// client is asked once. Instances nest; the outermost one decides.
class J2ME_SEC_VerificationTime {
public:
    J2ME_SEC_VerificationTime();
    ~J2ME_SEC_VerificationTime();
    J2ME_SEC_VerificationTime(const J2ME_SEC_VerificationTime&) = delete;
    J2ME_SEC_VerificationTime& operator=(const J2ME_SEC_VerificationTime&) = delete;
};

// Smaller RSA keys are refused in certificate paths and for the JAR
// signature: they can be factored.
constexpr int J2ME_SEC_MIN_RSA_KEY_BITS = 1024;

// Bits of a big-endian RSA modulus (leading zero bytes do not count).
int J2ME_SEC_RsaModulusBits(const unsigned char* modulus, int length);

// The maker's private extensions under its private arc: the content octets
// of 1.3.6.1.4.1.32473.1.1 (bound tag) and 1.3.6.1.4.1.32473.1.2 (target domain).
extern const unsigned char J2ME_SEC_OID_BOUND_TAG[];
extern const int J2ME_SEC_OID_BOUND_TAG_LENGTH;
extern const unsigned char J2ME_SEC_OID_TARGET_DOMAIN[];
extern const int J2ME_SEC_OID_TARGET_DOMAIN_LENGTH;

#endif
