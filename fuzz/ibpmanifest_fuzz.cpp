// The manifest of a JAR that may be an IBP JAR. Any text gives one of the
// reader's answers, and the names of an IBP JAR end as their rules ask. The
// first line of the input, taken as a suite name, makes the manifest the
// builder writes, which reads back to exactly that name.
#include "FuzzTarget.h"

#include "preview/J2ME_VEXU_IbpJar.h"
#include "preview/J2ME_VEXU_IbpJarCheck.h"

namespace {

bool endsWithoutCase(const QString& s, const char* ext)
{
    return s.right(4).toLower() == QLatin1String(ext);
}

void readAny(const QByteArray& bytes)
{
    QString text = QString::fromLatin1(bytes);
    QString jad = QStringLiteral("kept"), content = QStringLiteral("kept");
    bool ota = true;
    const int result = J2ME_VEXU_ReadIbpManifest(text, jad, content, ota);
    VEXU_FUZZ_CHECK(result == -1 || result == 0 || result == 1);
    if (result != 1)
        return;
    VEXU_FUZZ_CHECK(endsWithoutCase(jad, ".jad"));
    VEXU_FUZZ_CHECK(endsWithoutCase(content, ".jar") || endsWithoutCase(content, ".dcf"));
}

// The name as the builder would take it from a JAD: one line, no blanks at
// its ends (the parser strips them, Latin-1 ones too).
QByteArray suiteName(const QByteArray& bytes)
{
    QByteArray name = bytes;
    for (const char stop : {'\n', '\r', '\0'}) {
        const qsizetype at = name.indexOf(stop);
        if (at >= 0)
            name.truncate(at);
    }
    return QString::fromLatin1(name).trimmed().toLatin1();
}

void roundTrip(const QByteArray& bytes)
{
    const QByteArray name = suiteName(bytes);
    if (name.isEmpty())
        return;
    for (const char* ext : {".jar", ".dcf"}) {
        for (const bool saved : {false, true}) {
            QString text = QString::fromLatin1(J2ME_VEXU_IbpManifest(name, QLatin1String(ext), saved));
            QString jad, content;
            bool ota = !saved;
            VEXU_FUZZ_CHECK(J2ME_VEXU_ReadIbpManifest(text, jad, content, ota) == 1);
            VEXU_FUZZ_CHECK(jad.toLatin1() == name + ".jad");
            VEXU_FUZZ_CHECK(content.toLatin1() == name + ext);
            VEXU_FUZZ_CHECK(ota == saved);
        }
    }
}

}  // namespace

VEXU_FUZZ_TARGET(ibpmanifest)
{
    const QByteArray bytes = vexuFuzzBytes(data, size);
    readAny(bytes);
    roundTrip(bytes);
}
