#include "VexuPlatform.h"

#include "aplog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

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

// What tells a changed file from the one read: a rename gives a new inode,
// a rewrite in place a new size or modification time.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long seconds = 0;
    long nanoseconds = 0;

    static FileIdentity of(const struct stat& st)
    {
        FileIdentity id;
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.size = st.st_size;
        id.seconds = st.st_mtim.tv_sec;
        id.nanoseconds = st.st_mtim.tv_nsec;
        return id;
    }
    bool operator==(const FileIdentity& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               seconds == o.seconds && nanoseconds == o.nanoseconds;
    }
    bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};

// One key of a component and its value. `line` and `lineLength` locate the
// key's line (without its line end) in the component's text when the line is
// exactly what the writer makes of the key and value: a write copies it
// instead of spelling it again. `line` is -1 otherwise.
struct Entry {
    QString key;
    QVariant value;
    qsizetype line = -1;
    qsizetype lineLength = 0;
    qsizetype slash = -2;  // the key's first "/" (-1: none), once known
    // A plain text not decoded yet: where it is in the component's text
    // (`value` is null until it is asked for); -1 once decoded.
    qsizetype valueAt = -1;
    qsizetype valueLength = 0;
};

// The entry's value, decoded from `text` at its first use: most keys of a
// large store are never asked for in one process.
const QVariant& valueOf(Entry& entry, const QByteArray& text)
{
    if (entry.valueAt >= 0) {
        entry.value = QString::fromUtf8(text.constData() + entry.valueAt, entry.valueLength);
        entry.valueAt = -1;
    }
    return entry.value;
}

// A line that removes its key (a null value such as "@Invalid()").
bool removes(const Entry& entry)
{
    return entry.valueAt < 0 && !entry.value.isValid();
}

// In key order, each key once.
using Entries = std::vector<Entry>;

bool keyLess(const Entry& a, const Entry& b)
{
    return a.key < b.key;
}

// A component's kept state: a sorted table, not a tree, so that a store of
// many keys costs one allocation a key to read and a copy of its unchanged
// lines to write.
struct Component {
    bool loaded = false;
    FileIdentity identity;
    QByteArray text;  // the file's bytes, as read or as last written
    Entries entries;
    quint64 generation = 0;
};

Entries::iterator lowerBound(Entries& entries, QStringView key)
{
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const Entry& e, QStringView k) { return QStringView(e.key) < k; });
}

Entry* find(Entries& entries, const QString& key)
{
    const auto it = lowerBound(entries, key);
    return it != entries.end() && it->key == key ? &*it : nullptr;
}

std::mutex g_mutex;
quint64 g_generations = 0;

// Keyed by the file's path, so that each platform root keeps its own. Never
// destroyed: freeing a large store node by node at exit only costs time.
QHash<QString, Component>& components()
{
    static auto* c = new QHash<QString, Component>;
    return *c;
}

