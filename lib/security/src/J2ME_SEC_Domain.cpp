/*
 * Builds protection domains from policy text and writes a single domain back as a saved record.
 * The path constructor calls readRecord in a loop, makes one domain from each record and links it
 * to the list; the first one is moved into the object under construction, which is therefore the
 * list's head. Initial records go through parseInitialRecord and then buildName, which derives
 * state, dates, key hash and name from the root, while parseSavedRecord takes these as stored.
 * writeRecord emits lines in the order in which parseSavedRecord counts them, so the two must
 * change together.
 */
#include "J2ME_SEC_Domain.h"

#include "J2ME_SEC_Base64.h"
#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_PolicyFile.h"
#include "J2ME_SEC_RootCert.h"
#include "J2ME_SEC_String.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

const char* const kDomainWord = "domain: ";
const char* const kTypeWord = "type: ";
const char* const kRootCertWord = "rootcert: ";
// A saved record's permission line: 53 permission levels, 53 current levels.
constexpr int kSavedLevels = 2 * J2ME_SEC_Permission::numPermission;

bool startsWith(const J2ME_SEC_String* s, const char* word)
{
    const int n = static_cast<int>(std::strlen(word));
    return s != nullptr && s->length >= n && std::memcmp(s->data, word, static_cast<size_t>(n)) == 0;
}

// The rest of a line after its first `skip` bytes, as a new string.
J2ME_SEC_String* restOf(const J2ME_SEC_String* line, int skip)
{
    // A line with nothing after the prefix gives an empty string rather than null, so the caller
    // has an object to store.
    if (line == nullptr || line->length <= skip)
        return new J2ME_SEC_String();
    return new J2ME_SEC_String(line->data + skip, line->length - skip);
}

// The decimal number that starts the rest of the line; what follows the
// digits does not count ("type: 2 phone roots" is type 2, not 0).
long decimalOf(const J2ME_SEC_String* line, int skip)
{
    const QByteArray rest = J2ME_SEC_StringBytes(line).mid(skip);
    return std::strtol(rest.constData(), nullptr, 10);
}

// Base64 text of a certificate, made from its DER when it holds DER; the
// certificate itself stays as it is.
QByteArray base64Of(const J2ME_SEC_Certificate& cert)
{
    // encode() works in place, hence the copy. An empty result stands for a failed encoding, and
    // writeRecord checks for it.
    J2ME_SEC_Base64 text(cert);
    if (text.mode == J2ME_SEC_Base64::RAW && text.encode() != 0)
        return QByteArray();
    return J2ME_SEC_StringBytes(&text);
}

}  // namespace

// Indexed by type, so the order must follow J2ME_SEC_DOMAIN_TYPE_T.
const char* const J2ME_SEC_Domain::typeNames[J2ME_SEC_DOMAIN_TYPE_COUNT + 1] = {
    "Manufacturer",       "Operator",         "Trusted Third Party", "Trusted Third Party",
    "Untrusted",          "Dev_Allowed_Domain", "Dev_User_Domain",   nullptr};

// Overwrites the pointers without freeing anything, so it belongs at the start of a constructor,
// before the domain owns something.
void J2ME_SEC_Domain::clear()
{
    status = 0;
    next = nullptr;
    name = nullptr;
    rootCert = nullptr;
    permission = nullptr;
    type = 0;
    state = 0;
    keyHash = nullptr;
    validFrom = 0;
    validTo = 0;
}

// Swapping the owned pointers means that deleting `other` afterwards frees what this domain held
// before and nothing twice. status and next are not carried over.
void J2ME_SEC_Domain::takeOver(J2ME_SEC_Domain& other)
{
    std::swap(name, other.name);
    std::swap(rootCert, other.rootCert);
    std::swap(permission, other.permission);
    std::swap(keyHash, other.keyHash);
    type = other.type;
    state = other.state;
    validFrom = other.validFrom;
    validTo = other.validTo;
}

