// CRC-32 of the JAR library against libdeflate's at a few buffer lengths:
// each call fed the result of the one before (what one call costs when
// nothing else overlaps it) and calls independent of each other.

#include "bench.h"

#include "jarlib/jar_crc32.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// The vector comes by value, so sorting it leaves the caller's order alone. Seven ratios give
// v[3]; an even count gives the mean of the middle two, and an empty vector gives 0.
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

using CrcFn = uint32_t (*)(uint32_t, const void*, size_t);

uint32_t ours(uint32_t crc, const void* p, size_t n) { return JAR_crc32(crc, p, n); }
uint32_t theirs(uint32_t crc, const void* p, size_t n) { return libdeflate_crc32(crc, p, n); }

// Seconds per call over the buffers at `starts`, each `length` long.
double perCall(CrcFn fn, const std::vector<unsigned char>& bytes, const std::vector<size_t>& starts, size_t length,
               bool chained)
{
    // Writing the checksum to a volatile keeps the compiler from dropping calls whose results
    // nothing else uses.
    volatile uint32_t sink = 0;
    const double perPass = benchTime([&] {
        uint32_t c = 0;
        if (chained) {
            // Each call needs the checksum the last one returned, so the processor cannot start it
            // early.
            for (const size_t s : starts)
                c = fn(c, bytes.data() + s, length);
        } else {
            // Each call starts from 0 and only the sum joins them, so neighbouring calls may
            // overlap in the processor.
            for (const size_t s : starts)
                c += fn(0, bytes.data() + s, length);
        }
        sink = sink + c;
    }, 0.05);
    return perPass / double(starts.size());
}

struct Figure {
    double oursNs, theirsNs, median, low, high;
};

Figure race(const std::vector<unsigned char>& bytes, const std::vector<size_t>& starts, size_t length, bool chained)
{
    // The minima start at a huge value and the maximum at 0, so the first round replaces them all.
    Figure f{1e30, 1e30, 0, 1e30, 0};
    std::vector<double> ratios;
    for (int round = 0; round < 7; ++round) {
        const double a = perCall(ours, bytes, starts, length, chained);
        const double b = perCall(theirs, bytes, starts, length, chained);
        f.oursNs = std::min(f.oursNs, a * 1e9);
        f.theirsNs = std::min(f.theirsNs, b * 1e9);
        // Theirs over ours: 2.00 means libdeflate took twice as long in that round.
        ratios.push_back(b / a);
        f.low = std::min(f.low, b / a);
        f.high = std::max(f.high, b / a);
    }
    f.median = medianOf(ratios);
    return f;
}

void crcSection(BenchContext& ctx)
{
    const struct {
        const char* name;
        const char* key;
        size_t length;
    } lengths[] = {{"64 B", "crc_64", 64}, {"200 B", "crc_200", 200}, {"4 KiB", "crc_4k", 4096},
                   {"64 MiB", "crc_64m", size_t(64) << 20}};
    // The fixed seed gives the same buffers on every run.
    std::mt19937 rng(3);
    std::string line;
    for (const auto& l : lengths) {
        // Short buffers: 1,000 of them at every alignment over 1 MiB, which
        // the caches hold; the long one alone.
        const bool alone = l.length > (1u << 20);
        // The extra `length` bytes make the modulus below exactly 1 MiB for short buffers. The
        // largest start is 999 * 1031 + 7 = 1029976, so even a 4096-byte read ends inside the
        // buffer.
        std::vector<unsigned char> bytes(alone ? l.length : (size_t(1) << 20) + l.length);
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(rng());
        std::vector<size_t> starts;
        if (alone)
            starts.push_back(0);
        else
            for (size_t i = 0; i < 1000; ++i)
                starts.push_back((i * 1031 + i % 16) % (bytes.size() - l.length));
        const Figure chained = race(bytes, starts, l.length, true);
        std::printf("crc32 %-7s one after another  ours %10.1f ns   libdeflate %10.1f ns   ratio median %.2f"
                    " (rounds %.2f-%.2f)\n",
                    l.name, chained.oursNs, chained.theirsNs, chained.median, chained.low, chained.high);
        char item[64];
        std::snprintf(item, sizeof item, "%s%s=%.2f", line.empty() ? "" : " ", l.key, chained.median);
        line += item;
        // With a single start, both modes make the same one call from 0, so a second race would
        // measure nothing new.
        if (!alone) {
            const Figure apart = race(bytes, starts, l.length, false);
            std::printf("crc32 %-7s independent       ours %10.1f ns   libdeflate %10.1f ns   ratio median %.2f"
                        " (rounds %.2f-%.2f)\n",
                        l.name, apart.oursNs, apart.theirsNs, apart.median, apart.low, apart.high);
            std::snprintf(item, sizeof item, " %s_independent=%.2f", l.key, apart.median);
            line += item;
        }
    }
    // Joins what earlier sections left in finalLine, with a space only when there was something.
    ctx.finalLine = ctx.finalLine.empty() ? line : ctx.finalLine + " " + line;
}

}  // namespace

VEXU_BENCH_SECTION("crc", crcSection);
