/*
 * Turns one certificate, held as Base64 text or DER, into a toolkit record and answers questions
 * about its dates, key, names, serial number and target domain. The work centres on parse(), which
 * keeps the record in `parsed`, remembers which bytes it came from, and has parseCertExtensions
 * refuse critical extensions that are not honoured. isValid and isValidAt decode text before
 * parsing, whereas the getters only parse, so a certificate in text form must go through one of
 * those two first. The current time is shared within a thread while a J2ME_SEC_VerificationTime
 * object lives.
 */
#include "J2ME_SEC_Certificate.h"

#include "J2ME_SEC_DeviceId.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include "tapi.h"
#include "zuvuzaruz.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

// The two OIDs of this pair differ only in their last byte, so a comparison has to cover the full
// length.
const unsigned char J2ME_SEC_OID_BOUND_TAG[] = {0x2b, 0x06, 0x01, 0x04, 0x01, 0x81, 0xfd, 0x59, 0x01, 0x01};
const int J2ME_SEC_OID_BOUND_TAG_LENGTH = sizeof(J2ME_SEC_OID_BOUND_TAG);
const unsigned char J2ME_SEC_OID_TARGET_DOMAIN[] = {0x2b, 0x06, 0x01, 0x04, 0x01, 0x81, 0xfd, 0x59, 0x01, 0x02};
const int J2ME_SEC_OID_TARGET_DOMAIN_LENGTH = sizeof(J2ME_SEC_OID_TARGET_DOMAIN);

namespace {

// Domain types named by the target-domain extension.
const int kDefaultTargetDomain = 2;
// Chosen by the extension's single content byte: 1 gives 5, 2 gives 6.
const int kDevAllowedDomain = 5;
const int kDevUserDomain = 6;

// The extensions this system examines itself, numbered from 256.
enum {
    OID_BOUND_TAG = 256,
    OID_TARGET_DOMAIN = 257,
    OID_KEY_USAGE = 258,
    OID_BASIC_CONSTRAINTS = 259,
    OID_EXT_KEY_USAGE = 260,
};

// One row of ownOid's table. `value` must not be 0, which is the answer for an OID that is not in
// the table.
struct OwnOid {
    const unsigned char* bytes;
    int length;
    int value;
};

const unsigned char kKeyUsage[] = {0x55, 0x1d, 0x0f};
const unsigned char kBasicConstraints[] = {0x55, 0x1d, 0x13};
const unsigned char kExtKeyUsage[] = {0x55, 0x1d, 0x25};

// An OID listed here skips the toolkit lookup and the general refusal of critical extensions in
// parseCertExtensions. A new entry therefore needs code that honours it: key usage and basic
// constraints, for example, are examined by isCaCertificate during the path check.
int ownOid(const unsigned char* bytes, int length)
{
    const OwnOid list[] = {
        {J2ME_SEC_OID_BOUND_TAG, J2ME_SEC_OID_BOUND_TAG_LENGTH, OID_BOUND_TAG},
        {J2ME_SEC_OID_TARGET_DOMAIN, J2ME_SEC_OID_TARGET_DOMAIN_LENGTH, OID_TARGET_DOMAIN},
        {kKeyUsage, 3, OID_KEY_USAGE},
        {kBasicConstraints, 3, OID_BASIC_CONSTRAINTS},
        {kExtKeyUsage, 3, OID_EXT_KEY_USAGE},
    };
    for (const OwnOid& oid : list) {
        if (oid.length == length && std::memcmp(oid.bytes, bytes, static_cast<size_t>(length)) == 0)
            return oid.value;
    }
    return 0;
}

// Extensions known to the toolkit that carry no constraint for a path check
// to enforce (key identifiers and alternative names): they may be critical.
// Every other extension known only to the toolkit (name constraints, policy
// constraints and mappings, certificate policies, revocation pointers, ...)
// is refused when critical, since nothing here would honour it.
const unsigned char kSubjectKeyIdentifier[] = {0x55, 0x1d, 0x0e};
const unsigned char kSubjectAltName[] = {0x55, 0x1d, 0x11};
const unsigned char kIssuerAltName[] = {0x55, 0x1d, 0x12};
const unsigned char kAuthorityKeyIdentifier[] = {0x55, 0x1d, 0x23};

bool constrainsNothing(const unsigned char* bytes, int length)
{
    const unsigned char* const list[] = {kSubjectKeyIdentifier, kSubjectAltName, kIssuerAltName,
                                         kAuthorityKeyIdentifier};
    for (const unsigned char* oid : list) {
        // The listed OIDs are all three bytes long, so the length test also keeps memcmp inside a
        // shorter input.
        if (length == 3 && std::memcmp(oid, bytes, 3) == 0)
            return true;
    }
    return false;
}

void dumpBytes(const unsigned char* bytes, int length)
{
    const int perRow = 16;
    for (int row = 0; row * perRow < length; ++row) {
        std::printf("%04X:", row);
        // The second limit ends a full row and the first ends the data: 20 bytes print as rows of
        // 16 and 4.
        for (int i = row * perRow; i < length && i < (row + 1) * perRow; ++i)
            std::printf(" %02X", bytes[i]);
        std::printf("\n");
    }
    std::printf("\n");
    std::fflush(stdout);
}

unsigned long clampToUnsigned32(long long seconds)
{
    // Dates before 1970 or after 2106 would wrap round in 32 bits: a root
    // valid until 9999 must stay valid.
    if (seconds < 0)
        return 0;
    // The last second of the year 9999, 253402300799, becomes 4294967295 and so still lies after
    // the present.
    if (seconds > static_cast<long long>(UINT32_MAX))
        return UINT32_MAX;
    return static_cast<unsigned long>(seconds);
}

}  // namespace

