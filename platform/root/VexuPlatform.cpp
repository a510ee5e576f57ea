#include "VexuPlatform.h"

#include "LargeMemory.h"
#include "StateFile.h"
#include "StateSpelling.h"

#include "aplog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VexuPlatform {

QString root()
{
    const char* value = std::getenv("VEXU_PLATFORM_ROOT");
    if (value == nullptr || *value == '\0')
        return QString();
    QString r = QString::fromLocal8Bit(value);
    while (r.size() > 1 && r.endsWith('/'))
        r.chop(1);
    return r == "/" ? QString() : r;
}

QString path(const QString& absolute)
{
    if (!absolute.startsWith('/'))
        return absolute;
    const QString r = root();
    return r.isEmpty() ? absolute : r + absolute;
}

QByteArray pathBytes(const char* absolute)
{
    return path(QString::fromLocal8Bit(absolute)).toLocal8Bit();
}

QString stateFile(const QString& component)
{
    return path("/etc/" + component + ".ini");
}

namespace {

using StateSpelling::appendKey;
using StateSpelling::appendValue;
using StateSpelling::unescapedKey;
using StateSpelling::unescapedValue;

// One key of a component and its value, in 32-bit offsets and indexes (a
// state file is far below 2 GB; a larger one is not read) so that a store of
// many keys is a small table. The key is held in one of two forms: for a key
// of the writer's own spelling (ASCII letters, digits, "_", "-", "." and "\"
// for "/"), a view of its bytes in the component's text, `keyAt` and
// `keyLength`, after the name of section `key` (an index into the
// component's sections, each "" or "<name>/"); otherwise decoded, `key`
// indexing the component's decoded keys and `keyAt` -1. A store of many keys
// then costs no decoded text a key to read.
// `line` and `lineLength` locate the key's line (without its line end) in the
// component's text when the line is exactly what the writer makes of the key
// and value: a write copies it instead of spelling it again. `line` is -1
// otherwise; a viewed key's line begins with the key.
struct Entry {
    qint32 keyAt = -1;
    qint32 keyLength = 0;
    qint32 key = -1;
    qint32 line = -1;
    qint32 lineLength = 0;
    // A plain text not decoded yet: where it is in the component's text;
    // -1 once decoded into `value`, an index into the component's decoded
    // values (-1: a null value, which removes the key).
    qint32 valueAt = -1;
    qint32 valueLength = 0;
    qint32 value = -1;

    bool viewed() const { return keyAt >= 0; }
};

constexpr qsizetype kMaxStateFile = std::numeric_limits<qint32>::max();
// Lines spelled by one write, past which the next call reads the file again.
constexpr int kSpelledBeforeReading = 1024;

// In key order, each key once.
using Entries = std::vector<Entry, LargeAllocator<Entry>>;

struct TextSpan {
    qint32 at = -1;
    qint32 length = 0;
};

// A component's kept state: a sorted table, not a tree, so that a store of
// many keys costs one small entry a key to read and a copy of its unchanged
// lines to write.
struct Component {
    bool loaded = false;
    FileIdentity identity;
    // The file's bytes as read, a view of `memory`; a write leaves it so (the
    // entries keep their places in it, the values it changed decoded).
    QByteArray text;
    std::shared_ptr<const LargeText> memory;
    Entries entries;
    std::vector<QString> sections;  // of the viewed keys
    // Where each section's name stands in `text`, between "[" and "]" of a
    // header of the writer's own spelling; `at` -1 otherwise. A write copies
    // the name instead of spelling it: a store has a section for each entry.
    std::vector<TextSpan> sectionNames;
    std::vector<QString> keys;      // the decoded keys
    std::vector<QVariant> values;   // the decoded values
    quint64 generation = 0;

    void clear()
    {
        text.clear();
        memory.reset();
        entries.clear();
        sections.clear();
        sectionNames.clear();
        keys.clear();
        values.clear();
    }
    qint32 addKey(const QString& k)
    {
        keys.push_back(k);
        return static_cast<qint32>(keys.size() - 1);
    }
    qint32 addValue(const QVariant& v)
    {
        if (!v.isValid())
            return -1;
        values.push_back(v);
        return static_cast<qint32>(values.size() - 1);
    }
};

// The entry's value, decoded from the text at its first use: most keys of a
// large store are never asked for in one process.
QVariant valueOf(Entry& entry, Component& c)
{
    if (entry.valueAt >= 0) {
        // An empty text reads as the null text, as the checked reader gives it.
        entry.value = c.addValue(entry.valueLength == 0
                                     ? QString()
                                     : QString::fromUtf8(c.text.constData() + entry.valueAt, entry.valueLength));
        entry.valueAt = -1;
    }
    return entry.value >= 0 ? c.values[static_cast<size_t>(entry.value)] : QVariant();
}

// A line that removes its key (a null value such as "@Invalid()").
bool removes(const Entry& entry)
{
    return entry.valueAt < 0 && entry.value < 0;
}

// A key as a decoded head (a section's name, or the whole decoded key)
// followed by a tail of bytes in the writer's spelling ("\" for "/").
struct KeyRef {
    QStringView head;
    const char* tail = nullptr;
    qsizetype tailLength = 0;

