#ifndef J2ME_SEC_SIGNATURE_H
#define J2ME_SEC_SIGNATURE_H

#include "J2ME_SEC_Base64.h"

class J2ME_SEC_Certificate;

// The JAR signature of a suite ("MIDlet-Jar-RSA-SHA1"): Base64 text until it
// is decoded, raw bytes after; checked with the signer's certificate.
class J2ME_SEC_Signature : public J2ME_SEC_Base64 {
public:
    // Signature algorithms; only RSA with SHA-1 is accepted.
    enum { ALG_RSA_SHA1 = 2 };
    // Results of verifyFile.
    enum {
        SIG_OK = 0,
        SIG_ERR_HASH = 2,       // the JAR cannot be read or hashed
        SIG_ERR_VERIFY = 3,     // not Base64, no RSA key or one below 1024 bits, or no match
        SIG_ERR_ALGORITHM = 4,
        SIG_ERR_SIGNER = 5,     // no signer, or a signer that does not parse
    };

    J2ME_SEC_Certificate* signer;  // owned copy
    int alg;

    J2ME_SEC_Signature(const void* bytes, int len, int mode, int alg);
    ~J2ME_SEC_Signature() override;
    J2ME_SEC_Signature(const J2ME_SEC_Signature&) = delete;
    J2ME_SEC_Signature& operator=(const J2ME_SEC_Signature&) = delete;

    // Stores a copy of `cert`, deleting the previous signer.
    void setSigner(const J2ME_SEC_Certificate* cert);

    // RSASSA-PKCS1-v1_5 with SHA-1 over the whole file at `path`: the whole
    // recovered block must be the encoding of the file's digest. A SIG_* value.
    int verifyFile(const char* path);
};

#endif
