#include "JarFixtures.h"
#include "OutputCapture.h"
#include "PhoneTree.h"

#include "jarlib/jar.h"
#include "jarlib/jar_inflate.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A small archive with every kind of entry: stored, fixed-Huffman, dynamic
// Huffman, a directory and a long name.
QByteArray smallJar()
{
    QList<ZipEntry> e;
    e.append({"META-INF/", {}, 0});
    e.append({"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\nMIDlet-1: Game, /i.png, Game\n", 0});
    ZipEntry fixed{"a/Fixed.class", "short fixed block data data data", 8};
    e.append(fixed);
    e.append({"a/Dynamic.class", sampleText(1500, 11), 8, 9});
    e.append({"b/" + QByteArray(80, 'n'), randomBytes(64, 12), 8, 1});
    return buildZip(e);
}

// Seeded single-byte changes anywhere in the archive: every call must come
// back (no crash, hang or sanitizer report), whatever it returns.
TEST(Mutation, SingleByteChangesOfAnArchive)
{
    PhoneTree tree;
    const QString path = tree.path("/m/a.jar");
    const QByteArray original = smallJar();
    std::mt19937 rng(20240604);
    StdoutCapture quiet;  // the open trace of each run
    int opened = 0;
    for (int run = 0; run < 3000; ++run) {
        QByteArray bytes = original;
        const qsizetype at = qsizetype(rng() % uint32_t(bytes.size()));
        bytes[at] = char(uint8_t(bytes[at]) ^ uint8_t(1 + rng() % 255));
        ASSERT_TRUE(PhoneTree::writeFile(path, bytes));
        JAR_INFO_T info = {};
        if (JAR_openFile(path.toLocal8Bit().constData(), &info) != 1)
            continue;
        ++opened;
        JAR_resetEntryIterator(&info);
        char* name = nullptr;
        for (int n = 0; n < 50 && JAR_nextEntryName(&info, &name) == 0; ++n) {
            long size = 0;
            void* data = JAR_getEntry(name, &info, &size);
            std::free(data);
            std::free(name);
        }
        JAR_closeFile(&info);
    }
    EXPECT_GT(opened, 1000) << "most changes leave the end record intact";
}

// Seeded changes of a deflate stream alone, more of them since they are
// cheap: the fast and the checked loop must agree on every one.
TEST(Mutation, FastAndCheckedLoopsAgreeOnChangedStreams)
{
    const QByteArray text = sampleText(3000, 13) + randomBytes(200, 14) + sampleText(1000, 15);
    const QByteArray streams[] = {zlibDeflate(text, 9), zlibDeflate(text, 1, 4 /* Z_FIXED */),
                                  zlibDeflate(text.left(600), 0)};
    std::mt19937 rng(77);
    std::vector<unsigned char> a(size_t(text.size())), b(size_t(text.size()));
    int accepted = 0;
    for (const QByteArray& original : streams) {
        for (int run = 0; run < 6000; ++run) {
            QByteArray s = original;
            const qsizetype at = qsizetype(rng() % uint32_t(s.size()));
            s[at] = char(uint8_t(s[at]) ^ uint8_t(1 << (rng() % 8)));
            const auto* in = reinterpret_cast<const unsigned char*>(s.constData());
            const size_t size = original.size() > 1000 ? size_t(text.size()) : 600;
            const int fast = JAR_inflateBuffer(in, size_t(s.size()), size_t(s.size()), a.data(), size, true);
            const int checked = JAR_inflateBuffer(in, size_t(s.size()), size_t(s.size()), b.data(), size, false);
            ASSERT_EQ(fast, checked) << "run " << run << " byte " << at;
            if (fast) {
                ++accepted;
                ASSERT_EQ(0, memcmp(a.data(), b.data(), size)) << "run " << run << " byte " << at;
            }
        }
    }
    EXPECT_GT(accepted, 0) << "some changes hit stored bytes or literal choices and still decode";
}

// ---- Differential runs: both loops against zlib ----

// zlib's verdict on a raw stream given exactly its bytes and exactly `size`
// bytes of output room.
struct ZlibVerdict {
    bool ok;
    std::string message;
};

