#include "GifWriter.h"

#include <QHash>
#include <QImage>
#include <QList>

#include <cstdint>

namespace {

// LZW codes of a GIF are at most 12 bits wide: the table holds 4096 entries.
constexpr int MAX_CODE_BITS = 12;
constexpr int MAX_CODES = 1 << MAX_CODE_BITS;
// A data sub-block holds at most 255 bytes after its length byte.
constexpr int MAX_SUB_BLOCK = 255;

void putLe16(QByteArray& out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

// Packs codes of varying width, lowest bit first, as GIF wants them.
class CodeWriter {
public:
    void put(int code, int bits)
    {
        buffer_ |= static_cast<std::uint32_t>(code) << filled_;
        filled_ += bits;
        while (filled_ >= 8) {
            bytes_.append(static_cast<char>(buffer_ & 0xFF));
            buffer_ >>= 8;
            filled_ -= 8;
        }
    }
    QByteArray finish()
    {
        if (filled_ > 0)
            bytes_.append(static_cast<char>(buffer_ & 0xFF));
        buffer_ = 0;
        filled_ = 0;
        return bytes_;
    }

private:
    QByteArray bytes_;
    std::uint32_t buffer_ = 0;
    int filled_ = 0;
};

// The LZW stream of `indexes` with the given minimum code size. The encoder's
// table runs one entry ahead of the decoder's, so a wider code is used once
// the entry just added needs it; a full table is cleared.
QByteArray lzw(const QList<int>& indexes, int minCodeSize)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    CodeWriter out;
    QHash<std::uint32_t, int> table;  // (prefix code << 8 | index) -> code
    int codeBits = minCodeSize + 1;
    int next = end + 1;
    out.put(clear, codeBits);
    int prefix = -1;
    for (int index : indexes) {
        if (prefix < 0) {
            prefix = index;
            continue;
        }
        const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | static_cast<std::uint32_t>(index);
        const auto found = table.constFind(key);
        if (found != table.constEnd()) {
            prefix = *found;
            continue;
        }
        out.put(prefix, codeBits);
        table.insert(key, next++);
        if (next == (1 << codeBits) + 1 && codeBits < MAX_CODE_BITS)
            ++codeBits;
        if (next == MAX_CODES) {
            out.put(clear, codeBits);
            table.clear();
            codeBits = minCodeSize + 1;
            next = end + 1;
        }
        prefix = index;
    }
    if (prefix >= 0)
        out.put(prefix, codeBits);
    out.put(end, codeBits);
    return out.finish();
}

}  // namespace

QByteArray GifWriter::encode(const QImage& picture)
{
    if (picture.isNull())
        return QByteArray();
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    if (width > 0xFFFF || height > 0xFFFF)
        return QByteArray();

    // The colour table: the opaque colours in order of first use, then the
    // transparent slot when needed.
    QList<QRgb> colours;
    QHash<QRgb, int> indexOf;
    QList<int> indexes;
    indexes.reserve(width * height);
    bool transparent = false;
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (qAlpha(row[x]) < 128) {
                transparent = true;
                indexes.append(-1);
                continue;
            }
            const QRgb colour = row[x] | 0xFF000000u;
            auto found = indexOf.constFind(colour);
            if (found == indexOf.constEnd()) {
                found = indexOf.insert(colour, static_cast<int>(colours.size()));
                colours.append(colour);
            }
            indexes.append(*found);
        }
    }
    const int transparentIndex = static_cast<int>(colours.size());
    const int used = transparentIndex + (transparent ? 1 : 0);
    if (used > 256)
        return QByteArray();
    for (int& index : indexes)
        if (index < 0)
            index = transparentIndex;
    int tableBits = 1;  // the table holds 2^tableBits entries, at least 2
    while ((1 << tableBits) < used)
        ++tableBits;

    QByteArray out("GIF89a");
    // Logical screen: size, a global table of 2^tableBits colours of 8 bits.
    putLe16(out, width);
    putLe16(out, height);
    out.append(static_cast<char>(0x80 | 0x70 | (tableBits - 1)));
    out.append('\0');  // background colour index
    out.append('\0');  // no aspect ratio
    for (int i = 0; i < (1 << tableBits); ++i) {
        const QRgb c = i < colours.size() ? colours.at(i) : qRgb(0, 0, 0);
        out.append(static_cast<char>(qRed(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qBlue(c)));
    }
    if (transparent) {
        // Graphic control: no disposal, no delay, this index transparent.
        out.append("\x21\xF9\x04\x01\x00\x00", 6);
        out.append(static_cast<char>(transparentIndex));
        out.append('\0');
    }
    // The one image: at 0, 0, the whole screen, no local table, not interlaced.
    out.append('\x2C');
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, width);
    putLe16(out, height);
    out.append('\0');
    const int minCodeSize = tableBits < 2 ? 2 : tableBits;
    out.append(static_cast<char>(minCodeSize));
    const QByteArray data = lzw(indexes, minCodeSize);
    for (int at = 0; at < data.size(); at += MAX_SUB_BLOCK) {
        const int length = qMin<int>(MAX_SUB_BLOCK, static_cast<int>(data.size()) - at);
        out.append(static_cast<char>(length));
        out.append(data.constData() + at, length);
    }
    out.append('\0');  // the end of the image's data
    out.append('\x3B');  // trailer
    return out;
}
