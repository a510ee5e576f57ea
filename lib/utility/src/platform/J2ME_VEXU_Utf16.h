#ifndef J2ME_VEXU_UTF16_H
#define J2ME_VEXU_UTF16_H

#include <QByteArray>
#include <QString>

#include <cstdio>

// A new array (delete[] by the caller) of s.size() + 1 units: the UTF-16 code
// units in host order, then 0.
unsigned short* J2ME_VEXU_ToUtf16(const QString& s);

// Writes one length-prefixed string: a 32-bit little-endian count of UTF-16
// units (-1 for an empty string), then the units, little-endian. 0 or -2.
int J2ME_VEXU_WriteUtf16String(const QString& s, FILE* stream);

// The same bytes, for writers that build a record in memory.
QByteArray J2ME_VEXU_EncodeUtf16String(const QString& s);

// Reads one length-prefixed string at `offset`, moving it past the string.
// False (offset unchanged) when the data ends before the string does.
bool J2ME_VEXU_DecodeUtf16String(const QByteArray& data, qsizetype& offset, QString& s);

#endif
