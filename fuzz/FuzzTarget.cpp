/*
 * Keeps the list of fuzz targets and the failed checks, and gives targets a shared file tree to
 * write their inputs to. In the replay build, registrations fill the list, and failed checks
 * gather until the caller takes them; in the libFuzzer build a failed check aborts at once.
 */
#include "FuzzTarget.h"

#include "Mutator.h"
#include "PhoneTree.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

QStringList& failures()
{
    static QStringList list;
    return list;
}

// A static inside a function is created at first use, so registrations that run before main find
// the list ready whatever the order of the object files.
QList<QPair<QByteArray, VexuFuzzEntry>>& registry()
{
    static QList<QPair<QByteArray, VexuFuzzEntry>> list;
    return list;
}

}  // namespace

void vexuFuzzFail(const char* what, const char* file, int line)
{
#ifdef VEXU_FUZZ_LIBFUZZER
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
    std::abort();
#else
    failures().append(QStringLiteral("%1:%2: %3").arg(QFileInfo(QString::fromUtf8(file)).fileName()).arg(line).arg(
        QString::fromUtf8(what)));
#endif
}

PhoneTree& vexuFuzzTree()
{
    static PhoneTree tree;
    return tree;
}

QString vexuFuzzWrite(const QString& absolutePath, const QByteArray& bytes)
{
    const QString root = vexuFuzzTree().root();
    const QString path = absolutePath.startsWith(root + "/") ? absolutePath : root + absolutePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!writeAfresh(path, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

QList<QByteArray> vexuFuzzParts(const QByteArray& input, int count)
{
    QList<QByteArray> parts;
    qsizetype from = 0;
    // Stops at count - 1 parts, so the last keeps any further separators as data.
    while (parts.size() < count - 1) {
        const qsizetype at = input.indexOf("\n%%\n", from);
        if (at < 0)
            break;
        // The newline before "%%" stays with its part: "a\n%%\nb" gives "a\n" and "b".
        parts.append(input.mid(from, at + 1 - from));
        from = at + 4;
    }
    parts.append(from <= input.size() ? input.mid(from) : QByteArray());
    while (parts.size() < count)
        parts.append(QByteArray());
    return parts;
}

#ifndef VEXU_FUZZ_LIBFUZZER
VexuFuzzRegistration::VexuFuzzRegistration(const char* name, VexuFuzzEntry entry)
{
    registry().append({QByteArray(name), entry});
}
#endif

QList<QPair<QByteArray, VexuFuzzEntry>> vexuFuzzTargets()
{
    return registry();
}

QStringList vexuFuzzTakeFailures()
{
    QStringList taken;
    taken.swap(failures());
    return taken;
}
