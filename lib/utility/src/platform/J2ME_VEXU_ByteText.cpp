/*
 * Trims and decodes strings that hold one byte per character, so a multi-byte UTF-8 sequence stays
 * whole until it is decoded.
 */
#include "platform/J2ME_VEXU_ByteText.h"

bool J2ME_VEXU_IsAsciiSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\v' || u == '\f';
}

QString J2ME_VEXU_TrimAscii(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && J2ME_VEXU_IsAsciiSpace(text.at(begin)))
        ++begin;
    while (end > begin && J2ME_VEXU_IsAsciiSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString J2ME_VEXU_FromUtf8Bytes(const QString& bytes)
{
    if (bytes.isNull())
        return QString();
    // toLatin1 gives the stored bytes back one for one: the three characters E4 BD A0 become the
    // single character U+4F60.
    return QString::fromUtf8(bytes.toLatin1());
}