namespace {

// State of the time kept for a verification: `depth` counts the live J2ME_SEC_VerificationTime
// objects, and `seconds` means something only while `known` is true.
struct KeptTime {
    int depth = 0;
    bool known = false;
    unsigned long seconds = 0;
};

// One per thread, so no lock is needed and a verification in one thread does not freeze the time
// for another.
thread_local KeptTime t_verificationTime;

unsigned long askCurrentTime()
{
    TAPI_NETWORK_TIME_T network;
    std::memset(&network, 0, sizeof(network));
    int result = TAPI_NETWORK_GetNetworkTime(&network);
    // The client is started just for this one question and closed again. If it was already
    // running, this branch is skipped and it stays open for whoever started it.
    if (result == TAPI_ERR_NOT_INITIALISED) {
        TAPI_CLIENT_Init(0, 0);
        result = TAPI_NETWORK_GetNetworkTime(&network);
        TAPI_CLIENT_Fini();
    }
    // A year of 1970 is taken as a network time that was not set, and the system clock is used
    // instead.
    if (result == 0 && network.year != 1970) {
        struct tm local;
        std::memset(&local, 0, sizeof(local));
        // struct tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
        local.tm_year = network.year - 1900;
        local.tm_mon = network.month - 1;
        local.tm_mday = network.day;
        local.tm_hour = network.hour;
        local.tm_min = network.minute;
        local.tm_sec = network.second;
        // The fields are read as local standard time, without daylight saving.
        local.tm_isdst = 0;
        const time_t when = mktime(&local);
        // mktime returns -1 when it cannot convert the fields; the system clock then answers.
        if (when != static_cast<time_t>(-1))
            return clampToUnsigned32(static_cast<long long>(when));
    }
    return clampToUnsigned32(static_cast<long long>(time(nullptr)));
}

}  // namespace

J2ME_SEC_VerificationTime::J2ME_SEC_VerificationTime()
{
    // Scopes may nest. An inner one only raises the count, so it shares the time the outer one has
    // already kept.
    ++t_verificationTime.depth;
}

J2ME_SEC_VerificationTime::~J2ME_SEC_VerificationTime()
{
    // Only the end of the outermost scope forgets the time, so the next verification asks afresh.
    // The object must end in the thread that created it, since the count belongs to that thread.
    if (--t_verificationTime.depth == 0)
        t_verificationTime.known = false;
}

unsigned long J2ME_SEC_Certificate::currentTime()
{
    KeptTime& kept = t_verificationTime;
    // Outside any scope nothing is kept, and two calls may give different times.
    if (kept.depth == 0)
        return askCurrentTime();
    // Asked on first use, so a scope in which no date is checked costs no network query.
    if (!kept.known) {
        kept.seconds = askCurrentTime();
        kept.known = true;
    }
    return kept.seconds;
}

