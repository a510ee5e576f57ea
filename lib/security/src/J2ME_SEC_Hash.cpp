#include "J2ME_SEC_Hash.h"

#include "J2ME_SEC_JarDigest.h"
#include "J2ME_SEC_String.h"
#include "platform/J2ME_VEXU_FilePtr.h"
#include "platform/J2ME_VEXU_Results.h"

#include "zuvuzaruz.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <unistd.h>

namespace {

// Files are digested in chunks of this size; the key restarts with each
// chunk, which is part of the stored digests' form.
const size_t kChunkSize = 3072;
// How much of a file one read takes: a whole number of chunks.
const size_t kBlockSize = 64 * kChunkSize;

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
    const int fd = fileno(file.get());
    // A JAR whose digest is being worked out already.
    if ((key == nullptr || keyLen <= 0) && J2ME_SEC_JarDigest::take(fd, digest->data))
        return 0;
    // Read in large blocks (a JAR of megabytes in a few calls), digested
    // chunk by chunk as the key requires.
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kBlockSize]);
    sb_SHA1Context* sha = nullptr;
    if (block == nullptr || sb_SHA1Begin(&sha) != ZUV_OK)
        return J2ME_VEXU_ERR_FAILED;
    int result = 0;
    for (bool end = false; !end && result == 0;) {
        size_t got = 0;
        while (got < kBlockSize) {
            const ssize_t n = ::read(fd, block.get() + got, kBlockSize - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                // A read error must not pass for the digest of the bytes read so far.
                result = J2ME_VEXU_ERR_FAILED;
                break;
            }
            if (n == 0) {
                end = true;
                break;
            }
            got += static_cast<size_t>(n);
        }
        for (size_t at = 0; at < got && result == 0; at += kChunkSize) {
            const int length = static_cast<int>(std::min<size_t>(kChunkSize, got - at));
            combine(block.get() + at, length, key, keyLen);
            if (sb_SHA1Hash(sha, block.get() + at, length) != ZUV_OK)
                result = J2ME_VEXU_ERR_FAILED;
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