    qsizetype size() const { return head.size() + tailLength; }
    char16_t at(qsizetype i) const
    {
        return i < head.size() ? head[i].unicode() : spelled(tail[i - head.size()]);
    }
    static char16_t spelled(char c) { return c == '\\' ? u'/' : char16_t(static_cast<unsigned char>(c)); }
};

KeyRef refOf(const Entry& e, const Component& c)
{
    if (!e.viewed())
        return KeyRef{QStringView(c.keys[static_cast<size_t>(e.key)])};
    return KeyRef{QStringView(c.sections[static_cast<size_t>(e.key)]), c.text.constData() + e.keyAt, e.keyLength};
}

// Where the first `n` bytes of `a` and `b` first differ; `n` when they do not.
// Eight bytes at a time: keys of one store share long beginnings.
qsizetype firstDifference(const char* a, const char* b, qsizetype n)
{
    qsizetype i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; i + 8 <= n; i += 8) {
        quint64 x = 0, y = 0;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            return i + __builtin_ctzll(x ^ y) / 8;  // the lowest byte is the first
    }
#endif
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// <0, 0 or >0 as QString's order of the decoded keys (UTF-16 code units).
int compareKeys(const KeyRef& a, const KeyRef& b)
{
    // One section's name is one text: most pairs need no comparison of it.
    if (a.head.size() == b.head.size() && (a.head.data() == b.head.data() || a.head == b.head)) {
        if (a.tailLength == 0 || b.tailLength == 0)
            return int(a.tailLength > 0) - int(b.tailLength > 0);
        // Two tails of one section (the common case): their first different
        // byte decides; the spelling keeps the order of the bytes but "\".
        const qsizetype n = std::min(a.tailLength, b.tailLength);
        const qsizetype d = firstDifference(a.tail, b.tail, n);
        if (d == n)
            return a.tailLength < b.tailLength ? -1 : (a.tailLength > b.tailLength ? 1 : 0);
        return int(KeyRef::spelled(a.tail[d])) - int(KeyRef::spelled(b.tail[d]));
    }
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i), y = b.at(i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Whether `next` comes after `prev` in key order. Two viewed keys of one
// section (most lines of a store, one after another) compare by their
// tails' bytes right here.
inline bool inOrder(const Entry& prev, const Entry& next, const Component& c)
{
    if (prev.viewed() && next.viewed() && prev.key == next.key && prev.keyLength > 0 && next.keyLength > 0) {
        const char* a = c.text.constData() + prev.keyAt;
        const char* b = c.text.constData() + next.keyAt;
        const qsizetype n = std::min(prev.keyLength, next.keyLength);
        const qsizetype d = firstDifference(a, b, n);
        return d < n ? KeyRef::spelled(a[d]) < KeyRef::spelled(b[d]) : prev.keyLength < next.keyLength;
    }
    return compareKeys(refOf(prev, c), refOf(next, c)) < 0;
}

bool startsWith(const KeyRef& key, QStringView prefix)
{
    if (key.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (key.at(i) != prefix[i].unicode())
            return false;
    return true;
}

QString keyText(const KeyRef& key)
{
    if (key.tailLength == 0)
        return key.head.toString();
    QString text;
    text.resize(key.size());
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    out = std::copy_n(reinterpret_cast<const char16_t*>(key.head.utf16()), key.head.size(), out);
    for (qsizetype i = 0; i < key.tailLength; ++i)
        out[i] = KeyRef::spelled(key.tail[i]);
    return text;
}

// Whether the key's last component ("a/b/<name>") is one of `names`;
// `bytes` holds them as asciiNames gives them, to test a viewed key without
// making a text.
bool lastComponentIs(const KeyRef& key, const QStringList& names, const std::vector<QByteArray>& bytes)
{
    if (key.tail == nullptr)
        return names.contains(key.head.mid(key.head.lastIndexOf(QLatin1Char('/')) + 1));
    // A viewed key: its head is a section's name, empty or ending in "/".
    const char* const end = key.tail + key.tailLength;
    const char* p = end;
    while (p > key.tail && p[-1] != '\\')
        --p;
    const size_t n = static_cast<size_t>(end - p);
    for (const QByteArray& name : bytes) {
        if (static_cast<size_t>(name.size()) == n && std::memcmp(name.constData(), p, n) == 0)
            return true;
    }
    return false;
}

Entries::iterator lowerBound(Component& c, QStringView key)
{
    return std::lower_bound(c.entries.begin(), c.entries.end(), key, [&c](const Entry& e, QStringView k) {
        return compareKeys(refOf(e, c), KeyRef{k}) < 0;
    });
}

Entry* find(Component& c, const QString& key)
{
    const auto it = lowerBound(c, key);
    return it != c.entries.end() && compareKeys(refOf(*it, c), KeyRef{key}) == 0 ? &*it : nullptr;
}

std::atomic<quint64> g_generations{0};

// A component's state and the lock that guards it: one component's read of
// a large file keeps no other component's readers waiting.
struct Slot {
    std::mutex mutex;
    Component component;
};

// Keyed by the file's path, so that each platform root keeps its own. Never
// destroyed, and no slot is ever removed: a slot is used outside the lock of
// the table, and freeing a large store node by node at exit only costs time.
std::mutex g_slotsMutex;
std::unordered_map<QString, std::unique_ptr<Slot>>& slotTable()
{
    static auto* s = new std::unordered_map<QString, std::unique_ptr<Slot>>;
    return *s;
}

Slot& slotOf(const QString& file)
{
    std::lock_guard<std::mutex> lock(g_slotsMutex);
    std::unique_ptr<Slot>& slot = slotTable()[file];
    if (slot == nullptr)
        slot = std::make_unique<Slot>();
    return *slot;
}

// The value as a read of the written file gives it back: a list of two or
// more texts stays a list, one item is its text, everything else its text;
// null for a removal.
QVariant normalised(const QVariant& value)
{
    if (!value.isValid())
        return QVariant();
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
        const QStringList list = value.toStringList();
        if (list.isEmpty())
            return QVariant();
        if (list.size() == 1)
            return list.first();
        return list;
    }
    return value.toString();
}

// The fast forms of a key and a value, for the lines this file's writer
// makes; anything else (an escape, a list, a typed text, a character above
// ASCII in a key) goes to the checked readers of StateSpelling.h, which read
// every form. False when the text is not of the fast form.

// How a key is spelled: with an escape ("%") or a byte above ASCII, for the
// checked reader; plain ASCII with "\" for "/"; or only in characters the
// writer leaves as they are (letters, digits, "_", "-", "." and "\").
enum class KeySpelling { Escaped, Plain, Writers };

// Each byte's class, a bit each, so that a key is classed by or-ing its
// bytes' classes: 0 for a character the writer leaves as it is.
constexpr unsigned char kOtherAscii = 1;
constexpr unsigned char kEscaping = 2;  // "%" or above ASCII
constexpr unsigned char kEscapedInText = 4;  // what the writer escapes in a text: not printable ASCII, '"', "\\"
constexpr unsigned char kInWritersKey = 8;   // what the writer leaves as it is in a line's key (no "\\")

struct ByteClasses {
    unsigned char of[256] = {};
    constexpr ByteClasses()
    {
        for (int c = 0; c < 256; ++c) {
            const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                              c == '-' || c == '.' || c == '\\';
            of[c] = c >= 0x80 || c == '%' ? kEscaping : (kept ? 0 : kOtherAscii);
            if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\')
                of[c] |= kEscapedInText;
            if (kept && c != '\\')
                of[c] |= kInWritersKey;
        }
    }
};
constexpr ByteClasses kByteClasses;

KeySpelling spellingOf(const char* p, const char* end)
{
    unsigned char classes = 0;
    for (; p < end; ++p)
        classes |= kByteClasses.of[static_cast<unsigned char>(*p)];
    if (classes & kEscaping)
        return KeySpelling::Escaped;
    return classes & kOtherAscii ? KeySpelling::Plain : KeySpelling::Writers;
}

// `prefix` and a plain key, "\" read as "/".
QString plainKey(const QString& prefix, const char* p, const char* end)
{
    QString key;
    key.resize(prefix.size() + (end - p));
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    std::copy_n(reinterpret_cast<const char16_t*>(prefix.utf16()), prefix.size(), out);
    out += prefix.size();
    for (; p < end; ++p)
        *out++ = KeyRef::spelled(*p);
    return key;
}

// One text: in double quotes with nothing to unescape inside and only blanks
// after, or bare with no quote, comma or backslash. A text that begins with
// "@" (a typed value) or is empty is not of this form.
bool plainValue(const char* p, const char* end, const char*& text, const char*& textEnd)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    const char* first = p;
    const char* last = end;
    if (p < end && *p == '"') {
        first = p + 1;
        last = static_cast<const char*>(std::memchr(first, '"', static_cast<size_t>(end - first)));
        if (last == nullptr || std::memchr(first, '\\', static_cast<size_t>(last - first)) != nullptr)
            return false;
        for (const char* rest = last + 1; rest < end; ++rest)
            if (*rest != ' ' && *rest != '\t')
                return false;
    } else {
        for (const char* q = p; q < end; ++q)
            if (*q == '"' || *q == ',' || *q == '\\')
                return false;
        while (last > first && (last[-1] == ' ' || last[-1] == '\t'))
            --last;
    }
    if (last == first || *first == '@')
        return false;
    text = first;
    textEnd = last;
    return true;
}

// Whether a line the plain readers took, its key spelled as the writer
// spells it, is the writer's own line: `key="text"` from the line's start to
// its end, the text printable ASCII with nothing to escape, and no "\" in the
// key: the writer puts a key under the group of all its components but the
// last, so that a key of this section's group is one component.
bool writersOwnLine(const char* line, const char* eq, const char* end)
{
    if (std::memchr(line, '\\', static_cast<size_t>(eq - line)) != nullptr)
        return false;
    if (end - eq < 4 || eq[1] != '"' || end[-1] != '"' || eq[2] == '@')
        return false;
    unsigned char classes = 0;
    for (const char* p = eq + 2; p < end - 1; ++p)
        classes |= kByteClasses.of[static_cast<unsigned char>(*p)];
    return (classes & kEscapedInText) == 0;
}

// Whether the runs of keys in order that the entries hold, each from one of
// `starts` to the next, are in order once the runs are (no key of one run
// falls among another's): then they are moved into that order in one pass.
bool orderDisjointRuns(Component& c, std::vector<size_t>& starts)
{
    Entries& entries = c.entries;
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t r = 0; r + 1 < starts.size(); ++r)
        runs.emplace_back(starts[r], starts[r + 1]);
    std::sort(runs.begin(), runs.end(), [&](const auto& x, const auto& y) {
        return compareKeys(refOf(entries[x.first], c), refOf(entries[y.first], c)) < 0;
    });
    for (size_t r = 1; r < runs.size(); ++r) {
        if (compareKeys(refOf(entries[runs[r - 1].second - 1], c), refOf(entries[runs[r].first], c)) >= 0)
            return false;
    }
    // Two runs (a file's keys without a group written first, as here) trade
    // places in the table itself: no second table of a large store.
    if (runs.size() == 2 && runs[0].first > runs[1].first && runs[0].second == entries.size() &&
        runs[1].first == 0) {
        std::rotate(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(runs[0].first), entries.end());
        return true;
    }
    Entries ordered;
    ordered.reserve(entries.size());
    for (const auto& run : runs)
        ordered.insert(ordered.end(), entries.begin() + static_cast<std::ptrdiff_t>(run.first),
                       entries.begin() + static_cast<std::ptrdiff_t>(run.second));
    entries.swap(ordered);
    return true;
}

