#ifndef J2ME_VEXU_BYTE_TEXT_H
#define J2ME_VEXU_BYTE_TEXT_H

#include <QString>

// Text read from the system's files is kept one character per byte (Latin-1),
// so non-ASCII text is its UTF-8 bytes. These helpers work on that form.

// Only ASCII white space is white space: QString::trimmed also drops U+0085
// and U+00A0, which in this form are bytes of UTF-8 sequences ("你" ends in
// 0xA0), and would cut a non-ASCII name.
bool J2ME_VEXU_IsAsciiSpace(QChar c);
QString J2ME_VEXU_TrimAscii(const QString& text);

// The characters that the bytes stand for as UTF-8; null stays null.
QString J2ME_VEXU_FromUtf8Bytes(const QString& bytes);

#endif
