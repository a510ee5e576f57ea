#ifndef VEXU_BENCH_H
#define VEXU_BENCH_H

#include <cstdint>
#include <string>
#include <vector>

// One entry of a JAR held in memory: its compressed bytes and what the
// central directory says about them.
struct BenchEntry {
    std::string name;
    unsigned method;  // 0 stored, 8 deflated
    const unsigned char* data;
    size_t compressedSize;
    size_t size;
    uint32_t crc;
};

struct BenchJar {
    std::string path;
    std::vector<unsigned char> bytes;
    std::vector<BenchEntry> entries;
};

// The real JARs of the machine (under /usr/share/java, or the directories in
// $VEXU_BENCH_JAR_DIRS separated by ':'), each read once and shared by the
// sections.
const std::vector<BenchJar>& benchRealJars();

// Fills `jar.entries` from its bytes' central directory (stored and
// deflated entries that lie inside the bytes; directories left out).
void benchParseJar(BenchJar& jar);

// Seconds of a monotonic clock.
double benchNow();

// Seconds of this thread's processor time (user and system): on a machine
// shared with other work it counts less of the time spent waiting for a
// processor than the clock does.
double benchCpuNow();

// Runs fn over and over for at least `minSeconds` of processor time;
// returns seconds per run.
template <class Fn>
double benchTime(Fn&& fn, double minSeconds = 0.5)
{
    fn();  // warm up
    int runs = 0;
    const double start = benchCpuNow();
    double elapsed = 0;
    do {
        fn();
        ++runs;
        elapsed = benchCpuNow() - start;
    } while (elapsed < minSeconds);
    return elapsed / runs;
}

// The JAR library's trace lines and the installer's log go to standard
// output; while one lives they go to /dev/null (still formatted and written,
// as on the phone).
class BenchQuietStdout {
public:
    BenchQuietStdout();
    ~BenchQuietStdout();
    BenchQuietStdout(const BenchQuietStdout&) = delete;
    BenchQuietStdout& operator=(const BenchQuietStdout&) = delete;

private:
    int saved_;
};

// A section of the benchmark: prints its own lines; may add to the program's
// last line (the JAR section adds "ratio_vs_zlib=... ratio_vs_libdeflate=...",
// the install section "install_over_floor=...").
struct BenchContext {
    std::string finalLine;
};
using BenchFn = void (*)(BenchContext&);
bool benchRegister(const char* name, BenchFn fn);

#define VEXU_BENCH_SECTION(name, fn) static const bool vexuBenchRegistered_##fn = benchRegister(name, fn)

#endif