// The end of a run of text bytes the writer leaves as they are (printable
// ASCII but '"' and "\\"): the first byte it would escape, or `end`.
// Sixteen bytes at a time where the machine has the vector instructions,
// else eight while none of them is one: a store's texts are long.
const char* plainTextEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' '), del = _mm_set1_epi8(0x7F);
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Bytes above ASCII are negative here: below a blank, as controls are.
        const __m128i escaped = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del)),
                                             _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(escaped));
        if (mask != 0)
            return p + __builtin_ctz(mask);
    }
#endif
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kHighs = 0x8080808080808080ULL;
    // Whether some byte of `v` is zero, or below `n` (n at most 0x80).
    const auto hasZero = [](quint64 v) { return ((v - kOnes) & ~v & kHighs) != 0; };
    const auto hasBelow = [](quint64 v, quint64 n) { return ((v - kOnes * n) & ~v & kHighs) != 0; };
    for (; end - p >= 8; p += 8) {
        quint64 v = 0;
        std::memcpy(&v, p, 8);
        if ((v & kHighs) != 0 || hasBelow(v, 0x20) || hasZero(v ^ (kOnes * 0x7F)) || hasZero(v ^ (kOnes * '"')) ||
            hasZero(v ^ (kOnes * '\\')))
            break;
    }
    while (p < end && (kByteClasses.of[static_cast<unsigned char>(*p)] & kEscapedInText) == 0)
        ++p;
    return p;
}