ZlibVerdict zlibInflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    uint8_t dummy = 0;
    z_stream z = {};
    if (inflateInit2(&z, -15) != Z_OK)
        return {false, "init"};
    z.next_in = in.empty() ? &dummy : const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.empty() ? &dummy : out.data();
    z.avail_out = uInt(out.size());
    const int r = inflate(&z, Z_FINISH);
    ZlibVerdict v{r == Z_STREAM_END && z.avail_in == 0 && z.avail_out == 0, z.msg ? z.msg : ""};
    inflateEnd(&z);
    return v;
}

// Where our decoder may accept what zlib refuses: it takes incomplete code
// sets (failing only when a missing code is met) and 286 to 288 literal/length
// or 31 and 32 distance lengths (failing only when such a symbol is decoded).
bool zlibRefusesWhatWeTake(const std::string& message)
{
    return message == "invalid code lengths set" || message == "invalid literal/lengths set"
           || message == "invalid distances set" || message == "too many length or distance symbols";
}

// Runs both loops over exact-size copies of the input and the output (so
// that the sanitizer sees a byte read or written past either) and, when the
// whole stream is there, zlib. `expected` is the known output of a stream
// built here, null for a changed one.
struct Verdicts {
    int ours;
    bool zlib;
};

Verdicts decodeAll(const std::vector<uint8_t>& stream, size_t available, size_t size, const std::vector<uint8_t>* expected,
                   const std::string& what)
{
    const std::vector<uint8_t> in(stream.begin(), stream.begin() + std::ptrdiff_t(available));
    std::vector<uint8_t> fast(size), checked(size);
    const int a = JAR_inflateBuffer(in.data(), in.size(), stream.size(), fast.data(), size, true);
    const int b = JAR_inflateBuffer(in.data(), in.size(), stream.size(), checked.data(), size, false);
    EXPECT_EQ(a, b) << what << ": fast and checked loops disagree";
    if (a == 1 && b == 1) {
        EXPECT_TRUE(fast == checked) << what << ": fast and checked outputs differ";
    }
    if (expected != nullptr) {
        EXPECT_EQ(a, 1) << what << ": refused a stream built to decode";
        if (a == 1) {
            EXPECT_TRUE(fast == *expected) << what << ": wrong output";
        }
    }
    if (available != stream.size())
        return {a, false};  // zlib has no notion of the missing bytes reading 0xFF
    std::vector<uint8_t> z(size);
    const ZlibVerdict v = zlibInflate(in, z);
    if (v.ok && a == 1) {
        EXPECT_TRUE(z == fast) << what << ": zlib decodes it otherwise";
    } else if (a == 1) {
        EXPECT_TRUE(zlibRefusesWhatWeTake(v.message)) << what << ": we take what zlib refuses with \"" << v.message << "\"";
    } else if (v.ok) {
        // We refuse nothing that zlib decodes whole.
        ADD_FAILURE() << what << ": zlib takes what we refuse";
    }
    return {a, v.ok};
}

// One random change of a stream: bits flipped, a byte replaced, bytes cut
// from or added to the end, or a piece copied from elsewhere in it.
void mutate(std::vector<uint8_t>& s, std::mt19937& rng)
{
    if (s.empty()) {
        s.push_back(uint8_t(rng()));
        return;
    }
    switch (rng() % 6) {
    case 0:
        s[rng() % s.size()] ^= uint8_t(1u << (rng() % 8));
        break;
    case 1:
        s[rng() % s.size()] = uint8_t(rng());
        break;
    case 2:
        for (unsigned n = 2 + rng() % 3; n != 0; --n)
            s[rng() % s.size()] ^= uint8_t(1u << (rng() % 8));
        break;
    case 3:
        s.resize(s.size() - std::min<size_t>(s.size(), 1 + rng() % 8));
        break;
    case 4:
        for (unsigned n = 1 + rng() % 4; n != 0; --n)
            s.push_back(uint8_t(rng()));
        break;
    default: {
        const size_t from = rng() % s.size(), to = rng() % s.size();
        const size_t n = std::min<size_t>({1 + rng() % 64, s.size() - from, s.size() - to});
        std::memmove(s.data() + to, s.data() + from, n);
        break;
    }
    }
}

// An output size for a changed stream: mostly the true one, sometimes near it.
size_t sizeNear(size_t size, std::mt19937& rng)
{
    if (rng() % 4 != 0)
        return size;
    const size_t delta = 1 + rng() % 300;
    return rng() % 2 ? size + delta : (size > delta ? size - delta : 0);
}