// Counts the bits from the highest one set. A DER INTEGER puts a zero byte before a value whose
// top bit is set, so 129 bytes starting 00 80 give 128 * 8 = 1024; starting 00 40 they give 1023.
int J2ME_SEC_RsaModulusBits(const unsigned char* modulus, int length)
{
    int i = 0;
    while (i < length && modulus[i] == 0)
        ++i;
    // Empty or all-zero input. Past this point modulus[i] has a bit set, without which the
    // shifting loop below would not end.
    if (i == length)
        return 0;
    int bits = (length - i) * 8;
    for (unsigned char top = modulus[i]; (top & 0x80) == 0; top = static_cast<unsigned char>(top << 1))
        --bits;
    return bits;
}

// Nothing is parsed yet. _isFlexDomain 1 means that the certificate names no domain and the
// caller's default applies.
J2ME_SEC_Certificate::J2ME_SEC_Certificate(const void* bytes, int len, int mode, int chain, int position)
    : J2ME_SEC_Base64(bytes, len, mode), chain(chain), _position(position), parsed(nullptr), next(nullptr),
      _target_domain(kDefaultTargetDomain), _isFlexDomain(1)
{
}

// Copies one certificate, not the chain behind it: `next` starts null, and so does `parsed`.
J2ME_SEC_Certificate::J2ME_SEC_Certificate(const J2ME_SEC_Certificate& other)
    : J2ME_SEC_Base64(other), chain(other.chain), _position(other._position), parsed(nullptr), next(nullptr),
      _target_domain(kDefaultTargetDomain), _isFlexDomain(1)
{
    // The copy of a parsed certificate keeps that parse for its own first
    // one: the bytes are the same.
    if (other.parsed != nullptr && other.parsedData_ == other.data && other.parsedLength_ == other.length &&
        length == other.length && data != nullptr) {
        // Taken only if the source's record still belongs to its present bytes and those bytes
        // were really copied. If this gives null, parse() simply reads the bytes itself.
        copiedParse_ = cert_CopyRecord(other.parsed);
        copiedTargetDomain_ = other._target_domain;
        copiedIsFlexDomain_ = other._isFlexDomain;
    }
}

J2ME_SEC_Certificate::~J2ME_SEC_Certificate()
{
    cert_DeleteRecord(copiedParse_);
    cert_DeleteRecord(parsed);
    parsed = nullptr;
    // Frees the rest of the chain as well, so a certificate taken out of a chain needs its `next`
    // cleared before it is deleted.
    delete next;
    next = nullptr;
}

int J2ME_SEC_Certificate::parse()
{
    // The record is good only for the buffer it was made from; a new pointer or length, as after
    // decoding, forces a new parse.
    if (parsed != nullptr && parsedData_ == data && parsedLength_ == length && data != nullptr)
        return CERT_OK;
    const unsigned char* copiedDer = nullptr;
    int copiedLength = 0;
    // The data may have been replaced since the copy was made, so the bytes are compared before
    // the inherited record is trusted to describe them.
    if (parsed == nullptr && copiedParse_ != nullptr && data != nullptr &&
        cert_DERGetBytes(copiedParse_, &copiedDer, &copiedLength) == ZUV_OK && copiedLength == length &&
        std::memcmp(copiedDer, data, static_cast<size_t>(length)) == 0) {
        parsed = copiedParse_;
        // The record has changed hands; left in both fields, it would be deleted twice by the
        // destructor.
        copiedParse_ = nullptr;
        parsedData_ = data;
        parsedLength_ = length;
        _target_domain = copiedTargetDomain_;
        _isFlexDomain = copiedIsFlexDomain_;
        return CERT_OK;
    }
    // Reset first, or a domain found in earlier bytes would survive a parse of new ones that name
    // none.
    _target_domain = kDefaultTargetDomain;
    _isFlexDomain = 1;
    if (parsed == nullptr) {
        parsed = cert_NewRecord();
        if (parsed == nullptr)
            return CERT_ERR_MEMORY;
    }
    if (data == nullptr || cert_ParseCertificate(data, length, parsed) != ZUV_OK) {
        SEC_LOG(VEXU_LOG_DBG, "cert_ParseCertificate() failure\n");
        // A record that failed must not stay in `parsed`, where parsedRecord would take it for a
        // good one.
        cert_DeleteRecord(parsed);
        parsed = nullptr;
        return CERT_ERR_FORMAT;
    }
    if (parseCertExtensions() != 0) {
        SEC_LOG(VEXU_LOG_DBG, "parseCertExtensions() failure\n");
        cert_DeleteRecord(parsed);
        parsed = nullptr;
        _target_domain = kDefaultTargetDomain;
        _isFlexDomain = 1;
        return CERT_ERR_FORMAT;
    }
    // Remembered only on success, so a certificate that failed is parsed again on the next call.
    parsedData_ = data;
    parsedLength_ = length;
    return CERT_OK;
}