void logFailure(const QString& file, const char* what, int error)
{
    FILE* stream = libaplog_to_module_ptr != nullptr ? libaplog_to_module_ptr : stderr;
    std::fprintf(stream, "VexuPlatform: cannot write state file %s: %s: %s\n", qPrintable(file), what,
                 std::strerror(error));
    std::fflush(stream);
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

// --- Reading: the INI format as QSettings writes and reads it --------------

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A key or group as written: "%XX" and "%UXXXX" are characters, "\" is "/".
QString unescapedKey(const char* p, const char* end)
{
    QString key;
    key.reserve(end - p);
    const char* run = p;
    auto flush = [&](const char* upTo) {
        if (upTo > run)
            key += QString::fromUtf8(run, upTo - run);
    };
    while (p < end) {
        if (*p == '\\') {
            flush(p);
            key += QLatin1Char('/');
            run = ++p;
        } else if (*p == '%' && end - p >= 6 && p[1] == 'U' && hexValue(p[2]) >= 0 && hexValue(p[3]) >= 0 &&
                   hexValue(p[4]) >= 0 && hexValue(p[5]) >= 0) {
            flush(p);
            key += QChar(char16_t((hexValue(p[2]) << 12) | (hexValue(p[3]) << 8) | (hexValue(p[4]) << 4) |
                                  hexValue(p[5])));
            run = p += 6;
        } else if (*p == '%' && end - p >= 3 && hexValue(p[1]) >= 0 && hexValue(p[2]) >= 0) {
            flush(p);
            key += QChar(char16_t((hexValue(p[1]) << 4) | hexValue(p[2])));
            run = p += 3;
        } else {
            ++p;
        }
    }
    flush(p);
    return key;
}

// A typed text ("@Invalid()", "@ByteArray(...)", "@@..." for a text that
// begins with "@") as QSettings reads it; other texts as they are.
QVariant typedText(const QString& text)
{
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    if (text.startsWith(QLatin1String("@@")))
        return text.mid(1);
    if (text == QLatin1String("@Invalid()"))
        return QVariant();
    if (text.startsWith(QLatin1String("@ByteArray(")) && text.endsWith(QLatin1Char(')')))
        return text.mid(11, text.size() - 12).toLatin1();
    return text;
}

// One value: texts separated by unquoted commas (then a list), each with
// its escapes, quotes and outer blanks as QSettings reads them.
QVariant unescapedValue(const char* p, const char* end)
{
    QStringList items;
    QByteArray current;
    bool quoted = false;      // inside double quotes now
    bool hadQuotes = false;   // the current item had some: its blanks are kept
    bool isList = false;
    qsizetype keep = 0;       // bytes of the current item that blanks may not be cut from
    auto finish = [&]() {
        if (!hadQuotes) {
            qsizetype n = current.size();
            while (n > keep && (current[n - 1] == ' ' || current[n - 1] == '\t'))
                --n;
            current.truncate(n);
        }
        items.append(QString::fromUtf8(current));
        current.clear();
        hadQuotes = false;
        keep = 0;
    };
    auto skipBlanks = [&]() {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
    };
    skipBlanks();
    while (p < end) {
        const char c = *p++;
        if (c == '"') {
            quoted = !quoted;
            hadQuotes = true;
            keep = current.size();
        } else if (c == ',' && !quoted) {
            isList = true;
            finish();
            skipBlanks();
        } else if (c == '\\' && p < end) {
            const char e = *p++;
            switch (e) {
            case 'a': current += '\a'; break;
            case 'b': current += '\b'; break;
            case 'f': current += '\f'; break;
            case 'n': current += '\n'; break;
            case 'r': current += '\r'; break;
            case 't': current += '\t'; break;
            case 'v': current += '\v'; break;
            case 'x': {
                unsigned value = 0;
                while (p < end && hexValue(*p) >= 0)
                    value = (value << 4) | unsigned(hexValue(*p++));
                current += QString(QChar(char16_t(value))).toUtf8();
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    unsigned value = unsigned(e - '0');
                    while (p < end && *p >= '0' && *p <= '7')
                        value = (value << 3) | unsigned(*p++ - '0');
                    current += QString(QChar(char16_t(value))).toUtf8();
                } else {
                    current += e;  // \" \' \\ \? and anything else: the character itself
                }
            }
            keep = current.size();
        } else {
            // A run of plain characters at once.
            const char* runEnd = p;
            while (runEnd < end && *runEnd != '"' && *runEnd != ',' && *runEnd != '\\')
                ++runEnd;
            current.append(p - 1, runEnd - p + 1);
            p = runEnd;
            if (quoted)
                keep = current.size();
        }
    }
    finish();
    if (!isList)
        return typedText(items.first());
    for (QString& item : items) {
        if (item.startsWith(QLatin1String("@@")))
            item.remove(0, 1);
    }
    return items;
}

// The fast forms of a key and a value, for the lines this file's writer
// makes; anything else (an escape, a list, a typed text, a character above
// ASCII in a key) goes to the checked readers above, which read every form.
// False when the text is not of the fast form.

// `prefix` and a key of ASCII with "\" for "/": no "%" escape. `spelled` is
// whether every character is one the writer leaves as it is (letters,
// digits, "_", "-", "." and "\").
bool plainKey(const QString& prefix, const char* p, const char* end, QString& key, bool& spelled)
{
    const qsizetype n = end - p;
    key.resize(prefix.size() + n);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    std::copy_n(reinterpret_cast<const char16_t*>(prefix.utf16()), prefix.size(), out);
    out += prefix.size();
    spelled = true;
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x80 || c == '%')
            return false;
        spelled = spelled && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                              c == '_' || c == '-' || c == '.' || c == '\\');
        *out++ = c == '\\' ? u'/' : char16_t(c);
    }
    return true;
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
// its end, the text printable ASCII with nothing to escape, under a group
// whose name holds no "/" (and no "\" in a key without a group), so that the
// writer would split the key the same way.
bool writersOwnLine(const char* line, const char* eq, const char* end, bool groupless, bool groupWithoutSlash)
{
    if (groupless ? std::memchr(line, '\\', static_cast<size_t>(eq - line)) != nullptr : !groupWithoutSlash)
        return false;
    if (end - eq < 4 || eq[1] != '"' || end[-1] != '"' || eq[2] == '@')
        return false;
    for (const char* p = eq + 2; p < end - 1; ++p) {
        const unsigned char u = static_cast<unsigned char>(*p);
        if (u < 0x20 || u >= 0x7F || u == '"' || u == '\\')
            return false;
    }
    return true;
}