// Seeded changes of zlib's output at several levels and strategies, with
// output sizes around the true one and input cut short: the loops must agree
// with each other and with zlib, and nothing may be read or written outside
// the buffers.
TEST(Mutation, DecodersAgreeWithZlibOnChangedStreams)
{
    QByteArray periods;
    for (int period = 1; period <= 12; ++period)
        periods += sampleText(size_t(period), uint32_t(period)).repeated(200 / period + 1).left(200);
    const QByteArray text = sampleText(2500, 31) + randomBytes(300, 32) + periods;
    const struct {
        int level;
        int strategy;
    } codings[] = {{9, 0}, {1, 0}, {6, 4 /* Z_FIXED */}, {6, 2 /* Z_HUFFMAN_ONLY */}, {6, 3 /* Z_RLE */}, {0, 0}};
    std::mt19937 rng(4242);
    int agreedAccepted = 0;
    for (const auto& c : codings) {
        const QByteArray z = zlibDeflate(text, c.level, c.strategy);
        const std::vector<uint8_t> original(z.begin(), z.end());
        const std::vector<uint8_t> data(text.begin(), text.end());
        decodeAll(original, original.size(), data.size(), &data, "unchanged");
        for (int run = 0; run < 2500; ++run) {
            std::vector<uint8_t> s = original;
            for (unsigned n = 1 + (rng() % 8 == 0 ? rng() % 4 : 0); n != 0; --n)
                mutate(s, rng);
            const size_t available = rng() % 10 == 0 ? s.size() - std::min<size_t>(s.size(), rng() % 20) : s.size();
            const std::string what = "level " + std::to_string(c.level) + " strategy " + std::to_string(c.strategy)
                                     + " run " + std::to_string(run);
            const Verdicts v = decodeAll(s, available, sizeNear(data.size(), rng), nullptr, what);
            agreedAccepted += v.ours == 1 && v.zlib;
            if (HasFailure())
                return;
        }
    }
    EXPECT_GT(agreedAccepted, 100) << "changes of stored bytes and literal choices still decode";
}

// ---- Streams built from random codes ----

// Lengths of a random complete prefix code of `leaves` codes (one code of
// length 1 when leaves is 1), none longer than maxLen: a code split in two
// until there are enough, the longest splittable one half the time so that
// codes of the longest lengths, and the second-level tables they need, occur.
std::vector<uint8_t> randomCodeLengths(std::mt19937& rng, size_t leaves, unsigned maxLen)
{
    if (leaves <= 1)
        return {1};
    std::vector<uint8_t> lens{1, 1};
    while (lens.size() < leaves) {
        size_t i = rng() % lens.size();
        if (rng() % 2) {
            for (size_t j = 0; j < lens.size(); ++j)
                if (lens[j] < maxLen && (lens[i] >= maxLen || lens[j] > lens[i]))
                    i = j;
        }
        if (lens[i] >= maxLen) {
            i = size_t(std::find_if(lens.begin(), lens.end(), [&](uint8_t l) { return l < maxLen; }) - lens.begin());
            if (i == lens.size())
                break;
        }
        ++lens[i];
        lens.push_back(lens[i]);
    }
    return lens;
}

// The lengths of `alphabet` symbols: the codes given to a random choice of
// them that includes `required`.
std::vector<uint8_t> assignLengths(std::mt19937& rng, unsigned alphabet, const std::vector<uint8_t>& codeLens, int required)
{
    std::vector<unsigned> symbols(alphabet);
    for (unsigned s = 0; s < alphabet; ++s)
        symbols[s] = s;
    std::shuffle(symbols.begin(), symbols.end(), rng);
    if (required >= 0)
        std::iter_swap(symbols.begin(), std::find(symbols.begin(), symbols.end(), unsigned(required)));
    std::vector<uint8_t> lens(alphabet, 0);
    for (size_t i = 0; i < codeLens.size() && i < alphabet; ++i)
        lens[symbols[i]] = codeLens[i];
    return lens;
}

const unsigned kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const unsigned kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const unsigned kDistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,   33,   49,   65,   97,   129,
                                    193,  257,  385,  513,  769,  1025,  1537,  2049,  3073, 4097, 6145, 8193, 12289, 16385, 24577};
