// Classes per second of the class-file checker over every class of the
// machine's real JARs, inflated with the JAR library. Most of them have a
// newer version than the checker accepts and are refused at the version
// field; the same classes with the version set to 48.0 go through all the
// checks.

#include "bench.h"

#include "cffc/CFFC_Verify.h"
#include "jarlib/jar_crc32.h"
#include "jarlib/jar_inflate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct BenchClass {
    std::string name;  // expected class name: the entry name without ".class"
    std::vector<unsigned char> bytes;
};

constexpr char kClassSuffix[] = ".class";
constexpr size_t kClassSuffixLength = sizeof kClassSuffix - 1;

// Offset of minor_version and major_version in a class file (after the magic).
constexpr size_t kVersionOffset = 4;
constexpr unsigned kCheckedMajor = 48;

std::vector<BenchClass> realClasses(size_t& unreadable)
{
    std::vector<BenchClass> out;
    unreadable = 0;
    for (const BenchJar& jar : benchRealJars()) {
        for (const BenchEntry& e : jar.entries) {
            if (e.name.size() <= kClassSuffixLength
                || e.name.compare(e.name.size() - kClassSuffixLength, kClassSuffixLength, kClassSuffix) != 0)
                continue;
            BenchClass c;
            c.name = e.name.substr(0, e.name.size() - kClassSuffixLength);
            c.bytes.resize(e.size);
            bool ok;
            if (e.method == 8) {
                ok = JAR_inflateBuffer(e.data, e.compressedSize, e.compressedSize, c.bytes.data(), e.size) == 1;
            } else {
                ok = e.compressedSize == e.size;
                if (ok && e.size != 0)
                    std::memcpy(c.bytes.data(), e.data, e.size);
            }
            if (!ok || JAR_crc32(0, c.bytes.data(), e.size) != e.crc || e.size > 0x7FFFFFFF) {
                ++unreadable;
                continue;
            }
            out.push_back(std::move(c));
        }
    }
    return out;
}

// Result codes of CFFC_verifyClass, 0 to -4.
struct Outcomes {
    size_t count[5] = {};
    size_t bytes = 0;
};

Outcomes checkAll(const std::vector<BenchClass>& classes)
{
    Outcomes o;
    char message[256];
    for (const BenchClass& c : classes) {
        const int r = CFFC_verifyClass(c.name.c_str(), c.bytes.data(), int(c.bytes.size()), message, sizeof message);
        ++o.count[r <= 0 && r >= -4 ? -r : 2];
        o.bytes += c.bytes.size();
    }
    return o;
}

void report(const char* title, const std::vector<BenchClass>& classes)
{
    Outcomes o;
    double t = 1e30;
    for (int round = 0; round < 5; ++round)
        t = std::min(t, benchTime([&] { o = checkAll(classes); }, 0.2));
    std::printf("  %-28s %10.0f classes/s %8.1f MB/s   valid %zu, format error %zu, version %zu, wrong name %zu, "
                "out of memory %zu\n",
                title, double(classes.size()) / t, double(o.bytes) / 1e6 / t, o.count[0], o.count[2], o.count[3],
                o.count[4], o.count[1]);
}

void checkerSection(BenchContext&)
{
    size_t unreadable = 0;
    std::vector<BenchClass> classes = realClasses(unreadable);
    std::printf("%zu classes from %zu real JARs (%zu entries not readable)\n", classes.size(), benchRealJars().size(),
                unreadable);
    if (classes.empty()) {
        std::printf("no classes found; set VEXU_BENCH_JAR_DIRS\n");
        return;
    }
    report("as found", classes);
    for (BenchClass& c : classes) {
        if (c.bytes.size() < kVersionOffset + 4)
            continue;
        unsigned char* v = c.bytes.data() + kVersionOffset;
        v[0] = 0;
        v[1] = 0;
        v[2] = uint8_t(kCheckedMajor >> 8);
        v[3] = uint8_t(kCheckedMajor & 0xFFu);
    }
    report("version set to 48.0", classes);
}

}  // namespace

VEXU_BENCH_SECTION("checker", checkerSection);
