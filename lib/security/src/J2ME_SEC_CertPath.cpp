/*
 * Sorts a suite's certificates into chains and looks for a device root that vouches for one of
 * them. Inserting files a copy by chain and descending position, so a check can follow the links
 * from the root's side down to the signer at position 0. GetTrustCert tries the chains against the
 * domains' roots, verifyPath tries one chain against one root, and both end in verifyChain. A
 * certificate must pass checkValidity before its signature and CA tests, because that call parses
 * it into the `parsed` record they read. Expiry does not stop a check; it is reported once all
 * else has held.
 */
#include "J2ME_SEC_CertPath.h"

#include "J2ME_SEC_Certificate.h"
#include "J2ME_SEC_CryptoContext.h"
#include "J2ME_SEC_Domain.h"
#include "J2ME_SEC_RootCert.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include "zuvuzaruz.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// Content bytes only, without tag and length, because sameOid compares from contentOffset. The
// first byte packs two arcs: 2 * 40 + 5 = 85 = 0x55.
const unsigned char kBasicConstraintsOid[] = {0x55, 0x1d, 0x13};  // 2.5.29.19
const unsigned char kKeyUsageOid[] = {0x55, 0x1d, 0x0f};          // 2.5.29.15
// keyCertSign is bit 5 of KeyUsage, counted from the first byte's top bit.
const unsigned char kKeyCertSignBit = 0x04;

// The length is compared first, so memcmp reads no further than the OID's own content.
bool sameOid(const unsigned char* der, const cert_DERObject& oid, const unsigned char* want, int wantLength)
{
    return oid.contentLength == wantLength
           && std::memcmp(der + oid.contentOffset, want, static_cast<size_t>(wantLength)) == 0;
}

// Whether a parsed certificate may issue others: basicConstraints with cA
// TRUE, and keyCertSign set when keyUsage is present. Without this any
// holder of an ordinary certificate under a phone root could sign suites
// into a trusted domain.
bool isCaCertificate(const J2ME_SEC_Certificate* cert)
{
    if (cert->parsed == nullptr)
        return false;
    const unsigned char* der = nullptr;
    int derLength = 0;
    int offset = 0;
    int total = 0;
    cert_DERObject extensions;
    cert_DERIterator walk;
    // The order matters: the offset and the DER bytes must both be known before the object can be
    // parsed. A certificate without extensions fails at the first call and so counts as no CA.
    if (cert_DERGetInfo(cert->parsed, ZUV_DER_EXTENSIONS, &offset, &total) != ZUV_OK
        || cert_DERGetBytes(cert->parsed, &der, &derLength) != ZUV_OK
        || cert_DERParseObject(der, derLength, offset, &extensions) != ZUV_OK
        || extensions.tag != ZUV_DER_TAG_SEQUENCE
        || cert_DERStartIteration(der, derLength, &extensions, &walk) != ZUV_OK)
        return false;

    // Stays false when basicConstraints is absent, or is an empty SEQUENCE, which means the
    // default cA FALSE.
    bool ca = false;
    bool keyUsageSeen = false;
    bool keyCertSign = false;
    cert_DERObject extension;
    while (cert_DERIterate(&walk, &extension) == ZUV_OK) {
        // Extension ::= SEQUENCE { extnID OID, critical BOOLEAN DEFAULT FALSE, extnValue OCTET STRING }
        cert_DERIterator fields;
        cert_DERObject oid, value;
        if (extension.tag != ZUV_DER_TAG_SEQUENCE
            || cert_DERStartIteration(der, derLength, &extension, &fields) != ZUV_OK
            || cert_DERIterate(&fields, &oid) != ZUV_OK || oid.tag != ZUV_DER_TAG_OID
            || cert_DERIterate(&fields, &value) != ZUV_OK)
            return false;
        // `value` is read a second time only if the optional critical flag was there; otherwise
        // the first read already gave the OCTET STRING.
        if (value.tag == ZUV_DER_TAG_BOOLEAN && cert_DERIterate(&fields, &value) != ZUV_OK)
            return false;
        if (value.tag != ZUV_DER_TAG_OCTET_STRING)
            return false;

        // The extension's own value ends where its OCTET STRING does.
        const int valueEnd = value.contentOffset + value.contentLength;
        cert_DERObject inner;
        if (sameOid(der, oid, kBasicConstraintsOid, sizeof(kBasicConstraintsOid))) {
            // BasicConstraints ::= SEQUENCE { cA BOOLEAN DEFAULT FALSE, pathLenConstraint INTEGER OPTIONAL }
            cert_DERIterator items;
            cert_DERObject flag;
            if (cert_DERParseObject(der, valueEnd, value.contentOffset, &inner) != ZUV_OK
                || inner.tag != ZUV_DER_TAG_SEQUENCE
                || cert_DERStartIteration(der, derLength, &inner, &items) != ZUV_OK)
                return false;
            if (cert_DERIterate(&items, &flag) == ZUV_OK && flag.tag == ZUV_DER_TAG_BOOLEAN
                && flag.contentLength == 1)
                ca = der[flag.contentOffset] != 0;
        } else if (sameOid(der, oid, kKeyUsageOid, sizeof(kKeyUsageOid))) {
            // KeyUsage ::= BIT STRING: the unused-bits byte, then the bits.
            keyUsageSeen = true;
            if (cert_DERParseObject(der, valueEnd, value.contentOffset, &inner) != ZUV_OK
                || inner.tag != ZUV_DER_TAG_BIT_STRING)
                return false;
            // Content 01 06 has 0x06 & 0x04 set, so the key may sign certificates; 07 80 has 0x80
            // & 0x04 = 0, so it may not. With fewer than two bytes there are no bits to test.
            keyCertSign = inner.contentLength >= 2 && (der[inner.contentOffset + 1] & kKeyCertSignBit) != 0;
        }
    }
    return ca && (!keyUsageSeen || keyCertSign);
}

