/*
 * Checks the secure-file cipher against an independent calculation, then its buffer sizes, its
 * refusals and the making of keys from file identifiers. A key is the text after a marker in the
 * identifier; each byte is XORed with that key and a pass phrase, and one checksum byte is added
 * at the end. The enciphered form is therefore one byte longer than the plain one. The local
 * encrypt and decrypt helpers also check on each call what happens to the size argument. Tests
 * that encipher set up a PhoneTree first, since the phrase and mask come from the platform
 * settings.
 */
#include "PhoneTree.h"

#include "J2ME_SEC_Secrets.h"
#include "J2ME_SEC_SecureFile.h"
#include "SETUP_SET_Manager.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

const char* const kId = "DownloadApps/MIDlet00512/Files/Game";
const QByteArray kKey = "00512/Files/Game";

// The cipher worked out here from its definition: each byte XORed with the
// key text and the 30-character pass phrase, then a byte that makes the XOR
// of the whole buffer equal the checksum mask.
QByteArray expectedCipher(const QByteArray& key, const QByteArray& plain, const QByteArray& phrase, char mask)
{
    QByteArray out(plain.size() + 1, '\0');
    // Starting from the mask makes the last byte equal to the mask XORed with all the bytes before
    // it, so the XOR over the whole output is the mask again.
    char sum = mask;
    for (int i = 0; i < plain.size(); ++i) {
        // Key and phrase repeat independently: with the 16-character key, byte 35 uses key[3] and
        // phrase[5].
        out[i] = static_cast<char>(plain[i] ^ key[i % key.size()] ^ phrase[i % 30]);
        sum = static_cast<char>(sum ^ out[i]);
    }
    out[plain.size()] = sum;
    return out;
}

// 70 bytes: past the key text and past the pass phrase twice.
QByteArray samplePlain()
{
    QByteArray plain;
    // The values wrap within a byte: i = 0 gives 11, i = 1 gives 48, and i = 7 gives 270, stored
    // as 14.
    for (int i = 0; i < 70; ++i)
        plain.append(static_cast<char>(i * 37 + 11));
    return plain;
}

int encrypt(const QByteArray& key, const QByteArray& in, QByteArray& out, int capacity)
{
    // The filler makes untouched output recognisable. At least one byte is allocated so that a
    // capacity of 0 still comes with a real buffer.
    out = QByteArray(qMax(capacity, 1), '\xee');
    int size = capacity;
    const int result = J2ME_VEXU_Encrypt(key.constData(), static_cast<int>(key.size()),
                                         reinterpret_cast<const unsigned char*>(in.constData()),
                                         static_cast<int>(in.size()), reinterpret_cast<unsigned char*>(out.data()),
                                         &size);
    // The size is rewritten only when the space is too small, and then holds the needed size. On
    // success or another error it keeps the capacity, so the written length has to be taken from
    // the return value.
    EXPECT_EQ(size, result == J2ME_VEXU_ENCRYPT_ERR_SPACE ? in.size() + 1 : capacity);
    return result;
}

int decrypt(const QByteArray& key, const QByteArray& in, QByteArray& out, int capacity)
{
    out = QByteArray(qMax(capacity, 1), '\xee');
    int size = capacity;
    const int result = J2ME_VEXU_Decrypt(key.constData(), static_cast<int>(key.size()),
                                         reinterpret_cast<const unsigned char*>(in.constData()),
                                         static_cast<int>(in.size()), reinterpret_cast<unsigned char*>(out.data()),
                                         &size);
    // Deciphering drops the checksum byte, so one byte less than the input is needed.
    EXPECT_EQ(size, result == J2ME_VEXU_ENCRYPT_ERR_SPACE ? in.size() - 1 : capacity);
    return result;
}

TEST(Cipher, EnciphersByKeyTextAndPassPhraseAndDeciphersBack)
{
    PhoneTree tree;
    const QByteArray plain = samplePlain();
    const QByteArray expected = expectedCipher(kKey, plain, J2ME_SEC_GetSecret(J2ME_SEC_SECRET_CIPHER_PASS_PHRASE),
                                               static_cast<char>(J2ME_SEC_GetSecretByte(J2ME_SEC_SECRET_CIPHER_CHECKSUM_MASK)));
    QByteArray enciphered;
    ASSERT_EQ(encrypt(kKey, plain, enciphered, 71), 71);
    EXPECT_EQ(enciphered.toHex(), expected.toHex());

    QByteArray back;
    ASSERT_EQ(decrypt(kKey, enciphered, back, 70), 70);
    EXPECT_EQ(back.toHex(), plain.toHex());
}

