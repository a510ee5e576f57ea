#ifndef J2ME_SEC_CERTPATH_H
#define J2ME_SEC_CERTPATH_H

class J2ME_SEC_Certificate;
class J2ME_SEC_Domain;

// Results of the path operations.
enum {
    J2ME_SEC_CERTPATH_SUCCESS = 0,
    // The root is not valid (or its RSA key is below 1024 bits), or the
    // chain's top certificate is not issued by the root's subject.
    J2ME_SEC_CERTPATH_ERR_ROOT = 1,
    // A missing or invalid certificate (an RSA key below 1024 bits among
    // them), a bad signature, an issuer that is no CA, positions not
    // contiguous or without 0, or the matching root disabled.
    J2ME_SEC_CERTPATH_ERR_CHAIN = 2,
    // Everything verified, but a certificate of the path (the root included)
    // is outside its validity period.
    J2ME_SEC_CERTPATH_ERR_EXPIRED = 3,
};

// The certificate chains of a signed suite, one node per chain in ascending
// chain number. A JAD's "MIDlet-Certificate-<n>-<m>" is certificate m - 1 of
// chain n - 1; position 0 is the signer's own certificate.
class J2ME_SEC_CertPath {
public:
    // Owned: the chain's certificates linked through their `next`, in
    // descending position: the one nearest the root first, the signer last.
    J2ME_SEC_Certificate* first;
    J2ME_SEC_CertPath* next;  // owned: the node of the next higher chain number
    int chainNo;              // 0-based

    explicit J2ME_SEC_CertPath(int chainNo);
    ~J2ME_SEC_CertPath();
    J2ME_SEC_CertPath(const J2ME_SEC_CertPath&) = delete;
    J2ME_SEC_CertPath& operator=(const J2ME_SEC_CertPath&) = delete;

    // Stores a copy of `cert` in the node of its chain; 0, or 2 when the chain
    // number is negative or the position is taken (nothing is stored then).
    int insert(J2ME_SEC_Certificate* cert);

    // This node's chain against `root`; a J2ME_SEC_CERTPATH_* value. On
    // SUCCESS and EXPIRED `signer` holds a new copy of the position-0
    // certificate. skipTime non-zero skips every validity-period test.
    int verifyPath(J2ME_SEC_Certificate* root, J2ME_SEC_Certificate*& signer, int skipTime);

    // The first chain, in chain order, that a root of `domains` (in list
    // order) verifies. On success `domain` becomes a new domain around that
    // root, which the list's domain gives up. A J2ME_SEC_CERTPATH_* value, or
    // -1 when the new domain cannot be set up.
    int GetTrustCert(J2ME_SEC_Domain* domains, J2ME_SEC_Domain*& domain, J2ME_SEC_Certificate*& signer,
                     int skipTime);

private:
    // Where the last insert went (any node of this list, which only grows):
    // a JAD lists its chains in ascending order, so the next insert starts
    // there instead of walking the whole list again.
    J2ME_SEC_CertPath* lastInsert_ = nullptr;

    // verifyPath with the root already checked (rootValid: 0 valid, 1
    // expired, -1 refused) and the verification's current time.
    int verifyChain(J2ME_SEC_Certificate* root, int rootValid, J2ME_SEC_Certificate*& signer, int skipTime,
                    unsigned long now);
};

#endif
