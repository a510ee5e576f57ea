#include "StateSpelling.h"

#include <QByteArray>
#include <QStringList>

namespace VexuPlatform {
namespace StateSpelling {

namespace {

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

}  // namespace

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
            if (!quoted)
                skipBlanks();  // blanks after a closing quote are not the text's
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

}  // namespace StateSpelling
}  // namespace VexuPlatform
