#ifndef J2ME_SEC_BASE64_H
#define J2ME_SEC_BASE64_H

#include "J2ME_SEC_String.h"

// A byte string that holds raw data (mode 0) or its Base64 text (mode 1) and
// converts between them in place (standard alphabet, "=" padding, no line
// breaks). After a conversion only `length` bytes count.
class J2ME_SEC_Base64 : public J2ME_SEC_String {
public:
    enum { RAW = 0, TEXT = 1 };
    // Results of convert.
    enum {
        CONVERT_OK = 0,
        CONVERT_ERR_LENGTH = 1,    // text length not a multiple of 4
        CONVERT_ERR_CHARACTER = 2, // outside the alphabet or misplaced padding
        CONVERT_ERR_MEMORY = 3,
        CONVERT_ERR_MODE = 4,
        CONVERT_ERR_EMPTY = 5,
    };

    int* decodeTable;  // only while one decode runs
    int mode;

    J2ME_SEC_Base64();
    J2ME_SEC_Base64(const J2ME_SEC_Base64& other);
    J2ME_SEC_Base64(const J2ME_SEC_String& s, int mode);
    J2ME_SEC_Base64(const void* bytes, int len, int mode);
    ~J2ME_SEC_Base64() override;
    J2ME_SEC_Base64& operator=(const J2ME_SEC_Base64&) = delete;

    int encode();
    int decode();
    int convert();
};

#endif