// isValid for the chain walk, against the verification's one current time:
// 0 fine, 1 expired, -1 any other failure (a key too small to trust among them).
int checkValidity(J2ME_SEC_Certificate* cert, int skipTime, unsigned long now)
{
    // An expired certificate goes on to the key test, so that a key that is too small gives -1
    // even when the dates are also wrong.
    const int result = cert->isValidAt(skipTime, now);
    if (result != J2ME_SEC_Certificate::CERT_OK && result != J2ME_SEC_Certificate::CERT_ERR_EXPIRED)
        return J2ME_VEXU_ERR_FAILED;
    // rsaKeyBits gives 0 when no RSA modulus can be read, so such a key is refused here as well.
    if (cert->rsaKeyBits() < J2ME_SEC_MIN_RSA_KEY_BITS) {
        SEC_LOG(VEXU_LOG_DBG, "checkValidity : RSA key below %d bits\n", J2ME_SEC_MIN_RSA_KEY_BITS);
        return J2ME_VEXU_ERR_FAILED;
    }
    return result == J2ME_SEC_Certificate::CERT_ERR_EXPIRED ? 1 : 0;
}

unsigned long timeOfVerification(int skipTime)
{
    // When times are skipped no clock is asked; the 0 is a filler that isValidAt does not look at.
    return skipTime != 0 ? 0 : J2ME_SEC_Certificate::currentTime();
}

bool sameBytes(const J2ME_SEC_String* a, const J2ME_SEC_String* b)
{
    // A missing string equals nothing, not even another missing one, so two names that could not
    // be read do not pass as identical.
    return a != nullptr && b != nullptr && a->data != nullptr && b->data != nullptr && a->length == b->length
           && std::memcmp(a->data, b->data, static_cast<size_t>(a->length)) == 0;
}

// A JAD may repeat the device's root at the top of its chain. That copy is
// the trust anchor itself and, like the root, need not carry the CA
// extensions (older roots lack them).
bool isTheRoot(const J2ME_SEC_Certificate* cert, const J2ME_SEC_Certificate* root)
{
    // Both must be in RAW form, since Base64 text and decoded bytes of the same certificate would
    // differ.
    return cert->mode == J2ME_SEC_Base64::RAW && root->mode == J2ME_SEC_Base64::RAW && sameBytes(cert, root);
}

}  // namespace

J2ME_SEC_CertPath::J2ME_SEC_CertPath(int chain)
    : first(nullptr), next(nullptr), chainNo(chain)
{
}

