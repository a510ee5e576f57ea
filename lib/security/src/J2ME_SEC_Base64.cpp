/*
 * Converts the inherited byte buffer between raw bytes and Base64 text, replacing it in place.
 * convert picks the direction from mode, and each successful conversion flips mode, so calling
 * convert again reverses it. Both directions build their result in a new buffer and swap it in
 * only at the end, so a conversion that returns an error leaves data, length and mode as they
 * were.
 */
#include "J2ME_SEC_Base64.h"

#include <cstring>
#include <new>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const int kTableSize = 128;

// An unknown mode given to a constructor becomes RAW, so convert would encode the bytes.
int validMode(int mode)
{
    return mode == J2ME_SEC_Base64::RAW || mode == J2ME_SEC_Base64::TEXT ? mode : J2ME_SEC_Base64::RAW;
}

}  // namespace

J2ME_SEC_Base64::J2ME_SEC_Base64()
    : decodeTable(nullptr), mode(RAW)
{
}

// The copy starts without a table, since sharing the pointer would make both destructors delete
// it.
J2ME_SEC_Base64::J2ME_SEC_Base64(const J2ME_SEC_Base64& other)
    : J2ME_SEC_String(other), decodeTable(nullptr), mode(other.mode)
{
}

J2ME_SEC_Base64::J2ME_SEC_Base64(const J2ME_SEC_String& s, int mode)
    : J2ME_SEC_String(s), decodeTable(nullptr), mode(validMode(mode))
{
}

J2ME_SEC_Base64::J2ME_SEC_Base64(const void* bytes, int len, int mode)
    : J2ME_SEC_String(bytes, len), decodeTable(nullptr), mode(validMode(mode))
{
}

J2ME_SEC_Base64::~J2ME_SEC_Base64()
{
    delete[] decodeTable;
}

int J2ME_SEC_Base64::encode()
{
    const int groups = (length + 2) / 3;
    // Keeps groups * 4, plus the closing zero, within the range of int.
    if (groups > (0x7fffffff - 1) / 4)
        return CONVERT_ERR_MEMORY;
    const int outLength = groups * 4;
    unsigned char* out = new (std::nothrow) unsigned char[static_cast<size_t>(outLength) + 1];
    if (out == nullptr)
        return CONVERT_ERR_MEMORY;
    int o = 0;
    for (int i = 0; i < length; i += 3) {
        const int left = length - i;
        // Packs up to three bytes into 24 bits, with zeros for missing ones. The single byte 0x41
        // gives 0x410000, whose first two sextets are 16 and 16, hence "QQ==".
        const unsigned int v = (static_cast<unsigned int>(data[i]) << 16)
                               | (left > 1 ? static_cast<unsigned int>(data[i + 1]) << 8 : 0u)
                               | (left > 2 ? static_cast<unsigned int>(data[i + 2]) : 0u);
        out[o++] = kAlphabet[(v >> 18) & 0x3f];
        out[o++] = kAlphabet[(v >> 12) & 0x3f];
        out[o++] = left > 1 ? kAlphabet[(v >> 6) & 0x3f] : '=';
        out[o++] = left > 2 ? kAlphabet[v & 0x3f] : '=';
    }
    out[o] = 0;
    delete[] data;
    data = out;
    length = outLength;
    mode = TEXT;
    return CONVERT_OK;
}

int J2ME_SEC_Base64::decode()
{
    if (length % 4 != 0)
        return CONVERT_ERR_LENGTH;
    delete[] decodeTable;
    decodeTable = new (std::nothrow) int[kTableSize];
    if (decodeTable == nullptr)
        return CONVERT_ERR_MEMORY;
    for (int i = 0; i < kTableSize; ++i)
        decodeTable[i] = -1;
    for (int i = 0; i < 64; ++i)
        decodeTable[static_cast<unsigned char>(kAlphabet[i])] = i;

    // Three bytes per group less the final padding: "QQ==" gives 3 - 2 = 1. The length check above
    // makes length - 2 valid whenever length is above 0.
    int outLength = length / 4 * 3;
    if (length > 0 && data[length - 1] == '=') {
        --outLength;
        if (data[length - 2] == '=')
            --outLength;
    }
    unsigned char* out = new (std::nothrow) unsigned char[static_cast<size_t>(outLength) + 1];
    int result = out == nullptr ? CONVERT_ERR_MEMORY : CONVERT_OK;
    int o = 0;
    for (int i = 0; result == CONVERT_OK && i < length; i += 4) {
        int value[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const unsigned char c = data[i + k];
            // A "=" that fails these tests falls through to the table, where it is -1: "QQ=A" is
            // rejected at its third character.
            if (c == '=' && k >= 2) {
                // "=" only as the fourth, or the third and fourth, character.
                if (k == 3 || data[i + 3] == '=') {
                    value[k] = 0;
                    ++pad;
                    continue;
                }
            }
            // Bytes from 128 up lie beyond the table and must not index it.
            value[k] = c < kTableSize ? decodeTable[c] : -1;
            if (value[k] < 0) {
                result = CONVERT_ERR_CHARACTER;
                break;
            }
        }
        if (result != CONVERT_OK)
            break;
        const unsigned int v = (static_cast<unsigned int>(value[0]) << 18)
                               | (static_cast<unsigned int>(value[1]) << 12)
                               | (static_cast<unsigned int>(value[2]) << 6) | static_cast<unsigned int>(value[3]);
        const int bytes = 3 - pad;
        // Padding inside an earlier group is not counted in the output length.
        for (int b = 0; b < bytes && o < outLength; ++b)
            out[o++] = static_cast<unsigned char>(v >> (16 - 8 * b));
    }
    // Reached on success and on failure alike, including when out could not be allocated, so the
    // table never outlives the call.
    delete[] decodeTable;
    decodeTable = nullptr;
    if (result != CONVERT_OK) {
        delete[] out;
        return result;
    }
    out[o] = 0;
    delete[] data;
    data = out;
    length = o;
    mode = RAW;
    return CONVERT_OK;
}

int J2ME_SEC_Base64::convert()
{
    // A null buffer is an error, but a non-null one of length 0 converts to an empty result.
    if (data == nullptr)
        return CONVERT_ERR_EMPTY;
    if (mode == RAW)
        return encode();
    if (mode == TEXT)
        return decode();
    // mode is a public field, so it can hold a value that the constructors would have replaced.
    return CONVERT_ERR_MODE;
}