J2ME_SEC_Domain::J2ME_SEC_Domain(const char* path, int mode)
{
    clear();
    FILE* f = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (f == nullptr) {
        status = 2;
        return;
    }
    J2ME_SEC_Domain* last = nullptr;
    for (;;) {
        J2ME_SEC_String* record = nullptr;
        if (readRecord(f, record) != 0) {
            delete record;
            status = J2ME_VEXU_ERR_FAILED;
            break;
        }
        if (record->length == 0) {
            delete record;
            // A file without a single record is no policy.
            if (last == nullptr)
                status = 2;
            break;
        }
        auto* domain = new J2ME_SEC_Domain(*record, mode);
        delete record;
        // Domains linked before the failure stay in the list and go with its head; only the head's
        // status tells that the list was cut short.
        if (domain->status != 0) {
            status = domain->status;
            delete domain;
            break;
        }
        // The caller already holds this object, so the first record must fill it instead of
        // becoming a separate node. From then on `last` is the tail, and file order is kept.
        if (last == nullptr) {
            takeOver(*domain);
            delete domain;
            last = this;
        } else {
            last->next = domain;
            last = domain;
        }
    }
    std::fclose(f);
}

J2ME_SEC_Domain::J2ME_SEC_Domain(J2ME_SEC_String& record, int mode)
{
    clear();
    if (mode == 0) {
        const int result = parseInitialRecord(record);
        // Result 4, no root certificate, is passed on because only buildName settles whether that
        // matters: an Untrusted domain needs no root and ends with 0, while any other type gets 4
        // again.
        status = (result == 0 || result == 4) ? buildName() : -1;
    } else if (mode == 2) {
        status = parseSavedRecord(record);
    } else {
        status = J2ME_VEXU_ERR_FAILED;
    }
}

J2ME_SEC_Domain::J2ME_SEC_Domain(int domainType, J2ME_SEC_RootCert* root)
{
    clear();
    type = domainType;
    // Ownership passes here even if the construction then fails: the destructor deletes the root
    // whatever status says.
    rootCert = root;
    permission = new J2ME_SEC_Permission(domainType);
    status = permission->status != 0 ? -1 : buildName();
}

J2ME_SEC_Domain::~J2ME_SEC_Domain()
{
    // The rest of the list goes one node at a time, not by recursion.
    J2ME_SEC_Domain* rest = next;
    next = nullptr;
    while (rest != nullptr) {
        J2ME_SEC_Domain* after = rest->next;
        // The node is cut off first; otherwise its own destructor would free the nodes behind it
        // and `after` would point to freed memory.
        rest->next = nullptr;
        delete rest;
        rest = after;
    }
    delete keyHash;
    delete permission;
    delete rootCert;
    delete name;
}

int J2ME_SEC_Domain::readRecord(FILE* f, J2ME_SEC_String*& record)
{
    // The lines are gathered in a buffer that grows by doubling and copied
    // into the record once: appending to the record line by line would copy
    // it whole for every line.
    QByteArray text;
    bool inRecord = false;
    QByteArray line;
    for (;;) {
        // Taken before the line is read, because only its content shows whether it belongs to the
        // next record and has to be given back by seeking here. The file must therefore be
        // seekable.
        const long at = std::ftell(f);
        if (!J2ME_SEC_ReadPolicyLine(f, line))
            break;
        const bool opensRecord = line.startsWith(kDomainWord);
        if (!inRecord) {
            // Whatever stands before the first domain line is skipped.
            if (!opensRecord)
                continue;
            inRecord = true;
        } else if (opensRecord) {
            // The next record's first line is left for the next call.
            std::fseek(f, at, SEEK_SET);
            break;
        }
        // A record as long as a string can hold is damage, not a policy.
        if (line.size() > std::numeric_limits<int>::max() - 1 - text.size()) {
            J2ME_SEC_StoreString(record, new J2ME_SEC_String());
            return 1;
        }
        text.append(line);
    }
    // If the file ended before a domain line was found, the text is empty and so is the record,
    // which the list constructor takes as the end of the list.
    auto* lines = new (std::nothrow) J2ME_SEC_String(text.constData(), static_cast<int>(text.size()));
    if (lines == nullptr || (lines->data == nullptr && !text.isEmpty())) {
        delete lines;
        J2ME_SEC_StoreString(record, new J2ME_SEC_String());
        return 1;
    }
    lines->setPos(0);
    J2ME_SEC_StoreString(record, lines);
    return 0;
}

