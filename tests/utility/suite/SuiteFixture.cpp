/*
 * Builds a minimal Java class file byte by byte and filters captured log lines, for tests that
 * check JARs.
 */
#include "SuiteFixture.h"

#include "OutputCapture.h"

namespace {

// Class files are big-endian: 48 is written as 00 30.
void u2(QByteArray& out, int v)
{
    out.append(static_cast<char>((v >> 8) & 0xFF));
    out.append(static_cast<char>(v & 0xFF));
}

void utf8(QByteArray& out, const QByteArray& text)
{
    out.append('\x01');
    u2(out, static_cast<int>(text.size()));
    out.append(text);
}

}  // namespace

QByteArray minimalClass(const QByteArray& internalName)
{
    QByteArray c("\xCA\xFE\xBA\xBE", 4);
    u2(c, 0);   // minor
    u2(c, 48);  // major
    // The count is one more than the four entries, because numbering starts at 1.
    u2(c, 5);   // constant pool count
    utf8(c, internalName);       // #1
    c.append('\x07'); u2(c, 1);  // #2 Class #1
    utf8(c, "java/lang/Object");  // #3
    c.append('\x07'); u2(c, 3);  // #4 Class #3
    u2(c, 0x0021);  // ACC_PUBLIC | ACC_SUPER
    u2(c, 2);       // this_class
    u2(c, 4);       // super_class
    u2(c, 0);       // interfaces
    u2(c, 0);       // fields
    u2(c, 0);       // methods
    u2(c, 0);       // attributes
    return c;
}

QStringList installerLines(const QStringList& lines)
{
    QStringList out;
    for (const QString& line : stripLogPrefixes(lines)) {
        // Lines without a leading "[", such as empty separator lines, are dropped.
        if (line.startsWith('['))
            out << line;
    }
    return out;
}
