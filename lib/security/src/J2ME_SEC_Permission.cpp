/*
 * Builds, copies and stores a set of 53 permission levels held in one 160-byte record. Each
 * constructor here calls initiate first, which allocates the record and points dflt and curr into
 * it. A definition then fills the permission and default levels through parse, decode or a copy
 * from a domain's set, and the current levels start as a copy of the defaults. save scrambles the
 * record in place, adds the checksum and writes it, so it belongs at the end of the object's use.
 */
#include "J2ME_SEC_Permission.h"

#include "J2ME_SEC_Base64.h"
#include "J2ME_SEC_Secrets.h"
#include "J2ME_SEC_String.h"
#include "platform/J2ME_VEXU_NewFile.h"
#include "platform/J2ME_VEXU_Results.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Record = J2ME_SEC_PERMISSION_RECORD_T;

constexpr int kRecordSize = sizeof(Record);
// Bytes 0..158: everything but the checksum; what copies and the scramble cover.
constexpr int kBodySize = offsetof(Record, checksum);
// Bytes 0..105: what a definition gives (permission and default levels).
constexpr int kDefinitionSize = offsetof(Record, curr);
// Three runs of 53 bytes, then the checksum at 159. The record is stored as it lies in memory, so
// a shifted field would change the file format.
static_assert(offsetof(Record, dflt) == 53 && offsetof(Record, curr) == 106 && kBodySize == 159,
              "the stored record layout");

// Compares a prefix only, so what follows the word is not looked at. A text shorter than the word
// gives false before memcmp could read past its end.
bool startsWith(const QByteArray& text, int from, const char* word)
{
    const int n = static_cast<int>(std::strlen(word));
    return from >= 0 && text.size() - from >= n && std::memcmp(text.constData() + from, word, n) == 0;
}

// The level whose word starts the text at from, tried in the order the
// definitions have always been read; NEVER when none does.
unsigned char levelAt(const QByteArray& text, int from)
{
    if (startsWith(text, from, J2ME_SEC_Permission::allow))
        return J2ME_SEC_Permission::ALLOW;
    if (startsWith(text, from, J2ME_SEC_Permission::blanket))
        return J2ME_SEC_Permission::BLANKET;
    if (startsWith(text, from, J2ME_SEC_Permission::session))
        return J2ME_SEC_Permission::SESSION;
    if (startsWith(text, from, J2ME_SEC_Permission::oneshot))
        return J2ME_SEC_Permission::ONE_SHOT;
    return J2ME_SEC_Permission::NEVER;
}

int permissionIndex(const QByteArray& name)
{
    for (int i = 0; i < J2ME_SEC_Permission::numPermission; ++i) {
        if (name == J2ME_SEC_Permission::names[i])
            return i;
    }
    return -1;
}

enum LineResult { LINE_DONE, LINE_END, LINE_BAD };

// One definition line, "level: name, name (default)".
LineResult parseLine(const QByteArray& line, unsigned char* perm, unsigned char* dflt)
{
    const int colonAt = line.indexOf(J2ME_SEC_Permission::colon);
    // A line without a colon ends the definition quietly; a line with one but no known level is an
    // error.
    if (colonAt < 0)
        return LINE_END;

    unsigned char defaultLevel = J2ME_SEC_Permission::NEVER;
    const int open = line.indexOf(J2ME_SEC_Permission::leftbrace);
    if (open >= 0) {
        if (line.indexOf(J2ME_SEC_Permission::rightbrace) < 0)
            return LINE_BAD;
        defaultLevel = levelAt(line, open + 1);
    }
    const unsigned char level = levelAt(line, 0);
    if (level == J2ME_SEC_Permission::NEVER)
        return LINE_BAD;
    // A default that is absent or no known word, "(no)" included, takes the line's level. For
    // known names X and Y, "blanket: X, Y, (oneshot)" gives both level 0x04 and default 0x10;
    // without the last item both values are 0x04.
    if (defaultLevel == J2ME_SEC_Permission::NEVER)
        defaultLevel = level;

    const int commaLen = static_cast<int>(std::strlen(J2ME_SEC_Permission::comma));
    int start = colonAt + static_cast<int>(std::strlen(J2ME_SEC_Permission::colon));
    for (;;) {
        const int end = line.indexOf(J2ME_SEC_Permission::comma, start);
        // Names nobody knows (and a trailing "(default)" item) are skipped.
        const int index = permissionIndex(line.mid(start, end < 0 ? -1 : end - start));
        if (index >= 0) {
            // A name given again on a later line takes that line's levels.
            perm[index] = level;
            dflt[index] = defaultLevel;
        }
        if (end < 0)
            break;
        start = end + commaLen;
    }
    return LINE_DONE;
}

}  // namespace

J2ME_SEC_Permission::J2ME_SEC_Permission()
{
    initiate();
}

J2ME_SEC_Permission::J2ME_SEC_Permission(const J2ME_SEC_Permission& domainSet, const char* selector)
{
    if (initiate() != 0)
        return;
    if (!domainSet.record || !selector) {
        status = J2ME_VEXU_ERR_FAILED;
        return;
    }
    // Only the definition part is copied; the domain's current levels stay behind, and the suite's
    // own are set from the defaults at the end.
    std::memcpy(record, domainSet.record, kDefinitionSize);
    for (int i = 0; i < numPermission; ++i) {
        if (selector[i] == 0) {
            record[i] = NEVER;
            dflt[i] = NEVER;
        } else if (record[i] == NEVER && selector[i] == 1) {
            // A required permission the domain does not grant: the suite is refused.
            status = 1;
            return;
        }
    }
    std::memcpy(curr, dflt, numPermission);
}

