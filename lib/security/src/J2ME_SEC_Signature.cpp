/*
 * Checks the RSA signature of a JAR against the SHA-1 digest of the file. verifyFile hashes the
 * file, decodes the signature if it is still Base64 text, takes modulus and exponent out of the
 * signer's certificate and applies them to the signature. It then builds the block that a matching
 * signature must give and compares the two in full. setSigner has to be called before verifyFile,
 * because without a signer the check cannot succeed.
 */
#include "J2ME_SEC_Signature.h"

#include "J2ME_SEC_Certificate.h"
#include "J2ME_SEC_CryptoContext.h"
#include "J2ME_SEC_Hash.h"
#include "platform/J2ME_VEXU_Log.h"

#include "zuvuzaruz.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// DER of DigestInfo ::= SEQUENCE { AlgorithmIdentifier { sha1 1.3.14.3.2.26, NULL }, OCTET STRING (20) },
// up to the digest itself.
const unsigned char kSha1DigestInfo[] = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2b, 0x0e, 0x03,
                                         0x02, 0x1a, 0x05, 0x00, 0x04, 0x14};
constexpr int kDigestInfoLength = sizeof(kSha1DigestInfo);
constexpr int kDigestLength = ZUV_SHA1_DIGEST_LENGTH;
// EMSA-PKCS1-v1_5: 00 01, at least eight FF, 00, DigestInfo, digest.
constexpr int kMinPadding = 8;
// The 3 stands for the bytes 00 01 in front and the 00 after the padding: 3 + 8 + 15 + 20 = 46
// bytes.
constexpr int kMinBlockLength = 3 + kMinPadding + kDigestInfoLength + kDigestLength;

// One INTEGER of the key's SEQUENCE: its content octets.
bool nextInteger(cert_DERIterator& walk, const unsigned char*& bytes, int& length)
{
    cert_DERObject item;
    if (cert_DERIterate(&walk, &item) != ZUV_OK || item.tag != ZUV_DER_TAG_INTEGER || item.contentLength < 1)
        return false;
    // Points into the buffer that is being walked, so the result lives only as long as the key
    // bytes. The iterator has moved on, which is why two calls in a row give the modulus and then
    // the exponent.
    bytes = walk.bytes + item.contentOffset;
    length = item.contentLength;
    return true;
}

// The modulus and public exponent of a DER RSAPublicKey
// (SEQUENCE { modulus INTEGER, publicExponent INTEGER }), the modulus without
// the zero byte that keeps its sign positive.
bool splitRsaKey(const unsigned char* key, int keyLength, const unsigned char*& modulus, int& modulusLength,
                 const unsigned char*& exponent, int& exponentLength)
{
    cert_DERObject sequence;
    cert_DERIterator walk;
    if (cert_DERParseObject(key, keyLength, 0, &sequence) != ZUV_OK || sequence.tag != ZUV_DER_TAG_SEQUENCE
        || cert_DERStartIteration(key, keyLength, &sequence, &walk) != ZUV_OK
        || !nextInteger(walk, modulus, modulusLength) || !nextInteger(walk, exponent, exponentLength))
        return false;
    // A 1024-bit modulus with its top bit set is stored as 129 bytes and leaves here as 128.
    // verifyFile sizes its block buffer and counts the key bits from this shortened form.
    if (modulusLength > 1 && modulus[0] == 0) {
        ++modulus;
        --modulusLength;
    }
    return true;
}

}  // namespace

// The algorithm is only stored here; verifyFile refuses one it does not support.
J2ME_SEC_Signature::J2ME_SEC_Signature(const void* bytes, int len, int mode, int algorithm)
    : J2ME_SEC_Base64(bytes, len, mode), signer(nullptr), alg(algorithm)
{
}

J2ME_SEC_Signature::~J2ME_SEC_Signature()
{
    delete signer;
    signer = nullptr;
}

void J2ME_SEC_Signature::setSigner(const J2ME_SEC_Certificate* cert)
{
    // Copied before the old signer is deleted, so `cert` may be the current signer itself. A null
    // `cert` or a failed allocation leaves no signer, which verifyFile reports as SIG_ERR_SIGNER.
    J2ME_SEC_Certificate* copy = cert != nullptr ? new (std::nothrow) J2ME_SEC_Certificate(*cert) : nullptr;
    delete signer;
    signer = copy;
}

