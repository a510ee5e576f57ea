// The JAR library's whole per-file path (open, central directory, every
// entry read and checked, close) against a libdeflate reader of the same
// shape, and how open, walk and lookups scale with the number of entries.

#include "bench.h"

#include "jarlib/jar.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Built byte by byte, so the pointer needs no alignment and the host's byte order does not matter:
// 50 4B gives 0x4B50.
uint32_t le16(const unsigned char* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t le32(const unsigned char* p) { return le16(p) | (le16(p + 2) << 16); }

void put16(std::string& s, uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
// The low half goes first, so 0x04034B50 is written as 50 4B 03 04.
void put32(std::string& s, uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

std::string rawDeflate(const std::string& data, int level)
{
    z_stream z = {};
    // Negative window bits make zlib write a bare deflate stream without its own header and
    // trailer, which is the form a ZIP entry holds.
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The output has room for the worst case, so the single Z_FINISH call below can end the
    // stream; the string is then cut to the bytes written.
    std::string out(deflateBound(&z, uLong(data.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A plain ZIP archive of (name, data, method, level) entries.
struct OutEntry {
    std::string name;
    std::string data;
    unsigned method;  // 0 or 8
    int level;
};

std::string zipOf(const std::vector<OutEntry>& entries)
{
    std::string out, central;
    for (const OutEntry& e : entries) {
        const std::string body = e.method == 8 ? rawDeflate(e.data, e.level) : e.data;
        // The CRC covers the data before compression, which is what a reader checks after
        // inflating.
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size())));
        // Taken before the local header is appended: the central record must point at that
        // header's first byte.
        const uint32_t offset = uint32_t(out.size());
        put32(out, 0x04034B50u);
        put16(out, 20);
        // Flags of zero mean that the CRC and both sizes stand in this header and no data
        // descriptor follows the body.
        put16(out, 0);
        put16(out, e.method);
        // Time and date, two 16-bit fields written as one zero.
        put32(out, 0);
        put32(out, crc);
        put32(out, uint32_t(body.size()));
        put32(out, uint32_t(e.data.size()));
        put16(out, uint32_t(e.name.size()));
        put16(out, 0);
        out += e.name;
        out += body;
        put32(central, 0x02014B50u);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, e.method);
        put32(central, 0);
        put32(central, crc);
        put32(central, uint32_t(body.size()));
        put32(central, uint32_t(e.data.size()));
        put16(central, uint32_t(e.name.size()));
        put32(central, 0);  // extra and comment lengths
        put32(central, 0);  // disk, internal attributes
        put32(central, 0);  // external attributes
        put32(central, offset);
        central += e.name;
    }
    // The central directory starts where the last entry's body ends; the end record stores this
    // offset so that a reader can jump to it.
    const uint32_t centralAt = uint32_t(out.size());
    out += central;
    put32(out, 0x06054B50u);
    put32(out, 0);
    // The count fields hold 16 bits, so an archive may have at most 65535 entries; the largest
    // made here has 50000.
    put16(out, uint32_t(entries.size()));
    put16(out, uint32_t(entries.size()));
    put32(out, uint32_t(central.size()));
    put32(out, centralAt);
    // No archive comment, so the end record is exactly the last 22 bytes of the file.
    put16(out, 0);
    return out;
}

// A temporary directory for the generated JARs, removed with its files.
class TempDir {
public:
    TempDir()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vexu-bench-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable copy ending in a null
        // byte. On failure path_ stays empty, which is what ok() reports.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()))
            path_ = buf.data();
    }
    ~TempDir()
    {
        // The files go first, because rmdir removes only an empty directory.
        for (const std::string& f : files_)
            unlink(f.c_str());
        if (!path_.empty())
            rmdir(path_.c_str());
    }
    // Returns the file's full path, or an empty string when it cannot be opened. Only files that
    // were opened are listed for removal.
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string p = path_ + "/" + name;
        FILE* f = std::fopen(p.c_str(), "wb");
        if (!f)
            return {};
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        files_.push_back(p);
        return p;
    }
    bool ok() const { return !path_.empty(); }

private:
    std::string path_;
    std::vector<std::string> files_;
};

// What one pass over a set of files did; `bad` counts both files that could not be opened or read
// and entries that failed.
struct Totals {
    size_t entries = 0;
    size_t bytes = 0;
    size_t bad = 0;
};

// Ours: the JAR reader's loop (open, walk the names, read each entry where
// the walk found it, close).
Totals readAllOurs(const std::vector<std::string>& paths)
{
    Totals t;
    for (const std::string& p : paths) {
        JAR_INFO_T info;
        if (!JAR_openFile(p.c_str(), &info)) {
            ++t.bad;
            continue;
        }
        JAR_resetEntryIterator(&info);
        for (;;) {
            // The copy and its cursor must be taken before JAR_nextEntryName moves the walk on.
            // JAR_getEntry then gets a handle that points at this very entry, while `info` stays
            // as it was opened.
            JAR_INFO_T here = info;
            here.centralDirOffset = JAR_entryCursor();
            char* name = nullptr;
            if (JAR_nextEntryName(&info, &name) != 0)
                break;
            long size = 0;
            void* data = JAR_getEntry(name, &here, &size);
            // A failed entry still counts in `entries`, so the totals show how many were tried.
            if (data == nullptr)
                ++t.bad;
            ++t.entries;
            t.bytes += size_t(size);
            // Both the data and the name are freed on each turn, so a pass over many files holds
            // one entry at a time.
            std::free(data);
            std::free(name);
        }
        JAR_closeFile(&info);
    }
    return t;
}

// libdeflate in the same shape: one read of the file, the end record found
// from the back, the central directory walked, each entry inflated into a
// fresh buffer and its CRC checked.
Totals readAllLibdeflate(const std::vector<std::string>& paths)
{
    // Allocated once and kept for the life of the process, so its setup is not paid again in each
    // timed pass.
    static libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    Totals t;
    // Shared by all files of the pass, so its memory is reused once it has grown to the largest
    // one.
    std::vector<unsigned char> file;
    for (const std::string& p : paths) {
        const int fd = open(p.c_str(), O_RDONLY);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0) {
            ++t.bad;
            continue;
        }
        file.resize(size_t(st.st_size));
        const bool read_ok = read(fd, file.data(), file.size()) == ssize_t(file.size());
        close(fd);
        // An archive cannot be shorter than its 22-byte end record, and the subtraction below
        // relies on that.
        if (!read_ok || file.size() < 22) {
            ++t.bad;
            continue;
        }
        const unsigned char* b = file.data();
        // Starts where the end record lies if there is no archive comment, and steps back one byte
        // at a time past a comment if there is one.
        size_t end = file.size() - 22;
        while (end > 0 && le32(b + end) != 0x06054B50u)
            --end;
        // Offset 16 of the end record holds the start of the central directory.
        size_t pos = le32(b + end + 16);
        // The walk ends at the first position without a central signature, normally the end record
        // itself, so the entry count is not needed.
        while (pos + 46 <= file.size() && le32(b + pos) == 0x02014B50u) {
            const unsigned char* h = b + pos;
            const size_t n = le16(h + 28);
            const size_t local = le32(h + 42);
            const unsigned method = le16(h + 10);
            const size_t csize = le32(h + 20), size = le32(h + 24);
            // Moves on before the directory test, so that `continue` cannot stay on the same
            // record. A 20-byte name with no extra field or comment advances by 66.
            pos += 46 + n + le16(h + 30) + le16(h + 32);
            // A name ending in a slash is a directory: it has no data to read and is left out of
            // the totals.
            if (n != 0 && h[46 + n - 1] == '/')
                continue;
            // The name and extra lengths are read again from the local header, since its extra
            // field may differ in length from the central one.
            const size_t data = local + 30 + le16(b + local + 26) + le16(b + local + 28);
            // An empty entry still asks for one byte, because malloc(0) may return null.
            unsigned char* out = static_cast<unsigned char*>(std::malloc(size ? size : 1));
            size_t got = 0;
            bool ok = data + csize <= file.size();
            if (ok && method == 0)
                std::memcpy(out, b + data, got = size);
            else if (ok)
                ok = libdeflate_deflate_decompress(d, b + data, csize, out, size, &got) == LIBDEFLATE_SUCCESS;
            // The checks run left to right, so the CRC is computed only over a buffer that was
            // filled to its full size.
            ok = ok && got == size && libdeflate_crc32(0, out, size) == le32(h + 16);
            t.bad += !ok;
            ++t.entries;
            t.bytes += size;
            std::free(out);
        }
    }
    return t;
}

