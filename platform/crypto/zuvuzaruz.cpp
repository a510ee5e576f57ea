/*
 * Offers a C interface for SHA-1, X.509 certificates and raw RSA on top of OpenSSL. Parsing a
 * certificate fills a cert_Record with a counted X509 reference, a copy of the DER bytes and the
 * positions of selected fields. The X509 serves dates, keys and signature checks, while names,
 * serial number and extensions are read from the DER copy by offset. Decoded X509 objects are also
 * shared between records through a small cache guarded by a mutex. Getters hand out offsets or
 * pointers into the record, so it must outlive their use.
 */
#include "zuvuzaruz.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <vector>

// ---- Toolkit session ----
//
// OpenSSL needs no per-check session; the block only records that it was
// initialised, so a caller that skips the initialisation is caught.

namespace {

const unsigned int kContextMagic = 0x7a757673;  // "zuvs"

struct SessionBlock {
    unsigned int magic;
    int flags;
};

struct ToolkitHandle {
    int reserved;
};
// One object for the whole process: callers receive its address and have nothing to free.
ToolkitHandle g_handle;

}  // namespace

extern "C" int TLSContextSize(int)
{
    // The caller allocates this many bytes, suitably aligned for the block, before calling
    // TLSInitContext.
    return static_cast<int>(sizeof(SessionBlock));
}

extern "C" int TLSInitContext(void* context, int flags, int, int)
{
    if (context == nullptr)
        return ZUV_ERR_ARGUMENT;
    SessionBlock* block = static_cast<SessionBlock*>(context);
    block->magic = kContextMagic;
    block->flags = flags;
    return ZUV_OK;
}

extern "C" int TLSDeleteContext(void* context)
{
    if (context == nullptr)
        return ZUV_ERR_ARGUMENT;
    SessionBlock* block = static_cast<SessionBlock*>(context);
    // Memory that TLSInitContext did not mark is refused. The clearing below removes the mark, so
    // a second delete of the same block returns ZUV_ERR_ARGUMENT. The memory itself stays with the
    // caller.
    if (block->magic != kContextMagic)
        return ZUV_ERR_ARGUMENT;
    std::memset(block, 0, sizeof(*block));
    return ZUV_OK;
}

extern "C" int tkt_GetSSLPlusContext(int, void** handle, int, int)
{
    if (handle == nullptr)
        return ZUV_ERR_ARGUMENT;
    *handle = &g_handle;
    return ZUV_OK;
}

// ---- SHA-1 ----

struct sb_SHA1Context {
    EVP_MD_CTX* md;
};

extern "C" int sb_SHA1Begin(sb_SHA1Context** context)
{
    if (context == nullptr)
        return ZUV_ERR_ARGUMENT;
    *context = nullptr;
    sb_SHA1Context* c = new (std::nothrow) sb_SHA1Context{EVP_MD_CTX_new()};
    if (c == nullptr)
        return ZUV_ERR_MEMORY;
    // Either step can fail with the wrapper already allocated; EVP_MD_CTX_free accepts null, so
    // one clean-up path covers both.
    if (c->md == nullptr || EVP_DigestInit_ex(c->md, EVP_sha1(), nullptr) != 1) {
        EVP_MD_CTX_free(c->md);
        delete c;
        return ZUV_ERR_CRYPTO;
    }
    *context = c;
    return ZUV_OK;
}

extern "C" int sb_SHA1Hash(sb_SHA1Context* context, const unsigned char* bytes, int length)
{
    // Null bytes are allowed only with length 0, which leaves the hash unchanged. The method may
    // be called repeatedly to hash data in pieces.
    if (context == nullptr || length < 0 || (bytes == nullptr && length > 0))
        return ZUV_ERR_ARGUMENT;
    if (length > 0 && EVP_DigestUpdate(context->md, bytes, static_cast<size_t>(length)) != 1)
        return ZUV_ERR_CRYPTO;
    return ZUV_OK;
}

