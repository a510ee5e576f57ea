#include "JarFixtures.h"

#include "jarlib/jar.h"
#include "jarlib/jar_inflate.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace {

struct Result {
    int ok;
    QByteArray out;
};

Result inflateWith(const QByteArray& in, size_t compressedSize, size_t size, bool fast)
{
    std::vector<unsigned char> out(size + 1, 0xAA);  // one guard byte, checked below
    const int ok = JAR_inflateBuffer(reinterpret_cast<const unsigned char*>(in.constData()), size_t(in.size()),
                                     compressedSize, out.data(), size, fast);
    EXPECT_EQ(out[size], 0xAA) << "wrote past the output";
    return {ok, QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(size))};
}

// Both decoding loops, which must agree.
Result inflateBoth(const QByteArray& in, size_t compressedSize, size_t size)
{
    const Result fast = inflateWith(in, compressedSize, size, true);
    const Result checked = inflateWith(in, compressedSize, size, false);
    EXPECT_EQ(fast.ok, checked.ok) << "fast and checked loops disagree";
    if (fast.ok && checked.ok) {
        EXPECT_EQ(fast.out, checked.out) << "fast and checked loops disagree";
    }
    return fast;
}

QByteArray farRepeats()
{
    // Matches at the far end of the window and overlapping short periods.
    QByteArray a = randomBytes(20000, 3);
    QByteArray out = a + randomBytes(12000, 4) + a.left(5000);
    for (int period = 1; period <= 9; ++period)
        out += QByteArray(3000, char('a' + period)).left(period).repeated(4000 / period);
    return out;
}

TEST(Inflate, RoundTripsZlibOutputAtEveryLevelAndStrategy)
{
    const struct {
        const char* name;
        QByteArray data;
    } inputs[] = {
        {"empty", QByteArray()},
        {"one byte", QByteArray("x")},
        {"tiny", QByteArray("abcabcabcabcabc")},
        // Below 4 KiB the literal/length first level is one bit narrower.
        {"short text", sampleText(3000, 5)},
        {"short random", randomBytes(4000, 6)},
        {"text", sampleText(300000, 1)},
        {"repeats", farRepeats()},
        {"random", randomBytes(3u << 20, 2)},
    };
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (const auto& input : inputs) {
        for (int level = 0; level <= 9; ++level) {
            for (int strategy : strategies) {
                if (strategy != Z_DEFAULT_STRATEGY && input.data.size() > (1 << 20))
                    continue;  // the big random input only needs the levels
                SCOPED_TRACE(testing::Message() << input.name << " level " << level << " strategy " << strategy);
                const QByteArray z = zlibDeflate(input.data, level, strategy);
                ASSERT_FALSE(z.isEmpty());
                const Result r = inflateBoth(z, size_t(z.size()), size_t(input.data.size()));
                EXPECT_EQ(r.ok, 1);
                EXPECT_TRUE(r.out == input.data);
            }
        }
    }
}

// The fast loop runs up to the last few bytes of the output and of the input,
// copying matches by words while there is room and byte by byte after: with
// every output size around the true one, and the input cut anywhere in its
// last bytes, it must give what the checked loop gives and never write past
// the size it was given.
TEST(Inflate, FastAndCheckedLoopsAgreeNearTheEnds)
{
    QByteArray periods;
    for (int period = 1; period <= 17; ++period)
        periods += sampleText(size_t(period), uint32_t(period)).repeated(300 / period + 1).left(300);
    const struct {
        const char* name;
        QByteArray data;
        int level;
        int strategy;
    } inputs[] = {
        {"text", sampleText(6000, 21), 9, Z_DEFAULT_STRATEGY},
        // Output sizes from below to above 4 KiB: both first-level widths.
        {"text across the table widths", sampleText(4200, 24), 9, Z_DEFAULT_STRATEGY},
        {"short periods", periods, 9, Z_DEFAULT_STRATEGY},
        {"long matches at the end", randomBytes(400, 22) + QByteArray(1200, 'z'), 6, Z_DEFAULT_STRATEGY},
        {"runs", periods, 6, Z_RLE},
        {"fixed code", sampleText(3000, 23), 6, Z_FIXED},
    };
    for (const auto& input : inputs) {
        const QByteArray z = zlibDeflate(input.data, input.level, input.strategy);
        const size_t n = size_t(input.data.size());
        for (size_t size = n > 300 ? n - 300 : 0; size <= n + 3; ++size) {
            SCOPED_TRACE(testing::Message() << input.name << " output size " << size << " of " << n);
            const Result r = inflateBoth(z, size_t(z.size()), size);
            EXPECT_EQ(r.ok, size == n ? 1 : 0);
        }
        for (qsizetype cut = 1; cut <= 40 && cut < z.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << input.name << " input cut by " << cut);
            // The missing bytes read as 0xFF, which may still spell codes
            // that end the stream at the right size (the CRC check is what
            // refuses such data): only the agreement is checked.
            inflateBoth(z.left(z.size() - cut), size_t(z.size()), n);
        }
    }
}