int J2ME_SEC_Domain::parseInitialRecord(J2ME_SEC_String& record)
{
    record.setPos(0);
    J2ME_SEC_String* line = nullptr;
    record.readLine(line);
    if (!startsWith(line, kDomainWord)) {
        delete line;
        return 2;
    }
    J2ME_SEC_StoreString(name, restOf(line, static_cast<int>(std::strlen(kDomainWord))));
    if (record.atEnd()) {
        delete line;
        return 2;
    }
    record.readLine(line);
    if (!startsWith(line, kTypeWord)) {
        delete line;
        return 2;
    }
    type = static_cast<int>(decimalOf(line, static_cast<int>(std::strlen(kTypeWord))));
    // The search stops at the first root certificate line, at an empty line or at the end of the
    // record; other lines in between are passed over.
    while (!record.atEnd()) {
        record.readLine(line);
        if (line == nullptr || line->length == 0)
            break;
        if (startsWith(line, kRootCertWord)) {
            const int skip = static_cast<int>(std::strlen(kRootCertWord));
            delete rootCert;
            rootCert = new J2ME_SEC_RootCert(line->data + skip, line->length - skip, J2ME_SEC_Base64::TEXT);
            break;
        }
    }
    delete line;

    delete permission;
    // Made from the type alone and before the root is checked, so that a domain without a root,
    // such as Untrusted, has its permission set when 4 is returned.
    permission = new J2ME_SEC_Permission(type);
    if (permission->status != 0)
        return J2ME_VEXU_ERR_FAILED;
    return rootCert != nullptr ? 0 : 4;
}

int J2ME_SEC_Domain::parseSavedRecord(J2ME_SEC_String& record)
{
    record.setPos(0);
    J2ME_SEC_String* line = nullptr;
    for (int n = 1; !record.atEnd(); ++n) {
        record.readLine(line);
        if (line == nullptr || line->length == 0)
            break;
        switch (n) {
        case 1:
            J2ME_SEC_StoreString(name, restOf(line, static_cast<int>(std::strlen(kDomainWord))));
            break;
        case 2:
            type = static_cast<int>(decimalOf(line, 0));
            break;
        case 3:
            state = static_cast<int>(decimalOf(line, 0));
            break;
        case 4:
            delete permission;
            permission = new J2ME_SEC_Permission(*line, 2);
            break;
        default:
            if (type == J2ME_SEC_DOMAIN_UNTRUSTED)
                break;
            if (n == 5) {
                delete rootCert;
                rootCert = new J2ME_SEC_RootCert(line->data, line->length, J2ME_SEC_Base64::TEXT);
            } else if (n == 6) {
                auto* hash = new J2ME_SEC_Base64(*line, J2ME_SEC_Base64::TEXT);
                // keyHash holds the raw bytes, the file their Base64 form. If decoding fails,
                // keyHash stays as it was, which in a fresh domain is null, and getKeyHash then
                // returns -1.
                if (hash->convert() == 0)
                    J2ME_SEC_StoreString(keyHash, new J2ME_SEC_String(hash->data, hash->length));
                delete hash;
            } else if (n == 7) {
                validFrom = decimalOf(line, 0);
            } else if (n == 8) {
                validTo = decimalOf(line, 0);
            }
            break;
        }
    }
    delete line;
    return 0;
}

int J2ME_SEC_Domain::buildName()
{
    // Needs no certificate: the fixed name replaces the one from the record, and dates and key
    // hash are left untouched.
    if (type == J2ME_SEC_DOMAIN_UNTRUSTED) {
        state = 1;
        J2ME_SEC_StoreString(name, new J2ME_SEC_String(typeNames[J2ME_SEC_DOMAIN_UNTRUSTED],
                                                       static_cast<int>(std::strlen(typeNames[J2ME_SEC_DOMAIN_UNTRUSTED]))));
        return 0;
    }
    if (rootCert == nullptr)
        return 4;
    state = rootCert->isValid(0) == 0 ? 1 : 2;
    const int parsed = rootCert->ensureParsed();
    // Result 2 is let through at this point, but a root that yields no key hash still fails below.
    if (parsed != 0 && parsed != 2)
        return J2ME_VEXU_ERR_FAILED;
    unsigned long notBefore = 0;
    unsigned long notAfter = 0;
    // Unreadable dates are no failure; validFrom and validTo then keep their values, 0 in a fresh
    // domain.
    if (rootCert->getValidityDates(notBefore, notAfter) == 0) {
        validFrom = static_cast<long>(notBefore);
        validTo = static_cast<long>(notAfter);
    }
    J2ME_SEC_String* hash = nullptr;
    if (rootCert->getKeyHash(hash) != 0 || hash == nullptr) {
        delete hash;
        return J2ME_VEXU_ERR_FAILED;
    }
    J2ME_SEC_StoreString(keyHash, hash);

    const QByteArray text = rootCert->getSubjectSummary();
    // Stored last, so a rooted domain that fails earlier still carries the name from its record.
    J2ME_SEC_StoreString(name, new J2ME_SEC_String(text.constData(), static_cast<int>(text.size())));
    return 0;
}

