// Inflate + CRC-32 throughput of the JAR library against zlib and
// libdeflate, over the machine's real JARs and a generated corpus.

#include "bench.h"

#include "jarlib/jar_crc32.h"
#include "jarlib/jar_inflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

struct Corpus {
    std::string name;
    std::vector<BenchEntry> entries;  // deflated entries only
    size_t totalSize = 0;
    size_t maxSize = 0;
    std::vector<std::vector<unsigned char>> owned;  // compressed data of generated entries
};

void add(Corpus& c, const BenchEntry& e)
{
    c.entries.push_back(e);
    c.totalSize += e.size;
    c.maxSize = std::max(c.maxSize, e.size);
}

Corpus realCorpus()
{
    Corpus c;
    c.name = "real JARs";
    for (const BenchJar& jar : benchRealJars())
        for (const BenchEntry& e : jar.entries)
            if (e.method == 8)
                add(c, e);
    return c;
}

// Text, class-file-like records and incompressible bytes, cut into
// entries of JAR-like sizes and deflated by zlib at its default level.
Corpus generatedCorpus()
{
    Corpus c;
    c.name = "generated";
    std::mt19937 rng(1);
    static const char* const words[] = {"java/lang/Object", "<init>", "()V", "Code", "LineNumberTable", "this",
                                        "Ljava/lang/String;", "midlet", "install", "record", " ", "\n", "the"};
    for (int i = 0; i < 600; ++i) {
        std::vector<unsigned char> data;
        const size_t size = 500 + rng() % (i % 10 == 0 ? 200000 : 12000);
        while (data.size() < size) {
            const unsigned kind = rng() % 10;
            if (kind < 7) {
                const char* w = words[rng() % (sizeof words / sizeof *words)];
                data.insert(data.end(), w, w + std::char_traits<char>::length(w));
            } else if (kind < 9) {
                for (int k = 0; k < 6; ++k)
                    data.push_back(uint8_t(rng() % 16));  // small operands
            } else {
                for (int k = 0; k < 24; ++k)
                    data.push_back(uint8_t(rng()));
            }
        }
        data.resize(size);
        std::vector<unsigned char> z(compressBound(uLong(size)) + 64);
        z_stream s = {};
        deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        s.next_in = data.data();
        s.avail_in = uInt(size);
        s.next_out = z.data();
        s.avail_out = uInt(z.size());
        deflate(&s, Z_FINISH);
        z.resize(s.total_out);
        deflateEnd(&s);
        c.owned.push_back(std::move(z));
        BenchEntry e;
        e.name = "gen" + std::to_string(i);
        e.method = 8;
        e.data = c.owned.back().data();
        e.compressedSize = c.owned.back().size();
        e.size = size;
        e.crc = uint32_t(crc32(0, data.data(), uInt(size)));
        add(c, e);
    }
    return c;
}

// Each decoder inflates every entry into one buffer and checks its CRC;
// returns the number of failures (must be 0).
size_t runOurs(const Corpus& c, std::vector<unsigned char>& out)
{
    size_t bad = 0;
    for (const BenchEntry& e : c.entries) {
        if (!JAR_inflateBuffer(e.data, e.compressedSize, e.compressedSize, out.data(), e.size)
            || JAR_crc32(0, out.data(), e.size) != e.crc)
            ++bad;
    }
    return bad;
}

size_t runZlib(const Corpus& c, std::vector<unsigned char>& out)
{
    static z_stream s = [] {
        z_stream z = {};
        inflateInit2(&z, -15);
        return z;
    }();
    size_t bad = 0;
    for (const BenchEntry& e : c.entries) {
        inflateReset(&s);
        s.next_in = const_cast<Bytef*>(e.data);
        s.avail_in = uInt(e.compressedSize);
        s.next_out = out.data();
        s.avail_out = uInt(e.size);
        if (inflate(&s, Z_FINISH) != Z_STREAM_END || s.total_out != e.size
            || uint32_t(crc32(0, out.data(), uInt(e.size))) != e.crc)
            ++bad;
    }
    return bad;
}

size_t runLibdeflate(const Corpus& c, std::vector<unsigned char>& out)
{
    static libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    size_t bad = 0;
    for (const BenchEntry& e : c.entries) {
        size_t got = 0;
        if (libdeflate_deflate_decompress(d, e.data, e.compressedSize, out.data(), e.size, &got) != LIBDEFLATE_SUCCESS
            || got != e.size || libdeflate_crc32(0, out.data(), e.size) != e.crc)
            ++bad;
    }
    return bad;
}

struct Rates {
    double ours, zlib, libdeflate;
};

Rates measureInflate(const Corpus& c)
{
    std::vector<unsigned char> out(c.maxSize + 1);
    const double mb = double(c.totalSize) / 1e6;
    size_t bad[3] = {};
    // Rounds taking turns, best of each: the machine's other load then
    // weighs on all three alike.
    double tOurs = 1e30, tZlib = 1e30, tLd = 1e30;
    for (int round = 0; round < 5; ++round) {
        tOurs = std::min(tOurs, benchTime([&] { bad[0] = runOurs(c, out); }, 0.2));
        tZlib = std::min(tZlib, benchTime([&] { bad[1] = runZlib(c, out); }, 0.2));
        tLd = std::min(tLd, benchTime([&] { bad[2] = runLibdeflate(c, out); }, 0.2));
    }
    std::printf("%s: %zu deflated entries, %.1f MB uncompressed\n", c.name.c_str(), c.entries.size(), mb);
    std::printf("  inflate+crc32  ours %8.1f MB/s   zlib %8.1f MB/s   libdeflate %8.1f MB/s\n", mb / tOurs, mb / tZlib,
                mb / tLd);
    if (bad[0] || bad[1] || bad[2])
        std::printf("  FAILED entries: ours %zu, zlib %zu, libdeflate %zu\n", bad[0], bad[1], bad[2]);
    return {mb / tOurs, mb / tZlib, mb / tLd};
}