// Rounds taking turns: the best time of each, and the range of the
// per-round ratios, so that the machine's other load shows.
struct Race {
    double ours, theirs, lowRatio, highRatio, medianRatio;
    Totals t;
};

Race race(const std::vector<std::string>& paths, int rounds)
{
    // The two times and the low ratio start high so that the first round replaces them.
    Race r{1e30, 1e30, 1e30, 0, 0, {}};
    Totals ld;
    std::vector<double> ratios;
    {
        BenchQuietStdout quiet;
        for (int i = 0; i < rounds; ++i) {
            // Each pass overwrites the totals, so they describe one pass over the files however
            // often benchTime repeats it.
            const double a = benchTime([&] { r.t = readAllOurs(paths); }, 0.3);
            const double b = benchTime([&] { ld = readAllLibdeflate(paths); }, 0.3);
            r.ours = std::min(r.ours, a);
            r.theirs = std::min(r.theirs, b);
            // Dividing two times taken one after the other lets a slow spell of the machine weigh
            // on both sides of the ratio.
            r.lowRatio = std::min(r.lowRatio, b / a);
            r.highRatio = std::max(r.highRatio, b / a);
            ratios.push_back(b / a);
        }
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    r.medianRatio = n == 0 ? 0 : n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    // Printed after the quiet scope has closed. The figures are returned even when entries failed,
    // so this line is the only sign of it.
    if (r.t.bad || ld.bad)
        std::printf("  FAILED: ours %zu, libdeflate %zu\n", r.t.bad, ld.bad);
    return r;
}

// 200 MIDlet-sized JARs (22 to 300 KB) of real classes and resources, with
// generated icons, deflated at levels 6 and 9 or stored.
std::vector<std::string> midletJars(TempDir& dir)
{
    std::vector<std::string> classes, resources;
    for (const BenchJar& jar : benchRealJars()) {
        for (const BenchEntry& e : jar.entries) {
            // Entries over 64 KiB are left out, so that one of them cannot fill most of a small
            // JAR.
            if (e.size > 64 * 1024)
                continue;
            std::string data(e.size, '\0');
            if (e.method == 0) {
                std::memcpy(&data[0], e.data, e.size);
            } else {
                z_stream z = {};
                inflateInit2(&z, -15);
                z.next_in = const_cast<Bytef*>(e.data);
                z.avail_in = uInt(e.compressedSize);
                z.next_out = reinterpret_cast<Bytef*>(&data[0]);
                z.avail_out = uInt(e.size);
                const int r = inflate(&z, Z_FINISH);
                inflateEnd(&z);
                // Data that does not inflate to a clean end in the expected size is dropped from
                // the pool.
                if (r != Z_STREAM_END)
                    continue;
            }
            // The size must exceed 6, so a name that is only ".class" counts as a resource.
            const bool isClass = e.name.size() > 6 && e.name.compare(e.name.size() - 6, 6, ".class") == 0;
            (isClass ? classes : resources).push_back(std::move(data));
        }
    }
    std::vector<std::string> paths;
    // Without classes there is nothing to build from, and the modulo by classes.size() below would
    // divide by zero.
    if (classes.empty())
        return paths;
    // A fixed seed, so the same input JARs give the same 200 archives on every run.
    std::mt19937 rng(18);
    for (int j = 0; j < 200; ++j) {
        // From 22528 up to 307199 bytes.
        const size_t target = 22 * 1024 + rng() % (278 * 1024);
        const int level = j % 3 == 0 ? 9 : 6;
        std::vector<OutEntry> entries;
        entries.push_back({"META-INF/MANIFEST.MF",
                           "Manifest-Version: 1.0\nMIDlet-Name: Game " + std::to_string(j)
                               + "\nMIDlet-Vendor: Maker\nMIDlet-Version: 1.0\nMIDlet-1: Game, /icon.png, a.Game\n",
                           8, level});
        size_t total = 0;
        // The index k goes into every name, so no two entries of a JAR share one.
        for (int k = 0; total < target; ++k) {
            OutEntry e;
            // Of ten draws, seven give a class, two a resource and one an icon; with no resources,
            // every draw gives a class.
            const unsigned kind = rng() % 10;
            if (kind < 7 || resources.empty()) {
                e.name = "a/C" + std::to_string(k) + ".class";
                e.data = classes[rng() % classes.size()];
                e.method = 8;
            } else if (kind < 9) {
                e.name = "res/r" + std::to_string(k);
                e.data = resources[rng() % resources.size()];
                e.method = rng() % 4 == 0 ? 0 : 8;
            } else {
                e.name = "icons/i" + std::to_string(k) + ".png";  // already compressed bytes: stored
                e.data.resize(500 + rng() % 6000);
                for (char& c : e.data)
                    c = char(rng());
                e.method = 0;
            }
            // The level matters only to deflated entries. In a stored JAR the manifest, added
            // before this loop, stays deflated.
            e.level = level;
            // Stored JARs: every tenth.
            if (j % 10 == 9)
                e.method = 0;
            // Deflated data is guessed to shrink to a third, so 30000 bytes count as 10000 towards
            // the target. This must come before the move below, which empties `e`.
            total += e.method == 8 ? e.data.size() / 3 : e.data.size();
            entries.push_back(std::move(e));
        }
        paths.push_back(dir.write("m" + std::to_string(j) + ".jar", zipOf(entries)));
    }
    return paths;
}

void perFileSection(BenchContext& ctx)
{
    // Must live until the races are over: its destructor deletes the generated JARs.
    TempDir dir;
    if (!dir.ok()) {
        std::printf("no temporary directory\n");
        return;
    }
    std::vector<std::string> real;
    for (const BenchJar& jar : benchRealJars())
        real.push_back(jar.path);
    const std::vector<std::string> midlets = midletJars(dir);
    std::vector<std::string> all = real;
    all.insert(all.end(), midlets.begin(), midlets.end());

    const struct {
        const char* name;
        // References to the vectors above, which outlive this table, so no list of paths is
        // copied.
        const std::vector<std::string>& paths;
    } sets[] = {{"real JARs", real}, {"MIDlet-sized JARs", midlets}, {"both", all}};
    double ratio = 0, medianRatio = 0;
    for (const auto& set : sets) {
        if (set.paths.empty()) {
            std::printf("%s: none\n", set.name);
            continue;
        }
        const Race r = race(set.paths, 7);
        const double mb = double(r.t.bytes) / 1e6;
        std::printf("%s: %zu files, %zu entries, %.1f MB\n", set.name, set.paths.size(), r.t.entries, mb);
        std::printf("  open+read+check  ours %8.1f MB/s %7.2f us/entry   libdeflate %8.1f MB/s %7.2f us/entry"
                    "   ratio %.2f, median %.2f (rounds %.2f-%.2f)\n",
                    mb / r.ours, 1e6 * r.ours / double(r.t.entries), mb / r.theirs,
                    1e6 * r.theirs / double(r.t.entries), r.theirs / r.ours, r.medianRatio, r.lowRatio, r.highRatio);
        // Overwritten by each set that has files, so the summary line carries the figures of the
        // last one, "both". This ratio compares the best times; the median is over the rounds.
        ratio = r.theirs / r.ours;
        medianRatio = r.medianRatio;
    }
    char line[96];
    std::snprintf(line, sizeof line, "perfile_ratio_vs_libdeflate=%.2f perfile_ratio_vs_libdeflate_median=%.2f", ratio,
                  medianRatio);
    std::printf("%s\n", line);
    ctx.finalLine = ctx.finalLine.empty() ? std::string(line) : ctx.finalLine + " " + line;
}

// ---- Scaling with the number of entries ----

void scalingSection(BenchContext&)
{
    TempDir dir;
    if (!dir.ok())
        return;
    std::printf("%8s %12s %12s %14s %14s   (microseconds per entry; one lookup: of the last entry, whole)\n",
                "entries", "open", "walk", "one lookup", "every lookup");
    for (const size_t n : {size_t(100), size_t(1000), size_t(10000), size_t(50000)}) {
        std::vector<OutEntry> entries;
        std::vector<std::string> names;
        // Stored entries with a few bytes each keep the archive small, so the cost measured is
        // that of the directory. Entry 100 is named "pkg/d3/Class100.class".
        for (size_t i = 0; i < n; ++i) {
            names.push_back("pkg/d" + std::to_string(i % 97) + "/Class" + std::to_string(i) + ".class");
            entries.push_back({names.back(), "entry " + std::to_string(i), 0, 0});
        }
        const std::string path = dir.write("s" + std::to_string(n) + ".jar", zipOf(entries));
        double tOpen, tWalk, tOne, tEvery;
        size_t looked = 0;
        {
            BenchQuietStdout quiet;
            JAR_INFO_T info;
            tOpen = benchTime([&] {
                if (JAR_openFile(path.c_str(), &info))
                    JAR_closeFile(&info);
            }, 0.2);
            // Opened once more and left open, so that the walk and the lookups below are timed
            // without the cost of opening.
            JAR_openFile(path.c_str(), &info);
            tWalk = benchTime([&] {
                // The walk is repeated by benchTime, and each pass must begin again at the first
                // entry.
                JAR_resetEntryIterator(&info);
                char* name = nullptr;
                while (JAR_nextEntryName(&info, &name) == 0)
                    std::free(name);
            }, 0.2);
            // The last name is the worst case for a search that goes through the directory from
            // the front.
            tOne = benchTime([&] {
                long size = 0;
                std::free(JAR_getEntry(names.back().c_str(), &info, &size));
            }, 0.2);
            // Names in a spread order; stopped after ten seconds (a
            // quadratic lookup would take minutes), the mean of those done.
            const size_t stride = 7919;
            const double start = benchNow();
            // The stride is a prime that divides none of the entry counts, so n steps reach every
            // name exactly once. With n = 100 the order begins 0, 19, 38, 57.
            for (size_t k = 0; k < n; ++k) {
                long size = 0;
                std::free(JAR_getEntry(names[(k * stride) % n].c_str(), &info, &size));
                ++looked;
                // The clock is read only at every 64th lookup, to keep its own cost out of the
                // result.
                if ((k & 63) == 0 && benchNow() - start > 10)
                    break;
            }
            // Scales the mean to all n names: 6401 lookups in 10 seconds, with n = 50000, give
            // about 78 seconds.
            tEvery = (benchNow() - start) / double(looked) * double(n);
            JAR_closeFile(&info);
        }
        // Turns seconds for all entries into microseconds per entry. The single lookup is
        // multiplied by 1e6 alone, since it is not shared among entries.
        const double per = 1e6 / double(n);
        std::printf("%8zu %12.3f %12.3f %14.3f %14.3f%s\n", n, tOpen * per, tWalk * per, tOne * 1e6,
                    tEvery * per, looked < n ? "  (estimated from a part)" : "");
    }
}

}  // namespace

VEXU_BENCH_SECTION("perfile", perFileSection);
VEXU_BENCH_SECTION("scaling", scalingSection);