extern "C" int sb_SHA1End(sb_SHA1Context* context, unsigned char* digest)
{
    if (context == nullptr)
        return ZUV_ERR_ARGUMENT;
    int result = ZUV_OK;
    // A null digest abandons the hash and just releases it. Otherwise the buffer must hold
    // ZUV_SHA1_DIGEST_LENGTH bytes.
    if (digest != nullptr) {
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(context->md, digest, &length) != 1 || length != ZUV_SHA1_DIGEST_LENGTH)
            result = ZUV_ERR_CRYPTO;
    }
    // The context is freed even when finishing failed, so the caller must not use it again after
    // this call.
    EVP_MD_CTX_free(context->md);
    delete context;
    return result;
}

// ---- Parsed certificates ----

struct cert_Record {
    // Null marks an empty record, which the getters refuse through parsed(). The record owns one
    // reference, so a plain struct copy would release it twice; cert_CopyRecord takes a second
    // one.
    X509* x509 = nullptr;
    std::vector<unsigned char> der;
    // These objects hold offsets into der, not pointers, and mean something only while x509 is
    // set.
    cert_DERObject serial{};
    cert_DERObject issuer{};
    cert_DERObject subject{};
    cert_DERObject extensions{};
    bool hasExtensions = false;

    void reset()
    {
        // Drops only this record's reference; the cache or other records may still hold the same
        // X509. The field positions stay behind but are out of use once x509 is null.
        X509_free(x509);
        x509 = nullptr;
        der.clear();
        hasExtensions = false;
    }
    ~cert_Record() { reset(); }
};

extern "C" cert_Record* cert_NewRecord(void)
{
    return new (std::nothrow) cert_Record;
}

extern "C" void cert_DeleteRecord(cert_Record* record)
{
    delete record;
}

extern "C" cert_Record* cert_CopyRecord(const cert_Record* record)
{
    if (record == nullptr)
        return nullptr;
    auto* copy = new (std::nothrow) cert_Record;
    if (copy == nullptr)
        return nullptr;
    // The reference is taken before the copy stores the pointer, so the failure path deletes a
    // record that has nothing to release. An empty source gives an empty copy.
    if (record->x509 != nullptr && X509_up_ref(record->x509) != 1) {
        delete copy;
        return nullptr;
    }
    copy->x509 = record->x509;
    // The byte copy makes the new record independent, and the copied offsets fit it unchanged.
    copy->der = record->der;
    copy->serial = record->serial;
    copy->issuer = record->issuer;
    copy->subject = record->subject;
    copy->extensions = record->extensions;
    copy->hasExtensions = record->hasExtensions;
    return copy;
}