void measureCrc(const Corpus& c)
{
    // The CRC alone over the corpus's uncompressed bytes, entry by entry.
    std::vector<std::vector<unsigned char>> plain;
    std::vector<unsigned char> out(c.maxSize + 1);
    for (const BenchEntry& e : c.entries) {
        JAR_inflateBuffer(e.data, e.compressedSize, e.compressedSize, out.data(), e.size);
        plain.emplace_back(out.begin(), out.begin() + long(e.size));
    }
    const double mb = double(c.totalSize) / 1e6;
    volatile uint32_t sink = 0;
    const double tOurs = benchTime([&] {
        for (const auto& p : plain)
            sink = sink + JAR_crc32(0, p.data(), p.size());
    });
    const double tZlib = benchTime([&] {
        for (const auto& p : plain)
            sink = sink + uint32_t(crc32(0, p.data(), uInt(p.size())));
    });
    const double tLd = benchTime([&] {
        for (const auto& p : plain)
            sink = sink + libdeflate_crc32(0, p.data(), p.size());
    });
    std::printf("  crc32 alone    ours %8.1f MB/s   zlib %8.1f MB/s   libdeflate %8.1f MB/s   (ours/zlib %.2f)\n",
                mb / tOurs, mb / tZlib, mb / tLd, tZlib / tOurs);
}

// Inflate alone (no CRC) on the entries below and from 4 KiB, and the CRC
// alone on buffers below 1 KiB: where the two libraries differ.
void measureBySize(const Corpus& c)
{
    std::vector<unsigned char> out(c.maxSize + 1);
    static libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    const struct {
        const char* name;
        size_t low, high;
    } classes[] = {{"below 4 KiB", 0, 4096}, {"4 KiB and more", 4096, size_t(-1)}};
    for (const auto& k : classes) {
        Corpus part;
        for (const BenchEntry& e : c.entries)
            if (e.size >= k.low && e.size < k.high)
                add(part, e);
        if (part.entries.empty())
            continue;
        const double mb = double(part.totalSize) / 1e6;
        double tOurs = 1e30, tLd = 1e30, low = 1e30, high = 0;
        for (int round = 0; round < 5; ++round) {
            const double a = benchTime([&] {
                for (const BenchEntry& e : part.entries)
                    JAR_inflateBuffer(e.data, e.compressedSize, e.compressedSize, out.data(), e.size);
            }, 0.2);
            const double b = benchTime([&] {
                size_t got;
                for (const BenchEntry& e : part.entries)
                    libdeflate_deflate_decompress(d, e.data, e.compressedSize, out.data(), e.size, &got);
            }, 0.2);
            tOurs = std::min(tOurs, a);
            tLd = std::min(tLd, b);
            low = std::min(low, b / a);
            high = std::max(high, b / a);
        }
        std::printf("  inflate %-15s %5zu entries  ours %8.1f MB/s   libdeflate %8.1f MB/s   ratio %.2f (rounds %.2f-%.2f)\n",
                    k.name, part.entries.size(), mb / tOurs, mb / tLd, tLd / tOurs, low, high);
    }
    // The CRC of short buffers: the first bytes of each entry, 16 to 1023 of them.
    std::vector<std::vector<unsigned char>> shorts;
    std::mt19937 rng(7);
    size_t total = 0;
    for (const BenchEntry& e : c.entries) {
        const size_t n = std::min<size_t>(e.compressedSize, 16 + rng() % 1008);
        shorts.emplace_back(e.data, e.data + n);
        total += n;
    }
    volatile uint32_t sink = 0;
    double tOurs = 1e30, tLd = 1e30, low = 1e30, high = 0;
    for (int round = 0; round < 5; ++round) {
        const double a = benchTime([&] {
            for (const auto& p : shorts)
                sink = sink + JAR_crc32(0, p.data(), p.size());
        }, 0.1);
        const double b = benchTime([&] {
            for (const auto& p : shorts)
                sink = sink + libdeflate_crc32(0, p.data(), p.size());
        }, 0.1);
        tOurs = std::min(tOurs, a);
        tLd = std::min(tLd, b);
        low = std::min(low, b / a);
        high = std::max(high, b / a);
    }
    const double mb = double(total) / 1e6;
    std::printf("  crc32 below 1 KiB      %5zu buffers  ours %8.1f MB/s   libdeflate %8.1f MB/s   ratio %.2f (rounds %.2f-%.2f)\n",
                shorts.size(), mb / tOurs, mb / tLd, tLd / tOurs, low, high);
}

void jarSection(BenchContext& ctx)
{
    const Corpus real = realCorpus();
    std::printf("%zu real JARs found\n", benchRealJars().size());
    Rates r{0, 0, 0};
    if (!real.entries.empty()) {
        r = measureInflate(real);
        measureCrc(real);
        measureBySize(real);
    } else {
        std::printf("no real JARs found; set VEXU_BENCH_JAR_DIRS\n");
    }
    const Corpus gen = generatedCorpus();
    measureInflate(gen);
    measureCrc(gen);
    measureBySize(gen);

    char line[128];
    std::snprintf(line, sizeof line, "ratio_vs_zlib=%.2f ratio_vs_libdeflate=%.2f", r.zlib > 0 ? r.ours / r.zlib : 0.0,
                  r.libdeflate > 0 ? r.ours / r.libdeflate : 0.0);
    ctx.finalLine = ctx.finalLine.empty() ? std::string(line) : ctx.finalLine + " " + line;
}

}  // namespace

VEXU_BENCH_SECTION("jar", jarSection);
