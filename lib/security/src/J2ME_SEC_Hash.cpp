#include "J2ME_SEC_Hash.h"

#include "J2ME_SEC_String.h"
#include "platform/J2ME_VEXU_FilePtr.h"
#include "platform/J2ME_VEXU_Results.h"

#include "zuvuzaruz.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Files are digested through one buffer of this size; the key restarts with
// each chunk, which is part of the stored digests' form.
const int kChunkSize = 3072;

void combine(unsigned char* bytes, int len, const unsigned char* key, int keyLen)
{
    if (key == nullptr || keyLen <= 0)
        return;
    for (int i = 0; i < len; ++i)
        bytes[i] ^= key[i % keyLen];
}

// A new 20-byte digest string in `digest`; false without memory.
bool newDigest(J2ME_SEC_String*& digest)
{
    J2ME_SEC_String* fresh = new (std::nothrow) J2ME_SEC_String;
    if (fresh != nullptr && fresh->resize(ZUV_SHA1_DIGEST_LENGTH) != 0) {
        delete fresh;
        fresh = nullptr;
    }
    if (fresh != nullptr)
        std::memset(fresh->data, 0, ZUV_SHA1_DIGEST_LENGTH);
    J2ME_SEC_StoreString(digest, fresh);
    return fresh != nullptr;
}

}  // namespace

int J2ME_SEC_HashFile(J2ME_SEC_String*& digest, const char* path, const unsigned char* key, int keyLen)
{
    if (!newDigest(digest) || path == nullptr)
        return J2ME_VEXU_ERR_FAILED;
    J2ME_VEXU_FilePtr file(std::fopen(path, "rb"));
    if (file == nullptr)
        return J2ME_VEXU_ERR_FAILED;
    std::unique_ptr<unsigned char[]> chunk(new (std::nothrow) unsigned char[kChunkSize]);
    sb_SHA1Context* sha = nullptr;
    if (chunk == nullptr || sb_SHA1Begin(&sha) != ZUV_OK)
        return J2ME_VEXU_ERR_FAILED;
    int result = 0;
    for (;;) {
        const size_t got = std::fread(chunk.get(), 1, kChunkSize, file.get());
        if (got > 0) {
            combine(chunk.get(), static_cast<int>(got), key, keyLen);
            if (sb_SHA1Hash(sha, chunk.get(), static_cast<int>(got)) != ZUV_OK) {
                result = J2ME_VEXU_ERR_FAILED;
                break;
            }
        }
        if (got < static_cast<size_t>(kChunkSize)) {
            // A short read is the end of the file or a read error; an error
            // must not pass for the digest of the bytes read so far.
            if (std::ferror(file.get()))
                result = J2ME_VEXU_ERR_FAILED;
            break;
        }
    }
    if (result == 0)
        result = sb_SHA1End(sha, digest->data) == ZUV_OK ? 0 : J2ME_VEXU_ERR_FAILED;
    else
        sb_SHA1End(sha, nullptr);
    return result;
}

int J2ME_SEC_HashBuffer(J2ME_SEC_String*& digest, unsigned char* buf, int len, const unsigned char* key,
                        int keyLen)
{
    if (!newDigest(digest) || len < 0 || (buf == nullptr && len > 0))
        return J2ME_VEXU_ERR_FAILED;
    sb_SHA1Context* sha = nullptr;
    if (sb_SHA1Begin(&sha) != ZUV_OK)
        return J2ME_VEXU_ERR_FAILED;
    combine(buf, len, key, keyLen);
    const int fed = sb_SHA1Hash(sha, buf, len);
    // XOR with the same key bytes gives the caller's buffer back.
    combine(buf, len, key, keyLen);
    if (fed != ZUV_OK) {
        sb_SHA1End(sha, nullptr);
        return J2ME_VEXU_ERR_FAILED;
    }
    return sb_SHA1End(sha, digest->data) == ZUV_OK ? 0 : J2ME_VEXU_ERR_FAILED;
}