// The end of a run of bytes the writer leaves as they are in a line's key
// (see kInWritersKey): the first other byte, or `end`. Sixteen bytes at a
// time where the machine has the vector instructions.
const char* writersKeyEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i below0 = _mm_set1_epi8('0' - 1), above9 = _mm_set1_epi8('9' + 1);
    const __m128i belowA = _mm_set1_epi8('a' - 1), aboveZ = _mm_set1_epi8('z' + 1);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i underscore = _mm_set1_epi8('_'), dash = _mm_set1_epi8('-');
    const __m128i dot = _mm_set1_epi8('.');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Bytes above ASCII are negative here: no range takes them.
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, below0), _mm_cmplt_epi8(v, above9));
        const __m128i folded = _mm_or_si128(v, caseBit);
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(folded, belowA), _mm_cmplt_epi8(folded, aboveZ));
        const __m128i sign =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, underscore), _mm_cmpeq_epi8(v, dash)), _mm_cmpeq_epi8(v, dot));
        const unsigned kept =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(digit, letter), sign)));
        if (kept != 0xFFFF)
            return p + __builtin_ctz(~kept);
    }
#endif
    while (p < end && (kByteClasses.of[static_cast<unsigned char>(*p)] & kInWritersKey) != 0)
        ++p;
    return p;
}

