#ifndef J2ME_SEC_POLICY_FILE_H
#define J2ME_SEC_POLICY_FILE_H

#include "platform/J2ME_VEXU_NewFile.h"

#include <QByteArray>

#include <cstdio>

// Small helpers shared by the readers and writers of the policy files and
// the other files of the security library.

// Policy text is read through a buffer of this size; a longer line (a long
// root certificate) is read in several pieces and joined.
constexpr int J2ME_SEC_POLICY_LINE_BUFFER = 3072;
// Every digest stored beside a policy file is a 20-byte SHA-1.
constexpr int J2ME_SEC_POLICY_DIGEST_SIZE = 20;

// The next whole line of `f` with its line feed; false at the end of the file.
bool J2ME_SEC_ReadPolicyLine(FILE* f, QByteArray& line);

// The system's own keyed digest of a policy file; empty when it cannot be made.
QByteArray J2ME_SEC_PolicyDigest(const char* path);
// The plain SHA-1 of a file; empty when it cannot be made.
QByteArray J2ME_SEC_PlainDigest(const char* path);

// The mode of every policy file: the phone's other programs read them.
constexpr mode_t J2ME_SEC_POLICY_FILE_MODE = 0660;

// A new file that replaces `path` when committed, with exactly
// J2ME_SEC_POLICY_FILE_MODE; not open (isOpen() false) when it cannot be made.
J2ME_VEXU_NewFile J2ME_SEC_CreatePolicyFile(const char* path);
// Writes `digest` as the whole content of `path` (mode 0660); 0, or -1.
int J2ME_SEC_WriteDigestFile(const char* path, const QByteArray& digest);
// The first J2ME_SEC_POLICY_DIGEST_SIZE bytes of `path`; 0, 1 when the file
// cannot be opened, 2 when it is shorter.
int J2ME_SEC_ReadDigestFile(const char* path, QByteArray& digest);
// At most `maxBytes` of the file at `path` (a digest, the group tables, a
// suite's secure file); 0, 1 when the file cannot be opened, 2 when reading
// fails. What was read is in `data` on 0 only.
int J2ME_SEC_ReadSmallFile(const char* path, int maxBytes, QByteArray& data);

#endif
