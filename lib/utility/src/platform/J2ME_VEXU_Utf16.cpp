/*
 * Turns QString text into UTF-16 units, as a host-order array or as a length-prefixed
 * little-endian record, and reads such records back. The stream writer sends out the bytes the
 * encoder builds, so both share one format. The decoder advances the caller's offset, so
 * successive calls can walk through several strings in one buffer.
 */
#include "platform/J2ME_VEXU_Utf16.h"

#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include <QtEndian>

#include <cstring>

unsigned short* J2ME_VEXU_ToUtf16(const QString& s)
{
    const qsizetype n = s.size();
    auto* units = new unsigned short[static_cast<size_t>(n) + 1];
    for (qsizetype i = 0; i < n; ++i)
        units[i] = s.at(i).unicode();
    units[n] = 0;
    return units;
}

QByteArray J2ME_VEXU_EncodeUtf16String(const QString& s)
{
    const qint32 length = s.isEmpty() ? -1 : static_cast<qint32>(s.size());
    // Four bytes reserved for the count, filled in next: "Hi" becomes 02 00 00 00 48 00 69 00.
    QByteArray out(4, '\0');
    qToLittleEndian<qint32>(length, out.data());
    for (const QChar c : s) {
        char unit[2];
        qToLittleEndian<quint16>(c.unicode(), unit);
        out.append(unit, 2);
    }
    return out;
}

int J2ME_VEXU_WriteUtf16String(const QString& s, FILE* stream)
{
    const QByteArray bytes = J2ME_VEXU_EncodeUtf16String(s);
    const qint32 length = s.isEmpty() ? -1 : static_cast<qint32>(s.size());
    if (std::fwrite(bytes.constData(), 4, 1, stream) != 1) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error while writting string length %d\n\n", length);
        return J2ME_VEXU_ERR_IO;
    }
    if (length > 0) {
        const size_t written = std::fwrite(bytes.constData() + 4, 2, static_cast<size_t>(length), stream);
        if (written != static_cast<size_t>(length)) {
            VEXU_LOG(VEXU_LOG_ERROR, "Error while writting %s\n\n", qPrintable(s));
            return J2ME_VEXU_ERR_IO;
        }
    }
    return 0;
}

bool J2ME_VEXU_DecodeUtf16String(const QByteArray& data, qsizetype& offset, QString& s)
{
    if (offset < 0 || data.size() - offset < 4)
        return false;
    const qint32 length = qFromLittleEndian<qint32>(data.constData() + offset);
    // Zero and every negative count read as an empty string; only the count is consumed.
    if (length < 1) {
        s = QString();
        offset += 4;
        return true;
    }
    // Halving the bytes left, not doubling an unchecked count, cannot overflow: 5 bytes hold 2
    // units, so a count of 3 fails.
    if ((data.size() - offset - 4) / 2 < length)
        return false;
    QString text(length, Qt::Uninitialized);
    const char* units = data.constData() + offset + 4;
    for (qint32 i = 0; i < length; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(units + 2 * i));
    s = text;
    offset += 4 + 2 * static_cast<qsizetype>(length);
    return true;
}