J2ME_SEC_CertPath::~J2ME_SEC_CertPath()
{
    // Frees the whole chain: a certificate deletes its own `next`.
    delete first;
    // The following nodes go one at a time, not by recursion.
    J2ME_SEC_CertPath* rest = next;
    next = nullptr;
    while (rest != nullptr) {
        J2ME_SEC_CertPath* after = rest->next;
        // Without this cut, deleting the node would also free the nodes behind it, and `after`
        // would dangle.
        rest->next = nullptr;
        delete rest;
        rest = after;
    }
}

int J2ME_SEC_CertPath::insert(J2ME_SEC_Certificate* cert)
{
    if (cert == nullptr || cert->chain < 0)
        return 2;
    if (cert->chain < chainNo) {
        // A lower chain than this head: the head's contents move into a new
        // node behind it, so that the list stays in ascending order.
        auto* moved = new (std::nothrow) J2ME_SEC_CertPath(chainNo);
        // Nothing has been changed up to here, so running out of memory leaves the list as it was.
        if (moved == nullptr)
            return 2;
        moved->first = first;
        moved->next = next;
        // The moved node owns these certificates now; keeping the pointer would free them twice.
        first = nullptr;
        next = moved;
        chainNo = cert->chain;
    }
    // The links lead only to higher chain numbers, so the remembered node is a usable start only
    // if it is not past the wanted chain. After an insert into chain 4, a certificate of chain 2
    // starts from the head again.
    J2ME_SEC_CertPath* node = lastInsert_ != nullptr && lastInsert_->chainNo <= cert->chain ? lastInsert_ : this;
    while (node->chainNo != cert->chain) {
        // With nodes 0 and 3 and a certificate of chain 2, the walk stops at 0, links a new node 2
        // in front of 3 and steps onto it, which ends the loop.
        if (node->next == nullptr || node->next->chainNo > cert->chain) {
            auto* added = new (std::nothrow) J2ME_SEC_CertPath(cert->chain);
            if (added == nullptr)
                return 2;
            added->next = node->next;
            node->next = added;
        }
        node = node->next;
    }
    lastInsert_ = node;

    // `link` is the pointer to be rewritten, so the front of the chain needs no special case. With
    // positions 3 and 1 present, position 2 stops at the link to 1 and goes in between.
    J2ME_SEC_Certificate** link = &node->first;
    while (*link != nullptr && (*link)->_position > cert->_position)
        link = &(*link)->next;
    if (*link != nullptr && (*link)->_position == cert->_position) {
        SEC_LOG(VEXU_LOG_DBG, "insert : position %d of chain %d taken\n", cert->_position, cert->chain);
        return 2;
    }
    // The copy starts with a null `next`, so whatever the caller's certificate is linked to stays
    // out of this chain. The caller keeps its own object.
    auto* copy = new (std::nothrow) J2ME_SEC_Certificate(*cert);
    if (copy == nullptr)
        return 2;
    copy->next = *link;
    *link = copy;
    return 0;
}

int J2ME_SEC_CertPath::verifyPath(J2ME_SEC_Certificate* root, J2ME_SEC_Certificate*& signer, int skipTime)
{
    if (root == nullptr) {
        SEC_LOG(VEXU_LOG_DBG, "verifyPath : return J2ME_SEC_CERTPATH_ERR_ROOT : no root\n");
        return J2ME_SEC_CERTPATH_ERR_ROOT;
    }
    const unsigned long now = timeOfVerification(skipTime);
    return verifyChain(root, checkValidity(root, skipTime, now), signer, skipTime, now);
}

