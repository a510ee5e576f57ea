#ifndef VEXU_TEST_JAR_FIXTURES_H
#define VEXU_TEST_JAR_FIXTURES_H

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <vector>

// Raw DEFLATE of data by zlib (the independent encoder).
QByteArray zlibDeflate(const QByteArray& data, int level, int strategy = 0 /* Z_DEFAULT_STRATEGY */);

// Pseudo-random bytes and words, the same for the same seed.
QByteArray randomBytes(size_t size, uint32_t seed);
QByteArray sampleText(size_t size, uint32_t seed);

// One entry of a ZIP archive written by buildZip. The header fields default
// to what describes the data truthfully; the overrides make damaged entries.
struct ZipEntry {
    ZipEntry(const QByteArray& n, const QByteArray& d, unsigned m = 8, int l = 6) : name(n), data(d), method(m), level(l) {}
    QByteArray name;
    QByteArray data;
    unsigned method = 8;  // 0 stored, 8 deflated (zlib at `level`)
    int level = 6;
    unsigned flags = 0;
    QByteArray compressed;          // when set, written instead of compressing data
    int64_t sizeOverride = -1;      // uncompressed size field
    int64_t compressedOverride = -1;
    uint32_t crcXor = 0;            // flips bits of the CRC field
};

// A ZIP archive: `prefix` bytes, then the entries' local headers and data,
// the central directory and the end record with `comment`. Offsets count
// from the end of the prefix, as in an archive appended to other data.
QByteArray buildZip(const QList<ZipEntry>& entries, const QByteArray& prefix = {}, const QByteArray& comment = {});

// Writes bits least significant first, as DEFLATE packs its fields.
class BitWriter {
public:
    void put(uint32_t value, unsigned bits);
    // A Huffman code, sent most significant bit first.
    void putCode(uint32_t code, unsigned length);
    void alignToByte();
    void putByte(uint8_t b);
    QByteArray bytes() const;

private:
    std::vector<uint8_t> out_;
    uint64_t acc_ = 0;
    unsigned n_ = 0;
};

// The fixed code of literal/length symbol sym (RFC 1951, 3.2.6).
void putFixedLitLen(BitWriter& w, unsigned sym);

// Canonical codes of a set of code lengths (0 for unused symbols).
std::vector<uint32_t> canonicalCodes(const std::vector<uint8_t>& lengths);

#endif