J2ME_SEC_Permission::J2ME_SEC_Permission(J2ME_SEC_String& text, int mode)
{
    if (initiate() != 0)
        return;
    text.setPos(0);
    if (mode == 2) {
        decode(text);
    } else if (mode == 0) {
        // A bad line leaves what the lines before it gave; the set stays usable.
        parse(text);
    } else {
        status = J2ME_VEXU_ERR_FAILED;
        return;
    }
    std::memcpy(curr, dflt, numPermission);
}

// The new status reports only this object's allocation; the source's status is not carried over.
J2ME_SEC_Permission::J2ME_SEC_Permission(const J2ME_SEC_Permission& other)
{
    if (initiate() != 0)
        return;
    if (other.record)
        std::memcpy(record, other.record, kBodySize);
}

J2ME_SEC_Permission::~J2ME_SEC_Permission()
{
    delete[] record;
}

J2ME_SEC_Permission& J2ME_SEC_Permission::operator=(const J2ME_SEC_Permission& other)
{
    // The bytes are copied, not the pointers: each object owns its record, and dflt and curr keep
    // pointing into their own.
    if (this != &other && record && other.record)
        std::memcpy(record, other.record, kBodySize);
    return *this;
}

// Does not free a record already held, so it is for one call per object. dflt and curr point
// inside the record and are not deleted themselves.
int J2ME_SEC_Permission::initiate()
{
    status = 0;
    record = new (std::nothrow) unsigned char[kRecordSize];
    if (!record) {
        dflt = nullptr;
        curr = nullptr;
        status = J2ME_VEXU_ERR_FAILED;
        return J2ME_VEXU_ERR_FAILED;
    }
    std::memset(record, 0, kRecordSize);
    dflt = record + offsetof(Record, dflt);
    curr = record + offsetof(Record, curr);
    return 0;
}

int J2ME_SEC_Permission::getPerm(char* out) const
{
    if (!record || !out)
        return J2ME_VEXU_ERR_FAILED;
    std::memcpy(out, record, numPermission);
    return 0;
}

int J2ME_SEC_Permission::getDefault(char* out) const
{
    // The current levels: what the suite holds now, which callers store.
    if (!curr || !out)
        return J2ME_VEXU_ERR_FAILED;
    std::memcpy(out, curr, numPermission);
    return 0;
}

int J2ME_SEC_Permission::parse(J2ME_SEC_String& text)
{
    if (!record)
        return J2ME_VEXU_ERR_FAILED;
    int result = 0;
    J2ME_SEC_String* line = nullptr;
    while (!text.atEnd()) {
        text.readLine(line);
        if (!line)
            break;
        // fromRawData does not copy: bytes borrows the line's buffer and must not outlive this
        // pass of the loop.
        const QByteArray bytes =
            QByteArray::fromRawData(reinterpret_cast<const char*>(line->data), line->data ? line->length : 0);
        const LineResult r = parseLine(bytes, record, dflt);
        if (r == LINE_BAD)
            result = J2ME_VEXU_ERR_FAILED;
        if (r != LINE_DONE)
            break;
    }
    delete line;
    return result;
}

int J2ME_SEC_Permission::decode(const J2ME_SEC_String& text)
{
    if (!record)
        return J2ME_VEXU_ERR_FAILED;
    // Text that is not Base64, or decodes short, leaves the rest ungranted.
    std::memset(record, 0, kDefinitionSize);
    J2ME_SEC_Base64 raw(text, 1);
    if (raw.convert() == 0 && raw.data) {
        // Decoded bytes beyond 106 are ignored; 60 decoded bytes would fill the 53 permission
        // levels and the first 7 defaults.
        const int n = raw.length < kDefinitionSize ? raw.length : kDefinitionSize;
        if (n > 0)
            std::memcpy(record, raw.data, n);
    }
    return 0;
}

int J2ME_SEC_Permission::doDisguise(int mode)
{
    if (mode != 0 || !record)
        return 0;
    const QByteArray key = J2ME_SEC_GetSecret(J2ME_SEC_SECRET_PERMISSION_SCRAMBLE_KEY);
    // The modulo below needs a key of at least one byte.
    if (key.isEmpty())
        return 0;
    for (int i = 0; i < kBodySize; ++i)
        record[i] ^= static_cast<unsigned char>(key.at(i % key.size()));
    return 0;
}

int J2ME_SEC_Permission::doChecksum()
{
    if (!record)
        return 0;
    unsigned char sum = 0;
    for (int i = 0; i < kBodySize; ++i)
        sum ^= record[i];
    // This is byte 159. XORing all 160 bytes afterwards gives the mask back, since the sum cancels
    // itself.
    record[kBodySize] = sum ^ J2ME_SEC_GetSecretByte(J2ME_SEC_SECRET_PERMISSION_CHECKSUM_MASK);
    return 0;
}

int J2ME_SEC_Permission::save(const char* path)
{
    if (!record || !path)
        return J2ME_VEXU_ERR_FAILED;
    // Written under a new name and renamed into place: a link at `path` is
    // replaced, not written through, and a failed write keeps the old record.
    J2ME_VEXU_NewFile file(QFile::decodeName(path), 0600);
    if (!file.isOpen())
        return J2ME_VEXU_ERR_FAILED;
    // Scramble first, because the checksum covers the scrambled bytes. A second save on the same
    // object would XOR the key out again and write plain levels.
    doDisguise(0);
    doChecksum();
    const bool written = file.write(reinterpret_cast<const char*>(record), kRecordSize);
    return written && file.commit(false) == 0 ? 0 : J2ME_VEXU_ERR_FAILED;
}