int J2ME_SEC_CertPath::verifyChain(J2ME_SEC_Certificate* root, int rootValid, J2ME_SEC_Certificate*& signer,
                                   int skipTime, unsigned long now)
{
    // Held until the function returns, so it covers all the signature checks of the walk.
    J2ME_SEC_CryptoContext session;
    if (session.tlsContext == nullptr) {
        SEC_LOG(VEXU_LOG_DBG, "verifyPath : return J2ME_SEC_CERTPATH_ERR_CHAIN : no toolkit session\n");
        return J2ME_SEC_CERTPATH_ERR_CHAIN;
    }
    bool expired = false;

    if (rootValid < 0) {
        SEC_LOG(VEXU_LOG_DBG, "verifyPath : return J2ME_SEC_CERTPATH_ERR_ROOT : root not valid\n");
        return J2ME_SEC_CERTPATH_ERR_ROOT;
    }
    // Only noted: a bad signature or a gap found later must win over expiry, because GetTrustCert
    // ends its search on EXPIRED.
    expired = rootValid > 0;

    J2ME_SEC_Certificate* cert = first;
    if (cert == nullptr) {
        SEC_LOG(VEXU_LOG_DBG, "verifyPath : return J2ME_SEC_CERTPATH_ERR_CHAIN : empty chain\n");
        return J2ME_SEC_CERTPATH_ERR_CHAIN;
    }
    const int topValid = checkValidity(cert, skipTime, now);
    if (topValid < 0) {
        SEC_LOG(VEXU_LOG_DBG, "verifyPath : return J2ME_SEC_CERTPATH_ERR_CHAIN : top certificate not valid\n");
        return J2ME_SEC_CERTPATH_ERR_CHAIN;
    }
    expired = expired || topValid > 0;

    J2ME_SEC_String* issuerDN = nullptr;
    J2ME_SEC_String* rootDN = nullptr;
    // The names are compared byte for byte, so a difference in letter case is enough to refuse. If
    // either getter fails, its string stays null and the deletes below do nothing for it.
    const bool sameName = cert->getIssuerDN(issuerDN) == 0 && root->getSubjectDN(rootDN) == 0
                          && sameBytes(issuerDN, rootDN);
    delete issuerDN;
    delete rootDN;
    if (!sameName) {
        SEC_LOG(VEXU_LOG_DBG, "verifyPath : return J2ME_SEC_CERTPATH_ERR_ROOT : DN not identical\n");
        return J2ME_SEC_CERTPATH_ERR_ROOT;
    }

    // Down the chain: each certificate signed by the one above it, the root
    // first; only signatures and positions link neighbours, not their names.
    J2ME_SEC_Certificate* issuer = root;
    for (;;) {
        // For positions 2, 1, 0 this checks 2 against the root, then 1 against 2, then 0 against
        // 1.
        if (tkt_CheckCertificateSignature(cert->parsed, issuer->parsed) != ZUV_OK) {
            SEC_LOG(VEXU_LOG_DBG, "verifyPath : return J2ME_SEC_CERTPATH_ERR_CHAIN : bad signature at %d\n",
                    cert->_position);
            return J2ME_SEC_CERTPATH_ERR_CHAIN;
        }
        J2ME_SEC_Certificate* below = cert->next;
        if (below == nullptr)
            break;
        // Reached only when another certificate follows, so the signer at the end, or a chain of
        // one, is not required to be a CA.
        if (!isTheRoot(cert, root) && !isCaCertificate(cert)) {
            SEC_LOG(VEXU_LOG_DBG, "verifyPath : return J2ME_SEC_CERTPATH_ERR_CHAIN : issuer at %d is no CA\n",
                    cert->_position);
            return J2ME_SEC_CERTPATH_ERR_CHAIN;
        }
        // Position 2 followed by 0 fails here, as 0 is not 2 - 1.
        if (below->chain != cert->chain || below->_position != cert->_position - 1) {
            SEC_LOG(VEXU_LOG_DBG, "verifyPath : return J2ME_SEC_CERTPATH_ERR_CHAIN : position gap\n");
            return J2ME_SEC_CERTPATH_ERR_CHAIN;
        }
        // Must come before the next round, which hands this certificate's parsed record to the
        // signature check.
        const int valid = checkValidity(below, skipTime, now);
        if (valid < 0) {
            SEC_LOG(VEXU_LOG_DBG, "verifyPath : return J2ME_SEC_CERTPATH_ERR_CHAIN : certificate not valid\n");
            return J2ME_SEC_CERTPATH_ERR_CHAIN;
        }
        expired = expired || valid > 0;
        issuer = cert;
        cert = below;
    }
    // The walk has proved the positions contiguous but not where they end: 2, 1 gets this far and
    // is refused.
    if (cert->_position != 0) {
        SEC_LOG(VEXU_LOG_DBG, "verifyPath : return J2ME_SEC_CERTPATH_ERR_CHAIN : no position 0\n");
        return J2ME_SEC_CERTPATH_ERR_CHAIN;
    }

    // The chain keeps its certificate and the caller owns the copy. `signer` is replaced only
    // after the copy exists, so on failure it keeps its old value; on entry it must be null or an
    // object that may be deleted.
    auto* copy = new (std::nothrow) J2ME_SEC_Certificate(*cert);
    if (copy == nullptr)
        return J2ME_SEC_CERTPATH_ERR_CHAIN;
    if (signer != copy)
        delete signer;
    signer = copy;
    return expired ? J2ME_SEC_CERTPATH_ERR_EXPIRED : J2ME_SEC_CERTPATH_SUCCESS;
}