void parseIni(Component& c)
{
    Entries& entries = c.entries;
    const QByteArray& bytes = c.text;
    entries.clear();
    c.sections.assign(1, QString());
    c.sectionNames.assign(1, TextSpan());
    entries.reserve(static_cast<size_t>(bytes.size() / 16));  // a store's lines are short: no second table
    // Where each run of keys in order begins: the lines of a section come
    // sorted (as written here), and the runs are put in order at the end.
    std::vector<size_t> runs{0};
    QString section;  // with its "/" when not empty
    TextSpan sectionName;
    int sectionIndex = 0;
    const char* const begin = bytes.constData();
    const char* p = begin;
    const char* const end = p + bytes.size();
    while (p < end) {
        // The writer's own line, key="text" (see writersOwnLine) or key=""
        // for an empty text, in one walk of its bytes; any other line takes
        // the readers below.
        {
            const char* q = writersKeyEnd(p, end);
            const bool quoted = q > p && end - q >= 3 && q[0] == '=' && q[1] == '"' && q[2] != '@';
            const char* t = quoted ? plainTextEnd(q + 2, end) : end;
            if (t < end && *t == '"' && (t + 1 == end || t[1] == '\n')) {
                if (sectionIndex < 0) {
                    sectionIndex = static_cast<int>(c.sections.size());
                    c.sections.push_back(section);
                    c.sectionNames.push_back(sectionName);
                }
                Entry entry;
                entry.keyAt = static_cast<qint32>(p - begin);
                entry.keyLength = static_cast<qint32>(q - p);
                entry.key = sectionIndex;
                entry.valueAt = static_cast<qint32>(q + 2 - begin);
                entry.valueLength = static_cast<qint32>(t - (q + 2));
                entry.line = entry.keyAt;
                entry.lineLength = static_cast<qint32>(t + 1 - p);
                if (!entries.empty() && !inOrder(entries.back(), entry, c))
                    runs.push_back(entries.size());
                entries.push_back(entry);
                p = t + 1 == end ? end : t + 2;
                continue;
            }
        }
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (eol == nullptr)
            eol = end;
        const char* const lineStart = p;
        const char* lineEnd = eol;
        if (lineEnd > p && lineEnd[-1] == '\r')
            --lineEnd;
        while (p < lineEnd && (*p == ' ' || *p == '\t'))
            ++p;
        if (p < lineEnd && *p == '[') {
            const char* close = static_cast<const char*>(std::memchr(p, ']', static_cast<size_t>(lineEnd - p)));
            const char* nameEnd = close != nullptr ? close : lineEnd;
            const QLatin1String general("general");
            sectionName = TextSpan();
            if (close != nullptr && close + 1 == lineEnd && close > p + 1 &&
                spellingOf(p + 1, close) == KeySpelling::Writers) {
                // The writer's own header (a store has one for each entry): the
                // name as it stands, "\" read as "/", in one text.
                if (QLatin1String(p + 1, close).compare(general, Qt::CaseInsensitive) == 0)
                    section.clear();
                else
                    section = plainKey(QString(), p + 1, close + 1);  // its "]" stands for the "/"
                if (!section.isEmpty()) {
                    section.back() = QLatin1Char('/');
                    sectionName = TextSpan{static_cast<qint32>(p + 1 - begin), static_cast<qint32>(close - (p + 1))};
                }
            } else {
                const QString name = unescapedKey(p + 1, nameEnd).trimmed();
                if (name.isEmpty() || name.compare(general, Qt::CaseInsensitive) == 0)
                    section.clear();
                else
                    section = name + QLatin1Char('/');
                if (QByteArrayView(p + 1, nameEnd - p - 1).trimmed() == "%General")
                    section = QStringLiteral("General/");
            }
            sectionIndex = -1;  // a new one once a viewed key needs it
        } else if (p < lineEnd && *p != ';' && *p != '#') {
            const char* eq = static_cast<const char*>(std::memchr(p, '=', static_cast<size_t>(lineEnd - p)));
            if (eq != nullptr) {
                const char* keyEnd = eq;
                while (keyEnd > p && (keyEnd[-1] == ' ' || keyEnd[-1] == '\t'))
                    --keyEnd;
                Entry entry;
                const KeySpelling spelling = spellingOf(p, keyEnd);
                // Viewed when its section is the group the writer puts it
                // in: the key is one component, with no "\".
                const bool viewed = spelling == KeySpelling::Writers && keyEnd > p &&
                                    std::memchr(p, '\\', static_cast<size_t>(keyEnd - p)) == nullptr;
                if (viewed) {
                    if (sectionIndex < 0) {
                        sectionIndex = static_cast<int>(c.sections.size());
                        c.sections.push_back(section);
                        c.sectionNames.push_back(sectionName);
                    }
                    entry.keyAt = static_cast<qint32>(p - begin);
                    entry.keyLength = static_cast<qint32>(keyEnd - p);
                    entry.key = sectionIndex;
                } else {
                    entry.key = c.addKey(spelling != KeySpelling::Escaped ? plainKey(section, p, keyEnd)
                                                                          : section + unescapedKey(p, keyEnd));
                }
                if (viewed || c.keys[static_cast<size_t>(entry.key)].size() > section.size()) {
                    const char* text = nullptr;
                    const char* textEnd = nullptr;
                    if (plainValue(eq + 1, lineEnd, text, textEnd)) {
                        entry.valueAt = static_cast<qint32>(text - begin);
                        entry.valueLength = static_cast<qint32>(textEnd - text);
                        if (viewed && p == lineStart && keyEnd == eq && lineEnd == eol &&
                            writersOwnLine(p, eq, lineEnd)) {
                            entry.line = static_cast<qint32>(lineStart - begin);
                            entry.lineLength = static_cast<qint32>(lineEnd - lineStart);
                        }
                    } else {
                        entry.value = c.addValue(unescapedValue(eq + 1, lineEnd));  // null: the key is removed
                    }
                    if (!entries.empty() && !inOrder(entries.back(), entry, c))
                        runs.push_back(entries.size());
                    entries.push_back(std::move(entry));
                }
            }
        }
        p = eol + 1;
    }
    runs.push_back(entries.size());
    const auto keyLess = [&c](const Entry& a, const Entry& b) { return compareKeys(refOf(a, c), refOf(b, c)) < 0; };
    // Runs that overlap (lines out of order, a key written twice) are merged
    // run by run: a stable merge, so that of two lines of one key the later
    // counts. Then each key once.
    const bool merge = runs.size() > 2 && !orderDisjointRuns(c, runs);
    if (merge) {
        while (runs.size() > 2) {
            std::vector<size_t> merged{0};
            for (size_t r = 2; r < runs.size(); r += 2) {
                std::inplace_merge(entries.begin() + static_cast<std::ptrdiff_t>(runs[r - 2]),
                                   entries.begin() + static_cast<std::ptrdiff_t>(runs[r - 1]),
                                   entries.begin() + static_cast<std::ptrdiff_t>(runs[r]), keyLess);
                merged.push_back(runs[r]);
            }
            if (runs.size() % 2 == 0)
                merged.push_back(runs.back());
            runs.swap(merged);
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Only a merge can leave one key twice: each run is strictly in order.
        if (merge && i + 1 < entries.size() && compareKeys(refOf(entries[i + 1], c), refOf(entries[i], c)) == 0)
            continue;
        if (removes(entries[i]))
            continue;
        if (kept != i)
            entries[kept] = std::move(entries[i]);
        ++kept;
    }
    entries.resize(kept);
}

void load(const QString& file, Component& c, const FileIdentity& identity)
{
    c.clear();
    LargeText bytes;
    if (identity.exists && identity.size <= kMaxStateFile && readFile(file, identity.size, bytes) &&
        bytes.size() <= size_t(kMaxStateFile)) {
        c.memory = std::make_shared<const LargeText>(std::move(bytes));
        c.text = c.memory->view();
        parseIni(c);
    } else {
        c.clear();
    }
    c.identity = identity;
    c.loaded = true;
    c.generation = ++g_generations;
}

// The component's kept state, read again when the file changed, and held
// for the caller.
struct Current {
    std::unique_lock<std::mutex> lock;
    Component& c;
};

Current current(const QString& component)
{
    const QString file = stateFile(component);
    Slot& slot = slotOf(file);
    std::unique_lock<std::mutex> lock(slot.mutex);
    Component& c = slot.component;
    const FileIdentity identity = identityOf(file);
    if (!c.loaded || identity != c.identity)
        load(file, c, identity);
    return Current{std::move(lock), c};
}

// The whole file: keys without a group under [General], then a section per
// group, a key's components but its last, as QSettings reads a "\" in a
// section's name: a line holds one component, not the uid of a store's
// entry again and again. Two walks: the keys without a group, then the
// others. A line the entry still has in the component's text is copied from
// there; the entries keep their places in that text. False when the file
// would be too large for the table's offsets.
bool serialise(Component& c, Entries& entries, Pieces& out)
{
    const QByteArray& old = c.text;  // the entries' lines and unread values are in it
    // Copied lines that follow each other in the old text (with their line
    // ends) go out as one piece: [copyFrom, copyFrom + copyLength) of `old`.
    qsizetype copyFrom = 0;
    qsizetype copyLength = 0;
    const auto flush = [&]() {
        out.copy(copyFrom, copyLength);
        copyLength = 0;
    };
    std::string line;
    for (const bool grouped : {false, true}) {
        QStringView section;
        int sectionIndex = -1;  // of the viewed keys written last
        for (Entry& entry : entries) {
            // The first line of another section, right after that section's
            // header in the old text, which follows the copy there after a
            // blank line: header and line join the copy.
            if (grouped && copyLength > 0 && entry.viewed() && entry.key != sectionIndex && entry.line >= 0) {
                const TextSpan name = c.sectionNames[static_cast<size_t>(entry.key)];
                const qsizetype copyEnd = copyFrom + copyLength;
                const qsizetype nameEnd = name.at + name.length;
                const qsizetype lineEnd = entry.line + entry.lineLength;
                const char* const o = old.constData();
                if (name.at >= 0 && name.at == copyEnd + 2 && o[copyEnd] == '\n' && o[copyEnd + 1] == '[' &&
                    entry.line == nameEnd + 2 && o[nameEnd] == ']' && o[nameEnd + 1] == '\n' &&
                    lineEnd < old.size() && o[lineEnd] == '\n') {
                    const QStringView group = QStringView(c.sections[static_cast<size_t>(entry.key)]).chopped(1);
                    if (group != section) {  // not a second header of the section being written
                        copyLength = lineEnd + 1 - copyFrom;
                        if (out.size + copyLength > kMaxStateFile)
                            return false;
                        section = group;
                        sectionIndex = entry.key;
                        continue;
                    }
                }
            }
            // Most lines of a large store: the next line of the section being
            // written, copied from right after the line before it in the old
            // text.
            if (grouped && copyLength > 0 && entry.viewed() && entry.key == sectionIndex &&
                entry.line == copyFrom + copyLength) {
                const qsizetype lineEnd = entry.line + entry.lineLength;
                if (lineEnd < old.size() && old.constData()[lineEnd] == '\n') {
                    copyLength += entry.lineLength + 1;
                    if (out.size + copyLength > kMaxStateFile)
                        return false;
                    continue;
                }
            }
            // The group: a viewed key's section, else the decoded key but its
            // last component.
            QStringView group;
            qsizetype slash = -1;
            if (entry.viewed() && entry.key == sectionIndex) {
                group = section;  // the section being written
                slash = group.size();
            } else if (entry.viewed()) {
                group = QStringView(c.sections[static_cast<size_t>(entry.key)]);
                if (!group.isEmpty()) {
                    group.chop(1);
                    slash = group.size();
                }
            } else {
                const QString& key = c.keys[static_cast<size_t>(entry.key)];
                slash = key.lastIndexOf(QLatin1Char('/'));
                if (slash >= 0)
                    group = QStringView(key).left(slash);
            }
            if ((slash >= 0) != grouped)
                continue;
            sectionIndex = grouped && entry.viewed() ? entry.key : -1;
            if (!grouped && section.isNull()) {
                section = u"General";
                flush();
                out.spell("[General]\n", 10);
            } else if (grouped && (group != section || section.isNull())) {
                section = group;
                flush();
                if (out.size == 0)
                    out.spell("[", 1);
                else
                    out.spell("\n[", 2);
                const TextSpan known = sectionIndex >= 0 ? c.sectionNames[static_cast<size_t>(sectionIndex)] : TextSpan();
                if (known.at >= 0) {
                    out.copy(known.at, known.length);
                } else {
                    line.clear();
                    if (group == QLatin1String("General"))
                        line = "%General";  // a group of that name, not the keys without one
                    else
                        appendKey(line, group);
                    out.spell(line.data(), line.size());
                }
                out.spell("]\n", 2);
            }
            const qsizetype lineEnd = entry.line + entry.lineLength;
            const bool copied = entry.line >= 0 && lineEnd < old.size() && old.at(lineEnd) == '\n';
            if (copied && copyLength > 0 && copyFrom + copyLength != entry.line)
                flush();
            if (!copied)
                flush();
            if (copied) {
                if (copyLength == 0)
                    copyFrom = entry.line;
                copyLength += entry.lineLength + 1;
            } else {
                line.clear();
                if (entry.line >= 0)
                    line.append(old.constData() + entry.line, static_cast<size_t>(entry.lineLength));
                else if (entry.viewed())
                    line.append(old.constData() + entry.keyAt, static_cast<size_t>(entry.keyLength));  // spelled already
                else
                    appendKey(line, QStringView(c.keys[static_cast<size_t>(entry.key)]).mid(slash + 1));
                if (entry.line < 0) {
                    line.push_back('=');
                    appendValue(line, valueOf(entry, c));
                }
                line.push_back('\n');
                out.spell(line.data(), line.size());
                ++out.spelledLines;
            }
            if (out.size + copyLength > kMaxStateFile)
                return false;
        }
    }
    flush();
    return true;
}

// `names` as the bytes a viewed key (ASCII) can end in, place for place; a
// name with a character above ASCII stands as a byte above ASCII, which no
// viewed key holds.
std::vector<QByteArray> asciiNames(const QStringList& names)
{
    std::vector<QByteArray> bytes;
    for (const QString& name : names) {
        const bool ascii = std::all_of(name.begin(), name.end(), [](QChar ch) { return ch.unicode() < 0x80; });
        bytes.push_back(ascii ? name.toLatin1() : QByteArray("\x80"));
    }
    return bytes;
}

// The number of a text of up to nine decimal digits, not beginning with "0"
// unless it is "0": what toInt(&ok, 0) gives it without a text made. Any
// other text (a sign, blanks, another base) is not taken here.
bool decimal(const char* p, qsizetype n, int& number)
{
    if (n < 1 || n > 9 || (p[0] == '0' && n > 1))
        return false;
    int value = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        value = value * 10 + (p[i] - '0');
    }
    number = value;
    return true;
}

