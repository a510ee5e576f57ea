#ifndef J2ME_SEC_JARDIGEST_H
#define J2ME_SEC_JARDIGEST_H

#include <memory>

// While one stands, the SHA-1 of the JAR it was made for is worked out on a
// thread of its own, from the bytes that the shared JAR reads hold, so that
// the signature check's digest runs beside the class check. The plain
// J2ME_SEC_HashFile of that JAR, unchanged since it was read, takes the
// result instead of reading and digesting the file again. One at a time: one
// made while another stands does nothing. Made, asked and let go on one
// thread.
class J2ME_SEC_JarDigest {
public:
    explicit J2ME_SEC_JarDigest(const char* path);
    ~J2ME_SEC_JarDigest();
    J2ME_SEC_JarDigest(const J2ME_SEC_JarDigest&) = delete;
    J2ME_SEC_JarDigest& operator=(const J2ME_SEC_JarDigest&) = delete;

    // True with the file's 20-byte digest in `digest` when the file open at
    // `fd` holds the bytes that the standing one digests.
    static bool take(int fd, unsigned char* digest);

    struct Work;

private:
    std::unique_ptr<Work> work;
};

#endif
