#ifndef J2ME_SEC_HASH_H
#define J2ME_SEC_HASH_H

class J2ME_SEC_String;

// SHA-1 of a file or buffer whose bytes are first combined by XOR with a key
// (key byte i mod keyLen for byte i, restarting with each 3072-byte chunk of
// a file). Not HMAC: the stored digests of the policy files were made this
// way. keyLen <= 0 gives the plain SHA-1. 0, or -1; `digest` always becomes a
// new 20-byte string, meaningless after a failure.
int J2ME_SEC_HashFile(J2ME_SEC_String*& digest, const char* path, const unsigned char* key, int keyLen);
// `buf` is combined with the key in place and restored before returning.
int J2ME_SEC_HashBuffer(J2ME_SEC_String*& digest, unsigned char* buf, int len, const unsigned char* key,
                        int keyLen);

#endif