// 0 when every extension is accepted, -1 when one refuses the certificate.
int J2ME_SEC_Certificate::parseCertExtensions()
{
    const unsigned char* der = nullptr;
    int derLength = 0;
    int offset = 0;
    int total = 0;
    const int info = cert_DERGetInfo(parsed, ZUV_DER_EXTENSIONS, &offset, &total);
    // Having no extensions is acceptable. Any other failure of the lookup refuses the certificate.
    if (info == ZUV_ERR_NOT_FOUND)
        return 0;
    cert_DERObject extensions;
    cert_DERIterator walk;
    if (info != ZUV_OK || cert_DERGetBytes(parsed, &der, &derLength) != ZUV_OK
        || cert_DERParseObject(der, derLength, offset, &extensions) != ZUV_OK
        || extensions.tag != ZUV_DER_TAG_SEQUENCE
        || cert_DERStartIteration(der, derLength, &extensions, &walk) != ZUV_OK)
        return J2ME_VEXU_ERR_FAILED;

    cert_DERObject extension;
    // Kept after the loop, because a clean end and a malformed entry both stop it and only the
    // first may be accepted.
    int step;
    while ((step = cert_DERIterate(&walk, &extension)) == ZUV_OK) {
        // Extension ::= SEQUENCE { extnID OID, critical BOOLEAN DEFAULT FALSE, extnValue OCTET STRING }
        cert_DERIterator fields;
        cert_DERObject oid, field;
        if (extension.tag != ZUV_DER_TAG_SEQUENCE
            || cert_DERStartIteration(der, derLength, &extension, &fields) != ZUV_OK
            || cert_DERIterate(&fields, &oid) != ZUV_OK || oid.tag != ZUV_DER_TAG_OID || oid.contentLength < 1)
            return J2ME_VEXU_ERR_FAILED;
        if (cert_DERIterate(&fields, &field) != ZUV_OK)
            return J2ME_VEXU_ERR_FAILED;
        bool critical = false;
        if (field.tag == ZUV_DER_TAG_BOOLEAN) {
            // An empty BOOLEAN has no content byte; reading one would pick up the start of the
            // next field.
            if (field.contentLength == 0)
                return J2ME_VEXU_ERR_FAILED;
            critical = der[field.contentOffset] != 0;
            if (cert_DERIterate(&fields, &field) != ZUV_OK)
                return J2ME_VEXU_ERR_FAILED;
        }
        if (field.tag != ZUV_DER_TAG_OCTET_STRING)
            return J2ME_VEXU_ERR_FAILED;
        const cert_DERObject& value = field;

        const unsigned char* oidBytes = der + oid.contentOffset;
        // From here 0 means that the toolkit is asked about the OID; any other value is one of the
        // numbers above.
        const int known = ownOid(oidBytes, oid.contentLength);
        if (known == 0) {
            int toolkitValue = 0;
            const int found = cert_DERFindOIDValue(oidBytes, oid.contentLength, &toolkitValue);
            if (found != ZUV_OK && found != ZUV_ERR_NOT_FOUND)
                return J2ME_VEXU_ERR_FAILED;
            // An unknown extension that is not critical passes this test and the next one, and is
            // ignored.
            if (found == ZUV_ERR_NOT_FOUND && critical) {
                SEC_LOG(VEXU_LOG_CRITICAL, "Unknown critical OID causes Certificate parsing failure!\n\n");
                SEC_LOG(VEXU_LOG_CRITICAL, "offset 0x%X, length 0x%X\n", oid.contentOffset, oid.contentLength);
                dumpBytes(oidBytes, oid.contentLength);
                return J2ME_VEXU_ERR_FAILED;
            }
            // A critical subject alternative name passes, a critical name constraint is refused,
            // and the same constraint not marked critical is accepted.
            if (critical && !constrainsNothing(oidBytes, oid.contentLength)) {
                SEC_LOG(VEXU_LOG_CRITICAL, "Critical OID not enforced causes Certificate parsing failure!\n\n");
                SEC_LOG(VEXU_LOG_CRITICAL, "offset 0x%X, length 0x%X\n", oid.contentOffset, oid.contentLength);
                return J2ME_VEXU_ERR_FAILED;
            }
        } else if (critical && known == OID_EXT_KEY_USAGE) {
            // The purposes a critical extKeyUsage limits the key to are not
            // checked here; it is refused like every other such constraint.
            SEC_LOG(VEXU_LOG_CRITICAL, "Critical OID not enforced causes Certificate parsing failure!\n\n");
            SEC_LOG(VEXU_LOG_CRITICAL, "offset 0x%X, length 0x%X\n", oid.contentOffset, oid.contentLength);
            return J2ME_VEXU_ERR_FAILED;
        }
        // Written as a subtraction so that adding offset and length cannot overflow. With 800
        // bytes in all and a value of 1 byte, the offset may be at most 799.
        if (value.contentOffset > length - value.contentLength)
            return J2ME_VEXU_ERR_FAILED;
        const unsigned char* content = der + value.contentOffset;
        if (known == OID_TARGET_DOMAIN) {
            // Applies whether the extension is critical or not. A value of any other length is
            // passed over and leaves the domain open.
            if (value.contentLength == 1) {
                if (content[0] == 1) {
                    _target_domain = kDevAllowedDomain;
                    _isFlexDomain = 0;
                } else if (content[0] == 2) {
                    _target_domain = kDevUserDomain;
                    _isFlexDomain = 0;
                } else {
                    _isFlexDomain = 1;
                }
            }
        } else if (known == OID_BOUND_TAG && critical) {
            // A critical tag has to match this device or the certificate is refused; a tag that is
            // not critical is not compared.
            if (!J2ME_SEC_DeviceId::matchesBoundTag(content, value.contentLength))
                return J2ME_VEXU_ERR_FAILED;
        }
    }
    return step == ZUV_DER_END ? 0 : J2ME_VEXU_ERR_FAILED;
}