// JAR_inflate takes its input from the callback at the file's position and
// only compressedSize bytes of it, whatever follows.
TEST(Inflate, ReadsThroughTheCallbackFromTheFilePosition)
{
    const QByteArray data = sampleText(70000, 5);
    const QByteArray z = zlibDeflate(data, 9);
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const QByteArray file = "junk" + z + "PK\x03\x04 more bytes after the data";
    std::fwrite(file.constData(), 1, size_t(file.size()), f);

    std::vector<unsigned char> out(size_t(data.size()));
    unsigned char* p = out.data();
    std::fseek(f, 4, SEEK_SET);
    EXPECT_EQ(JAR_inflate(f, JAR_readBytes, long(z.size()), &p, long(out.size())), 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.data()), data.size()), data);

    std::fseek(f, 4, SEEK_SET);
    EXPECT_EQ(JAR_inflate(f, JAR_readBytes, long(z.size()) + 1, &p, long(out.size())), 0) << "a byte too many";
    // A file cut short: the stream goes on with 0xFF bytes and fails.
    std::fseek(f, long(file.size()) - 10, SEEK_SET);
    EXPECT_EQ(JAR_inflate(f, JAR_readBytes, long(z.size()), &p, long(out.size())), 0);
    std::fclose(f);
}

// ---- Hand-made streams ----

void fixedHeader(BitWriter& w, bool final)
{
    w.put(final, 1);
    w.put(1, 2);
}

void storedBlock(BitWriter& w, bool final, const QByteArray& data, uint32_t nlenXor = 0)
{
    w.put(final, 1);
    w.put(0, 2);
    w.alignToByte();
    w.put(uint32_t(data.size()), 16);
    w.put((~uint32_t(data.size()) & 0xFFFF) ^ nlenXor, 16);
    for (char c : data)
        w.putByte(uint8_t(c));
}

// A dynamic block header. The code-length code gives each of its 19
// symbols 5 bits, so symbol s is sent as the 5-bit number s; `lengthSyms`
// is the sequence of code-length symbols with their extra bits.
struct LengthSym {
    unsigned sym;
    unsigned extra = 0;
    unsigned extraBits = 0;
};
void dynamicHeader(BitWriter& w, bool final, unsigned numLitLen, unsigned numDist, const std::vector<LengthSym>& lengthSyms,
                   const std::vector<uint8_t>& precodeLens = std::vector<uint8_t>(19, 5))
{
    w.put(final, 1);
    w.put(2, 2);
    w.put(numLitLen - 257, 5);
    w.put(numDist - 1, 5);
    w.put(19 - 4, 4);
    static const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (unsigned i = 0; i < 19; ++i)
        w.put(precodeLens[order[i]], 3);
    const std::vector<uint32_t> pc = canonicalCodes(precodeLens);
    for (const LengthSym& s : lengthSyms) {
        w.putCode(pc[s.sym], precodeLens[s.sym]);
        if (s.extraBits)
            w.put(s.extra, s.extraBits);
    }
}

// Lengths sent one symbol each.
std::vector<LengthSym> plainLengths(const std::vector<uint8_t>& lens)
{
    std::vector<LengthSym> out;
    for (uint8_t l : lens)
        out.push_back({l});
    return out;
}

// Literal/length lengths: 'a' 1 bit, end of block 2 bits ('11' left free),
// and one distance code of 1 bit: both incomplete.
std::vector<uint8_t> incompleteLitLens()
{
    std::vector<uint8_t> lens(257, 0);
    lens['a'] = 1;
    lens[256] = 2;
    return lens;
}

struct StreamCase {
    const char* name;
    QByteArray stream;
    size_t size;
    int ok;
    QByteArray out;
    long sizeDelta = 0;  // added to the stream's length for compressedSize
};

