/*
 * Digests a JAR on a worker thread so that its SHA-1 is ready when the signature check asks. The
 * constructor reads the bytes, starts the thread and puts its Work in s_standing; the static take
 * finds it there, joins the thread and copies the result. The destructor asks the thread to stop,
 * joins it and clears s_standing. That pointer has no lock, which is why the owner must stay on
 * one thread.
 */
#include "J2ME_SEC_JarDigest.h"

#include "jarlib/jar.h"

#include "zuvuzaruz.h"

#include <atomic>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

struct J2ME_SEC_JarDigest::Work {
    std::unique_ptr<JAR_SharedBytes> bytes;
    pthread_t thread{};
    bool running = false;
    // Asked for when the digest is no longer wanted (the install ended first).
    std::atomic<bool> stop{false};
    // Plain bool, written by the worker: read it only after finish() has joined the thread, which
    // makes the write visible.
    bool done = false;
    unsigned char digest[ZUV_SHA1_DIGEST_LENGTH] = {};

    // Clearing running makes a second call harmless: take may join first and the destructor come
    // later.
    void finish()
    {
        if (running)
            pthread_join(thread, nullptr);
        running = false;
    }
};

namespace {

J2ME_SEC_JarDigest::Work* s_standing = nullptr;

// Fed in slices, so that a digest no longer wanted stops soon.
constexpr long kSlice = 256 * 1024;

void* digestBytes(void* argument)
{
    auto* work = static_cast<J2ME_SEC_JarDigest::Work*>(argument);
    sb_SHA1Context* sha = nullptr;
    if (sb_SHA1Begin(&sha) != ZUV_OK)
        return nullptr;
    const unsigned char* bytes = work->bytes->data();
    const long size = work->bytes->size();
    bool fed = true;
    // A file of 614400 bytes goes in as 262144, 262144 and 90112 bytes.
    for (long at = 0; at < size && fed; at += kSlice) {
        if (work->stop.load(std::memory_order_relaxed))
            fed = false;
        else
            fed = sb_SHA1Hash(sha, bytes + at, int(size - at < kSlice ? size - at : kSlice)) == ZUV_OK;
    }
    if (!fed) {
        sb_SHA1End(sha, nullptr);
        return nullptr;
    }
    work->done = sb_SHA1End(sha, work->digest) == ZUV_OK;
    return nullptr;
}

}  // namespace

J2ME_SEC_JarDigest::J2ME_SEC_JarDigest(const char* path)
{
    if (s_standing != nullptr || path == nullptr)
        return;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::unique_ptr<Work> made(new (std::nothrow) Work);
    if (made != nullptr)
        made->bytes.reset(new (std::nothrow) JAR_SharedBytes(fd));
    ::close(fd);
    if (made == nullptr || made->bytes == nullptr || made->bytes->data() == nullptr)
        return;
    // Without a thread the signature check digests the file itself.
    if (pthread_create(&made->thread, nullptr, digestBytes, made.get()) != 0)
        return;
    made->running = true;
    // Moving the unique_ptr leaves the Work at its address, so the pointer the thread was given
    // stays valid.
    work = std::move(made);
    s_standing = work.get();
}

J2ME_SEC_JarDigest::~J2ME_SEC_JarDigest()
{
    if (work == nullptr)
        return;
    work->stop.store(true, std::memory_order_relaxed);
    work->finish();
    s_standing = nullptr;
}

bool J2ME_SEC_JarDigest::take(int fd, unsigned char* digest)
{
    if (s_standing == nullptr)
        return false;
    // The same bytes, held by the same reading: the file has not changed.
    const JAR_SharedBytes now(fd);
    if (now.data() == nullptr || now.data() != s_standing->bytes->data())
        return false;
    s_standing->finish();
    if (!s_standing->done)
        return false;
    std::memcpy(digest, s_standing->digest, ZUV_SHA1_DIGEST_LENGTH);
    return true;
}