TEST(Cipher, UsesThePassPhraseAndMaskOfThePlatformSettings)
{
    PhoneTree tree;
    const QByteArray phrase = "ABCD ! EFGHI ? JKLMN # OPQRS @";
    ASSERT_EQ(phrase.size(), 30);
    SETUP_SET_Manager::setSetting("SYS_SECURITY_KEYS", "CipherPassPhrase", QString::fromLatin1(phrase));
    // The mask setting is a text, and the expected cipher below uses its character 'Z' as the mask
    // byte.
    SETUP_SET_Manager::setSetting("SYS_SECURITY_KEYS", "CipherChecksumMask", "Z");
    const QByteArray plain = samplePlain();
    QByteArray enciphered;
    ASSERT_EQ(encrypt(kKey, plain, enciphered, 71), 71);
    EXPECT_EQ(enciphered.toHex(), expectedCipher(kKey, plain, phrase, 'Z').toHex());
}

TEST(Cipher, AnyChangedByteIsRefusedWithAZeroedOutput)
{
    PhoneTree tree;
    const QByteArray plain = samplePlain().left(62);
    QByteArray enciphered;
    ASSERT_EQ(encrypt(kKey, plain, enciphered, 63), 63);
    // The loop includes index 62, the checksum byte itself, so damage there is refused as well.
    for (int i = 0; i < enciphered.size(); ++i) {
        SCOPED_TRACE(i);
        // Flipping one bit anywhere flips that bit in the XOR of the buffer, which then cannot
        // equal the mask.
        for (const char flip : {'\x01', '\x80'}) {
            QByteArray damaged = enciphered;
            damaged[i] = static_cast<char>(damaged[i] ^ flip);
            QByteArray out;
            EXPECT_EQ(decrypt(kKey, damaged, out, 62), J2ME_VEXU_ENCRYPT_ERR_CHECKSUM);
            // The output was filled with 0xee, so zeros show that the deciphered bytes were wiped
            // and not merely left unwritten.
            EXPECT_EQ(out, QByteArray(62, '\0'));
        }
    }
}

TEST(Cipher, AnotherSuitesKeyPassesTheChecksumButGivesOtherBytes)
{
    PhoneTree tree;
    const QByteArray plain = samplePlain();
    QByteArray enciphered, out;
    ASSERT_EQ(encrypt(kKey, plain, enciphered, 71), 71);
    // The checksum covers the enciphered bytes and the mask, not the key. A wrong key therefore
    // still returns 70, and success does not show that the key was the right one.
    ASSERT_EQ(decrypt("00513/Files/Game", enciphered, out, 70), 70);
    EXPECT_NE(out, plain);
}

TEST(Cipher, OneByteHoldingTheMaskDeciphersToNothing)
{
    PhoneTree tree;
    // The shortest valid input is a checksum byte alone: its XOR is the mask, and no plain bytes
    // remain, so the result is 0 and not an error.
    const QByteArray in(1, static_cast<char>(J2ME_SEC_GetSecretByte(J2ME_SEC_SECRET_CIPHER_CHECKSUM_MASK)));
    QByteArray out;
    EXPECT_EQ(decrypt(kKey, in, out, 0), 0);
    EXPECT_EQ(decrypt(kKey, QByteArray(1, static_cast<char>(in[0] ^ 1)), out, 0), J2ME_VEXU_ENCRYPT_ERR_CHECKSUM);
}

TEST(Cipher, OutputSizeProtocolHandsBackTheNeededSize)
{
    PhoneTree tree;
    const QByteArray plain = "sixteen bytes!!!";
    QByteArray out;
    EXPECT_EQ(encrypt(kKey, plain, out, 16), J2ME_VEXU_ENCRYPT_ERR_SPACE);
    EXPECT_EQ(encrypt(kKey, plain, out, 0), J2ME_VEXU_ENCRYPT_ERR_SPACE);
    EXPECT_EQ(encrypt(kKey, plain, out, 17), 17);
    EXPECT_EQ(encrypt(kKey, plain, out, 40), 17) << "a larger buffer is fine";
    // The last call had room for 40 bytes, so the filler behind the 17 written ones has to be cut
    // off before deciphering.
    const QByteArray enciphered = out.left(17);
    EXPECT_EQ(decrypt(kKey, enciphered, out, 15), J2ME_VEXU_ENCRYPT_ERR_SPACE);
    EXPECT_EQ(decrypt(kKey, enciphered, out, 16), 16);

    // No buffer at all: the size is still handed back.
    int size = 100;
    // Although size claims 100 bytes, the null output is treated as too little space. The sizes
    // handed back are 2 + 1 = 3 here and 2 - 1 = 1 for deciphering.
    EXPECT_EQ(J2ME_VEXU_Encrypt("k", 1, reinterpret_cast<const unsigned char*>("ab"), 2, nullptr, &size),
              J2ME_VEXU_ENCRYPT_ERR_SPACE);
    EXPECT_EQ(size, 3);
    size = 100;
    EXPECT_EQ(J2ME_VEXU_Decrypt("k", 1, reinterpret_cast<const unsigned char*>("ab"), 2, nullptr, &size),
              J2ME_VEXU_ENCRYPT_ERR_SPACE);
    EXPECT_EQ(size, 1);
}