int J2ME_SEC_Signature::verifyFile(const char* path)
{
    J2ME_SEC_String* digest = nullptr;
    // The file is hashed before anything else is looked at, so an unreadable JAR gives
    // SIG_ERR_HASH even when the algorithm or the signer would be refused too.
    const int hashed = path != nullptr ? J2ME_SEC_HashFile(digest, path, nullptr, 0) : -1;
    if (hashed != 0 || digest == nullptr || digest->length != kDigestLength) {
        delete digest;
        SEC_LOG(VEXU_LOG_DBG, "verifyFile : cannot hash the JAR\n");
        return SIG_ERR_HASH;
    }
    // The digest is copied so that every return below leaves nothing behind.
    unsigned char jarDigest[kDigestLength];
    std::memcpy(jarDigest, digest->data, kDigestLength);
    delete digest;

    if (alg != ALG_RSA_SHA1) {
        SEC_LOG(VEXU_LOG_DBG, "verifyFile : algorithm %d not supported\n", alg);
        return SIG_ERR_ALGORITHM;
    }
    // Has to come before `data` and `length` are used, since the RSA step below needs the raw
    // signature bytes and not their text.
    if (mode == TEXT && convert() != CONVERT_OK) {
        SEC_LOG(VEXU_LOG_DBG, "verifyFile : signature is not Base64\n");
        return SIG_ERR_VERIFY;
    }
    if (data == nullptr || length < 1)
        return SIG_ERR_VERIFY;
    if (signer == nullptr || signer->isValid(1) != J2ME_SEC_Certificate::CERT_OK) {
        SEC_LOG(VEXU_LOG_DBG, "verifyFile : signer certificate not valid\n");
        return SIG_ERR_SIGNER;
    }

    J2ME_SEC_CryptoContext session;
    const unsigned char* key = nullptr;
    int keyLength = 0;
    const unsigned char* modulus = nullptr;
    int modulusLength = 0;
    const unsigned char* exponent = nullptr;
    int exponentLength = 0;
    if (session.tlsContext == nullptr || tkt_ExtractCertificatePublicKey(signer->parsed, &key, &keyLength) != ZUV_OK
        || !splitRsaKey(key, keyLength, modulus, modulusLength, exponent, exponentLength)) {
        SEC_LOG(VEXU_LOG_DBG, "verifyFile : no RSA key in the signer certificate\n");
        return SIG_ERR_VERIFY;
    }
    if (J2ME_SEC_RsaModulusBits(modulus, modulusLength) < J2ME_SEC_MIN_RSA_KEY_BITS) {
        SEC_LOG(VEXU_LOG_DBG, "verifyFile : signer key below %d bits\n", J2ME_SEC_MIN_RSA_KEY_BITS);
        return SIG_ERR_VERIFY;
    }

    // The recovered block is at most as long as the modulus, so that length is enough for the
    // output.
    std::vector<unsigned char> block(static_cast<size_t>(modulusLength));
    int blockLength = 0;
    if (crypto_RSAPublicDecrypt(data, length, modulus, modulusLength, exponent, exponentLength, block.data(),
                                &blockLength)
            != ZUV_OK
        || blockLength < kMinBlockLength || blockLength > modulusLength) {
        SEC_LOG(VEXU_LOG_DBG, "verifyFile : RSA operation failed\n");
        return SIG_ERR_VERIFY;
    }

    // The whole block is compared with the one encoding of this digest: a
    // check of its last bytes alone would take blocks with other bytes
    // before the digest, which can be forged without the private key.
    std::vector<unsigned char> expected(static_cast<size_t>(blockLength), 0xff);
    // For a 128-byte block the DigestInfo starts at 128 - 20 - 15 = 93, the 00 stands at 92 and
    // the FF padding fills 2 to 91. The minimum of 46 checked above puts the start at 11 or later,
    // which leaves at least eight FF bytes and keeps the indexes inside the block.
    const int digestInfoAt = blockLength - kDigestLength - kDigestInfoLength;
    expected[0] = 0x00;
    expected[1] = 0x01;
    expected[static_cast<size_t>(digestInfoAt - 1)] = 0x00;
    std::memcpy(expected.data() + digestInfoAt, kSha1DigestInfo, kDigestInfoLength);
    std::memcpy(expected.data() + blockLength - kDigestLength, jarDigest, kDigestLength);
    if (std::memcmp(block.data(), expected.data(), static_cast<size_t>(blockLength)) != 0) {
        SEC_LOG(VEXU_LOG_DBG, "verifyFile : signature does not match the JAR\n");
        return SIG_ERR_VERIFY;
    }
    return SIG_OK;
}
