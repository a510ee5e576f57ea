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
#include <vector>

namespace {

// The entries hold raw pointers to compressed bytes. For a generated corpus these point into
// owned, so a Corpus may be moved or returned, which keeps the inner buffers where they are, but a
// copy would still point at the original's buffers.
struct Corpus {
    std::string name;
    std::vector<BenchEntry> entries;  // deflated entries only
    // Uncompressed bytes summed over the entries. The MB/s figures divide this, not the compressed
    // size, by the time.
    size_t totalSize = 0;
    // Sizes the one output buffer that all entries of a run share.
    size_t maxSize = 0;
    std::vector<std::vector<unsigned char>> owned;  // compressed data of generated entries
};

// Entries must come in through here: one pushed directly could be larger than maxSize and overrun
// the shared output buffer.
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
    // Method 8 is deflate in the ZIP format. Stored entries are left out because their bytes are
    // no deflate stream and the decoders would count them as failures.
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
    // The fixed seed makes mt19937 give the same sequence on each run, so figures from different
    // runs are for the same uncompressed data.
    std::mt19937 rng(1);
    static const char* const words[] = {"java/lang/Object", "<init>", "()V", "Code", "LineNumberTable", "this",
                                        "Ljava/lang/String;", "midlet", "install", "record", " ", "\n", "the"};
    for (int i = 0; i < 600; ++i) {
        std::vector<unsigned char> data;
        // Every tenth entry has 500 to 200499 bytes, the others 500 to 12499, so 60 large entries
        // sit among 540 small ones.
        const size_t size = 500 + rng() % (i % 10 == 0 ? 200000 : 12000);
        while (data.size() < size) {
            // Seven draws in ten add a word, two add six bytes below 16 and one adds 24 random
            // bytes. The shares are of draws, not of bytes, as the pieces differ in length.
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
        // The last piece may run past the size by up to 23 bytes; the cut makes the length exactly
        // what the entry will declare.
        data.resize(size);
        // Room for the worst case, since the single deflate call with Z_FINISH has to fit the
        // whole stream.
        std::vector<unsigned char> z(compressBound(uLong(size)) + 64);
        z_stream s = {};
        // Negative window bits select raw deflate with a 32 KB window and no zlib header or
        // trailer, the form that ZIP entries have and that the decoders here expect.
        deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        s.next_in = data.data();
        s.avail_in = uInt(size);
        s.next_out = z.data();
        s.avail_out = uInt(z.size());
        deflate(&s, Z_FINISH);
        z.resize(s.total_out);
        deflateEnd(&s);
        // Moved into owned before its address is taken below. Later growth of owned moves the
        // inner vectors but leaves their heap buffers in place, so earlier entries stay valid.
        c.owned.push_back(std::move(z));
        BenchEntry e;
        e.name = "gen" + std::to_string(i);
        e.method = 8;
        e.data = c.owned.back().data();
        e.compressedSize = c.owned.back().size();
        e.size = size;
        // The expected CRC comes from zlib, so the other two libraries are checked against an
        // independent result.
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
        // A failed inflate skips the CRC, so an entry counts once at most.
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
        // Also sets total_out back to zero, which the size check below relies on.
        inflateReset(&s);
        s.next_in = const_cast<Bytef*>(e.data);
        s.avail_in = uInt(e.compressedSize);
        s.next_out = out.data();
        s.avail_out = uInt(e.size);
        // The output space is exactly the declared size: a longer stream cannot reach
        // Z_STREAM_END, and a shorter one reaches it with too small a total_out.
        if (inflate(&s, Z_FINISH) != Z_STREAM_END || s.total_out != e.size
            || uint32_t(crc32(0, out.data(), uInt(e.size))) != e.crc)
            ++bad;
    }
    return bad;
}

size_t runLibdeflate(const Corpus& c, std::vector<unsigned char>& out)
{
    // Allocated on the first call and kept, so later runs time the decoding alone.
    static libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    size_t bad = 0;
    for (const BenchEntry& e : c.entries) {
        size_t got = 0;
        // Because got is passed, libdeflate accepts output shorter than the buffer, so the length
        // has to be compared separately.
        if (libdeflate_deflate_decompress(d, e.data, e.compressedSize, out.data(), e.size, &got) != LIBDEFLATE_SUCCESS
            || got != e.size || libdeflate_crc32(0, out.data(), e.size) != e.crc)
            ++bad;
    }
    return bad;
}

// The median of a few per-round figures.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    // Sorts its own copy, so the caller's order stays. For 1.3, 0.9, 1.1, 1.0 the two middle
    // values are 1.0 and 1.1, giving 1.05.
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Rates {
    double ours, zlib, libdeflate;
    // Above 1 means that JAR_inflateBuffer with JAR_crc32 was faster.
    double medianVsLibdeflate;  // of the rounds' ratios
};

// Odd, so the median is the ratio of an actual round and not a mean of two.
constexpr int kRounds = 7;

Rates measureInflate(const Corpus& c)
{
    // The extra byte keeps the buffer non-empty even if every entry has size 0.
    std::vector<unsigned char> out(c.maxSize + 1);
    const double mb = double(c.totalSize) / 1e6;
    // Assigned, not added up, by each run, so the counts printed are those of the last run.
    size_t bad[3] = {};
    // Rounds taking turns, best of each and the median of the rounds'
    // ratios: the machine's other load then weighs on all three alike.
    double tOurs = 1e30, tZlib = 1e30, tLd = 1e30;
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        const double a = benchTime([&] { bad[0] = runOurs(c, out); }, 0.2);
        tZlib = std::min(tZlib, benchTime([&] { bad[1] = runZlib(c, out); }, 0.2));
        const double b = benchTime([&] { bad[2] = runLibdeflate(c, out); }, 0.2);
        tOurs = std::min(tOurs, a);
        tLd = std::min(tLd, b);
        // Both times are for the same bytes, so time over time is the inverse of the speeds: 0.06
        // s against 0.05 s gives 1.2 in favour of ours.
        ratios.push_back(b / a);
    }
    const double med = median(ratios);
    std::printf("%s: %zu deflated entries, %.1f MB uncompressed\n", c.name.c_str(), c.entries.size(), mb);
    std::printf("  inflate+crc32  ours %8.1f MB/s   zlib %8.1f MB/s   libdeflate %8.1f MB/s   vs libdeflate: best %.2f,"
                " median %.2f (rounds %.2f-%.2f)\n",
                mb / tOurs, mb / tZlib, mb / tLd, tLd / tOurs, med, *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    if (bad[0] || bad[1] || bad[2])
        std::printf("  FAILED entries: ours %zu, zlib %zu, libdeflate %zu\n", bad[0], bad[1], bad[2]);
    return {mb / tOurs, mb / tZlib, mb / tLd, med};
}

void measureCrc(const Corpus& c)
{
    // The CRC alone over the corpus's uncompressed bytes, entry by entry.
    std::vector<std::vector<unsigned char>> plain;
    std::vector<unsigned char> out(c.maxSize + 1);
    // Inflated ahead of the timings, so that only the CRC is measured. This holds the whole
    // uncompressed corpus in memory at once.
    for (const BenchEntry& e : c.entries) {
        JAR_inflateBuffer(e.data, e.compressedSize, e.compressedSize, out.data(), e.size);
        plain.emplace_back(out.begin(), out.begin() + long(e.size));
    }
    const double mb = double(c.totalSize) / 1e6;
    // Volatile, so the compiler has to store each result and cannot drop the CRC calls as unused.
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

// Inflate + CRC-32 by entry size, and the CRC alone on buffers below 1 KiB:
// where the two libraries differ. Returns the median ratio of each size
// class (0 for an empty one).
struct SizeClass {
    const char* name;  // in the section's lines
    const char* key;   // in the last line
    // Bounds on the uncompressed size, low included and high excluded: an entry of 1024 bytes
    // belongs to 1-4 KiB.
    size_t low, high;
};
// Each high is the next low, so the classes neither overlap nor leave gaps. The order also fixes
// the index of each median that measureBySize returns.
const SizeClass kSizeClasses[] = {{"below 1 KiB", "size_below_1k", 0, 1024},
                                  {"1-4 KiB", "size_1k_4k", 1024, 4096},
                                  {"4-16 KiB", "size_4k_16k", 4096, 16384},
                                  {"16-64 KiB", "size_16k_64k", 16384, 65536},
                                  {"64 KiB and up", "size_64k_up", 65536, size_t(-1)}};
constexpr size_t kNumSizeClasses = sizeof kSizeClasses / sizeof *kSizeClasses;

std::vector<double> measureBySize(const Corpus& c)
{
    std::vector<unsigned char> out(c.maxSize + 1);
    std::vector<double> medians;
    for (const SizeClass& k : kSizeClasses) {
        // Takes copies of the entry records only; the compressed bytes stay with c.
        Corpus part;
        for (const BenchEntry& e : c.entries)
            if (e.size >= k.low && e.size < k.high)
                add(part, e);
        if (part.entries.empty()) {
            // The placeholder keeps the medians in step with kSizeClasses, as jarSection pairs
            // them by index.
            medians.push_back(0);
            continue;
        }
        // Small classes are run several times over per timing, so that each
        // timing spans about the same amount of output.
        const int repeat = int(std::max<size_t>(1, (4u << 20) / std::max<size_t>(part.totalSize, 1)));
        const double mb = double(part.totalSize) / 1e6;
        double tOurs = 1e30, tLd = 1e30;
        std::vector<double> ratios;
        // Added up over both decoders and all rounds, so it serves as a flag and not as a number
        // of bad entries.
        size_t bad = 0;
        for (int round = 0; round < kRounds; ++round) {
            // A class of 300000 bytes gets 4194304 / 300000 = 13 passes per timing, one above 4
            // MiB a single pass. Dividing by repeat gives the time of one pass, which is what mb
            // stands for.
            const double a = benchTime([&] {
                for (int i = 0; i < repeat; ++i)
                    bad += runOurs(part, out);
            }, 0.15) / repeat;
            const double b = benchTime([&] {
                for (int i = 0; i < repeat; ++i)
                    bad += runLibdeflate(part, out);
            }, 0.15) / repeat;
            tOurs = std::min(tOurs, a);
            tLd = std::min(tLd, b);
            ratios.push_back(b / a);
        }
        medians.push_back(median(ratios));
        std::printf("  inflate+crc32 %-14s %5zu entries  ours %8.1f MB/s   libdeflate %8.1f MB/s   ratio median %.2f"
                    " (rounds %.2f-%.2f)%s\n",
                    k.name, part.entries.size(), mb / tOurs, mb / tLd, medians.back(),
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                    bad ? "  FAILED" : "");
    }
    // The CRC of short buffers: the first bytes of each entry, 16 to 1023 of them.
    std::vector<std::vector<unsigned char>> shorts;
    std::mt19937 rng(7);
    size_t total = 0;
    for (const BenchEntry& e : c.entries) {
        // The draw gives 16 to 1023, capped by the compressed length: an entry of 200 compressed
        // bytes that draws 700 yields 200. The bytes are taken still compressed, which spares
        // inflating them.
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
    return medians;
}

void jarSection(BenchContext& ctx)
{
    const Corpus real = realCorpus();
    std::printf("%zu real JARs found\n", benchRealJars().size());
    // These zeros, and those in bySize, are what the last line shows when there are no real
    // entries.
    Rates r{0, 0, 0, 0};
    std::vector<double> bySize(kNumSizeClasses, 0.0);
    if (!real.entries.empty()) {
        r = measureInflate(real);
        measureCrc(real);
        bySize = measureBySize(real);
    } else {
        std::printf("no real JARs found; set VEXU_BENCH_JAR_DIRS\n");
    }
    // The generated corpus is only printed; its results do not enter the last line.
    const Corpus gen = generatedCorpus();
    measureInflate(gen);
    measureCrc(gen);
    measureBySize(gen);

    std::string line;
    char item[96];
    // The first ratio pair comes from best times, the third is the median over rounds. With ratios
    // below 10 the text is 75 characters, within item's 96; snprintf would cut a longer one.
    std::snprintf(item, sizeof item, "ratio_vs_zlib=%.2f ratio_vs_libdeflate=%.2f ratio_vs_libdeflate_median=%.2f",
                  r.zlib > 0 ? r.ours / r.zlib : 0.0, r.libdeflate > 0 ? r.ours / r.libdeflate : 0.0, r.medianVsLibdeflate);
    line = item;
    for (size_t i = 0; i < kNumSizeClasses; ++i) {
        std::snprintf(item, sizeof item, " %s=%.2f", kSizeClasses[i].key, bySize[i]);
        line += item;
    }
    // Appended after a space, so figures already in finalLine are kept.
    ctx.finalLine = ctx.finalLine.empty() ? line : ctx.finalLine + " " + line;
}

}  // namespace

VEXU_BENCH_SECTION("jar", jarSection);
