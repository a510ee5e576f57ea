#ifndef J2ME_SEC_SECURE_FILE_H
#define J2ME_SEC_SECURE_FILE_H

#include "J2ME_VEXU_Export.h"
#include "platform/J2ME_VEXU_Results.h"

#include <QByteArray>
#include <QString>

// The cipher of a suite's secure files (.ss permission levels, .rh root-key
// hash): each byte XORed with the suite's key text and the pass phrase, and a
// checksum byte appended. An enciphered buffer is one byte longer than its
// plain form.

// The text of `secureFileId` after the first `marker` ("MIDlet") into `buf`
// with its 0: 0. J2ME_VEXU_ENCRYPT_ERR_SPACE with `size` := the needed size
// when `buf` is null or smaller (ask with null first);
// J2ME_VEXU_ERR_BAD_ARGUMENT for an empty identifier or marker, or an
// identifier without the marker.
int J2ME_VEXU_GenerateKey(const QString& secureFileId, char* buf, int& size, const char* marker);

extern "C" {
// `key` is the key text, `keyLen` its length; *outSize the capacity of `out`,
// changed only to hand back the needed size with J2ME_VEXU_ENCRYPT_ERR_SPACE.
// Encrypt gives inLen + 1, Decrypt inLen - 1 (or J2ME_VEXU_ENCRYPT_ERR_CHECKSUM
// for a wrong checksum, `out` then zeroed); J2ME_VEXU_ERR_BAD_ARGUMENT for a
// missing key or input, or a missing outSize.
VEXU_EXPORT int J2ME_VEXU_Encrypt(const char* key, int keyLen, const unsigned char* in, int inLen,
                                  unsigned char* out, int* outSize);
VEXU_EXPORT int J2ME_VEXU_Decrypt(const char* key, int keyLen, const unsigned char* in, int inLen,
                                  unsigned char* out, int* outSize);
}

// The plain .ss record: the push level, the permission count (32 bits,
// little-endian, 53), the levels by permission index, a reserved 32-bit word.
// The plain .rh record: the 20 bytes of the root-key hash.
constexpr int J2ME_VEXU_SS_COUNT_OFFSET = 1;
constexpr int J2ME_VEXU_SS_LEVELS_OFFSET = 5;
constexpr int J2ME_VEXU_SS_RECORD_SIZE = 62;
constexpr int J2ME_VEXU_RH_RECORD_SIZE = 20;

// The stored count of a plain .ss record; false for a record shorter than
// the layout (a damaged file).
bool J2ME_VEXU_GetSsCount(const QByteArray& plain, int& count);

// The helpers every reader and writer of the secure files shares.

// The key text of a suite's secure files (the text after "MIDlet"), through
// the two-call protocol; 0, or -2 when it cannot be had.
int J2ME_VEXU_GetSecureFileKey(const QString& secureFileId, QByteArray& key);
// <Java home>/<identifier><extension> as a file-system path; the identifier
// is in the index's byte form.
QByteArray J2ME_VEXU_GetSecureFilePath(const QString& javaHome, const QString& secureFileId,
                                       const char* extension);
// Enciphers or deciphers a whole buffer; the cipher's result (a negative
// code, or the length of `out`).
int J2ME_VEXU_EncryptBuffer(const QByteArray& key, const QByteArray& plain, QByteArray& out);
int J2ME_VEXU_DecryptBuffer(const QByteArray& key, const QByteArray& data, QByteArray& out);

#endif