void parseIni(const QByteArray& bytes, Entries& entries)
{
    entries.clear();
    entries.reserve(static_cast<size_t>(bytes.size() / 48));  // about the shortest line of a store
    // Where each run of keys in order begins: the lines of a section come
    // sorted (as written here), and the runs are merged at the end.
    std::vector<size_t> runs{0};
    QString section;  // with its "/" when not empty
    bool sectionWithoutSlash = true;
    const char* const begin = bytes.constData();
    const char* p = begin;
    const char* const end = p + bytes.size();
    while (p < end) {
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
            const QString name = unescapedKey(p + 1, nameEnd).trimmed();
            if (name.isEmpty() || name.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
                section.clear();
            else
                section = name + QLatin1Char('/');
            if (QByteArray(p + 1, int(nameEnd - p - 1)).trimmed() == "%General")
                section = QStringLiteral("General/");
            sectionWithoutSlash = !QStringView(section).left(section.size() - 1).contains(QLatin1Char('/'));
        } else if (p < lineEnd && *p != ';' && *p != '#') {
            const char* eq = static_cast<const char*>(std::memchr(p, '=', static_cast<size_t>(lineEnd - p)));
            if (eq != nullptr) {
                const char* keyEnd = eq;
                while (keyEnd > p && (keyEnd[-1] == ' ' || keyEnd[-1] == '\t'))
                    --keyEnd;
                Entry entry;
                bool spelled = false;
                const bool plain = plainKey(section, p, keyEnd, entry.key, spelled);
                if (!plain)
                    entry.key = section + unescapedKey(p, keyEnd);
                if (entry.key.size() > section.size()) {
                    const char* text = nullptr;
                    const char* textEnd = nullptr;
                    if (plainValue(eq + 1, lineEnd, text, textEnd)) {
                        entry.valueAt = text - begin;
                        entry.valueLength = textEnd - text;
                        if (plain && spelled && p == lineStart && keyEnd == eq && lineEnd == eol &&
                            writersOwnLine(p, eq, lineEnd, section.isEmpty(), sectionWithoutSlash)) {
                            entry.line = lineStart - begin;
                            entry.lineLength = lineEnd - lineStart;
                        }
                    } else {
                        entry.value = unescapedValue(eq + 1, lineEnd);  // null: the key is removed
                    }
                    if (section.isEmpty() || sectionWithoutSlash)
                        entry.slash = section.isEmpty() ? entry.key.indexOf(QLatin1Char('/')) : section.size() - 1;
                    if (!entries.empty() && !(entries.back().key < entry.key))
                        runs.push_back(entries.size());
                    entries.push_back(std::move(entry));
                }
            }
        }
        p = eol + 1;
    }
    // Merged run by run (a stable merge: of two lines of one key the later
    // counts), then each key once.
    runs.push_back(entries.size());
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
    size_t kept = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i + 1 < entries.size() && entries[i + 1].key == entries[i].key)
            continue;
        if (removes(entries[i]))
            continue;
        if (kept != i)
            entries[kept] = std::move(entries[i]);
        ++kept;
    }
    entries.resize(kept);
}

