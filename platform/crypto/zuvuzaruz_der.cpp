#include "zuvuzaruz.h"

#include <cstring>

// DER reading of the toolkit: definite lengths only (DER forbids the
// indefinite form), single-octet tags, and every element checked to lie
// wholly inside the bytes before anyone looks at its content.

namespace {

// Lengths above this cannot occur in a certificate and would overflow an int.
const int kMaxLengthOctets = 3;

}  // namespace

extern "C" int cert_DERParseObject(const unsigned char* bytes, int length, int offset, cert_DERObject* object)
{
    if (bytes == nullptr || object == nullptr || length < 0 || offset < 0)
        return ZUV_ERR_ARGUMENT;
    if (offset >= length || length - offset < 2)
        return ZUV_ERR_FORMAT;
    const int tag = bytes[offset];
    if ((tag & 0x1f) == 0x1f)
        return ZUV_ERR_FORMAT;
    int p = offset + 1;
    const int first = bytes[p++];
    int content = 0;
    if (first < 0x80) {
        content = first;
    } else {
        const int octets = first & 0x7f;
        if (octets == 0 || octets > kMaxLengthOctets || length - p < octets)
            return ZUV_ERR_FORMAT;
        for (int i = 0; i < octets; ++i)
            content = (content << 8) | bytes[p++];
    }
    if (content > length - p)
        return ZUV_ERR_FORMAT;
    object->tag = tag;
    object->offset = offset;
    object->contentOffset = p;
    object->contentLength = content;
    object->totalLength = p - offset + content;
    return ZUV_OK;
}

extern "C" int cert_DERStartIteration(const unsigned char* bytes, int length, const cert_DERObject* parent,
                                      cert_DERIterator* iterator)
{
    if (bytes == nullptr || parent == nullptr || iterator == nullptr || length < 0)
        return ZUV_ERR_ARGUMENT;
    if ((parent->tag & 0x20) == 0 || parent->contentOffset < 0 || parent->contentLength < 0
        || parent->contentOffset > length - parent->contentLength)
        return ZUV_ERR_FORMAT;
    iterator->bytes = bytes;
    iterator->length = length;
    iterator->position = parent->contentOffset;
    iterator->end = parent->contentOffset + parent->contentLength;
    return ZUV_OK;
}

extern "C" int cert_DERIterate(cert_DERIterator* iterator, cert_DERObject* object)
{
    if (iterator == nullptr || object == nullptr)
        return ZUV_ERR_ARGUMENT;
    if (iterator->position >= iterator->end)
        return ZUV_DER_END;
    // A child must end inside its parent, not merely inside the bytes.
    const int result = cert_DERParseObject(iterator->bytes, iterator->end, iterator->position, object);
    if (result != ZUV_OK)
        return result;
    iterator->position += object->totalLength;
    return ZUV_OK;
}

namespace {

// Content octets of the standard certificate extensions the toolkit knows:
// id-ce (2.5.29.x) and id-pe-authorityInfoAccess.
struct KnownOid {
    unsigned char bytes[8];
    int length;
    int value;
};

const KnownOid kKnownOids[] = {
    {{0x55, 0x1d, 0x0e}, 3, 14},  // subjectKeyIdentifier
    {{0x55, 0x1d, 0x0f}, 3, 15},  // keyUsage
    {{0x55, 0x1d, 0x10}, 3, 16},  // privateKeyUsagePeriod
    {{0x55, 0x1d, 0x11}, 3, 17},  // subjectAltName
    {{0x55, 0x1d, 0x12}, 3, 18},  // issuerAltName
    {{0x55, 0x1d, 0x13}, 3, 19},  // basicConstraints
    {{0x55, 0x1d, 0x1e}, 3, 30},  // nameConstraints
    {{0x55, 0x1d, 0x1f}, 3, 31},  // cRLDistributionPoints
    {{0x55, 0x1d, 0x20}, 3, 32},  // certificatePolicies
    {{0x55, 0x1d, 0x21}, 3, 33},  // policyMappings
    {{0x55, 0x1d, 0x23}, 3, 35},  // authorityKeyIdentifier
    {{0x55, 0x1d, 0x24}, 3, 36},  // policyConstraints
    {{0x55, 0x1d, 0x25}, 3, 37},  // extKeyUsage
    {{0x2b, 0x06, 0x01, 0x05, 0x05, 0x07, 0x01, 0x01}, 8, 101},  // authorityInfoAccess
};

}  // namespace

extern "C" int cert_DERFindOIDValue(const unsigned char* oid, int length, int* value)
{
    if (oid == nullptr || length < 1 || value == nullptr)
        return ZUV_ERR_ARGUMENT;
    for (const KnownOid& known : kKnownOids) {
        if (known.length == length && std::memcmp(known.bytes, oid, static_cast<size_t>(length)) == 0) {
            *value = known.value;
            return ZUV_OK;
        }
    }
    return ZUV_ERR_NOT_FOUND;
}