// `f(entry, key)` for each entry whose key begins with `prefix`, in key
// order. A viewed key whose section's name holds the whole prefix is in the
// range when its section is: tested once a section.
template <typename F>
void forEachInRange(Component& c, const QString& prefix, F f)
{
    int sectionTested = -1;
    bool sectionInRange = false;
    for (auto it = lowerBound(c, prefix); it != c.entries.end(); ++it) {
        const KeyRef key = refOf(*it, c);
        if (it->viewed() && key.head.size() >= prefix.size()) {
            if (it->key != sectionTested) {
                sectionTested = it->key;
                sectionInRange = key.head.startsWith(prefix);
            }
            if (!sectionInRange)
                break;
        } else if (!startsWith(key, prefix)) {
            break;
        }
        f(*it, key);
    }
}

}  // namespace

QVariant state(const QString& component, const QString& key, const QVariant& fallback)
{
    const Current held = current(component);
    Component& c = held.c;
    Entry* entry = find(c, key);
    return entry == nullptr ? fallback : valueOf(*entry, c);
}

int stateInt(const QString& component, const QString& key, int fallback)
{
    bool ok = false;
    const int v = state(component, key).toString().trimmed().toInt(&ok, 0);
    return ok ? v : fallback;
}

bool stateBool(const QString& component, const QString& key, bool fallback)
{
    const QVariant v = state(component, key);
    if (!v.isValid())
        return fallback;
    const QString s = v.toString().trimmed().toLower();
    return s == "1" || s == "true" || s == "yes" || s == "on";
}

