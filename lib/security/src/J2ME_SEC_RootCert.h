#ifndef J2ME_SEC_ROOTCERT_H
#define J2ME_SEC_ROOTCERT_H

#include "J2ME_SEC_Certificate.h"

// The root certificate of a protection domain, with its enabled status.
class J2ME_SEC_RootCert : public J2ME_SEC_Certificate {
public:
    int status;  // 1 enabled

    J2ME_SEC_RootCert(const void* bytes, int len, int mode);
    explicit J2ME_SEC_RootCert(const J2ME_SEC_Certificate& cert);
    J2ME_SEC_RootCert& operator=(const J2ME_SEC_RootCert&) = delete;

    int ensureParsed();
    // 0 and the SHA-1 of the DER RSAPublicKey; 2 when the key cannot be
    // extracted or hashed; or the parse result.
    int getKeyHash(J2ME_SEC_String*& out);
};

#endif
