#ifndef J2ME_SEC_CRYPTOCONTEXT_H
#define J2ME_SEC_CRYPTOCONTEXT_H

// The toolkit session of one certificate-path check, key hash or signature
// recovery, made on the caller's stack and released when it goes.
class J2ME_SEC_CryptoContext {
public:
    void* tlsContext;      // malloc'ed block of the toolkit's context size
    void* sslPlusContext;  // the toolkit's handle

    J2ME_SEC_CryptoContext();
    ~J2ME_SEC_CryptoContext();
    J2ME_SEC_CryptoContext(const J2ME_SEC_CryptoContext&) = delete;
    J2ME_SEC_CryptoContext& operator=(const J2ME_SEC_CryptoContext&) = delete;

    // 0, or -1 when the block cannot be made or the toolkit refuses.
    int init();
};

#endif