bool hasState(const QString& component, const QString& key)
{
    return state(component, key).isValid();
}

StateMap states(const QString& component)
{
    const Current held = current(component);
    Component& c = held.c;
    std::map<QString, QVariant> all;
    for (Entry& entry : c.entries)
        all.emplace_hint(all.end(), keyText(refOf(entry, c)), valueOf(entry, c));
    return StateMap(std::move(all));
}

StateList stateRange(const QString& component, const QString& prefix, const QStringList& names)
{
    const Current held = current(component);
    Component& c = held.c;
    StateList range;
    const std::vector<QByteArray> nameBytes = asciiNames(names);
    forEachInRange(c, prefix, [&](Entry& entry, const KeyRef& key) {
        if (names.isEmpty() || lastComponentIs(key, names, nameBytes))
            range.append(StateChange(keyText(key), valueOf(entry, c)));
    });
    return range;
}

void visitStateNumbers(const QString& component, const QString& prefix, const QStringList& names,
                       const std::function<void(QStringView middle, int name, int number, bool ok)>& visit)
{
    const Current held = current(component);
    Component& c = held.c;
    const std::vector<QByteArray> nameBytes = asciiNames(names);
    // One buffer for every middle and one for every text: no text is made.
    std::u16string middle;
    std::u16string text;
    forEachInRange(c, prefix, [&](Entry& entry, const KeyRef& key) {
        // The last component's name, and where the "/" before it is.
        int name = -1;
        qsizetype slash = -1;
        if (key.tail == nullptr) {
            slash = key.head.lastIndexOf(QLatin1Char('/'));
            if (slash >= 0)
                name = static_cast<int>(names.indexOf(key.head.mid(slash + 1)));
        } else {
            // A viewed key: its head is a section's name, empty or ending in
            // "/". Its tail ends in "\<name>", or is the name after the head.
            for (size_t i = 0; i < nameBytes.size() && name < 0; ++i) {
                const QByteArray& candidate = nameBytes[i];
                const qsizetype at = key.tailLength - candidate.size();  // where the name would begin
                if (at < 0 || (at > 0 && key.tail[at - 1] != '\\') ||
                    (at == 0 && key.head.isEmpty()) ||
                    std::memcmp(key.tail + at, candidate.constData(), static_cast<size_t>(candidate.size())) != 0)
                    continue;
                name = static_cast<int>(i);
                slash = key.head.size() + at - 1;
            }
        }
        if (name < 0 || slash < prefix.size())
            return;
        // The middle of a key whose section's name ends before its name (a
        // store's "app/<uid>/" and "type") is a piece of that name.
        QStringView view;
        if (slash < key.head.size()) {
            view = key.head.mid(prefix.size(), slash - prefix.size());
        } else {
            middle.resize(static_cast<size_t>(slash - prefix.size()));
            for (qsizetype i = prefix.size(); i < slash; ++i)
                middle[static_cast<size_t>(i - prefix.size())] = key.at(i);
            view = QStringView(middle.data(), static_cast<qsizetype>(middle.size()));
        }
        bool ok = false;
        int number = 0;
        if (entry.valueAt >= 0 && decimal(c.text.constData() + entry.valueAt, entry.valueLength, number)) {
            ok = true;
        } else if (entry.valueAt >= 0) {
            // A text not decoded yet: printable ASCII.
            const char* bytes = c.text.constData() + entry.valueAt;
            text.assign(bytes, bytes + entry.valueLength);
            number = QStringView(text.data(), static_cast<qsizetype>(text.size())).trimmed().toInt(&ok, 0);
        } else {
            number = valueOf(entry, c).toString().trimmed().toInt(&ok, 0);
        }
        visit(view, name, number, ok);
    });
}