namespace {

bool parsed(const cert_Record* record)
{
    return record != nullptr && record->x509 != nullptr;
}

// Finds the positions of the TBSCertificate fields the callers read:
//   Certificate ::= SEQUENCE { tbsCertificate, signatureAlgorithm, signature }
//   TBSCertificate ::= SEQUENCE { [0] version OPTIONAL, serialNumber, signature,
//       issuer, validity, subject, subjectPublicKeyInfo, [1] OPTIONAL,
//       [2] OPTIONAL, [3] EXPLICIT Extensions OPTIONAL }
int locateFields(cert_Record* record)
{
    const unsigned char* bytes = record->der.data();
    const int length = static_cast<int>(record->der.size());
    cert_DERObject certificate, tbs, field;
    cert_DERIterator it;
    // Steps into the outer SEQUENCE and then into its first element, leaving the iterator on the
    // fields of the TBSCertificate.
    if (cert_DERParseObject(bytes, length, 0, &certificate) != ZUV_OK
        || certificate.tag != ZUV_DER_TAG_SEQUENCE
        || cert_DERStartIteration(bytes, length, &certificate, &it) != ZUV_OK
        || cert_DERIterate(&it, &tbs) != ZUV_OK || tbs.tag != ZUV_DER_TAG_SEQUENCE
        || cert_DERStartIteration(bytes, length, &tbs, &it) != ZUV_OK)
        return ZUV_ERR_FORMAT;
    if (cert_DERIterate(&it, &field) != ZUV_OK)
        return ZUV_ERR_FORMAT;
    // Tag 0xa0 is the optional version. When present it is skipped and the next element must be
    // the serial number; a version 1 certificate normally starts with the serial number directly.
    if (field.tag == 0xa0 && cert_DERIterate(&it, &field) != ZUV_OK)
        return ZUV_ERR_FORMAT;
    if (field.tag != ZUV_DER_TAG_INTEGER)
        return ZUV_ERR_FORMAT;
    record->serial = field;
    cert_DERObject fields[5];  // signature, issuer, validity, subject, subjectPublicKeyInfo
    for (cert_DERObject& f : fields) {
        // All five fields are SEQUENCEs, so one tag check serves them. Their order is fixed, which
        // is why issuer and subject can be taken by index 1 and 3.
        if (cert_DERIterate(&it, &f) != ZUV_OK || f.tag != ZUV_DER_TAG_SEQUENCE)
            return ZUV_ERR_FORMAT;
    }
    record->issuer = fields[1];
    record->subject = fields[3];
    int result;
    // The rest is optional: elements other than 0xa3 are passed over, and a certificate without
    // extensions leaves hasExtensions false.
    while ((result = cert_DERIterate(&it, &field)) == ZUV_OK) {
        if (field.tag == 0xa3) {
            cert_DERObject inner;
            // The explicit wrapper is removed, so the stored position is that of the inner
            // Extensions element. The length argument is the wrapper's end counted from the start
            // of the buffer: content at 400 with length 60 gives 460.
            if (field.contentLength == 0
                || cert_DERParseObject(bytes, field.contentOffset + field.contentLength, field.contentOffset,
                                       &inner) != ZUV_OK)
                return ZUV_ERR_FORMAT;
            record->extensions = inner;
            record->hasExtensions = true;
        }
    }
    // Running out of elements is the normal end; other results are decoding errors and are passed
    // on.
    return result == ZUV_DER_END ? ZUV_OK : result;
}

}  // namespace

namespace {

// The last certificates parsed, by their DER bytes: decoding one costs far
// more than a lookup (the key's decoder is set up anew each time), and the
// same roots and signers come back with every verification. A parsed X509 is
// only read, so one is shared by every record made from the same bytes.
class ParsedCertificates {
public:
    // A new reference to the X509 of these bytes, or null.
    X509* find(const unsigned char* der, int length)
    {
        // The lock also covers taking the reference. Otherwise another thread in keep could evict
        // the entry and free its X509 between the match and X509_up_ref.
        std::lock_guard<std::mutex> hold(lock);
        for (const Entry& e : entries) {
            if (e.der.size() == size_t(length) && std::memcmp(e.der.data(), der, size_t(length)) == 0)
                return X509_up_ref(e.x509) == 1 ? e.x509 : nullptr;
        }
        return nullptr;
    }
    void keep(const unsigned char* der, int length, X509* x509)
    {
        // The size test comes first so that no reference is taken for a certificate that will not
        // be stored. The reference taken here belongs to the cache, apart from the caller's own.
        if (length > kLargestKept || X509_up_ref(x509) != 1)
            return;
        std::lock_guard<std::mutex> hold(lock);
        if (entries.size() == kKept) {
            X509_free(entries.front().x509);
            entries.erase(entries.begin());
        }
        entries.push_back({std::vector<unsigned char>(der, der + length), x509});
    }

private:
    static constexpr size_t kKept = 8;
    // Together with kKept this limits the stored DER to 8 * 16384 = 131072 bytes.
    static constexpr int kLargestKept = 16384;
    struct Entry {
        std::vector<unsigned char> der;
        X509* x509;
    };
    std::mutex lock;
    std::vector<Entry> entries;
};

// Never destroyed: the library's own clean-up at exit may come first.
ParsedCertificates& parsedCertificates()
{
    static ParsedCertificates* kept = new ParsedCertificates;
    return *kept;
}

}  // namespace

