// The judgement of a .j2me.tar package by tar's two listings of it. Input:
// the plain listing, then (after a "%%" line) the verbose one. A package that
// is not refused has only files and directories, each of which stays inside
// the directory it is unpacked in; a well-formed one has exactly one JAD and
// one content member.
#include "FuzzTarget.h"

#include "preview/J2ME_VEXU_J2meTar.h"

#include <QDir>

namespace {

const QString kBase = QStringLiteral("/unpack");

// Where a member would land, worked out independently: it stays below the
// unpacking directory.
bool staysInside(const QByteArray& name)
{
    if (name.startsWith('/'))
        return false;
    const QString cleaned = QDir::cleanPath(kBase + "/" + QString::fromLatin1(name));
    return cleaned == kBase || cleaned.startsWith(kBase + "/");
}

QList<QByteArray> lines(const QByteArray& listing)
{
    QList<QByteArray> list = listing.split('\n');
    if (!list.isEmpty() && list.last().isEmpty())
        list.removeLast();
    return list;
}

}  // namespace

VEXU_FUZZ_TARGET(package)
{
    const QList<QByteArray> parts = vexuFuzzParts(vexuFuzzBytes(data, size), 2);
    const int verdict = J2ME_VEXU_JudgeListing(parts[0], parts[1]);
    VEXU_FUZZ_CHECK(verdict == -1 || verdict == 0 || verdict == 1);
    if (verdict < 0)
        return;
    const QList<QByteArray> names = lines(parts[0]);
    const QList<QByteArray> kinds = lines(parts[1]);
    VEXU_FUZZ_CHECK(names.size() == kinds.size());
    int jads = 0, contents = 0;
    for (qsizetype i = 0; i < qMin(names.size(), kinds.size()); ++i) {
        VEXU_FUZZ_CHECK(kinds[i].startsWith('-') || kinds[i].startsWith('d'));
        VEXU_FUZZ_CHECK(staysInside(names[i]));
        VEXU_FUZZ_CHECK(!names[i].split('/').contains(".."));
        const QByteArray tail = names[i].trimmed().right(4).toLower();
        if (tail == ".jad")
            ++jads;
        else if (tail == ".jar" || tail == ".dcf")
            ++contents;
        else if (verdict == 1 && !names[i].trimmed().isEmpty())
            VEXU_FUZZ_CHECK(kinds[i].startsWith('d'));
    }
    if (verdict == 1)
        VEXU_FUZZ_CHECK(jads == 1 && contents == 1);
}