bool readFile(const QString& file, QByteArray& bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return true;
}

void load(const QString& file, Component& c, const FileIdentity& identity)
{
    c.text.clear();
    c.entries.clear();
    if (identity.exists && readFile(file, c.text))
        parseIni(c.text, c.entries);
    c.identity = identity;
    c.loaded = true;
    c.generation = ++g_generations;
}

FileIdentity identityOf(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return FileIdentity();
    return FileIdentity::of(st);
}

// The component's kept state, read again when the file changed. Called with
// the mutex held.
Component& current(const QString& component)
{
    const QString file = stateFile(component);
    Component& c = components()[file];
    const FileIdentity identity = identityOf(file);
    if (!c.loaded || identity != c.identity)
        load(file, c, identity);
    return c;
}

// QSettings' spelling of a key or group: letters, digits, "_", "-" and "."
// as they are, "/" as "\", everything else percent-encoded.
void appendKey(std::string& out, QStringView key)
{
    static const char hex[] = "0123456789ABCDEF";
    // Through a buffer of whole characters (at most six bytes each), appended
    // when it may not take another.
    char buffer[384];
    size_t n = 0;
    for (const QChar qc : key) {
        if (n > sizeof buffer - 6) {
            out.append(buffer, n);
            n = 0;
        }
        const char16_t ch = qc.unicode();
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
            ch == '-' || ch == '.') {
            buffer[n++] = char(ch);
        } else if (ch == '/') {
            buffer[n++] = '\\';
        } else if (ch <= 0xFF) {
            buffer[n++] = '%';
            buffer[n++] = hex[ch >> 4];
            buffer[n++] = hex[ch & 0xF];
        } else {
            buffer[n++] = '%';
            buffer[n++] = 'U';
            buffer[n++] = hex[(ch >> 12) & 0xF];
            buffer[n++] = hex[(ch >> 8) & 0xF];
            buffer[n++] = hex[(ch >> 4) & 0xF];
            buffer[n++] = hex[ch & 0xF];
        }
    }
    out.append(buffer, n);
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One text in double quotes, so that commas, blanks at its ends and a
// leading "@" read back as written.
void appendEscapedText(std::string& out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out.push_back('"');
    if (utf8.startsWith('@'))
        out.push_back('@');  // "@@" reads back as one "@"; a single one would start a typed value
    const char* p = utf8.constData();
    const char* const end = p + utf8.size();
    const char* run = p;
    bool hexEscaped = false;
    for (; p < end; ++p) {
        const char c = *p;
        const unsigned char u = static_cast<unsigned char>(c);
        // A hex escape takes every hex digit after it: a digit that follows one is escaped too.
        const bool afterHex = hexEscaped && isHexDigit(c);
        const bool special = c == '"' || c == '\\' || u < 0x20 || u == 0x7F || afterHex;
        if (!special) {
            hexEscaped = false;
            continue;
        }
        out.append(run, static_cast<size_t>(p - run));
        run = p + 1;
        hexEscaped = false;
        switch (c) {
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        case '\t': out.append("\\t", 2); break;
        default: {
            const char escaped[] = {'\\', 'x', hex[u >> 4], hex[u & 0xF]};
            out.append(escaped, 4);
            hexEscaped = true;
        }
        }
    }
    out.append(run, static_cast<size_t>(end - run));
    out.push_back('"');
}

// As appendEscapedText, straight from the text when it is printable ASCII
// with nothing to escape (what the stand-ins mostly store).
void appendText(std::string& out, const QString& text)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    bool plain = n == 0 || p[0] != u'@';
    for (qsizetype i = 0; plain && i < n; ++i)
        plain = p[i] >= 0x20 && p[i] < 0x7F && p[i] != u'"' && p[i] != u'\\';
    if (!plain) {
        appendEscapedText(out, text);
        return;
    }
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(n) + 2);
    char* o = &out[at];
    *o++ = '"';
    for (qsizetype i = 0; i < n; ++i)
        *o++ = char(p[i]);
    *o = '"';
}