extern "C" int cert_ParseCertificate(const unsigned char* der, int length, cert_Record* record)
{
    if (der == nullptr || length < 1 || record == nullptr)
        return ZUV_ERR_ARGUMENT;
    // Emptied first, so a later failure leaves an empty record rather than the previous
    // certificate. For the same reason der must not point into this record's own bytes.
    record->reset();
    record->x509 = parsedCertificates().find(der, length);
    if (record->x509 == nullptr) {
        const unsigned char* p = der;
        // d2i_X509 moves p past what it decoded, which the test below uses to detect trailing
        // bytes. A separate pointer keeps der at the start for the copy.
        record->x509 = d2i_X509(nullptr, &p, length);
        if (record->x509 == nullptr)
            return ZUV_ERR_FORMAT;
        // Bytes after the certificate's end are not part of its identity.
        if (p == der + length)
            parsedCertificates().keep(der, length, record->x509);
    }
    // All length bytes are kept, including any after the certificate. Offsets from locateFields
    // count from the start of this copy, so it must be filled first.
    record->der.assign(der, der + length);
    const int result = locateFields(record);
    if (result != ZUV_OK)
        record->reset();
    return result;
}

namespace {

int toSeconds(const ASN1_TIME* time, long long* seconds)
{
    struct tm tm;
    std::memset(&tm, 0, sizeof(tm));
    // The null test matters because ASN1_TIME_to_tm would convert the current time for a null
    // pointer and report success.
    if (time == nullptr || ASN1_TIME_to_tm(time, &tm) != 1)
        return ZUV_ERR_FORMAT;
    *seconds = static_cast<long long>(timegm(&tm));
    return ZUV_OK;
}

}  // namespace

extern "C" int cert_GetCertValidityDates(const cert_Record* record, long long* notBefore, long long* notAfter)
{
    if (!parsed(record) || notBefore == nullptr || notAfter == nullptr)
        return ZUV_ERR_ARGUMENT;
    long long from = 0;
    long long to = 0;
    // Both dates are converted into locals first, so the outputs stay untouched unless both
    // succeed.
    if (toSeconds(X509_get0_notBefore(record->x509), &from) != ZUV_OK
        || toSeconds(X509_get0_notAfter(record->x509), &to) != ZUV_OK)
        return ZUV_ERR_FORMAT;
    *notBefore = from;
    *notAfter = to;
    return ZUV_OK;
}

namespace {

// Content octets of the attribute types 2.5.4.x, indexed by ZUV_NAME_*.
const unsigned char kNameAttribute[] = {0, 0x03, 0x06, 0x07, 0x08, 0x0a, 0x0b};

// Name ::= SEQUENCE OF SET OF SEQUENCE { type OBJECT IDENTIFIER, value ANY }
int findNamePart(const cert_Record* record, const cert_DERObject& name, int part, int* offset, int* length)
{
    // The range check on part must come before it is used to index kNameAttribute.
    if (!parsed(record) || offset == nullptr || length == nullptr || part < ZUV_NAME_COMMON_NAME
        || part > ZUV_NAME_ORGANIZATIONAL_UNIT)
        return ZUV_ERR_ARGUMENT;
    const unsigned char* bytes = record->der.data();
    const int size = static_cast<int>(record->der.size());
    // The object identifier arc 2.5.4 encodes as two octets: 2*40 + 5 = 85 = 0x55, then 0x04. The
    // part supplies the third.
    const unsigned char wanted[3] = {0x55, 0x04, kNameAttribute[part]};
    cert_DERIterator rdns;
    cert_DERObject rdn;
    int result = cert_DERStartIteration(bytes, size, &name, &rdns);
    if (result != ZUV_OK)
        return result;
    while ((result = cert_DERIterate(&rdns, &rdn)) == ZUV_OK) {
        cert_DERIterator attributes;
        cert_DERObject attribute;
        if (rdn.tag != ZUV_DER_TAG_SET || cert_DERStartIteration(bytes, size, &rdn, &attributes) != ZUV_OK)
            return ZUV_ERR_FORMAT;
        while ((result = cert_DERIterate(&attributes, &attribute)) == ZUV_OK) {
            cert_DERIterator pair;
            cert_DERObject type, value;
            if (attribute.tag != ZUV_DER_TAG_SEQUENCE
                || cert_DERStartIteration(bytes, size, &attribute, &pair) != ZUV_OK
                || cert_DERIterate(&pair, &type) != ZUV_OK || type.tag != ZUV_DER_TAG_OID
                || cert_DERIterate(&pair, &value) != ZUV_OK)
                return ZUV_ERR_FORMAT;
            // The first match in encoding order wins. The result covers the value's content
            // without its tag and length, as an offset into the bytes that cert_DERGetBytes
            // returns; the string type is not reported.
            if (type.contentLength == 3 && std::memcmp(bytes + type.contentOffset, wanted, 3) == 0) {
                *offset = value.contentOffset;
                *length = value.contentLength;
                return ZUV_OK;
            }
        }
        // The end of one SET just moves on to the next; other results stop the search.
        if (result != ZUV_DER_END)
            return result;
    }
    return result == ZUV_DER_END ? ZUV_ERR_NOT_FOUND : result;
}

}  // namespace

