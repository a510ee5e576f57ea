#include "J2ME_SEC_Certificate.h"

#include "zuvuzaruz.h"

const unsigned char J2ME_SEC_OID_BOUND_TAG[] = {0x2b, 0x06, 0x01, 0x04, 0x01, 0x81, 0xfd, 0x59, 0x01, 0x01};
const int J2ME_SEC_OID_BOUND_TAG_LENGTH = sizeof(J2ME_SEC_OID_BOUND_TAG);
const unsigned char J2ME_SEC_OID_TARGET_DOMAIN[] = {0x2b, 0x06, 0x01, 0x04, 0x01, 0x81, 0xfd, 0x59, 0x01, 0x02};
const int J2ME_SEC_OID_TARGET_DOMAIN_LENGTH = sizeof(J2ME_SEC_OID_TARGET_DOMAIN);

J2ME_SEC_Certificate::J2ME_SEC_Certificate(const void* bytes, int len, int mode, int chain, int position)
    : J2ME_SEC_Base64(bytes, len, mode), chain(chain), _position(position), parsed(nullptr), next(nullptr),
      _target_domain(2), _isFlexDomain(1)
{
}

J2ME_SEC_Certificate::J2ME_SEC_Certificate(const J2ME_SEC_Certificate& other)
    : J2ME_SEC_Base64(other), chain(other.chain), _position(other._position), parsed(nullptr), next(nullptr),
      _target_domain(2), _isFlexDomain(1)
{
}

J2ME_SEC_Certificate::~J2ME_SEC_Certificate()
{
    cert_DeleteRecord(parsed);
    delete next;
}

int J2ME_SEC_Certificate::parse() { return CERT_ERR_FORMAT; }
int J2ME_SEC_Certificate::isValid(int) { return CERT_ERR_FORMAT; }
int J2ME_SEC_Certificate::isInValidityPeriod() { return CERT_ERR_FORMAT; }
int J2ME_SEC_Certificate::getValidityDates(unsigned long&, unsigned long&) { return CERT_ERR_FORMAT; }
int J2ME_SEC_Certificate::getTargetDomain(int defaultType) { return defaultType; }
int J2ME_SEC_Certificate::getSerialNumber(J2ME_SEC_String*&) { return CERT_ERR_FORMAT; }
int J2ME_SEC_Certificate::getNamePart(int, J2ME_SEC_String*&, int) { return CERT_ERR_FORMAT; }
int J2ME_SEC_Certificate::getCommonName(J2ME_SEC_String*& out, int issuer) { return getNamePart(NAME_COMMON_NAME, out, issuer); }
int J2ME_SEC_Certificate::getCountry(J2ME_SEC_String*& out, int issuer) { return getNamePart(NAME_COUNTRY, out, issuer); }
int J2ME_SEC_Certificate::getLocality(J2ME_SEC_String*& out, int issuer) { return getNamePart(NAME_LOCALITY, out, issuer); }
int J2ME_SEC_Certificate::getOrganization(J2ME_SEC_String*& out, int issuer) { return getNamePart(NAME_ORGANIZATION, out, issuer); }
int J2ME_SEC_Certificate::getOrganizationalUnit(J2ME_SEC_String*& out, int issuer) { return getNamePart(NAME_ORGANIZATIONAL_UNIT, out, issuer); }
int J2ME_SEC_Certificate::getSubjectDN(J2ME_SEC_String*&) { return CERT_ERR_FORMAT; }
int J2ME_SEC_Certificate::getIssuerDN(J2ME_SEC_String*&) { return CERT_ERR_FORMAT; }
int J2ME_SEC_Certificate::parsedRecord() { return parsed != nullptr ? 0 : parse(); }
int J2ME_SEC_Certificate::parseCertExtensions() { return 0; }
