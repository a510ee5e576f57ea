#include "J2ME_SEC_RootCert.h"

J2ME_SEC_RootCert::J2ME_SEC_RootCert(const void* bytes, int len, int mode)
    : J2ME_SEC_Certificate(bytes, len, mode, 0, 0), status(1)
{
}

J2ME_SEC_RootCert::J2ME_SEC_RootCert(const J2ME_SEC_Certificate& cert)
    : J2ME_SEC_Certificate(cert), status(1)
{
}

int J2ME_SEC_RootCert::ensureParsed() { return parsedRecord(); }
int J2ME_SEC_RootCert::getKeyHash(J2ME_SEC_String*&) { return CERT_ERR_FORMAT; }