const unsigned kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The Huffman-coded data of one block: random literals and matches drawn
// from the symbols that have codes, appended to `out`, then end of block.
void randomBlockData(BitWriter& w, std::mt19937& rng, const std::vector<uint8_t>& litLens, const std::vector<uint8_t>& distLens,
                     std::vector<uint8_t>& out)
{
    const std::vector<uint32_t> litCodes = canonicalCodes(litLens);
    const std::vector<uint32_t> distCodes = canonicalCodes(distLens);
    std::vector<unsigned> literals, lengths, distances;
    for (unsigned s = 0; s < litLens.size() && s <= 285; ++s)
        if (litLens[s] != 0 && s != 256)
            (s < 256 ? literals : lengths).push_back(s);
    for (unsigned s = 0; s < distLens.size() && s <= 29; ++s)
        if (distLens[s] != 0)
            distances.push_back(s);
    const unsigned symbols = rng() % 1500;
    for (unsigned n = 0; n < symbols; ++n) {
        unsigned sym = 0;
        bool match = !lengths.empty() && (literals.empty() || rng() % 3 == 0);
        std::vector<unsigned> reachable;
        if (match) {
            for (unsigned d : distances)
                if (kDistanceBase[d] <= out.size())
                    reachable.push_back(d);
            match = !reachable.empty();
        }
        if (!match) {
            if (literals.empty())
                break;
            sym = literals[rng() % literals.size()];
            w.putCode(litCodes[sym], litLens[sym]);
            out.push_back(uint8_t(sym));
            continue;
        }
        sym = lengths[rng() % lengths.size()];
        const unsigned li = sym - 257;
        const unsigned lenExtra = kLengthExtra[li] ? rng() % (1u << kLengthExtra[li]) : 0;
        const unsigned d = reachable[rng() % reachable.size()];
        const size_t most = std::min<size_t>((1u << kDistanceExtra[d]) - 1, out.size() - kDistanceBase[d]);
        const unsigned distExtra = unsigned(rng() % (most + 1));
        w.putCode(litCodes[sym], litLens[sym]);
        w.put(lenExtra, kLengthExtra[li]);
        w.putCode(distCodes[d], distLens[d]);
        w.put(distExtra, kDistanceExtra[d]);
        const size_t length = kLengthBase[li] + lenExtra, distance = kDistanceBase[d] + distExtra;
        for (size_t i = 0; i < length; ++i)
            out.push_back(out[out.size() - distance]);
    }
    w.putCode(litCodes[256], litLens[256]);
}