TEST(Cipher, MissingKeyInputOrSizeIsABadArgument)
{
    PhoneTree tree;
    const unsigned char in[4] = {1, 2, 3, 4};
    unsigned char out[8] = {};
    struct Case {
        const char* name;
        const char* key;
        int keyLen;
        const unsigned char* in;
        int inLen;
        bool withSize;
    };
    // The lengths count, not the text: "abc" with length 0 is an empty key.
    const Case cases[] = {
        {"null key", nullptr, 3, in, 4, true},
        {"empty key", "abc", 0, in, 4, true},
        {"negative key length", "abc", -1, in, 4, true},
        {"null input", "abc", 3, nullptr, 4, true},
        {"empty input", "abc", 3, in, 0, true},
        {"negative input length", "abc", 3, in, -4, true},
        {"no size", "abc", 3, in, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto cipher : {J2ME_VEXU_Encrypt, J2ME_VEXU_Decrypt}) {
            int size = 8;
            EXPECT_EQ(cipher(c.key, c.keyLen, c.in, c.inLen, out, c.withSize ? &size : nullptr),
                      J2ME_VEXU_ERR_BAD_ARGUMENT);
            // A bad argument must leave the size alone, so a caller cannot mistake it for a needed
            // size.
            EXPECT_EQ(size, 8);
        }
    }
}

TEST(GenerateKey, TakesTheTextAfterTheFirstMarker)
{
    struct Case {
        const char* id;
        const char* marker;
        int result;
        QByteArray key;
    };
    // The search is case-sensitive and stops at the first marker, so a later "MIDlet" stays in the
    // key. A marker at the very end succeeds with an empty key, while a missing, empty or null
    // marker gives -13.
    const Case cases[] = {
        {kId, "MIDlet", 0, kKey},
        {"DownloadApps/MIDlet00512/Files/MIDletGame", "MIDlet", 0, "00512/Files/MIDletGame"},
        {"DownloadApps/Files/MIDlet", "MIDlet", 0, ""},
        {"DownloadApps/Files/Game", "MIDlet", -13, ""},
        {"DownloadApps/midlet00512/Files/Game", "MIDlet", -13, ""},
        {"", "MIDlet", -13, ""},
        {kId, "", -13, ""},
        {kId, nullptr, -13, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        int size = 0;
        // The first call asks for the size with no buffer, the second one below fills it. A
        // refused identifier leaves the size at 0.
        const int first = J2ME_VEXU_GenerateKey(id, nullptr, size, c.marker);
        if (c.result != 0) {
            EXPECT_EQ(first, c.result);
            EXPECT_EQ(size, 0);
            continue;
        }
        ASSERT_EQ(first, J2ME_VEXU_ENCRYPT_ERR_SPACE);
        ASSERT_EQ(size, c.key.size() + 1);
        // Four spare filler bytes catch a write past the size that was passed.
        QByteArray buffer(size + 4, '\xee');
        EXPECT_EQ(J2ME_VEXU_GenerateKey(id, buffer.data(), size, c.marker), 0);
        EXPECT_EQ(buffer.left(size), c.key + '\0');
        EXPECT_EQ(buffer.at(size), '\xee') << "nothing past the key text and its 0";
    }
    // A buffer one byte short is refused with the size.
    char small[16];
    // The key text has 16 characters and needs 17 bytes with its closing 0.
    int size = 16;
    EXPECT_EQ(J2ME_VEXU_GenerateKey(QString::fromLatin1(kId), small, size, "MIDlet"), J2ME_VEXU_ENCRYPT_ERR_SPACE);
    EXPECT_EQ(size, 17);
}

TEST(GenerateKey, TheKeyOfAnIdentifierEnciphersAndAnEmptyKeyIsRefused)
{
    PhoneTree tree;
    QByteArray key;
    ASSERT_EQ(J2ME_VEXU_GetSecureFileKey(QString::fromLatin1(kId), key), 0);
    EXPECT_EQ(key, kKey);
    QByteArray enciphered, back;
    // The buffer forms size the output themselves and return its length: 6 plain bytes become 7,
    // and come back as 6.
    ASSERT_EQ(J2ME_VEXU_EncryptBuffer(key, "levels", enciphered), 7);
    ASSERT_EQ(J2ME_VEXU_DecryptBuffer(key, enciphered, back), 6);
    EXPECT_EQ(back, QByteArray("levels"));

    // A missing marker is reported as -2 here, not as the -13 of J2ME_VEXU_GenerateKey.
    EXPECT_EQ(J2ME_VEXU_GetSecureFileKey("DownloadApps/Files/Game", key), -2);
    // An identifier that ends at the marker gives 0 and an empty key. The refusal comes only when
    // that key is used, so a caller must handle an error there too.
    ASSERT_EQ(J2ME_VEXU_GetSecureFileKey("DownloadApps/MIDlet", key), 0);
    EXPECT_TRUE(key.isEmpty());
    EXPECT_EQ(J2ME_VEXU_EncryptBuffer(key, "levels", enciphered), J2ME_VEXU_ERR_BAD_ARGUMENT);
}

}  // namespace