int J2ME_SEC_Certificate::isValid(int skipTime)
{
    const int result = decodeAndParse();
    if (result != CERT_OK)
        return result;
    // With skipTime set the clock is not even asked.
    return skipTime != 0 ? CERT_OK : isInValidityPeriod();
}

int J2ME_SEC_Certificate::decodeAndParse()
{
    // Decoding has to come first, because parse() expects DER in `data`.
    if (mode == TEXT && convert() != CONVERT_OK)
        return CERT_ERR_FORMAT;
    return parse();
}

int J2ME_SEC_Certificate::isInValidityPeriod()
{
    return isInValidityPeriodAt(currentTime());
}

// The same test as isValid but against a time the caller supplies, so that a whole chain can be
// judged at one instant.
int J2ME_SEC_Certificate::isValidAt(int skipTime, unsigned long now)
{
    const int result = decodeAndParse();
    if (result != CERT_OK)
        return result;
    return skipTime != 0 ? CERT_OK : isInValidityPeriodAt(now);
}

// Gives 0 when the certificate does not parse or its key is not a SEQUENCE starting with an
// INTEGER, so a caller comparing with a minimum refuses it without a separate error path.
int J2ME_SEC_Certificate::rsaKeyBits()
{
    if (parsedRecord() != CERT_OK)
        return 0;
    const unsigned char* key = nullptr;
    int keyLength = 0;
    cert_DERObject sequence, modulus;
    cert_DERIterator walk;
    // RSAPublicKey ::= SEQUENCE { modulus INTEGER, publicExponent INTEGER }
    if (tkt_ExtractCertificatePublicKey(parsed, &key, &keyLength) != ZUV_OK
        || cert_DERParseObject(key, keyLength, 0, &sequence) != ZUV_OK || sequence.tag != ZUV_DER_TAG_SEQUENCE
        || cert_DERStartIteration(key, keyLength, &sequence, &walk) != ZUV_OK
        || cert_DERIterate(&walk, &modulus) != ZUV_OK || modulus.tag != ZUV_DER_TAG_INTEGER)
        return 0;
    return J2ME_SEC_RsaModulusBits(key + modulus.contentOffset, modulus.contentLength);
}

