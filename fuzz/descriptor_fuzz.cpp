// The descriptor parser, over the same bytes as a JAD and as a manifest file:
// one of its codes; a record whose counts are its lists' sizes; no size below
// zero; JAD values of one line each; and what a successful parse stored, written
// back as attribute lines, parses to the same attributes.
#include "FuzzTarget.h"

#include "platform/J2ME_VEXU_Results.h"
#include "suite/J2ME_VEXU_MidletInfo.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

namespace {

bool oneLine(const QString& s)
{
    return !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r'));
}

void checkRecord(J2ME_VEXU_SuiteProperties& p)
{
    VEXU_FUZZ_CHECK(p.midletCount == p.midletList.size());
    VEXU_FUZZ_CHECK(p.pushCount == p.pushList.size());
    VEXU_FUZZ_CHECK(p.certificateCount == p.certificateList.size());
    for (const J2ME_VEXU_MidletInfo& info : p.midletList) {
        VEXU_FUZZ_CHECK(!info.name.isEmpty());
        VEXU_FUZZ_CHECK(!info.className.isEmpty());
    }
}

// The attributes a parse keeps as they were given, as lines again; false
// when a MIDlet's pieces hold the separator and would split otherwise.
bool writeBack(J2ME_VEXU_SuiteProperties& p, QByteArray& text)
{
    for (auto it = p.otherAttributes.cbegin(); it != p.otherAttributes.cend(); ++it)
        text += it.key().toLatin1() + ": " + it.value().toLatin1() + "\n";
    int n = 0;
    for (const J2ME_VEXU_MidletInfo& info : p.midletList) {
        if (info.name.contains(QLatin1Char(',')) || info.icon.contains(QLatin1Char(',')))
            return false;
        text += "MIDlet-" + QByteArray::number(++n) + ": " + info.name.toLatin1() + ", " + info.icon.toLatin1() +
                ", " + info.className.toLatin1() + "\n";
    }
    n = 0;
    for (const QString& push : p.pushList)
        text += "MIDlet-Push-" + QByteArray::number(++n) + ": " + push.toLatin1() + "\n";
    for (const QString& cert : p.certificateList)
        text += "MIDlet-Certificate-" + cert.toLatin1() + "\n";
    return true;
}

void parseAs(const QByteArray& bytes, bool isJad)
{
    const QString path = vexuFuzzWrite(isJad ? "/m/fuzz.jad" : "/m/META-INF/MANIFEST.MF", bytes);
    J2ME_VEXU_SuiteProperties p;
    const int result = p.parse(path);
    if (isJad) {
        VEXU_FUZZ_CHECK(result == 0 || result == VEXU_OTA_INVALID_DESCRIPTOR || result == VEXU_OTA_INSUFFICIENT_MEMORY);
    } else {
        VEXU_FUZZ_CHECK(result == 0 || result == VEXU_OTA_INVALID_DESCRIPTOR || result == VEXU_OTA_INVALID_JAR ||
                        result == VEXU_OTA_INSUFFICIENT_MEMORY);
    }
    checkRecord(p);
    if (result != 0)
        return;
    VEXU_FUZZ_CHECK(p.jarSize >= 0);
    VEXU_FUZZ_CHECK(p.dataSize >= 0);
    VEXU_FUZZ_CHECK(p.drmFileSize >= 0);
    VEXU_FUZZ_CHECK(p.heapSize >= 0);
    VEXU_FUZZ_CHECK(p.programSpace >= -1);
    VEXU_FUZZ_CHECK(p.dataSpace >= -1);
    for (auto it = p.otherAttributes.cbegin(); it != p.otherAttributes.cend(); ++it) {
        VEXU_FUZZ_CHECK(!it.key().isEmpty() && !it.key().contains(QLatin1Char(':')));
        VEXU_FUZZ_CHECK(oneLine(it.key()));
        // A JAD value holds no control character; a manifest value may hold
        // any but NUL, a lone carriage return among them.
        if (isJad) {
            VEXU_FUZZ_CHECK(oneLine(it.value()));
        } else {
            VEXU_FUZZ_CHECK(!it.value().contains(QChar(0)));
        }
    }
    if (isJad) {
        for (const QString& s : p.pushList + p.certificateList)
            VEXU_FUZZ_CHECK(oneLine(s));
    }

    QByteArray again;
    if (!writeBack(p, again))
        return;
    QString text = QString::fromLatin1(again);
    J2ME_VEXU_SuiteProperties q;
    VEXU_FUZZ_CHECK((isJad ? q.parseJad(text) : q.parseManifest(text)) == 0);
    VEXU_FUZZ_CHECK(q.otherAttributes == p.otherAttributes);
    VEXU_FUZZ_CHECK(q.pushList == p.pushList);
    VEXU_FUZZ_CHECK(q.certificateList == p.certificateList);
    VEXU_FUZZ_CHECK(q.midletList.size() == p.midletList.size());
    for (qsizetype i = 0; i < qMin(q.midletList.size(), p.midletList.size()); ++i) {
        VEXU_FUZZ_CHECK(q.midletList[i].name == p.midletList[i].name);
        VEXU_FUZZ_CHECK(q.midletList[i].icon == p.midletList[i].icon);
        VEXU_FUZZ_CHECK(q.midletList[i].className == p.midletList[i].className);
    }
}

}  // namespace

VEXU_FUZZ_TARGET(descriptor)
{
    const QByteArray bytes = vexuFuzzBytes(data, size);
    parseAs(bytes, true);
    parseAs(bytes, false);
}