int J2ME_SEC_Domain::writeRecord(FILE* f)
{
    if (permission == nullptr || permission->record == nullptr)
        return 2;
    // The record is made whole before anything is written, so that a domain
    // that cannot be saved leaves no half record behind.
    QByteArray out = kDomainWord + J2ME_SEC_StringBytes(name) + '\n';
    out += QByteArray::number(type) + '\n';
    out += QByteArray::number(state) + '\n';
    char levels[kSavedLevels];
    // Both sets share one block so that they fit on one line: getPerm fills bytes 0 to 52 and
    // getDefault bytes 53 to 105. Swapping the halves would break the reading of saved files.
    permission->getPerm(levels);
    permission->getDefault(levels + J2ME_SEC_Permission::numPermission);
    J2ME_SEC_Base64 encoded(levels, kSavedLevels, J2ME_SEC_Base64::RAW);
    if (encoded.encode() != 0 || encoded.data == nullptr)
        return 2;
    out += J2ME_SEC_StringBytes(&encoded) + '\n';
    if (type != J2ME_SEC_DOMAIN_UNTRUSTED) {
        if (rootCert == nullptr || keyHash == nullptr)
            return 4;
        const QByteArray certText = base64Of(*rootCert);
        // Encodes a copy, since keyHash itself must stay raw for getKeyHash and for the next save.
        J2ME_SEC_Base64 hash(*keyHash, J2ME_SEC_Base64::RAW);
        if (certText.isEmpty() || hash.encode() != 0 || hash.data == nullptr)
            return 2;
        out += certText + '\n';
        out += J2ME_SEC_StringBytes(&hash) + '\n';
        out += QByteArray::number(static_cast<qlonglong>(validFrom)) + '\n';
        out += QByteArray::number(static_cast<qlonglong>(validTo)) + '\n';
    }
    // This empty line is where parseSavedRecord stops.
    out += '\n';
    if (std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), f) != static_cast<size_t>(out.size()))
        return 1;
    return 0;
}

int J2ME_SEC_Domain::getStatus()
{
    if (rootCert == nullptr) {
        SEC_LOG(VEXU_LOG_ERROR, "error, root cert not exist!\n");
        return 2;
    }
    return rootCert->status;
}

int J2ME_SEC_Domain::setStatus(int value)
{
    if (rootCert == nullptr) {
        SEC_LOG(VEXU_LOG_ERROR, "root cert of domain is not exist\n");
        return J2ME_VEXU_ERR_FAILED;
    }
    // The flag lives on the root object in memory; writeRecord has no line for it.
    rootCert->status = value;
    return 0;
}

int J2ME_SEC_Domain::getKeyHash(J2ME_SEC_String*& out)
{
    if (keyHash == nullptr)
        return J2ME_VEXU_ERR_FAILED;
    J2ME_SEC_StoreString(out, new J2ME_SEC_String(*keyHash));
    return 0;
}

int J2ME_SEC_Domain::getRootCert(J2ME_SEC_RootCert*& out)
{
    if (rootCert == nullptr)
        return 4;
    // The cast picks the constructor that takes a plain certificate; the enabled status is then
    // copied by hand.
    auto* copy = new J2ME_SEC_RootCert(static_cast<const J2ME_SEC_Certificate&>(*rootCert));
    copy->status = rootCert->status;
    // A caller may pass the domain's own pointer as `out`; deleting it then would destroy the root
    // this domain still owns.
    if (out != rootCert)
        delete out;
    out = copy;
    return 0;
}
