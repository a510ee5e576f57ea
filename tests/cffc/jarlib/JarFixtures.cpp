/*
 * Builds repeatable inputs for the tests: seeded bytes and text, raw DEFLATE streams from zlib,
 * ZIP archives, and streams assembled bit by bit. buildZip turns each entry into a ZipRecord,
 * compressing through zlibDeflate where needed, and hands the list to zipArchive. For hand-made
 * streams, canonicalCodes or putFixedLitLen supplies the Huffman codes and BitWriter packs them,
 * so its calls must come in stream order.
 */
#include "JarFixtures.h"

#include "ZipWriter.h"
#include "jarlib/jar_crc32.h"

#include <zlib.h>

#include <random>

QByteArray zlibDeflate(const QByteArray& data, int level, int strategy)
{
    z_stream z = {};
    // Negative window bits make zlib write raw DEFLATE, without its header and checksum.
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy) != Z_OK)
        return {};
    // Sized for the whole stream, so that one Z_FINISH call can end it; any result but
    // Z_STREAM_END returns an empty array.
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

QByteArray buildZip(const QList<ZipEntry>& entries, const QByteArray& prefix, const QByteArray& comment)
{
    QList<ZipRecord> records;
    for (const ZipEntry& e : entries) {
        ZipRecord r;
        r.name = e.name;
        r.body = e.compressed;
        // Tests for null, not empty: a non-null empty body is written as given.
        if (r.body.isNull())
            r.body = e.method == 8 ? zlibDeflate(e.data, e.level) : e.data;
        r.method = quint16(e.method);
        r.flags = quint16(e.flags);
        r.crc = JAR_crc32Bitwise(0, e.data.constData(), size_t(e.data.size())) ^ e.crcXor;
        r.size = e.sizeOverride >= 0 ? uint32_t(e.sizeOverride) : uint32_t(e.data.size());
        r.compressedSize = e.compressedOverride >= 0 ? uint32_t(e.compressedOverride) : uint32_t(r.body.size());
        records.append(r);
    }
    return zipArchive(records, prefix, comment);
}

void BitWriter::put(uint32_t value, unsigned bits)
{
    // Fewer than 8 bits wait between calls, so 32 more fit in acc_; the 64-bit shift keeps the
    // mask right for bits = 32.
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
    // The partial last byte goes into the copy only, its high bits zero, so writing can continue
    // afterwards.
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
    // Unused symbols must not shift the first code.
    count[0] = 0;
    uint32_t next[16] = {};
    for (unsigned len = 1, code = 0; len < 16; ++len) {
        // Lengths {1, 2, 2} start length 1 at 0 and length 2 at (0 + 1) << 1 = 2, giving codes 0,
        // 2, 3.
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    std::vector<uint32_t> codes(lengths.size());
    for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s])
            codes[s] = next[lengths[s]]++;
    return codes;
}
