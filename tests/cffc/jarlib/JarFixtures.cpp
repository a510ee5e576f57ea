#include "JarFixtures.h"

#include "jarlib/jar_crc32.h"

#include <zlib.h>

#include <random>

QByteArray zlibDeflate(const QByteArray& data, int level, int strategy)
{
    z_stream z = {};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy) != Z_OK)
        return {};
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int r = deflate(&z, Z_FINISH);
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return r == Z_STREAM_END ? out : QByteArray();
}

QByteArray randomBytes(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    QByteArray out(qsizetype(size), '\0');
    for (auto& c : out)
        c = char(rng() & 0xFF);
    return out;
}

QByteArray sampleText(size_t size, uint32_t seed)
{
    static const char* const words[] = {"java", "midlet", "suite", "the", "of", "install", "class", "a",
                                        "permission", "record", "store", "phone", "descriptor", "and", "\n"};
    std::mt19937 rng(seed);
    QByteArray out;
    while (size_t(out.size()) < size) {
        out += words[rng() % (sizeof words / sizeof *words)];
        out += ' ';
    }
    out.truncate(qsizetype(size));
    return out;
}

namespace {
void le16(QByteArray& b, uint32_t v)
{
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}
void le32(QByteArray& b, uint32_t v)
{
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}
}  // namespace

QByteArray buildZip(const QList<ZipEntry>& entries, const QByteArray& prefix, const QByteArray& comment)
{
    QByteArray body;
    QByteArray central;
    for (const ZipEntry& e : entries) {
        QByteArray stored = e.compressed;
        if (stored.isNull())
            stored = e.method == 8 ? zlibDeflate(e.data, e.level) : e.data;
        const uint32_t crc = JAR_crc32Bitwise(0, e.data.constData(), size_t(e.data.size())) ^ e.crcXor;
        const uint32_t size = e.sizeOverride >= 0 ? uint32_t(e.sizeOverride) : uint32_t(e.data.size());
        const uint32_t csize = e.compressedOverride >= 0 ? uint32_t(e.compressedOverride) : uint32_t(stored.size());
        const uint32_t offset = uint32_t(body.size());

        le32(body, 0x04034B50);
        le16(body, 20);
        le16(body, e.flags);
        le16(body, e.method);
        le32(body, 0);  // time, date
        le32(body, crc);
        le32(body, csize);
        le32(body, size);
        le16(body, uint32_t(e.name.size()));
        le16(body, 0);
        body += e.name;
        body += stored;

        le32(central, 0x02014B50);
        le16(central, 20);
        le16(central, 20);
        le16(central, e.flags);
        le16(central, e.method);
        le32(central, 0);
        le32(central, crc);
        le32(central, csize);
        le32(central, size);
        le16(central, uint32_t(e.name.size()));
        le16(central, 0);  // extra
        le16(central, 0);  // comment
        le16(central, 0);  // disk
        le16(central, 0);  // internal attributes
        le32(central, 0);  // external attributes
        le32(central, offset);
        central += e.name;
    }
    QByteArray out = prefix + body + central;
    le32(out, 0x06054B50);
    le16(out, 0);
    le16(out, 0);
    le16(out, uint32_t(entries.size()));
    le16(out, uint32_t(entries.size()));
    le32(out, uint32_t(central.size()));
    le32(out, uint32_t(body.size()));
    le16(out, uint32_t(comment.size()));
    out += comment;
    return out;
}

void BitWriter::put(uint32_t value, unsigned bits)
{
    acc_ |= uint64_t(value & ((uint64_t(1) << bits) - 1)) << n_;
    n_ += bits;
    while (n_ >= 8) {
        out_.push_back(uint8_t(acc_));
        acc_ >>= 8;
        n_ -= 8;
    }
}

void BitWriter::putCode(uint32_t code, unsigned length)
{
    for (unsigned i = length; i-- > 0;)
        put((code >> i) & 1u, 1);
}

void BitWriter::alignToByte()
{
    if (n_ % 8)
        put(0, 8 - n_ % 8);
}

void BitWriter::putByte(uint8_t b)
{
    put(b, 8);
}

QByteArray BitWriter::bytes() const
{
    QByteArray out(reinterpret_cast<const char*>(out_.data()), qsizetype(out_.size()));
    if (n_)
        out += char(acc_ & 0xFF);
    return out;
}

void putFixedLitLen(BitWriter& w, unsigned sym)
{
    if (sym < 144)
        w.putCode(0x30 + sym, 8);
    else if (sym < 256)
        w.putCode(0x190 + (sym - 144), 9);
    else if (sym < 280)
        w.putCode(sym - 256, 7);
    else
        w.putCode(0xC0 + (sym - 280), 8);
}

std::vector<uint32_t> canonicalCodes(const std::vector<uint8_t>& lengths)
{
    unsigned count[16] = {};
    for (uint8_t l : lengths)
        ++count[l];
    count[0] = 0;
    uint32_t next[16] = {};
    for (unsigned len = 1, code = 0; len < 16; ++len) {
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    std::vector<uint32_t> codes(lengths.size());
    for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s])
            codes[s] = next[lengths[s]]++;
    return codes;
}