int J2ME_SEC_Certificate::isInValidityPeriodAt(unsigned long now)
{
    unsigned long notBefore = 0;
    unsigned long notAfter = 0;
    if (getValidityDates(notBefore, notAfter) != CERT_OK)
        return CERT_ERR_FORMAT;
    // Out of date in the very second of notAfter.
    if (notBefore < notAfter && notBefore <= now && now < notAfter)
        return CERT_OK;
    return CERT_ERR_EXPIRED;
}

// Reads `parsed` as it stands and does not parse; the validity checks here do that beforehand.
// Both dates are clamped the same way as the current time, so the three can be compared.
int J2ME_SEC_Certificate::getValidityDates(unsigned long& notBefore, unsigned long& notAfter)
{
    long long from = 0;
    long long to = 0;
    if (cert_GetCertValidityDates(parsed, &from, &to) != ZUV_OK)
        return CERT_ERR_FORMAT;
    notBefore = clampToUnsigned32(from);
    notAfter = clampToUnsigned32(to);
    return CERT_OK;
}

int J2ME_SEC_Certificate::getTargetDomain(int defaultType)
{
    // The result can be ignored: a failed parse leaves _isFlexDomain at 1, and the default type is
    // returned.
    parse();
    return _isFlexDomain == 0 ? _target_domain : defaultType;
}

int J2ME_SEC_Certificate::getSerialNumber(J2ME_SEC_String*& out)
{
    const int result = parsedRecord();
    if (result != CERT_OK)
        return result;
    const unsigned char* der = nullptr;
    int derLength = 0;
    int offset = 0;
    int total = 0;
    cert_DERObject serial;
    if (cert_DERGetInfo(parsed, ZUV_DER_SERIAL_NUMBER, &offset, &total) != ZUV_OK
        || cert_DERGetBytes(parsed, &der, &derLength) != ZUV_OK
        || cert_DERParseObject(der, derLength, offset, &serial) != ZUV_OK)
        return CERT_ERR_FORMAT;
    if (serial.tag != ZUV_DER_TAG_INTEGER) {
        SEC_LOG(VEXU_LOG_ERROR, "<J2ME_SEC_Certificate::getSerialNumber>: tag != DERTagInteger\n\n\n");
        return CERT_ERR_FORMAT;
    }
    // Success without a value: `out` is left alone, so the caller should set it to null beforehand
    // to notice.
    if (serial.contentLength == 0)
        return CERT_OK;
    J2ME_SEC_String* text = new (std::nothrow) J2ME_SEC_String;
    // Three characters per byte, with the last space kept: 0a ff becomes "0a ff ", six characters.
    if (text == nullptr || text->resize(serial.contentLength * 3) != 0) {
        delete text;
        return CERT_ERR_MEMORY;
    }
    for (int i = 0; i < serial.contentLength; ++i) {
        char three[4];
        std::snprintf(three, sizeof(three), "%02x ", der[serial.contentOffset + i]);
        // snprintf needs a fourth byte for its terminator. Only three are copied, since for the
        // last group a fourth would fall outside the size asked for.
        std::memcpy(text->data + 3 * i, three, 3);
    }
    J2ME_SEC_StoreString(out, text);
    return CERT_OK;
}