extern "C" int cert_GetCertSubjectNamePart(const cert_Record* record, int part, int* offset, int* length)
{
    // Checked here as well as in findNamePart, because record->subject is formed before that call
    // and needs a non-null record.
    if (!parsed(record))
        return ZUV_ERR_ARGUMENT;
    return findNamePart(record, record->subject, part, offset, length);
}

extern "C" int cert_GetCertIssuerNamePart(const cert_Record* record, int part, int* offset, int* length)
{
    if (!parsed(record))
        return ZUV_ERR_ARGUMENT;
    return findNamePart(record, record->issuer, part, offset, length);
}

extern "C" int tkt_ExtractDN(const cert_Record* record, int which, const unsigned char** dn, int* length)
{
    if (!parsed(record) || dn == nullptr || length == nullptr
        || (which != ZUV_DN_SUBJECT && which != ZUV_DN_ISSUER))
        return ZUV_ERR_ARGUMENT;
    // The name is returned with its tag and length, as a pointer into the record that lasts until
    // the record is parsed again or deleted.
    const cert_DERObject& name = which == ZUV_DN_SUBJECT ? record->subject : record->issuer;
    *dn = record->der.data() + name.offset;
    *length = name.totalLength;
    return ZUV_OK;
}

extern "C" int cert_DERGetInfo(const cert_Record* record, int field, int* offset, int* length)
{
    if (!parsed(record) || offset == nullptr || length == nullptr)
        return ZUV_ERR_ARGUMENT;
    const cert_DERObject* object = nullptr;
    if (field == ZUV_DER_SERIAL_NUMBER)
        object = &record->serial;
    else if (field == ZUV_DER_EXTENSIONS)
        object = record->hasExtensions ? &record->extensions : nullptr;
    else
        return ZUV_ERR_ARGUMENT;
    // Only absent extensions reach this point, so callers can tell a missing field from an unknown
    // field number, which gives ZUV_ERR_ARGUMENT.
    if (object == nullptr)
        return ZUV_ERR_NOT_FOUND;
    *offset = object->offset;
    *length = object->totalLength;
    return ZUV_OK;
}

extern "C" int cert_DERGetBytes(const cert_Record* record, const unsigned char** der, int* length)
{
    if (!parsed(record) || der == nullptr || length == nullptr)
        return ZUV_ERR_ARGUMENT;
    *der = record->der.data();
    *length = static_cast<int>(record->der.size());
    return ZUV_OK;
}

// ---- Keys and signatures ----

extern "C" int tkt_ExtractCertificatePublicKey(const cert_Record* record, const unsigned char** key, int* length)
{
    if (!parsed(record) || key == nullptr || length == nullptr)
        return ZUV_ERR_ARGUMENT;
    EVP_PKEY* pkey = X509_get0_pubkey(record->x509);
    // Other key types are refused, since the returned bytes are meant to be read as an
    // RSAPublicKey. They belong to the X509 and must not be freed.
    if (pkey == nullptr || EVP_PKEY_get_base_id(pkey) != EVP_PKEY_RSA)
        return ZUV_ERR_FORMAT;
    // For rsaEncryption the BIT STRING's content is the DER RSAPublicKey.
    const ASN1_BIT_STRING* bits = X509_get0_pubkey_bitstr(record->x509);
    if (bits == nullptr || ASN1_STRING_length(bits) < 1)
        return ZUV_ERR_FORMAT;
    *key = ASN1_STRING_get0_data(bits);
    *length = ASN1_STRING_length(bits);
    return ZUV_OK;
}