quint64 stateGeneration(const QString& component)
{
    return current(component).c.generation;
}

bool setStates(const QString& component, const QList<StateChange>& changes, StateSync sync, StateWrite* write)
{
    const QString file = stateFile(component);
    QDir().mkpath(QFileInfo(file).absolutePath());
    const Current held = current(component);
    Component& c = held.c;
    const quint64 replaced = c.generation;
    // The changes in key order, the last of one key counting; a null value
    // removes the key.
    QList<StateChange> updates;
    updates.reserve(changes.size());
    for (const StateChange& change : changes)
        updates.append(StateChange(change.first, normalised(change.second)));
    std::stable_sort(updates.begin(), updates.end(),
                     [](const StateChange& a, const StateChange& b) { return a.first < b.first; });
    // Where each change goes, found by a search from the one before: a
    // change costs no comparison with every key. The table is then changed
    // where it stands, from its end, the new keys of one place inserted
    // together: a store's table is not copied for a write, nor its pages
    // taken anew in each process that writes it.
    struct Change {
        size_t at;
        bool replaces;  // the entry at `at` has the key
        bool valid;
        Entry entry;
    };
    std::vector<Change> placed;
    auto from = c.entries.begin();
    for (auto u = updates.begin(); u != updates.end(); ++u) {
        if (u + 1 != updates.end() && u[1].first == u->first)
            continue;
        const KeyRef key{QStringView(u->first)};
        const auto at = std::lower_bound(from, c.entries.end(), key, [&c](const Entry& e, const KeyRef& k) {
            return compareKeys(refOf(e, c), k) < 0;
        });
        Change change{static_cast<size_t>(at - c.entries.begin()), false, u->second.isValid(), Entry()};
        change.replaces = at != c.entries.end() && compareKeys(refOf(*at, c), key) == 0;
        from = change.replaces ? at + 1 : at;
        if (change.valid) {
            change.entry.key = c.addKey(u->first);
            change.entry.value = c.addValue(u->second);
        }
        if (change.valid || change.replaces)
            placed.push_back(change);
    }
    Entries& next = c.entries;
    Entries inserted;
    for (size_t end = placed.size(); end > 0;) {
        // The changes at one place: new keys, then perhaps the entry there.
        size_t begin = end - 1;
        while (begin > 0 && placed[begin - 1].at == placed[end - 1].at)
            --begin;
        const size_t at = placed[end - 1].at;
        size_t news = end;
        if (placed[end - 1].replaces) {
            --news;
            if (placed[news].valid)
                next[at] = placed[news].entry;
            else
                next.erase(next.begin() + static_cast<std::ptrdiff_t>(at));
        }
        inserted.clear();
        for (size_t i = begin; i < news; ++i)
            inserted.push_back(placed[i].entry);
        next.insert(next.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
        end = begin;
    }
    // The decoded keys and values of the entries that stay, renumbered: the
    // replaced ones are not kept from one write to the next.
    std::vector<QString> keys;
    std::vector<QVariant> values;
    for (Entry& entry : next) {
        if (!entry.viewed()) {
            keys.push_back(std::move(c.keys[static_cast<size_t>(entry.key)]));
            entry.key = static_cast<qint32>(keys.size() - 1);
        }
        if (entry.value >= 0) {
            values.push_back(std::move(c.values[static_cast<size_t>(entry.value)]));
            entry.value = static_cast<qint32>(values.size() - 1);
        }
    }
    c.keys.swap(keys);
    c.values.swap(values);
    Pieces pieces;
    FileIdentity identity;
    const bool fits = serialise(c, next, pieces);
    if (!fits)
        logFailure(file, "size", EFBIG);
    if (!fits || !replaceFile(file, c.text, pieces, sync, identity)) {
        // The kept values go back to what the file holds at the next call.
        c.loaded = false;
        c.clear();
        return false;
    }
    c.identity = identity;
    c.generation = ++g_generations;
    // The kept text stays the one read; a write spells anew every line that
    // is not in it. Once that is many lines, the next call reads the file,
    // whose lines are then all in the text again.
    if (pieces.spelledLines > kSpelledBeforeReading) {
        c.loaded = false;
        c.clear();
    }
    if (write != nullptr)
        *write = StateWrite{replaced, c.generation};
    return true;
}

bool setState(const QString& component, const QString& key, const QVariant& value, StateSync sync)
{
    return setStates(component, {StateChange(key, value)}, sync);
}

void clearState(const QString& component)
{
    const QString file = stateFile(component);
    Slot& slot = slotOf(file);
    std::lock_guard<std::mutex> lock(slot.mutex);
    QFile::remove(file);
    slot.component.clear();
    slot.component.loaded = false;
    slot.component.identity = FileIdentity();
    slot.component.generation = 0;
}

}  // namespace VexuPlatform