// A dynamic block with random literal/length and distance codes (up to 15
// bits, some incomplete), their lengths sent run-length coded through a
// random code-length code. Returns the longest code length given.
unsigned randomDynamicBlock(BitWriter& w, std::mt19937& rng, bool final, std::vector<uint8_t>& out)
{
    const unsigned numLitLen = 257 + rng() % 30, numDist = 1 + rng() % 30;
    std::vector<uint8_t> litLens =
        assignLengths(rng, numLitLen, randomCodeLengths(rng, 2 + rng() % (numLitLen - 1), 15), 256);
    std::vector<uint8_t> distLens = assignLengths(rng, numDist, randomCodeLengths(rng, 1 + rng() % numDist, 15), -1);
    if (rng() % 8 == 0) {
        // An incomplete code: one code of the longest length left unused.
        std::vector<uint8_t>& lens = rng() % 2 ? litLens : distLens;
        const auto longest = std::max_element(lens.begin(), lens.end());
        if (std::count_if(lens.begin(), lens.end(), [](uint8_t l) { return l != 0; }) > 2
            && (&lens != &litLens || longest - lens.begin() != 256))
            *longest = 0;
    }

    // Run-length coding of the lengths, runs crossing from one code to the other.
    std::vector<uint8_t> all = litLens;
    all.insert(all.end(), distLens.begin(), distLens.end());
    struct Sym {
        unsigned sym, extra, bits;
    };
    std::vector<Sym> syms;
    for (size_t i = 0; i < all.size();) {
        size_t run = 1;
        while (i + run < all.size() && all[i + run] == all[i])
            ++run;
        if (all[i] == 0 && run >= 11 && rng() % 4) {
            const size_t n = std::min<size_t>(run, 138);
            syms.push_back({18, unsigned(n - 11), 7});
            i += n;
        } else if (all[i] == 0 && run >= 3 && rng() % 4) {
            const size_t n = std::min<size_t>(run, 10);
            syms.push_back({17, unsigned(n - 3), 3});
            i += n;
        } else if (i > 0 && all[i] == all[i - 1] && run >= 3 && rng() % 4) {
            const size_t n = std::min<size_t>(run, 6);
            syms.push_back({16, unsigned(n - 3), 2});
            i += n;
        } else {
            syms.push_back({all[i], 0, 0});
            ++i;
        }
    }
    std::vector<unsigned> used;
    for (const Sym& s : syms)
        if (std::find(used.begin(), used.end(), s.sym) == used.end())
            used.push_back(s.sym);
    if (used.size() == 1)
        used.push_back(used[0] == 0 ? 1 : 0);  // a complete code needs two
    const std::vector<uint8_t> preCodeLens = randomCodeLengths(rng, used.size(), 7);
    std::vector<uint8_t> pre(19, 0);
    for (size_t i = 0; i < used.size(); ++i)
        pre[used[i]] = preCodeLens[i];
    static const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    unsigned numPre = 19;
    while (numPre > 4 && pre[order[numPre - 1]] == 0)
        --numPre;

    w.put(final, 1);
    w.put(2, 2);
    w.put(numLitLen - 257, 5);
    w.put(numDist - 1, 5);
    w.put(numPre - 4, 4);
    for (unsigned i = 0; i < numPre; ++i)
        w.put(pre[order[i]], 3);
    const std::vector<uint32_t> preCodes = canonicalCodes(pre);
    for (const Sym& s : syms) {
        w.putCode(preCodes[s.sym], pre[s.sym]);
        w.put(s.extra, s.bits);
    }
    randomBlockData(w, rng, litLens, distLens, out);
    return std::max(*std::max_element(litLens.begin(), litLens.end()), *std::max_element(distLens.begin(), distLens.end()));
}

// Streams of one to three blocks (dynamic ones from random codes, fixed and
// stored ones among them) whose output is known: both loops and zlib must
// give it; then seeded changes of each, on which they must agree.
TEST(Mutation, StreamsFromRandomCodesDecodeAlike)
{
    std::mt19937 rng(1951);
    std::vector<uint8_t> fixedLit(288, 8), fixedDist(30, 5);
    std::fill(fixedLit.begin() + 144, fixedLit.begin() + 256, 9);
    std::fill(fixedLit.begin() + 256, fixedLit.begin() + 280, 7);
    int withFifteenBitCodes = 0;
    for (int stream = 0; stream < 400; ++stream) {
        BitWriter w;
        std::vector<uint8_t> out;
        const unsigned blocks = 1 + rng() % 3;
        for (unsigned b = 0; b < blocks; ++b) {
            const bool final = b + 1 == blocks;
            const unsigned type = rng() % 8;
            if (type == 0) {
                w.put(final, 1);
                w.put(0, 2);
                w.alignToByte();
                const unsigned n = rng() % 300;
                w.put(n, 16);
                w.put(~n & 0xFFFFu, 16);
                for (unsigned i = 0; i < n; ++i) {
                    out.push_back(uint8_t(rng()));
                    w.putByte(out.back());
                }
            } else if (type == 1) {
                w.put(final, 1);
                w.put(1, 2);
                randomBlockData(w, rng, fixedLit, fixedDist, out);
            } else {
                withFifteenBitCodes += randomDynamicBlock(w, rng, final, out) == 15;
            }
        }
        const QByteArray bytes = w.bytes();
        const std::vector<uint8_t> original(bytes.begin(), bytes.end());
        const std::string what = "stream " + std::to_string(stream);
        decodeAll(original, original.size(), out.size(), &out, what);
        for (int run = 0; run < 12; ++run) {
            std::vector<uint8_t> s = original;
            mutate(s, rng);
            decodeAll(s, s.size(), sizeNear(out.size(), rng), nullptr, what + " change " + std::to_string(run));
        }
        if (HasFailure())
            return;
    }
    EXPECT_GT(withFifteenBitCodes, 50) << "codes of the longest length occur";
}

}  // namespace
