#include "J2ME_SEC_RootCert.h"

#include "J2ME_SEC_CryptoContext.h"
#include "J2ME_SEC_Hash.h"

#include "zuvuzaruz.h"

J2ME_SEC_RootCert::J2ME_SEC_RootCert(const void* bytes, int len, int mode)
    : J2ME_SEC_Certificate(bytes, len, mode, 0, 0), status(1)
{
}

J2ME_SEC_RootCert::J2ME_SEC_RootCert(const J2ME_SEC_Certificate& cert)
    : J2ME_SEC_Certificate(cert), status(1)
{
}

int J2ME_SEC_RootCert::ensureParsed()
{
    return parsedRecord();
}

int J2ME_SEC_RootCert::getKeyHash(J2ME_SEC_String*& out)
{
    const int result = parsedRecord();
    if (result != CERT_OK)
        return result;
    J2ME_SEC_CryptoContext session;
    const unsigned char* key = nullptr;
    int keyLength = 0;
    if (session.tlsContext == nullptr || tkt_ExtractCertificatePublicKey(parsed, &key, &keyLength) != ZUV_OK)
        return CERT_ERR_FORMAT;
    // The digest works on a buffer it may change, so it gets a copy.
    J2ME_SEC_String copy(key, keyLength);
    if (copy.length != keyLength)
        return CERT_ERR_FORMAT;
    J2ME_SEC_String* hash = nullptr;
    if (J2ME_SEC_HashBuffer(hash, copy.data, copy.length, nullptr, 0) != 0) {
        delete hash;
        return CERT_ERR_FORMAT;
    }
    J2ME_SEC_StoreString(out, hash);
    return CERT_OK;
}
