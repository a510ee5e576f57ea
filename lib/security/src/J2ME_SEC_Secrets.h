#ifndef J2ME_SEC_SECRETS_H
#define J2ME_SEC_SECRETS_H

#include <QByteArray>

// The fixed keys, masks and pass phrases of the security library. Each is a
// platform setting (group "SYS_SECURITY_KEYS", key = the secret's name) whose
// default is the value every phone was built with, so all readers and writers
// of the stored files agree unless the platform sets another. Never log them.
enum J2ME_SEC_SECRET_T {
    J2ME_SEC_SECRET_POLICY_DIGEST_KEY,       // 20 characters: keyed digests of the policy files
    J2ME_SEC_SECRET_PERMISSION_SCRAMBLE_KEY, // 12 characters: scramble of a saved permission record
    J2ME_SEC_SECRET_PERMISSION_CHECKSUM_MASK,// 1 byte: checksum of a saved permission record
    J2ME_SEC_SECRET_CIPHER_PASS_PHRASE,      // 30 characters: secure-file cipher
    J2ME_SEC_SECRET_CIPHER_CHECKSUM_MASK,    // 1 byte: secure-file cipher checksum
    J2ME_SEC_SECRET_COUNT
};

// The secret's bytes: the setting when it is present with the right length,
// else the built-in value.
QByteArray J2ME_SEC_GetSecret(J2ME_SEC_SECRET_T secret);

// The one-byte secrets as a byte.
unsigned char J2ME_SEC_GetSecretByte(J2ME_SEC_SECRET_T secret);

#endif