int J2ME_SEC_Certificate::getNamePart(int part, J2ME_SEC_String*& out, int issuer)
{
    const int result = parsedRecord();
    if (result != CERT_OK)
        return result;
    const unsigned char* der = nullptr;
    int derLength = 0;
    int offset = 0;
    int size = 0;
    const int found = issuer != 0 ? cert_GetCertIssuerNamePart(parsed, part, &offset, &size)
                                  : cert_GetCertSubjectNamePart(parsed, part, &offset, &size);
    // A name without this part is no error. `out` keeps what it held, so a null set beforehand
    // shows that the part is missing.
    if (found == ZUV_ERR_NOT_FOUND)
        return CERT_OK;
    if (found != ZUV_OK || cert_DERGetBytes(parsed, &der, &derLength) != ZUV_OK)
        return CERT_ERR_FORMAT;
    // The offset counts from the start of the whole certificate, not from the name.
    J2ME_SEC_String* value = new (std::nothrow) J2ME_SEC_String(der + offset, size);
    if (value == nullptr)
        return CERT_ERR_MEMORY;
    J2ME_SEC_StoreString(out, value);
    return CERT_OK;
}

int J2ME_SEC_Certificate::getCommonName(J2ME_SEC_String*& out, int issuer)
{
    return getNamePart(NAME_COMMON_NAME, out, issuer);
}

int J2ME_SEC_Certificate::getCountry(J2ME_SEC_String*& out, int issuer)
{
    return getNamePart(NAME_COUNTRY, out, issuer);
}

int J2ME_SEC_Certificate::getLocality(J2ME_SEC_String*& out, int issuer)
{
    return getNamePart(NAME_LOCALITY, out, issuer);
}

int J2ME_SEC_Certificate::getOrganization(J2ME_SEC_String*& out, int issuer)
{
    return getNamePart(NAME_ORGANIZATION, out, issuer);
}

int J2ME_SEC_Certificate::getOrganizationalUnit(J2ME_SEC_String*& out, int issuer)
{
    return getNamePart(NAME_ORGANIZATIONAL_UNIT, out, issuer);
}

QByteArray J2ME_SEC_Certificate::getSubjectSummary()
{
    const struct {
        const char* label;
        int part;
    } parts[] = {{"C=", NAME_COUNTRY},
                 {";L=", NAME_LOCALITY},
                 {";O=", NAME_ORGANIZATION},
                 {";OU=", NAME_ORGANIZATIONAL_UNIT},
                 {";CN=", NAME_COMMON_NAME}};
    QByteArray text;
    for (const auto& part : parts) {
        // Starts null each time, so a part that is missing cannot repeat the one before it. Its
        // label is still written, which keeps the five labels in fixed places.
        J2ME_SEC_String* value = nullptr;
        getNamePart(part.part, value, 0);
        text += part.label;
        text += J2ME_SEC_StringBytes(value);
        delete value;
    }
    return text;
}

namespace {

// `which` selects the subject or the issuer. Both getters below come through here, so the issuer
// of one certificate and the subject of another can be compared byte for byte, as the path check
// does.
int extractDN(cert_Record* record, int which, J2ME_SEC_String*& out)
{
    const unsigned char* dn = nullptr;
    int size = 0;
    if (tkt_ExtractDN(record, which, &dn, &size) != ZUV_OK)
        return J2ME_SEC_Certificate::CERT_ERR_FORMAT;
    J2ME_SEC_String* value = new (std::nothrow) J2ME_SEC_String(dn, size);
    if (value == nullptr)
        return J2ME_SEC_Certificate::CERT_ERR_MEMORY;
    J2ME_SEC_StoreString(out, value);
    return J2ME_SEC_Certificate::CERT_OK;
}

}  // namespace

int J2ME_SEC_Certificate::getSubjectDN(J2ME_SEC_String*& out)
{
    const int result = parsedRecord();
    return result != CERT_OK ? result : extractDN(parsed, ZUV_DN_SUBJECT, out);
}

int J2ME_SEC_Certificate::getIssuerDN(J2ME_SEC_String*& out)
{
    const int result = parsedRecord();
    return result != CERT_OK ? result : extractDN(parsed, ZUV_DN_ISSUER, out);
}

int J2ME_SEC_Certificate::parsedRecord()
{
    // Unlike parse(), this does not ask whether the record still matches `data`; an existing
    // record is used as it is.
    return parsed != nullptr ? CERT_OK : parse();
}
