#ifndef ZUVUZARUZ_H
#define ZUVUZARUZ_H

// Stand-in for the platform's certificate and cryptography toolkit, over
// OpenSSL libcrypto: the toolkit session, SHA-1, X.509 parsing with the DER
// positions of its fields, name parts, the RSA public key, the signature check
// of a certificate by its issuer and the raw RSA public-key operation.
//
// Every call returns 0 on success and a negative ZUV_ERR_* value otherwise.
// Positions (offsets) are byte offsets into the DER bytes given to
// cert_ParseCertificate.

#ifdef __cplusplus
extern "C" {
#endif

#define ZUV_OK 0
#define ZUV_ERR_ARGUMENT (-1)   // null pointer, bad length or unknown selector
#define ZUV_ERR_MEMORY (-2)
#define ZUV_ERR_FORMAT (-3)     // bytes that are not what the call expects
#define ZUV_ERR_NOT_FOUND (-4)  // the field, attribute or OID is not there
#define ZUV_ERR_CRYPTO (-5)     // the cryptographic operation failed
#define ZUV_DER_END (-6)        // cert_DERIterate: no further element

#define ZUV_SHA1_DIGEST_LENGTH 20

// ---- Toolkit session ----
// The size of the block that TLSInitContext fills.
int TLSContextSize(int flags);
int TLSInitContext(void* context, int flags, int options, int reserved);
int TLSDeleteContext(void* context);
// The process's toolkit handle; it lives as long as the process.
int tkt_GetSSLPlusContext(int flags, void** handle, int options, int reserved);

// ---- SHA-1 (FIPS 180-1) ----
typedef struct sb_SHA1Context sb_SHA1Context;
int sb_SHA1Begin(sb_SHA1Context** context);
int sb_SHA1Hash(sb_SHA1Context* context, const unsigned char* bytes, int length);
// Writes the digest and releases the context; with a null digest the
// computation is only discarded.
int sb_SHA1End(sb_SHA1Context* context, unsigned char* digest);

// ---- Parsed certificates ----
typedef struct cert_Record cert_Record;
cert_Record* cert_NewRecord(void);
void cert_DeleteRecord(cert_Record* record);
// A second record of the same parsed certificate (the parse is shared, not
// repeated); null when `record` is null or out of memory.
cert_Record* cert_CopyRecord(const cert_Record* record);
// Parses DER bytes into `record` (which keeps its own copy of them).
int cert_ParseCertificate(const unsigned char* der, int length, cert_Record* record);

// Seconds since 1970 (UTC), signed: dates before 1970 are negative.
int cert_GetCertValidityDates(const cert_Record* record, long long* notBefore, long long* notAfter);

// Name attributes.
#define ZUV_NAME_COMMON_NAME 1
#define ZUV_NAME_COUNTRY 2
#define ZUV_NAME_LOCALITY 3
#define ZUV_NAME_STATE 4
#define ZUV_NAME_ORGANIZATION 5
#define ZUV_NAME_ORGANIZATIONAL_UNIT 6
// Position and length of the value (content octets) of the first attribute
// `part` of the subject or issuer Name; ZUV_ERR_NOT_FOUND when absent.
int cert_GetCertSubjectNamePart(const cert_Record* record, int part, int* offset, int* length);
int cert_GetCertIssuerNamePart(const cert_Record* record, int part, int* offset, int* length);

#define ZUV_DN_SUBJECT 0
#define ZUV_DN_ISSUER 1
// The DER bytes of the subject or issuer Name, pointing into the record.
int tkt_ExtractDN(const cert_Record* record, int which, const unsigned char** dn, int* length);

// ---- DER access ----
#define ZUV_DER_SERIAL_NUMBER 1  // the serialNumber element
#define ZUV_DER_EXTENSIONS 2     // the element inside the [3] extensions field
// Position and total length (header included) of a field of the certificate;
// ZUV_ERR_NOT_FOUND when the certificate has no such field.
int cert_DERGetInfo(const cert_Record* record, int field, int* offset, int* length);
// The record's DER bytes.
int cert_DERGetBytes(const cert_Record* record, const unsigned char** der, int* length);

// Universal tags used by callers (single identifier octet).
#define ZUV_DER_TAG_BOOLEAN 0x01
#define ZUV_DER_TAG_INTEGER 0x02
#define ZUV_DER_TAG_BIT_STRING 0x03
#define ZUV_DER_TAG_OCTET_STRING 0x04
#define ZUV_DER_TAG_OID 0x06
#define ZUV_DER_TAG_SEQUENCE 0x30
#define ZUV_DER_TAG_SET 0x31

typedef struct cert_DERObject {
    int tag;            // identifier octet; tags above 30 are not supported
    int offset;         // of the identifier octet
    int contentOffset;  // of the first content octet
    int contentLength;
    int totalLength;    // header and content
} cert_DERObject;

typedef struct cert_DERIterator {
    const unsigned char* bytes;
    int length;
    int position;  // next element
    int end;       // one past the parent's content
} cert_DERIterator;

// One definite-length element at `offset` that lies wholly within the bytes.
int cert_DERParseObject(const unsigned char* bytes, int length, int offset, cert_DERObject* object);
// A walk over the elements of a constructed element's content.
int cert_DERStartIteration(const unsigned char* bytes, int length, const cert_DERObject* parent,
                           cert_DERIterator* iterator);
// 0 and the next element; ZUV_DER_END after the last one.
int cert_DERIterate(cert_DERIterator* iterator, cert_DERObject* object);

// Whether the content octets of an OID are in the toolkit's table of known
// certificate extensions; 0 and the OID's number, or ZUV_ERR_NOT_FOUND.
int cert_DERFindOIDValue(const unsigned char* oid, int length, int* value);

// ---- Keys and signatures ----
// The RSA public key as the DER RSAPublicKey SEQUENCE (modulus, exponent),
// pointing into the record; ZUV_ERR_FORMAT for a key that is not RSA.
int tkt_ExtractCertificatePublicKey(const cert_Record* record, const unsigned char** key, int* length);
// 0 exactly when the signature of `certificate` verifies with the public key
// of `issuer`.
int tkt_CheckCertificateSignature(const cert_Record* certificate, const cert_Record* issuer);
// data^exponent mod modulus with no padding removed, as many bytes as the
// modulus has without leading zero bytes; `out` has room for `modulusLength`
// bytes and `*outLength` receives the length. Data not below the modulus is
// refused.
int crypto_RSAPublicDecrypt(const unsigned char* data, int dataLength, const unsigned char* modulus,
                            int modulusLength, const unsigned char* exponent, int exponentLength,
                            unsigned char* out, int* outLength);

#ifdef __cplusplus
}
#endif

#endif