std::vector<StreamCase> handMadeStreams()
{
    std::vector<StreamCase> rows;
    {
        BitWriter w;  // fixed block of 26 bits, then a stored block from the next byte
        fixedHeader(w, false);
        putFixedLitLen(w, 'a');
        putFixedLitLen(w, 'b');
        putFixedLitLen(w, 256);
        storedBlock(w, true, "xyz");
        rows.push_back({"stored block after a fixed block ending mid-byte", w.bytes(), 5, 1, "abxyz"});
    }
    {
        BitWriter w;
        w.put(1, 1);
        w.put(3, 2);
        rows.push_back({"block type 3", w.bytes(), 1, 0, {}});
    }
    {
        BitWriter w;
        storedBlock(w, true, "abc", 0x0100);
        rows.push_back({"stored length and complement disagree", w.bytes(), 3, 0, {}});
    }
    {
        BitWriter w;  // a stored block claiming more bytes than the input has
        w.put(1, 1);
        w.put(0, 2);
        w.alignToByte();
        w.put(200, 16);
        w.put(~200u & 0xFFFF, 16);
        w.putByte('a');
        rows.push_back({"stored length beyond the input", w.bytes(), 200, 0, {}});
    }
    auto fixedMatch = [](unsigned lengthSym, unsigned distSym) {
        BitWriter w;
        fixedHeader(w, true);
        putFixedLitLen(w, 'a');
        putFixedLitLen(w, lengthSym);
        w.putCode(distSym, 5);
        putFixedLitLen(w, 256);
        return w.bytes();
    };
    rows.push_back({"match of distance 1", fixedMatch(257, 0), 4, 1, "aaaa"});
    rows.push_back({"distance beyond the output", fixedMatch(257, 1), 4, 0, {}});
    rows.push_back({"distance symbol 30", fixedMatch(257, 30), 4, 0, {}});
    rows.push_back({"distance symbol 31", fixedMatch(257, 31), 4, 0, {}});
    rows.push_back({"match past the end of the output", fixedMatch(257, 0), 3, 0, {}});
    for (unsigned sym : {286u, 287u}) {
        BitWriter w;
        fixedHeader(w, true);
        putFixedLitLen(w, 'a');
        putFixedLitLen(w, sym);
        w.putCode(0, 5);
        putFixedLitLen(w, 256);
        rows.push_back({sym == 286 ? "length symbol 286" : "length symbol 287", w.bytes(), 4, 0, {}});
    }
    {
        BitWriter w;
        fixedHeader(w, true);
        putFixedLitLen(w, 'a');
        putFixedLitLen(w, 'b');
        const QByteArray noEnd = w.bytes();
        rows.push_back({"no end-of-block code", noEnd, 2, 0, {}});
        putFixedLitLen(w, 256);
        const QByteArray good = w.bytes();
        rows.push_back({"two literals", good, 2, 1, "ab"});
        rows.push_back({"a byte more than the stream", good + '\0', 2, 0, {}});
        rows.push_back({"compressed size one more than the stream", good, 2, 0, {}, +1});
        rows.push_back({"compressed size one less than the stream", good, 2, 0, {}, -1});
        rows.push_back({"output size larger than the data", good, 3, 0, {}});
        rows.push_back({"output size smaller than the data", good, 1, 0, {}});
    }
    {
        BitWriter w;  // not final, and nothing follows: the 0xFF bytes past the end are block type 3
        fixedHeader(w, false);
        putFixedLitLen(w, 'a');
        putFixedLitLen(w, 256);
        rows.push_back({"no final block", w.bytes(), 1, 0, {}});
    }

    const std::vector<uint8_t> oneDist = {1};
    {
        BitWriter w;
        std::vector<LengthSym> syms = {{16, 0, 2}};
        dynamicHeader(w, true, 257, 1, syms);
        rows.push_back({"code-length repeat with nothing before it", w.bytes(), 1, 0, {}});
    }
    {
        BitWriter w;  // 257 + 1 lengths declared, 138 + 138 zero lengths sent
        dynamicHeader(w, true, 257, 1, {{18, 127, 7}, {18, 127, 7}});
        rows.push_back({"code-length repeat past the count", w.bytes(), 1, 0, {}});
    }
    {
        std::vector<uint8_t> lens(257, 0);
        lens['a'] = 1;
        lens['b'] = 1;
        lens[256] = 1;
        BitWriter w;
        auto syms = plainLengths(lens);
        syms.push_back({1});
        dynamicHeader(w, true, 257, 1, syms);
        w.put(0, 8);
        rows.push_back({"over-subscribed literal/length code", w.bytes(), 1, 0, {}});
    }
    {
        std::vector<uint8_t> pre(19, 0);
        pre[0] = pre[1] = pre[2] = 1;
        BitWriter w;
        dynamicHeader(w, true, 257, 1, {}, pre);
        w.put(0, 16);
        rows.push_back({"over-subscribed code-length code", w.bytes(), 1, 0, {}});
    }
    {
        BitWriter w;
        std::vector<uint8_t> lens = incompleteLitLens();
        auto syms = plainLengths(lens);
        syms.push_back({0});  // the only distance length is 0
        dynamicHeader(w, true, 257, 1, syms);
        w.putCode(0, 1);  // 'a'
        w.putCode(2, 2);  // end of block
        rows.push_back({"no distance code: a block of literals only", w.bytes(), 1, 1, "a"});
    }
    {
        BitWriter w;  // the same, with a length code that finds no distance code
        std::vector<uint8_t> lens = incompleteLitLens();
        lens.push_back(2);  // 257, length 3
        auto syms = plainLengths(lens);
        syms.push_back({0});
        dynamicHeader(w, true, 258, 1, syms);
        w.putCode(0, 1);  // 'a'
        w.putCode(3, 2);  // length 3
        w.putCode(0, 1);  // where a distance code would be
        w.putCode(2, 2);  // end of block
        rows.push_back({"a length in a block without distance codes", w.bytes(), 4, 0, {}});
    }
    for (bool hole : {false, true}) {
        BitWriter w;
        auto syms = plainLengths(incompleteLitLens());
        syms.push_back({1});
        dynamicHeader(w, true, 257, 1, syms);
        w.putCode(0, 1);  // 'a'
        w.putCode(0, 1);  // 'a'
        w.putCode(hole ? 3 : 2, 2);
        rows.push_back({hole ? "incomplete code, the free code decoded" : "incomplete codes decode", w.bytes(), 2,
                        hole ? 0 : 1, hole ? QByteArray() : QByteArray("aa")});
    }
    for (bool hole : {false, true}) {
        // An incomplete code with one code longer than the first level: its
        // subtable has a hole beside it (the same 11 bits with the last one
        // set), which must fail whatever earlier blocks left in the tables.
        std::vector<uint8_t> lens = incompleteLitLens();
        lens['b'] = 11;
        auto syms = plainLengths(lens);
        syms.push_back({1});
        BitWriter w;
        dynamicHeader(w, true, 257, 1, syms);
        const std::vector<uint32_t> c = canonicalCodes(lens);
        w.putCode(c['a'], 1);
        w.putCode(c['b'] | (hole ? 1 : 0), 11);
        w.putCode(c[256], 2);
        rows.push_back({hole ? "incomplete code, the free code beside a long one decoded"
                             : "incomplete code with a long code decodes",
                        w.bytes(), 2, hole ? 0 : 1, hole ? QByteArray() : QByteArray("ab")});
    }
    {
        // A repeat of the previous length running from the literal/length
        // lengths into the distance lengths (zlib never sends one): 257 and
        // distances 0 and 1 get length 2 from one code 16.
        std::vector<uint8_t> lens(258, 0);
        lens['a'] = 1;
        lens[256] = 2;
        lens[257] = 2;
        const std::vector<uint8_t> dl = {2, 2, 2};
        std::vector<LengthSym> syms = {{18, 'a' - 11, 7}, {1}, {18, 127, 7}, {18, 255 - 'a' - 138 - 11, 7},
                                       {2}, {16, 0, 2}, {2}};
        BitWriter w;
        dynamicHeader(w, true, 258, 3, syms);
        const std::vector<uint32_t> c = canonicalCodes(lens);
        const std::vector<uint32_t> dc = canonicalCodes(dl);
        w.putCode(c['a'], 1);
        w.putCode(c[257], 2);  // length 3
        w.putCode(dc[0], 2);   // distance 1
        w.putCode(c[256], 2);
        rows.push_back({"code-length repeat across the distance lengths", w.bytes(), 4, 1, "aaaa"});
    }
    {
        // Lengths for 286/287 and distances 30/31 may be declared, and the
        // block decodes as long as those symbols are not used.
        std::vector<uint8_t> lens(288, 0);
        lens['a'] = 2;
        lens[256] = 2;
        lens[286] = 2;
        lens[287] = 2;
        std::vector<uint8_t> dl(32, 0);
        dl[0] = 1;
        dl[31] = 1;
        auto syms = plainLengths(lens);
        for (uint8_t l : dl)
            syms.push_back({l});
        BitWriter w;
        dynamicHeader(w, true, 288, 32, syms);
        const std::vector<uint32_t> c = canonicalCodes(lens);
        w.putCode(c['a'], 2);
        w.putCode(c[256], 2);
        rows.push_back({"lengths for 286, 287 and distance 31 declared, unused", w.bytes(), 1, 1, "a"});
    }
    return rows;
}

TEST(Inflate, HandMadeStreams)
{
    for (const StreamCase& c : handMadeStreams()) {
        SCOPED_TRACE(c.name);
        const size_t compressedSize = size_t(long(c.stream.size()) + c.sizeDelta);
        const Result r = inflateBoth(c.stream, compressedSize, c.size);
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(r.out, c.out);
        }
    }
}

}  // namespace