void appendValue(std::string& out, const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
        const QStringList list = value.toStringList();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i > 0)
                out += ", ";
            appendText(out, list.at(i));
        }
        return;
    }
    appendText(out, value.toString());
}

// The whole file: keys without a group under [General], then one section
// per first component (the order keeps the keys of one group together). One
// walk: the keys without a group go to a text of their own. A line the
// entry still has in `old` is copied; every entry's line is then the one in
// the returned text.
std::string serialise(Entries& entries, const QByteArray& old)
{
    std::string general;
    std::string sections;
    sections.reserve(static_cast<size_t>(old.size()) + 4096);
    std::vector<bool> inGeneral(entries.size());
    QStringView section;
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        const QString& key = entry.key;
        if (entry.slash == -2)
            entry.slash = key.indexOf(QLatin1Char('/'));
        const qsizetype slash = entry.slash;
        std::string& out = slash < 0 ? general : sections;
        inGeneral[i] = slash < 0;
        if (slash >= 0) {
            const QStringView group = QStringView(key).left(slash);
            if (group != section || section.isNull()) {
                section = group;
                sections += "\n[";
                if (group == QLatin1String("General"))
                    sections += "%General";  // a group of that name, not the keys without one
                else
                    appendKey(sections, group);
                sections += "]\n";
            }
        }
        const size_t at = out.size();
        if (entry.line >= 0) {
            out.append(old.constData() + entry.line, static_cast<size_t>(entry.lineLength));
            if (entry.valueAt >= 0)
                entry.valueAt += static_cast<qsizetype>(at) - entry.line;  // still not decoded: in the copy
        } else {
            appendKey(out, QStringView(key).mid(slash + 1));
            out.push_back('=');
            appendValue(out, valueOf(entry, old));
        }
        entry.line = static_cast<qsizetype>(at);
        entry.lineLength = static_cast<qsizetype>(out.size() - at);
        out.push_back('\n');
    }
    std::string text;
    qsizetype generalAt = 0;
    qsizetype sectionsAt = 0;
    if (general.empty()) {
        // No blank line first.
        text = sections.empty() ? sections : sections.substr(1);
        sectionsAt = -1;
    } else {
        text.reserve(general.size() + sections.size() + 10);
        text += "[General]\n";
        generalAt = static_cast<qsizetype>(text.size());
        text += general;
        sectionsAt = static_cast<qsizetype>(text.size());
        text += sections;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const qsizetype shift = inGeneral[i] ? generalAt : sectionsAt;
        entries[i].line += shift;
        if (entries[i].valueAt >= 0)
            entries[i].valueAt += shift;
    }
    return text;
}

bool writeAll(int fd, const std::string& bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Replaces `file` by `bytes` through a new file beside it. The new file is
// created exclusively and never through a link; it keeps the old file's mode
// (at most 0664). On success `identity` is the new file's.
bool replaceFile(const QString& file, const std::string& bytes, StateSync sync, FileIdentity& identity)
{
    const QByteArray target = QFile::encodeName(file);
    const QByteArray dir = QFile::encodeName(QFileInfo(file).absolutePath());
    mode_t mode = 0664;
    struct stat old {};
    if (::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 0664;
    static unsigned counter = 0;
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".new-" + QByteArray::number(::getpid()) + "-" + QByteArray::number(++counter);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        logFailure(file, "create", errno);
        return false;
    }
    const char* failed = nullptr;
    struct stat st {};
    if (::fchmod(fd, mode) != 0)
        failed = "mode";
    else if (!writeAll(fd, bytes))
        failed = "write";
    else if (sync == StateSync::Durable && ::fdatasync(fd) != 0)
        failed = "sync";
    else if (::fstat(fd, &st) != 0)
        failed = "stat";
    int error = errno;
    if (::close(fd) != 0 && failed == nullptr) {
        failed = "close";
        error = errno;
    }
    if (failed == nullptr && ::rename(temp.constData(), target.constData()) != 0) {
        failed = "rename";
        error = errno;
    }
    if (failed != nullptr) {
        ::unlink(temp.constData());
        logFailure(file, failed, error);
        return false;
    }
    if (sync == StateSync::Durable) {
        const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0 || ::fsync(dirFd) != 0) {
            error = errno;
            if (dirFd >= 0)
                ::close(dirFd);
            logFailure(file, "directory sync", error);
            return false;
        }
        ::close(dirFd);
    }
    identity = FileIdentity::of(st);
    return true;
}

}  // namespace