int J2ME_SEC_CertPath::GetTrustCert(J2ME_SEC_Domain* domains, J2ME_SEC_Domain*& domain,
                                    J2ME_SEC_Certificate*& signer, int skipTime)
{
    // One current time and one check of each root for the whole search, however
    // many chains the JAD carries.
    const unsigned long now = timeOfVerification(skipTime);
    // Lies outside the 0, 1 and -1 that checkValidity returns, so it cannot be taken for a result.
    constexpr int kNotChecked = 2;
    std::vector<int> rootValid;
    // Domains without a root get a slot too, which keeps `index` in step with the list.
    for (J2ME_SEC_Domain* d = domains; d != nullptr; d = d->next)
        rootValid.push_back(kNotChecked);
    int last = J2ME_SEC_CERTPATH_ERR_CHAIN;
    // Chains are the outer loop, so a lower chain number counts for more than a domain's place in
    // the list.
    for (J2ME_SEC_CertPath* node = this; node != nullptr; node = node->next) {
        size_t index = 0;
        for (J2ME_SEC_Domain* d = domains; d != nullptr; d = d->next, ++index) {
            if (d->rootCert == nullptr)
                continue;
            if (rootValid[index] == kNotChecked)
                rootValid[index] = checkValidity(d->rootCert, skipTime, now);
            last = node->verifyChain(d->rootCert, rootValid[index], signer, skipTime, now);
            // Ends the search, so later chains and roots are not tried. `signer` is set by now,
            // while `domain` is untouched.
            if (last == J2ME_SEC_CERTPATH_ERR_EXPIRED) {
                SEC_LOG(VEXU_LOG_DBG, "GetTrustCert : return J2ME_SEC_CERTPATH_ERR_EXPIRED\n");
                return last;
            }
            if (last != J2ME_SEC_CERTPATH_SUCCESS)
                continue;
            // A disabled root that verifies the chain is a final refusal, not a reason to try the
            // next domain.
            if (d->getStatus() != 1) {
                SEC_LOG(VEXU_LOG_DBG, "GetTrustCert : return J2ME_SEC_CERTPATH_ERR_CHAIN : root disabled\n");
                return J2ME_SEC_CERTPATH_ERR_CHAIN;
            }
            // The signer's own target-domain extension decides the type; d->type applies only when
            // it names none.
            const int type = signer->getTargetDomain(d->type);
            J2ME_SEC_RootCert* root = d->rootCert;
            // The root may have only one owner, so it is detached before the new domain takes it,
            // and handed back if that domain cannot be allocated.
            d->rootCert = nullptr;
            auto* found = new (std::nothrow) J2ME_SEC_Domain(type, root);
            if (found == nullptr) {
                d->rootCert = root;
                return J2ME_VEXU_ERR_FAILED;
            }
            if (domain != found)
                delete domain;
            // Stored before its status is looked at, so `domain` is replaced even when -1 is
            // returned.
            domain = found;
            return found->status != 0 ? int(J2ME_VEXU_ERR_FAILED) : J2ME_SEC_CERTPATH_SUCCESS;
        }
    }
    // `last` holds the latest attempt only: CHAIN from one root and then ROOT from the next ends
    // as ROOT. If no domain has a root it keeps its initial CHAIN.
    if (last == J2ME_SEC_CERTPATH_ERR_ROOT) {
        SEC_LOG(VEXU_LOG_DBG, "GetTrustCert : return J2ME_SEC_CERTPATH_ERR_ROOT\n");
        return J2ME_SEC_CERTPATH_ERR_ROOT;
    }
    SEC_LOG(VEXU_LOG_DBG, "GetTrustCert : return J2ME_SEC_CERTPATH_ERR_CHAIN\n");
    return J2ME_SEC_CERTPATH_ERR_CHAIN;
}