extern "C" int tkt_CheckCertificateSignature(const cert_Record* certificate, const cert_Record* issuer)
{
    if (!parsed(certificate) || !parsed(issuer))
        return ZUV_ERR_ARGUMENT;
    EVP_PKEY* key = X509_get0_pubkey(issuer->x509);
    if (key == nullptr)
        return ZUV_ERR_FORMAT;
    // X509_verify returns 0 for a mismatch and a negative value for an error; both become
    // ZUV_ERR_CRYPTO. Names and validity dates are not compared here.
    return X509_verify(certificate->x509, key) == 1 ? ZUV_OK : ZUV_ERR_CRYPTO;
}

namespace {

EVP_PKEY* rsaPublicKey(const unsigned char* modulus, int modulusLength, const unsigned char* exponent,
                       int exponentLength)
{
    EVP_PKEY* pkey = nullptr;
    // Both numbers are read as unsigned big-endian, so leading zero bytes do not change the key.
    BIGNUM* n = BN_bin2bn(modulus, modulusLength, nullptr);
    BIGNUM* e = BN_bin2bn(exponent, exponentLength, nullptr);
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM* params = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    // The builder refers to n and e until OSSL_PARAM_BLD_to_param has run, so they are freed only
    // at the end. The free calls below accept null, which lets any failed step fall through to
    // them.
    if (n != nullptr && e != nullptr && build != nullptr && ctx != nullptr
        && OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, n) == 1
        && OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, e) == 1
        && (params = OSSL_PARAM_BLD_to_param(build)) != nullptr && EVP_PKEY_fromdata_init(ctx) == 1) {
        if (EVP_PKEY_fromdata(ctx, &pkey, EVP_PKEY_PUBLIC_KEY, params) != 1)
            pkey = nullptr;
    }
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    BN_free(e);
    BN_free(n);
    // The caller owns the key and frees it with EVP_PKEY_free; null reports failure.
    return pkey;
}

}  // namespace

extern "C" int crypto_RSAPublicDecrypt(const unsigned char* data, int dataLength, const unsigned char* modulus,
                                       int modulusLength, const unsigned char* exponent, int exponentLength,
                                       unsigned char* out, int* outLength)
{
    if (data == nullptr || dataLength < 1 || modulus == nullptr || modulusLength < 1 || exponent == nullptr
        || exponentLength < 1 || out == nullptr || outLength == nullptr)
        return ZUV_ERR_ARGUMENT;
    EVP_PKEY* pkey = rsaPublicKey(modulus, modulusLength, exponent, exponentLength);
    if (pkey == nullptr)
        return ZUV_ERR_FORMAT;
    const int size = EVP_PKEY_get_size(pkey);
    int result = ZUV_ERR_CRYPTO;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(pkey, nullptr);
    // The raw operation: the caller checks the block's padding itself.
    size_t written = static_cast<size_t>(size);
    // The size test bounds the output by modulusLength, so out must have room for that many bytes.
    // On entry written holds the room available, on return the bytes produced. Without padding
    // removal the block keeps its full size, leading zeros included: a 2048-bit modulus passed as
    // 257 bytes with a leading zero yields 256 bytes.
    if (size <= modulusLength && dataLength <= size && ctx != nullptr && EVP_PKEY_verify_recover_init(ctx) == 1
        && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING) == 1
        && EVP_PKEY_verify_recover(ctx, out, &written, data, static_cast<size_t>(dataLength)) == 1
        && written == static_cast<size_t>(size)) {
        *outLength = size;
        result = ZUV_OK;
    }
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(pkey);
    return result;
}