QVariant state(const QString& component, const QString& key, const QVariant& fallback)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Component& c = current(component);
    Entry* entry = find(c.entries, key);
    return entry == nullptr ? fallback : valueOf(*entry, c.text);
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
    std::lock_guard<std::mutex> lock(g_mutex);
    Component& c = current(component);
    std::map<QString, QVariant> all;
    for (Entry& entry : c.entries)
        all.emplace_hint(all.end(), entry.key, valueOf(entry, c.text));
    return StateMap(std::move(all));
}

StateList stateRange(const QString& component, const QString& prefix, const QStringList& names)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Component& c = current(component);
    Entries& entries = c.entries;
    StateList range;
    for (auto it = lowerBound(entries, prefix); it != entries.end() && it->key.startsWith(prefix); ++it) {
        if (!names.isEmpty()) {
            const QStringView key(it->key);
            if (!names.contains(key.mid(key.lastIndexOf(QLatin1Char('/')) + 1)))
                continue;
        }
        range.append(StateChange(it->key, valueOf(*it, c.text)));
    }
    return range;
}

quint64 stateGeneration(const QString& component)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return current(component).generation;
}

bool setStates(const QString& component, const QList<StateChange>& changes, StateSync sync)
{
    const QString file = stateFile(component);
    QDir().mkpath(QFileInfo(file).absolutePath());
    std::lock_guard<std::mutex> lock(g_mutex);
    Component& c = current(component);
    // The changes in key order, the last of one key counting; a null value
    // removes the key.
    Entries updates;
    updates.reserve(static_cast<size_t>(changes.size()));
    for (const StateChange& change : changes)
        updates.push_back(Entry{change.first, normalised(change.second)});
    std::stable_sort(updates.begin(), updates.end(), keyLess);
    // The kept entries between two changes move as a block, found by a
    // search: a change costs no comparison with every key.
    Entries next;
    next.reserve(c.entries.size() + updates.size());
    auto kept = c.entries.begin();
    for (auto u = updates.begin(); u != updates.end(); ++u) {
        if (u + 1 != updates.end() && u[1].key == u->key)
            continue;
        const auto at = std::lower_bound(kept, c.entries.end(), u->key,
                                         [](const Entry& e, const QString& k) { return e.key < k; });
        std::move(kept, at, std::back_inserter(next));
        kept = at;
        if (kept != c.entries.end() && kept->key == u->key)
            ++kept;
        if (u->value.isValid())
            next.push_back(std::move(*u));
    }
    std::move(kept, c.entries.end(), std::back_inserter(next));
    const std::string text = serialise(next, c.text);
    FileIdentity identity;
    if (!replaceFile(file, text, sync, identity)) {
        // The kept values go back to what the file holds at the next call.
        c.loaded = false;
        c.entries.clear();
        c.text.clear();
        return false;
    }
    c.entries = std::move(next);
    c.text = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    c.identity = identity;
    c.generation = ++g_generations;
    return true;
}

bool setState(const QString& component, const QString& key, const QVariant& value, StateSync sync)
{
    return setStates(component, {StateChange(key, value)}, sync);
}

void clearState(const QString& component)
{
    const QString file = stateFile(component);
    std::lock_guard<std::mutex> lock(g_mutex);
    QFile::remove(file);
    components().remove(file);
}

}  // namespace VexuPlatform
