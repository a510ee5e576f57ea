/*
 * Runs the registered benchmark sections and gives them their shared tools: clocks, a way to
 * silence standard output, and the machine's JARs. Sections enter a map during static
 * initialization, before main walks it and passes one context to each section it runs. The JARs
 * are read on first request and kept until the program ends; their entries point into the bytes
 * held beside them, so those bytes must not be changed or reallocated.
 */
#include "bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// The map is a local static so that it exists at the first registration, whichever source file's
// static initializers run first.
std::map<std::string, BenchFn>& sections()
{
    static std::map<std::string, BenchFn> s;
    return s;
}

uint32_t le16(const unsigned char* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t le32(const unsigned char* p) { return le16(p) | (le16(p + 2) << 16); }

// An empty file counts as a failure, as does a short read.
bool readWhole(const std::string& path, std::vector<unsigned char>& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    out.resize(n > 0 ? size_t(n) : 0);
    const bool ok = n > 0 && std::fread(out.data(), 1, out.size(), f) == out.size();
    std::fclose(f);
    return ok;
}

}  // namespace

// A plain central-directory walk, independent of the library under test.
void benchParseJar(BenchJar& jar)
{
    const auto& b = jar.bytes;
    if (b.size() < 22)
        return;
    // The end record is 22 bytes plus a comment of at most 65535, so the search steps back from
    // the last place it can start. `end >= back` keeps the offset from wrapping below zero: in a
    // 100-byte file, `end` is 78 and the last step looks at offset 0.
    size_t end = b.size() - 22;
    for (size_t back = 0; back <= 65535 && end >= back; ++back) {
        const unsigned char* p = b.data() + end - back;
        if (le32(p) == 0x06054B50u) {
            end -= back;
            goto found;
        }
    }
    return;
found:
    size_t pos = le32(b.data() + end + 16);
    const size_t cdEnd = pos + le32(b.data() + end + 12);
    while (pos + 46 <= b.size() && pos < cdEnd && le32(b.data() + pos) == 0x02014B50u) {
        const unsigned char* h = b.data() + pos;
        const size_t n = le16(h + 28), x = le16(h + 30), c = le16(h + 32);
        const size_t local = le32(h + 42);
        BenchEntry e;
        e.name.assign(reinterpret_cast<const char*>(h + 46), std::min(n, b.size() - pos - 46));
        e.method = le16(h + 10);
        e.crc = le32(h + 16);
        e.compressedSize = le32(h + 20);
        e.size = le32(h + 24);
        // Moves on before the checks below, so that their `continue` goes to the next header.
        pos += 46 + n + x + c;
        // Bit 0 of the flags marks an encrypted entry.
        if (local + 30 > b.size() || (e.method != 0 && e.method != 8) || (le16(h + 8) & 1))
            continue;
        // The name and extra lengths are read again from the local header, because its extra field
        // may differ in length from the central one.
        const size_t data = local + 30 + le16(b.data() + local + 26) + le16(b.data() + local + 28);
        if (data + e.compressedSize > b.size() || (e.name.size() && e.name.back() == '/'))
            continue;
        e.data = b.data() + data;
        jar.entries.push_back(e);
    }
}

double benchNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double benchCpuNow()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

BenchQuietStdout::BenchQuietStdout()
{
    // Text already buffered belongs to the real output, so it is flushed before descriptor 1
    // changes.
    std::fflush(stdout);
    saved_ = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
}

BenchQuietStdout::~BenchQuietStdout()
{
    // Sends what was buffered meanwhile to /dev/null; after the dup2 it would reach the real
    // output.
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
}

bool benchRegister(const char* name, BenchFn fn)
{
    sections()[name] = fn;
    return true;
}

const std::vector<BenchJar>& benchRealJars()
{
    static std::vector<BenchJar> jars = [] {
        std::vector<BenchJar> out;
        const char* env = std::getenv("VEXU_BENCH_JAR_DIRS");
        std::string dirs = env && *env ? env : "/usr/share/java";
        std::set<std::string> seen;  // the versioned and unversioned names are links to one file
        size_t start = 0;
        // With "a:b" the starts are 0 and 2, then 4, which is past the size of 3 and ends the
        // loop.
        while (start <= dirs.size()) {
            size_t colon = dirs.find(':', start);
            if (colon == std::string::npos)
                colon = dirs.size();
            const std::string dir = dirs.substr(start, colon - start);
            start = colon + 1;
            DIR* d = opendir(dir.c_str());
            if (!d)
                continue;
            std::vector<std::string> names;
            while (dirent* de = readdir(d)) {
                const std::string n = de->d_name;
                if (n.size() > 4 && n.compare(n.size() - 4, 4, ".jar") == 0)
                    names.push_back(dir + "/" + n);
            }
            closedir(d);
            // readdir gives no fixed order; sorting makes runs over the same files comparable.
            std::sort(names.begin(), names.end());
            for (const std::string& path : names) {
                char* real = realpath(path.c_str(), nullptr);
                const std::string key = real ? real : path;
                std::free(real);
                if (!seen.insert(key).second)
                    continue;
                BenchJar jar;
                jar.path = key;
                if (!readWhole(key, jar.bytes))
                    continue;
                benchParseJar(jar);
                // Moving the jar keeps its byte buffer in place, so the entries' pointers stay
                // valid.
                if (!jar.entries.empty())
                    out.push_back(std::move(jar));
            }
        }
        return out;
    }();
    return jars;
}

int main(int argc, char** argv)
{
    // Optional arguments: the names of the sections to run (default: all).
    BenchContext ctx;
    // Sections run in the order of their names, not of the arguments; an argument that matches no
    // section is ignored.
    for (const auto& [name, fn] : sections()) {
        bool wanted = argc < 2;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || name == argv[i];
        if (!wanted)
            continue;
        std::printf("== %s\n", name.c_str());
        std::fflush(stdout);
        fn(ctx);
    }
    if (!ctx.finalLine.empty())
        std::printf("%s\n", ctx.finalLine.c_str());
    return 0;
}
