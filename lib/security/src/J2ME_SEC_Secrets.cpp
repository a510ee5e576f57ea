#include "J2ME_SEC_Secrets.h"

#include "SETUP_SET_Manager.h"

namespace {

struct Secret {
    const char* name;
    const char* builtIn;
    int length;
};

// The values the phone's stored files were written with.
const Secret kSecrets[J2ME_SEC_SECRET_COUNT] = {
    {"PolicyDigestKey", "Vx7#pQ2!mR9$kL4&zT1w", 20},
    {"PermissionScrambleKey", "gH3*eW8^bN5q", 12},
    {"PermissionChecksumMask", "\x5a", 1},
    {"CipherPassPhrase", "MOS4 ! TIDE7 ? KELP9 # REEF3 @", 30},
    {"CipherChecksumMask", "\xa5", 1},
};

}  // namespace

QByteArray J2ME_SEC_GetSecret(J2ME_SEC_SECRET_T secret)
{
    if (secret < 0 || secret >= J2ME_SEC_SECRET_COUNT)
        return QByteArray();
    const Secret& s = kSecrets[secret];
    QString configured;
    if (SETUP_SET_Manager().getSettingInfo("SYS_SECURITY_KEYS", s.name, configured)) {
        const QByteArray bytes = configured.toLatin1();
        if (bytes.size() == s.length)
            return bytes;
    }
    return QByteArray(s.builtIn, s.length);
}

unsigned char J2ME_SEC_GetSecretByte(J2ME_SEC_SECRET_T secret)
{
    const QByteArray bytes = J2ME_SEC_GetSecret(secret);
    return bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes.at(0));
}
