/*
 * Scans names and signatures byte by byte, without copying them unless a message is needed.
 * CFFC_skipName decodes one character at a time and stops at the first that does not fit;
 * CFFC_skipFieldSignature uses it for the class name inside an object type. The check functions
 * accept a string only when the skip stops exactly at its end, so trailing bytes make it illegal.
 * A failed check goes through CFFC_formatError, which jumps out, so a caller that gets control
 * back has a legal string.
 */
#include "cffc/CFFC_Names.h"

#include "cffc/CFFC_UnicodeTable.h"

#include <cstring>

namespace {

// Names in messages are cut to 99 bytes.
enum { kNameCopySize = 100 };

// Cannot collide with a decoded character: the longest form read here carries 16 bits, so the
// highest result is 0xFFFF.
const unsigned kMalformed = 0xFFFFFFFFu;

bool isTrailing(u8 b) { return (b & 0xC0) == 0x80; }

// Decodes the character at p (n bytes left, n > 0) and sets its size. A bad
// lead byte, a bad trailing byte or a form running past the end gives
// kMalformed, which no rule accepts.
unsigned decode(const u8* p, int n, int& size)
{
    const u8 b = p[0];
    size = 1;
    if (b < 0x80)
        return b;
    switch (b >> 4) {
    case 0xC:
    case 0xD:
        if (n < 2 || !isTrailing(p[1]))
            return kMalformed;
        size = 2;
        // Five bits from the lead byte, six from the trailing one: C3 A9 gives (3 << 6) | 0x29 =
        // 0xE9.
        return (unsigned(b & 0x1F) << 6) | (p[1] & 0x3F);
    case 0xE:
        if (n < 3 || !isTrailing(p[1]) || !isTrailing(p[2]))
            return kMalformed;
        size = 3;
        return (unsigned(b & 0x0F) << 12) | (unsigned(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    // Lead nibbles 8 to B are stray trailing bytes and F would start a four-byte form; both are
    // refused.
    default:
        return kMalformed;
    }
}

bool isAsciiLetter(unsigned c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '$' || c == '_'; }
bool isAsciiDigit(unsigned c) { return c >= '0' && c <= '9'; }

const char* kindWord(CFFC_NAME_KIND_T kind)
{
    switch (kind) {
    case CFFC_NAME_CLASS: return "Class";
    case CFFC_NAME_FIELD: return "Field";
    case CFFC_NAME_METHOD: return "Method";
    case CFFC_NAME_VARIABLE: return "Variable";
    }
    return "";
}

bool equals(const u8* bytes, int length, const char* text)
{
    return size_t(length) == std::strlen(text) && std::memcmp(bytes, text, size_t(length)) == 0;
}

[[noreturn]] void signatureError(CFFC_STATE_T* state, const char* format, const u8* nameUtf8, const u8* sigUtf8)
{
    char name[kNameCopySize];
    char sig[kNameCopySize];
    CFFC_copyUtf8(name, sizeof name, nameUtf8);
    CFFC_copyUtf8(sig, sizeof sig, sigUtf8);
    CFFC_formatError(state, format, name, sig);
}

} // namespace

const u8* CFFC_skipName(const u8* name, bool slashOkay, int length)
{
    const u8* p = name;
    const u8* end = name + length;
    bool first = true;
    bool lastWasSlash = false;
    while (p < end) {
        int size = 1;
        const unsigned c = decode(p, int(end - p), size);
        bool accepted;
        if (c < 0x80) {
            if (isAsciiLetter(c)) {
                accepted = true;
            } else if (isAsciiDigit(c)) {
                // A digit may follow but not open a name: "a1" is read whole, "1a" gives null.
                accepted = !first;
            } else if (c == '/' && slashOkay && !first) {
                // An empty part between slashes spoils the whole name, so "a//b" gives null and
                // not the position of the second slash.
                if (lastWasSlash)
                    return nullptr;
                accepted = true;
            } else {
                accepted = false;
            }
        } else if (c == kMalformed) {
            accepted = false;
        } else {
            const int cls = CFFC_unicodeClass(c);
            // A start character fits anywhere; one that is only a part character needs another
            // before it.
            accepted = (cls & CFFC_UNICODE_START) || ((cls & CFFC_UNICODE_PART) && !first);
        }
        // Stopping is not yet an error: for "a.Game;" with slashes allowed the result points at
        // the '.', and the caller decides whether that byte may stand there.
        if (!accepted)
            return first ? nullptr : p;
        first = false;
        lastWasSlash = c == '/';
        p += size;
    }
    return first ? nullptr : p;
}

const u8* CFFC_skipFieldSignature(const u8* sig, bool voidOkay, int length)
{
    const u8* p = sig;
    const u8* end = sig + length;
    while (p < end) {
        switch (*p) {
        case 'B': case 'C': case 'D': case 'F': case 'I': case 'J': case 'S': case 'Z':
            return p + 1;
        case 'V':
            return voidOkay ? p + 1 : nullptr;
        case 'L': {
            // The length leaves out the 'L', so the name scan ends at the same limit as this one.
            const u8* q = CFFC_skipName(p + 1, true, int(end - p - 1));
            // The limit is tested before *q is read, because a name without its ';' can run up to
            // the end.
            if (!q || q == p + 1 || q >= end || *q != ';')
                return nullptr;
            return q + 1;
        }
        case '[':
            if (p + 1 >= end)
                return nullptr;
            // Void has no arrays: once a '[' is read, "[V" is refused even where a plain "V" would
            // pass. The loop then reads the element type, so "[[I" takes three bytes.
            voidOkay = false;
            ++p;
            break;
        default:
            return nullptr;
        }
    }
    return nullptr;
}

void CFFC_checkName(CFFC_STATE_T* state, const u8* utf8, CFFC_NAME_KIND_T kind)
{
    const int length = CFFC_utf8Length(utf8);
    const u8* p = CFFC_utf8Bytes(utf8);
    bool legal;
    // Must come first, since the later branches read p[0].
    if (length == 0) {
        legal = false;
    } else if (p[0] == '<') {
        // Angle brackets are not identifier characters, so these two method names are matched
        // whole before the general scan could refuse them.
        legal = kind == CFFC_NAME_METHOD && (equals(p, length, "<init>") || equals(p, length, "<clinit>"));
    } else if (kind == CFFC_NAME_CLASS && p[0] == '[') {
        // A class entry may name an array type, which is written as a signature, such as "[I", and
        // not as a plain name.
        legal = CFFC_skipFieldSignature(p, false, length) == p + length;
    } else {
        legal = CFFC_skipName(p, kind == CFFC_NAME_CLASS, length) == p + length;
    }
    if (!legal) {
        char name[kNameCopySize];
        CFFC_copyUtf8(name, sizeof name, utf8);
        CFFC_formatError(state, "Illegal %s name \"%s\"", kindWord(kind), name);
    }
}

void CFFC_checkFieldSignature(CFFC_STATE_T* state, const u8* nameUtf8, const u8* sigUtf8)
{
    const int length = CFFC_utf8Length(sigUtf8);
    const u8* p = CFFC_utf8Bytes(sigUtf8);
    if (CFFC_skipFieldSignature(p, false, length) != p + length)
        signatureError(state, "Field \"%s\" has illegal signature \"%s\"", nameUtf8, sigUtf8);
}

int CFFC_checkMethodSignature(CFFC_STATE_T* state, const u8* nameUtf8, const u8* sigUtf8)
{
    const int length = CFFC_utf8Length(sigUtf8);
    const u8* p = CFFC_utf8Bytes(sigUtf8);
    const u8* end = p + length;
    // Methods whose name starts with '<' must return void, which is tested below.
    const bool special = CFFC_utf8Length(nameUtf8) > 0 && CFFC_utf8Bytes(nameUtf8)[0] == '<';
    if (length > 0 && *p == '(') {
        int slots = 0;
        ++p;
        while (p < end) {
            const u8* q = CFFC_skipFieldSignature(p, false, int(end - p));
            if (q) {
                // Only the first byte counts: "J" takes two slots, but "[J" is a reference and
                // takes one.
                slots += (*p == 'D' || *p == 'J') ? 2 : 1;
                p = q;
                continue;
            }
            if (*p != ')')
                break;
            ++p;
            // "(IJ)V" arrives here with 1 + 2 = 3 slots. An empty return type fails too, as the
            // skip gives null for no bytes.
            const bool returnOk = special
                ? (end - p == 1 && *p == 'V')
                : CFFC_skipFieldSignature(p, true, int(end - p)) == end;
            if (returnOk)
                return slots;
            break;
        }
    }
    // Reached by each failure above: no '(', a bad argument type, no ')' or a bad return type.
    signatureError(state, "Method \"%s\" has illegal signature \"%s\"", nameUtf8, sigUtf8);
}
