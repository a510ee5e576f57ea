#include "jarlib/jar_inflate.h"

#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define INFLATE_HAVE_BMI2 1
#include <immintrin.h>
#endif

// A table-driven DEFLATE decoder: a 64-bit bit buffer refilled a word at a
// time, two-level Huffman tables built by doubling, and matches copied by
// words. (First-level entries holding two literals were tried: on JAR-sized
// entries building them cost more than they saved.) Most entries of a JAR
// are class files of a few kilobytes, so building the tables of each block
// takes about a quarter of the time, and the fast loop runs up to the last
// few bytes of input and output, checking each match against the room
// left; a fully checked loop, also the tests' oracle, finishes each block.

namespace {

// ---- Format limits (RFC 1951) ----
constexpr unsigned kMaxCodeLen = 15;
constexpr unsigned kNumLitLenSyms = 288;  // 286 and 287 may be given lengths but never decode
constexpr unsigned kNumDistSyms = 32;     // likewise distance symbols 30 and 31
constexpr unsigned kNumPrecodeSyms = 19;
constexpr unsigned kMaxPrecodeLen = 7;
constexpr unsigned kEndOfBlock = 256;
constexpr unsigned kFirstLengthSym = 257;
constexpr unsigned kMaxLitLenSym = 285;
constexpr unsigned kMaxDistSym = 29;
constexpr unsigned kMaxMatchLen = 258;
constexpr unsigned kMaxLenExtraBits = 5;
constexpr unsigned kMaxDistExtraBits = 13;

// The input budget is the compressed size plus this; a finished stream must
// leave exactly this much of it unused.
constexpr size_t kBudgetSlack = 4;

constexpr uint16_t kLenBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,    65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kPrecodeOrder[kNumPrecodeSyms] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// ---- Decoding tables ----
//
// Each table is a first level indexed by the next kTableBits input bits and
// subtables for the codes longer than that, indexed by the bits after them.
// Worst case size: the first level plus one subtable per code longer than
// kTableBits (every subtable holds at least one code), each of at most
// 2^(kMaxCodeLen - kTableBits) entries.
//
// The literal/length first level is kLitLenTableBits wide for entries from
// kWideLitLenMinSize on, one bit narrower below: short entries spend more
// on building the table than they save on lookups, long ones the other way
// round. A code whose longest length is shorter still gets a first level of
// that length.
constexpr unsigned kLitLenTableBits = 11;
constexpr unsigned kNarrowLitLenTableBits = kLitLenTableBits - 1;
constexpr size_t kWideLitLenMinSize = 4096;
constexpr unsigned kLitLenEnough = (1u << kNarrowLitLenTableBits) + kNumLitLenSyms * (1u << (kMaxCodeLen - kNarrowLitLenTableBits));
static_assert((1u << kLitLenTableBits) + kNumLitLenSyms * (1u << (kMaxCodeLen - kLitLenTableBits)) <= kLitLenEnough,
              "the wide first level needs no more room");
constexpr unsigned kDistTableBits = 8;
constexpr unsigned kDistEnough = (1u << kDistTableBits) + kNumDistSyms * (1u << (kMaxCodeLen - kDistTableBits));
constexpr unsigned kPrecodeTableBits = kMaxPrecodeLen;  // one level
constexpr unsigned kPrecodeEnough = 1u << kPrecodeTableBits;

// Literal/length entry:
//
//   bit 31  30  29 | 28 ..... 16 | 15 ..... 8 | 7 ...... 0
//       L   X   S  |   payload   |   middle   |  bits used
//
//   L          a literal: middle = the byte; bits used = the code length.
//   not L, X   a length symbol: payload = base length, middle = the code
//              length, bits used = the code length and the number of extra
//              bits after it, so one shift consumes both.
//   X S        a subtable link (first level only): [23:8] offset of the
//              subtable, [28:24] its index bits, [7:0] the first level's
//              width. The subtable's entries carry the full code length, so
//              nothing is consumed before it.
//   X, not S   bits used != 0: end of block; 0: no code (a hole of an
//              incomplete code, or symbol 286/287, which never decode).
constexpr uint32_t kLitFlag = 1u << 31;
constexpr uint32_t kExcFlag = 1u << 30;
constexpr uint32_t kSubFlag = 1u << 29;
constexpr unsigned kLitLenOffsetBits = 16;  // offset width of a link
static_assert(kLitLenEnough <= (1u << kLitLenOffsetBits), "a subtable offset must fit the link's payload");
static_assert(kMaxMatchLen < (1u << 13), "a base length must fit below the flags");

// Distance entry:
//
//   bit 31 | 30 ..... 16 | 15 ..... 8 | 7 ...... 0
//       X  |   payload   |   middle   |  bits used
//
//   not X  a distance: payload = base, middle = the code length, bits used
//          = the code length and the number of extra bits.
//   X      middle != 0: subtable link, payload = offset, middle = index bits;
//          middle == 0: no code (a hole, or symbol 30/31).
constexpr uint32_t kDistExcFlag = 1u << 31;
static_assert(kDistEnough <= (1u << 15) && 24577 < (1u << 15), "offsets and bases must fit the payload");

// Precode entry: symbol << 8 | code length; 0 is no code.

// The fast loop decodes one literal/length code, its extra bits, one
// distance code and its extra bits from one refill.
constexpr unsigned kMinBitsAfterRefill = 56;
static_assert(kMaxCodeLen + kMaxLenExtraBits + kMaxCodeLen + kMaxDistExtraBits <= kMinBitsAfterRefill,
              "one refill must cover a whole length/distance pair");
// An iteration of the fast loop refills at most twice, each refill loading
// 8 bytes and taking at most 7 of them.
constexpr size_t kFastInMargin = sizeof(uint64_t) - 1 + sizeof(uint64_t);
// An iteration writes up to kFastMaxLiterals literals of the first level,
// one literal of a subtable or one match checked against the room left.
constexpr unsigned kFastMaxLiterals = 3;
static_assert(kMinBitsAfterRefill - kFastMaxLiterals * kLitLenTableBits >= kLitLenTableBits,
              "the lookup after the last literal of an iteration needs no refill");
static_assert(kMinBitsAfterRefill - kMaxCodeLen >= kLitLenTableBits,
              "the lookup after a literal of a subtable needs no refill");
// The fast refill sets the count of held bits with an OR (see decodeFast).
static_assert(kMinBitsAfterRefill == 64 - 8, "a word refill holds 56 to 63 bits");
constexpr size_t kFastOutRoom = kFastMaxLiterals;
// A word-wise match copy writes its first kCopyBurst bytes whatever its
// length (most matches are shorter), then a word at a time: up to
// kCopyOverrun bytes past its end. With less room than that left the match
// is copied byte by byte.
constexpr size_t kCopyBurst = 5 * sizeof(uint64_t);
constexpr size_t kCopyOverrun = kCopyBurst;

struct LitLenKind {  // its first level's width is chosen per entry
    static constexpr unsigned kEnough = kLitLenEnough;
    static constexpr uint32_t kNoCode = kExcFlag;
    static uint32_t entry(unsigned sym, unsigned len)
    {
        if (sym < kEndOfBlock)
            return kLitFlag | (sym << 8) | len;
        if (sym == kEndOfBlock)
            return kExcFlag | len;
        if (sym <= kMaxLitLenSym)
            return (uint32_t(kLenBase[sym - kFirstLengthSym]) << 16) | (len << 8) | (len + kLenExtra[sym - kFirstLengthSym]);
        return kNoCode;
    }
    static uint32_t link(unsigned offset, unsigned bits, unsigned tableBits)
    {
        return kExcFlag | kSubFlag | (offset << 8) | (bits << 24) | tableBits;
    }
    static unsigned linkOffset(uint32_t e) { return (e >> 8) & ((1u << kLitLenOffsetBits) - 1); }
};

struct DistKind {
    static constexpr unsigned kTableBits = kDistTableBits;
    static constexpr unsigned kEnough = kDistEnough;
    static constexpr uint32_t kNoCode = kDistExcFlag;
    static uint32_t entry(unsigned sym, unsigned len)
    {
        if (sym <= kMaxDistSym)
            return (uint32_t(kDistBase[sym]) << 16) | (len << 8) | (len + kDistExtra[sym]);
        return kNoCode;
    }
    static uint32_t link(unsigned offset, unsigned bits, unsigned) { return kDistExcFlag | (offset << 16) | (bits << 8); }
    static unsigned linkOffset(uint32_t e) { return (e >> 16) & 0x7FFFu; }
};

struct PrecodeKind {
    static constexpr unsigned kTableBits = kPrecodeTableBits;
    static constexpr unsigned kEnough = kPrecodeEnough;
    static constexpr uint32_t kNoCode = 0;
    static uint32_t entry(unsigned sym, unsigned len) { return (sym << 8) | len; }
    static uint32_t link(unsigned, unsigned, unsigned) { return kNoCode; }  // no code is longer than the table
    static unsigned linkOffset(uint32_t) { return 0; }
};

// ---- Entry fields, read alike by both decoding loops ----

// The code and, of a length or distance, its extra bits.
inline unsigned bitsUsed(uint32_t e) { return e & 0xFFu; }
static_assert(kMaxCodeLen + kMaxDistExtraBits < 64, "bits used are the low 6 bits of an entry");
// Of a length or distance entry: where its extra bits start.
inline unsigned codeLength(uint32_t e) { return (e >> 8) & 0xFFu; }
inline uint8_t literalByte(uint32_t e) { return static_cast<uint8_t>(e >> 8); }
inline bool isLiteral(uint32_t e) { return (e & kLitFlag) != 0; }
inline bool isLitLenExceptional(uint32_t e) { return (e & kExcFlag) != 0; }
inline bool isLitLenLink(uint32_t e) { return (e & (kExcFlag | kSubFlag)) == (kExcFlag | kSubFlag); }
// Of an exceptional literal/length entry that is no link: end of block (or
// else no code).
inline bool isEndOfBlock(uint32_t e) { return bitsUsed(e) != 0; }
inline bool isDistExceptional(uint32_t d) { return (d & kDistExcFlag) != 0; }
// Of an exceptional distance entry: the index bits of its subtable, 0 when
// it is no code.
inline unsigned distLinkBits(uint32_t d) { return (d >> 8) & 0xFFu; }

// The entry a first-level link leads to, `bits` holding the code from its
// first bit.
inline uint32_t litLenSubEntry(const uint32_t* lt, uint32_t link, uint64_t bits)
{
    return lt[LitLenKind::linkOffset(link) + ((bits >> (link & 0xFFu)) & ((uint64_t(1) << ((link >> 24) & 0x1Fu)) - 1))];
}
inline uint32_t distSubEntry(const uint32_t* dt, uint32_t link, uint64_t bits)
{
    return dt[DistKind::linkOffset(link) + ((bits >> kDistTableBits) & ((uint64_t(1) << distLinkBits(link)) - 1))];
}

// A match length or distance: the entry's base plus its extra bits, which
// follow the code in `bits`.
inline size_t extraValue(uint32_t e, uint64_t bits)
{
    return size_t((bits & ((uint64_t(1) << bitsUsed(e)) - 1)) >> codeLength(e));
}
// The base is all of the entry above bit 16: a length or distance entry has
// none of the flags set.
inline size_t matchLength(uint32_t e, uint64_t bits) { return (e >> 16) + extraValue(e, bits); }
inline size_t matchDistance(uint32_t d, uint64_t bits) { return (d >> 16) + extraValue(d, bits); }

// extraValue for the fast loop, by the instruction set it is built for.
template <bool Bmi2>
struct ExtraBits {
    static size_t of(uint32_t e, uint64_t bits) { return extraValue(e, bits); }
};
#ifdef INFLATE_HAVE_BMI2
// One instruction for the mask, which takes its width from the entry's low
// byte as it is. (Not always_inline: it is inlined once the loop that calls
// it is, into the function built for BMI2.)
template <>
struct ExtraBits<true> {
    __attribute__((target("bmi2"))) static size_t of(uint32_t e, uint64_t bits)
    {
        return size_t(_bzhi_u64(bits, e) >> codeLength(e));
    }
};
#endif

// The index into a first level `width` bits wide (mask: its entries - 1).
template <bool Bmi2>
struct FirstLevelIndex {
    static uint64_t of(uint64_t bits, unsigned, uint64_t mask) { return bits & mask; }
};
#ifdef INFLATE_HAVE_BMI2
template <>
struct FirstLevelIndex<true> {
    __attribute__((target("bmi2"))) static uint64_t of(uint64_t bits, unsigned width, uint64_t)
    {
        return _bzhi_u64(bits, width);
    }
};
#endif

struct ByteReversal {
    uint8_t r[256];
    constexpr ByteReversal() : r()
    {
        for (unsigned i = 0; i < 256; ++i)
            for (unsigned b = 0; b < 8; ++b)
                if (i & (1u << b))
                    r[i] |= uint8_t(0x80u >> b);
    }
};
constexpr ByteReversal kByteReversal;

// The low len bits of code in reverse order (len <= 16).
inline unsigned reverseBits(unsigned code, unsigned len)
{
    const unsigned r16 = (unsigned(kByteReversal.r[code & 0xFFu]) << 8) | kByteReversal.r[(code >> 8) & 0xFFu];
    return r16 >> (16 - len);
}

// Copies the first n entries of a table behind themselves (n a power of two,
// at least 2), 16 bytes at a time: a variable-sized memcpy here becomes a
// string instruction whose start-up costs more than these small copies.
inline void copyTableHalf(uint32_t* table, unsigned n)
{
    static_assert(sizeof(uint32_t) * 4 == 16, "four entries per step");
    if (n == 2) {
        std::memcpy(table + 2, table, 2 * sizeof *table);
        return;
    }
    for (unsigned i = 0; i < n; i += 4)
        std::memcpy(table + n + i, table + i, 16);
}

// Builds the decoding table of the canonical code given by `lens` (one per
// symbol, 0 for an unused one). Refuses a set with no code at all and one
// that over-subscribes the code space; an incomplete set leaves holes that
// fail when they are decoded. `lensCount[len]` is the number of symbols of
// each length 1 to 15 (index 0 is not read); the code-length decoder counts
// them as it goes, which costs less than a pass over the lengths here.
//
// The first level is `tableBits` wide, or as wide as the longest code when
// `shrink` is set and that is shorter; returns its width, 0 when the set is
// refused.
template <class Kind>
unsigned JAR_buildHuffmanTable(const uint8_t* lens, unsigned num, const unsigned* lensCount, uint32_t* table,
                               unsigned tableBits = Kind::kTableBits, bool shrink = false)
{
    unsigned count[kMaxCodeLen + 1];
    count[0] = 0;
    for (unsigned len = 1; len <= kMaxCodeLen; ++len)
        count[len] = lensCount[len];

    int left = 1;  // codes still free at the current length
    unsigned maxLen = 0;
    for (unsigned len = 1; len <= kMaxCodeLen; ++len) {
        left = (left << 1) - static_cast<int>(count[len]);
        if (left < 0)
            return 0;
        if (count[len] != 0)
            maxLen = len;
    }
    if (maxLen == 0)
        return 0;
    const unsigned tb = shrink && maxLen < tableBits ? maxLen : tableBits;

    // Symbols in canonical order (by length, then symbol), the unused ones
    // after them: storing every symbol saves a branch per symbol that the
    // irregular pattern of unused ones makes hard to predict.
    unsigned start[kMaxCodeLen + 1];
    start[1] = 0;
    for (unsigned len = 1; len < kMaxCodeLen; ++len)
        start[len + 1] = start[len] + count[len];
    start[0] = start[kMaxCodeLen] + count[kMaxCodeLen];
    uint16_t sorted[kNumLitLenSyms];
    for (unsigned i = 0; i < num; ++i)
        sorted[start[lens[i]]++] = static_cast<uint16_t>(i);

    // The first level by doubling: the codes of length len go into the first
    // 2^len entries, which are then copied once behind themselves, so that a
    // code ends up in every entry whose low bits are its reversed code, with
    // one sequential copy per length in place of a strided store per entry.
    // The holes of an incomplete set start as "no code" and are copied alike.
    table[0] = Kind::kNoCode;
    table[1] = Kind::kNoCode;
    unsigned k = 0;     // next symbol in canonical order
    unsigned code = 0;  // its canonical code
    for (unsigned len = 1;; ++len) {
        for (unsigned n = count[len]; n != 0; --n, ++k, ++code)
            table[reverseBits(code, len)] = Kind::entry(sorted[k], len);
        if (len == tb)
            break;
        copyTableHalf(table, 1u << len);
        code <<= 1;
    }
    if (maxLen <= tb)
        return tb;

    // Codes longer than the first level, in canonical order: the ones under
    // one first-level prefix are consecutive and the last is the longest,
    // which gives its subtable's index bits.
    uint16_t longCodes[kNumLitLenSyms];
    uint8_t longLens[kNumLitLenSyms];
    unsigned numLong = 0;
    for (unsigned len = tb + 1; len <= maxLen; ++len) {
        code <<= 1;
        for (unsigned n = count[len]; n != 0; --n, ++code, ++numLong) {
            longCodes[numLong] = static_cast<uint16_t>(code);
            longLens[numLong] = static_cast<uint8_t>(len);
        }
    }
    const uint16_t* longSyms = sorted + k;
    unsigned subNext = 1u << tb;
    for (unsigned j = 0; j < numLong;) {
        const unsigned prefix = unsigned(longCodes[j]) >> (longLens[j] - tb);
        unsigned last = j;
        while (last + 1 < numLong && unsigned(longCodes[last + 1] >> (longLens[last + 1] - tb)) == prefix)
            ++last;
        const unsigned bits = longLens[last] - tb;
        if (subNext + (1u << bits) > Kind::kEnough)  // cannot happen, by the bound above
            return 0;
        uint32_t* const sub = table + subNext;
        // A complete set fills each subtable; only an incomplete one has holes.
        if (left != 0)
            for (unsigned i = 0; i < (1u << bits); ++i)
                sub[i] = Kind::kNoCode;
        table[reverseBits(prefix, tb)] = Kind::link(subNext, bits, tb);
        for (; j <= last; ++j) {
            const unsigned rest = longLens[j] - tb;
            const uint32_t e = Kind::entry(longSyms[j], longLens[j]);
            for (unsigned i = reverseBits(longCodes[j] & ((1u << rest) - 1), rest); i < (1u << bits); i += 1u << rest)
                sub[i] = e;
        }
        subNext += 1u << bits;
    }
    return tb;
}

// The number of symbols of each code length, for JAR_buildHuffmanTable.
void countLengths(const uint8_t* lens, unsigned num, unsigned* count)
{
    for (unsigned len = 0; len <= kMaxCodeLen; ++len)
        count[len] = 0;
    for (unsigned i = 0; i < num; ++i)
        ++count[lens[i]];
}

struct Tables {
    uint32_t litLen[kLitLenEnough];
    uint32_t dist[kDistEnough];
    uint32_t precode[kPrecodeEnough];
};

struct FixedTables {
    uint32_t litLen[kLitLenEnough];
    uint32_t dist[kDistEnough];
    unsigned litLenBits;
    FixedTables()
    {
        uint8_t lens[kNumLitLenSyms];
        unsigned i = 0;
        for (; i < 144; ++i) lens[i] = 8;
        for (; i < 256; ++i) lens[i] = 9;
        for (; i < 280; ++i) lens[i] = 7;
        for (; i < kNumLitLenSyms; ++i) lens[i] = 8;
        unsigned count[kMaxCodeLen + 1];
        countLengths(lens, kNumLitLenSyms, count);
        litLenBits = JAR_buildHuffmanTable<LitLenKind>(lens, kNumLitLenSyms, count, litLen, kLitLenTableBits, true);
        uint8_t dlens[kNumDistSyms];
        for (i = 0; i < kNumDistSyms; ++i) dlens[i] = 5;
        countLengths(dlens, kNumDistSyms, count);
        JAR_buildHuffmanTable<DistKind>(dlens, kNumDistSyms, count, dist);
    }
};

const FixedTables& fixedTables()
{
    static const FixedTables* tables = new FixedTables;  // built once, kept for the process
    return *tables;
}

inline uint64_t load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;  // little-endian host, as the CRC code asserts
}

inline void store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

// Of a match whose distance d is 2 to 7: the largest multiple of d that
// fits a word, and the multiplier that repeats the period's d bytes (the low
// bytes of a word) over all 8 bytes of it. The products of the d-byte
// period with each power do not overlap, so the multiplication is exact.
struct PeriodTables {
    uint8_t stride[sizeof(uint64_t)];
    uint64_t mul[sizeof(uint64_t)];
    constexpr PeriodTables() : stride(), mul()
    {
        for (unsigned d = 1; d < sizeof(uint64_t); ++d) {
            stride[d] = static_cast<uint8_t>(sizeof(uint64_t) - sizeof(uint64_t) % d);
            for (unsigned at = 0; at < sizeof(uint64_t); at += d)
                mul[d] |= uint64_t(1) << (8 * at);
        }
    }
};
constexpr PeriodTables kPeriods;

// The word whose byte k is byte k % d of `bytes` (d = 2 to 7).
inline uint64_t periodWord(uint64_t bytes, size_t d)
{
    return (bytes & ((uint64_t(1) << (8 * d)) - 1)) * kPeriods.mul[d];
}

class Inflater {
public:
    Inflater(const uint8_t* in, size_t available, size_t compressedSize, uint8_t* out, size_t size, bool fast)
        : inBegin_(in), inNext_(in), inEnd_(in + available), overrun_(0),
          overrunLimit_(compressedSize - available + kBudgetSlack + sizeof(uint64_t)),
          bitbuf_(0), bitsLeft_(0), compressedSize_(compressedSize),
          outBegin_(out), outNext_(out), outEnd_(out + size), fast_(fast), wideLitLen_(size >= kWideLitLenMinSize)
    {
    }

    int run()
    {
        for (;;) {
            if (!refill())
                return 0;
            const unsigned final = bits(1);
            const unsigned type = bits(2);
            bool ok = false;
            if (type == 0) {
                ok = storedBlock();
            } else if (type == 1) {
                const FixedTables& f = fixedTables();
                ok = JAR_inflateBlock(f.litLen, f.litLenBits, f.dist);
            } else if (type == 2) {
                ok = dynamicBlock();
            }
            if (!ok || consumed() > compressedSize_ + kBudgetSlack)
                return 0;
            if (final)
                break;
        }
        return consumed() == compressedSize_ && outNext_ == outEnd_ ? 1 : 0;
    }

private:
    // ---- Input ----
    // [inBegin_, inEnd_) are the bytes that exist; *inNext_ is the next one
    // not yet in the bit buffer. Past inEnd_ the stream reads 0xFF; those
    // bytes are counted in overrun_, and a refill that would take more than
    // overrunLimit_ of them fails, the stream then being past its budget.
    const uint8_t* inBegin_;
    const uint8_t* inNext_;
    const uint8_t* inEnd_;
    size_t overrun_;
    size_t overrunLimit_;
    // ---- Bit buffer ----
    // Bits 0 .. bitsLeft_-1 of bitbuf_ are the next input bits, least
    // significant first; bitsLeft_ <= 63. The bits above may hold the low
    // bits of the byte at inNext_ (a word refill loads more than it counts),
    // never anything else, so OR-ing that byte in again changes nothing.
    uint64_t bitbuf_;
    unsigned bitsLeft_;
    size_t compressedSize_;
    // ---- Output ----
    uint8_t* outBegin_;
    uint8_t* outNext_;
    uint8_t* outEnd_;
    bool fast_;
    bool wideLitLen_;  // the wide literal/length first level

    // Input bytes used so far; a partly used byte counts whole.
    size_t consumed() const { return size_t(inNext_ - inBegin_) + overrun_ - bitsLeft_ / 8; }

    // Needs 8 bytes of input left.
    void refillFast()
    {
        bitbuf_ |= load64(inNext_) << bitsLeft_;
        const unsigned bytes = (63 - bitsLeft_) >> 3;
        inNext_ += bytes;
        bitsLeft_ += bytes * 8;
    }

    bool refillSlow()
    {
        while (bitsLeft_ < kMinBitsAfterRefill) {
            uint64_t byte;
            if (inNext_ != inEnd_) {
                byte = *inNext_++;
            } else {
                if (++overrun_ > overrunLimit_)
                    return false;
                byte = 0xFF;
            }
            bitbuf_ |= byte << bitsLeft_;
            bitsLeft_ += 8;
        }
        return true;
    }

    // The word refill where the input allows it, else byte by byte; the
    // checked-only mode always goes byte by byte.
    bool refill()
    {
        if (fast_ && size_t(inEnd_ - inNext_) >= sizeof(uint64_t)) {
            refillFast();
            return true;
        }
        return refillSlow();
    }

    void consume(unsigned n)
    {
        bitbuf_ >>= n;
        bitsLeft_ -= n;
    }

    // n <= bitsLeft_, guaranteed by a refill before it.
    unsigned bits(unsigned n)
    {
        const unsigned v = static_cast<unsigned>(bitbuf_ & ((uint64_t(1) << n) - 1));
        consume(n);
        return v;
    }

    bool storedBlock()
    {
        consume(bitsLeft_ & 7u);  // to the byte boundary
        if (!refillSlow())
            return false;
        const unsigned len = bits(16);
        const unsigned nlen = bits(16);
        if ((len ^ nlen) != 0xFFFFu)
            return false;
        // Hand back the whole bytes still in the bit buffer; the last ones
        // fetched are the 0xFF bytes past the end, if any.
        const size_t back = bitsLeft_ / 8;
        const size_t fromOverrun = back < overrun_ ? back : overrun_;
        overrun_ -= fromOverrun;
        inNext_ -= back - fromOverrun;
        bitbuf_ = 0;
        bitsLeft_ = 0;

        const size_t used = consumed();
        if (used > compressedSize_ + kBudgetSlack || len > compressedSize_ + kBudgetSlack - used)
            return false;
        if (len > size_t(outEnd_ - outNext_))
            return false;
        const size_t real = len < size_t(inEnd_ - inNext_) ? len : size_t(inEnd_ - inNext_);
        if (real != 0)
            std::memcpy(outNext_, inNext_, real);
        if (len > real)
            std::memset(outNext_ + real, 0xFF, len - real);
        inNext_ += real;
        overrun_ += len - real;
        outNext_ += len;
        return true;
    }

    // Room for every code length a block can give, and for the whole words
    // the repeats of the code-length decoder store past the last of them.
    static constexpr unsigned kLensRepeatStore = 16;
    static constexpr unsigned kNumLensStored = kNumLitLenSyms + kNumDistSyms + kLensRepeatStore;
    static_assert(kLensRepeatStore >= sizeof(uint64_t), "a repeat of the last length (3 to 6) is one word");

    // The block header after its type, the precode and the code lengths it
    // codes: `count` gets the number of literal/length (count[0]) and
    // distance (count[1]) lengths of each value. The bit buffer lives in
    // locals here, since the compiler must assume that every length stored
    // may change the members; they are written back around a byte-wise
    // refill and at the end.
    bool readCodeLengths(uint32_t* precode, uint8_t* lens, unsigned& numLitLen, unsigned& numDist,
                         unsigned (&count)[2][kMaxCodeLen + 1])
    {
        uint64_t bb = bitbuf_;
        unsigned bl = bitsLeft_;
        const uint8_t* in = inNext_;
        const uint8_t* const inEnd = inEnd_;
        const bool wordRefill = fast_;
        // As refill(): whole words while 8 bytes are left, else byte by byte.
        auto refillHere = [&]() -> bool {
            if (wordRefill && size_t(inEnd - in) >= sizeof(uint64_t)) {
                bb |= load64(in) << bl;
                const unsigned bytes = (63 - bl) >> 3;
                in += bytes;
                bl += bytes * 8;
                return true;
            }
            bitbuf_ = bb;
            bitsLeft_ = bl;
            inNext_ = in;
            const bool ok = refillSlow();
            bb = bitbuf_;
            bl = bitsLeft_;
            in = inNext_;
            return ok;
        };
        auto take = [&](unsigned n) {
            const unsigned v = static_cast<unsigned>(bb & ((uint64_t(1) << n) - 1));
            bb >>= n;
            bl -= n;
            return v;
        };

        // Refills only when the next field might not be held whole: the
        // decoding chain of the code lengths is then not lengthened by one.
        // (Whether a stream runs out of budget depends only on the bits it
        // uses, not on when they were fetched.)
        if (!refillHere())
            return false;
        numLitLen = take(5) + kFirstLengthSym;
        numDist = take(5) + 1;
        const unsigned numPrecode = take(4) + 4;
        uint8_t precodeLens[kNumPrecodeSyms] = {};
        for (unsigned i = 0; i < numPrecode; ++i) {
            if (bl < 3 && !refillHere())
                return false;
            precodeLens[kPrecodeOrder[i]] = static_cast<uint8_t>(take(3));
        }
        unsigned precodeCount[kMaxCodeLen + 1];
        countLengths(precodeLens, kNumPrecodeSyms, precodeCount);
        if (JAR_buildHuffmanTable<PrecodeKind>(precodeLens, kNumPrecodeSyms, precodeCount, precode) == 0)
            return false;

        // A code-length symbol with its extra bits (18: 7 of them).
        constexpr unsigned kMaxLengthSymBits = kMaxPrecodeLen + 7;
        const unsigned total = numLitLen + numDist;
        for (unsigned i = 0; i < total;) {
            if (bl < kMaxLengthSymBits && !refillHere())
                return false;
            const uint32_t e = precode[bb & (kPrecodeEnough - 1)];
            if (e == 0)
                return false;
            take(e & 0xFFu);
            const unsigned sym = e >> 8;
            if (sym < 16) {
                ++count[i >= numLitLen][sym];
                lens[i++] = static_cast<uint8_t>(sym);
                continue;
            }
            // Repeats are stored as whole words, up to kLensRepeatStore - 1
            // bytes past their end, which the lengths after them overwrite.
            unsigned repeat;
            uint8_t value = 0;
            if (sym == 16) {
                if (i == 0)
                    return false;  // nothing to repeat
                value = lens[i - 1];
                repeat = 3 + take(2);
                if (repeat > total - i)
                    return false;
                store64(lens + i, 0x0101010101010101ull * value);
            } else {
                repeat = sym == 17 ? 3 + take(3) : 11 + take(7);
                if (repeat > total - i)
                    return false;
                for (unsigned j = 0; j < repeat; j += kLensRepeatStore)
                    std::memset(lens + i + j, 0, kLensRepeatStore);
            }
            // A repeat may run on from the literal/length lengths into the
            // distance lengths.
            const unsigned inLitLen = i >= numLitLen ? 0 : (repeat < numLitLen - i ? repeat : numLitLen - i);
            count[0][value] += inLitLen;
            count[1][value] += repeat - inLitLen;
            i += repeat;
        }
        bitbuf_ = bb;
        bitsLeft_ = bl;
        inNext_ = in;
        return true;
    }

    bool dynamicBlock()
    {
        // Kept per thread between calls: entries are small and many.
        static thread_local std::unique_ptr<Tables> tables;
        if (!tables)
            tables.reset(new Tables);  // uninitialised: every entry read is written first
        Tables& t = *tables;
        unsigned numLitLen, numDist;
        uint8_t lens[kNumLensStored];
        unsigned count[2][kMaxCodeLen + 1] = {};  // of the literal/length and the distance lengths
        if (!readCodeLengths(t.precode, lens, numLitLen, numDist, count))
            return false;
        const unsigned litLenBits = JAR_buildHuffmanTable<LitLenKind>(
            lens, numLitLen, count[0], t.litLen, wideLitLen_ ? kLitLenTableBits : kNarrowLitLenTableBits, true);
        if (litLenBits == 0)
            return false;
        if (count[1][0] == numDist) {
            // No distance code: a block of literals only, which the format
            // allows; a length code in it then finds no distance.
            for (unsigned i = 0; i < (1u << kDistTableBits); ++i)
                t.dist[i] = DistKind::kNoCode;
        } else if (JAR_buildHuffmanTable<DistKind>(lens + numLitLen, numDist, count[1], t.dist) == 0) {
            return false;
        }
        return JAR_inflateBlock(t.litLen, litLenBits, t.dist);
    }

    // Copies a match of len bytes from dist bytes back, a word at a time;
    // may write up to kCopyOverrun bytes past its end.
    static void copyMatchFast(uint8_t* dst, size_t dist, size_t len)
    {
        const uint8_t* src = dst - dist;
        uint8_t* const end = dst + len;
        if (dist >= sizeof(uint64_t)) {
            // Each load follows the stores before it, so overlapping
            // sources of distance 8 to 39 read bytes already written. No
            // branch on the length for the common short match.
            store64(dst, load64(src));
            store64(dst + 8, load64(src + 8));
            store64(dst + 16, load64(src + 16));
            store64(dst + 24, load64(src + 24));
            store64(dst + 32, load64(src + 32));
            if (len > kCopyBurst) {
                dst += kCopyBurst;
                src += kCopyBurst;
                do {
                    store64(dst, load64(src));
                    dst += 8;
                    src += 8;
                } while (dst < end);
            }
        } else if (dist == 1) {
            const uint64_t v = 0x0101010101010101ull * *src;
            store64(dst, v);
            store64(dst + 8, v);
            store64(dst + 16, v);
            store64(dst + 24, v);
            store64(dst + 32, v);
            if (len > kCopyBurst) {
                dst += kCopyBurst;
                do {
                    store64(dst, v);
                    dst += 8;
                } while (dst < end);
            }
        } else {
            // A period of 2 to 7: its bytes repeated across a word in a
            // register (no byte stores read back as a word, no division),
            // stored again at every whole number of periods. The load also
            // takes bytes of dst not yet written, which periodWord drops.
            const uint64_t v = periodWord(load64(src), dist);
            const size_t stride = kPeriods.stride[dist];
            store64(dst, v);
            dst += stride;
            while (dst < end) {
                store64(dst, v);
                dst += stride;
            }
        }
    }

    enum class FastEnd { EndOfBlock, Failed, NearEnd };

    // The fast loop: runs while kFastInMargin bytes of input and
    // kFastOutRoom bytes of output are left. The decoder's state lives in
    // locals here, since the compiler must assume that every byte stored
    // to the output may change the members.
    FastEnd decodeFast(const uint32_t* lt, unsigned litBits, const uint32_t* dt)
    {
#ifdef INFLATE_HAVE_BMI2
        // Variable shifts and masks take one instruction each with BMI2.
        static const bool bmi2 = [] {
            __builtin_cpu_init();
            return __builtin_cpu_supports("bmi2") != 0;
        }();
        if (bmi2)
            return decodeFastBmi2(lt, litBits, dt);
#endif
        return decodeFastLoop<false>(lt, litBits, dt);
    }

#ifdef INFLATE_HAVE_BMI2
    // On a cache line of its own: how the loop falls on the lines of the
    // decoded-instruction cache moved its speed on long entries by some 8%
    // with where the linker happened to put it.
    __attribute__((target("bmi2"), aligned(64))) FastEnd decodeFastBmi2(const uint32_t* lt, unsigned litBits, const uint32_t* dt)
    {
        return decodeFastLoop<true>(lt, litBits, dt);
    }
#endif

    // Inlined into each of the above, compiled for its instruction set.
    template <bool Bmi2>
    __attribute__((always_inline)) inline FastEnd decodeFastLoop(const uint32_t* lt, unsigned litBits, const uint32_t* dt)
    {
        const auto extra = ExtraBits<Bmi2>::of;
        const auto litIndex = FirstLevelIndex<Bmi2>::of;
        const uint64_t litMask = (uint64_t(1) << litBits) - 1;
        constexpr uint64_t distMask = (1u << kDistTableBits) - 1;
        uint64_t bb = bitbuf_;
        unsigned bl = bitsLeft_;
        const uint8_t* in = inNext_;
        uint8_t* out = outNext_;
        FastEnd result = FastEnd::NearEnd;

        // Takes whole bytes until at least kMinBitsAfterRefill bits are held.
        // Only the low 6 bits of bl count: a consume takes the whole entry
        // off it, which leaves them right (an entry's low byte is the bits it
        // uses, below 64, and never more than are held) and saves a mask.
        auto refill = [&] {
            bb |= load64(in) << (bl & 63u);
            in += 7 - ((bl >> 3) & 7u);
            bl |= kMinBitsAfterRefill;  // bl + 8 * ((63 - bl) / 8), for bl < 64
        };
        // The bits an entry uses: its low 6 bits, which a shift takes as they
        // are (no mask on the bit buffer's critical path).
        auto consume = [&](uint32_t entry) {
            static_assert(kMaxCodeLen + kMaxDistExtraBits < 64, "bits used fit 6 bits");
            bb >>= (entry & 63u);
            bl -= entry;
        };

        if (size_t(inEnd_ - in) < kFastInMargin)
            return result;
        // Locals, not reread after every byte stored: the last input position
        // an iteration may start from, and the output's bounds.
        const uint8_t* const inLast = inEnd_ - kFastInMargin;
        uint8_t* const outBegin = outBegin_;
        uint8_t* const outEnd = outEnd_;
        refill();
        // The entry of the next code is looked up as soon as its bits are
        // there, ahead of the stores of the code before it.
        uint32_t e = lt[litIndex(bb, litBits, litMask)];
        while (in <= inLast && size_t(outEnd - out) >= kFastOutRoom) {
            refill();  // e stays valid: a refill only adds bits above bl
            if (isLiteral(e)) {
                // A first-level literal takes at most kLitLenTableBits bits,
                // so kFastMaxLiterals of them leave bits for the next lookup.
                consume(e);
                *out++ = literalByte(e);
                e = lt[litIndex(bb, litBits, litMask)];
                if (isLiteral(e)) {
                    consume(e);
                    *out++ = literalByte(e);
                    e = lt[litIndex(bb, litBits, litMask)];
                    if (isLiteral(e)) {
                        consume(e);
                        *out++ = literalByte(e);
                        e = lt[litIndex(bb, litBits, litMask)];
                    }
                }
                continue;
            }
            if (isLitLenExceptional(e)) {
                if (isLitLenLink(e)) {
                    e = litLenSubEntry(lt, e, bb);
                    if (isLiteral(e)) {
                        consume(e);
                        *out++ = literalByte(e);
                        e = lt[litIndex(bb, litBits, litMask)];
                        continue;
                    }
                }
                if (isLitLenExceptional(e)) {
                    if (isEndOfBlock(e)) {
                        consume(e);
                        result = FastEnd::EndOfBlock;
                    } else {
                        result = FastEnd::Failed;  // no such code
                    }
                    break;
                }
            }
            const size_t len = (e >> 16) + extra(e, bb);  // as matchLength
            consume(e);
            uint32_t d = dt[bb & distMask];
            if (isDistExceptional(d)) {
                if (distLinkBits(d) == 0) {
                    result = FastEnd::Failed;
                    break;
                }
                d = distSubEntry(dt, d, bb);
                if (isDistExceptional(d)) {
                    result = FastEnd::Failed;
                    break;
                }
            }
            const size_t dist = (d >> 16) + extra(d, bb);  // as matchDistance
            consume(d);
            const size_t room = size_t(outEnd - out);
            if (dist > size_t(out - outBegin) || len > room) {
                result = FastEnd::Failed;
                break;
            }
            // The second refill of the iteration: the next entry is fetched
            // while the match is copied.
            refill();
            e = lt[litIndex(bb, litBits, litMask)];
            if (room >= len + kCopyOverrun) {
                copyMatchFast(out, dist, len);
            } else {
                const uint8_t* src = out - dist;
                for (size_t i = 0; i < len; ++i)
                    out[i] = src[i];
            }
            out += len;
        }
        bitbuf_ = bb;
        bitsLeft_ = bl & 63u;
        inNext_ = in;
        outNext_ = out;
        return result;
    }

    // Decodes the Huffman-coded data of one block up to its end-of-block code.
    // `litLenBits` is the width of lt's first level.
    bool JAR_inflateBlock(const uint32_t* lt, unsigned litLenBits, const uint32_t* dt)
    {
        const uint64_t litMask = (uint64_t(1) << litLenBits) - 1;
        constexpr uint64_t distMask = (1u << kDistTableBits) - 1;

        if (fast_) {
            const FastEnd end = decodeFast(lt, litLenBits, dt);
            if (end != FastEnd::NearEnd)
                return end == FastEnd::EndOfBlock;
        }

        // The checked loop: every store against the end of the output.
        for (;;) {
            if (!refill())
                return false;
            uint32_t e = lt[bitbuf_ & litMask];
            if (isLitLenLink(e))
                e = litLenSubEntry(lt, e, bitbuf_);
            if (isLiteral(e)) {
                if (outNext_ == outEnd_)
                    return false;
                *outNext_++ = literalByte(e);
                consume(bitsUsed(e));
                continue;
            }
            if (isLitLenExceptional(e)) {
                if (!isEndOfBlock(e))
                    return false;
                consume(bitsUsed(e));
                return true;
            }
            const size_t len = matchLength(e, bitbuf_);
            consume(bitsUsed(e));
            uint32_t d = dt[bitbuf_ & distMask];
            if (isDistExceptional(d)) {
                if (distLinkBits(d) == 0)
                    return false;
                d = distSubEntry(dt, d, bitbuf_);
                if (isDistExceptional(d))
                    return false;
            }
            const size_t dist = matchDistance(d, bitbuf_);
            consume(bitsUsed(d));
            if (dist > size_t(outNext_ - outBegin_) || len > size_t(outEnd_ - outNext_))
                return false;
            const uint8_t* src = outNext_ - dist;
            for (size_t i = 0; i < len; ++i)
                outNext_[i] = src[i];
            outNext_ += len;
        }
    }
};

}  // namespace

int JAR_inflateBuffer(const unsigned char* in, size_t available, size_t compressedSize, unsigned char* out, size_t size,
                      bool fastLoop)
{
    static unsigned char none;
    if (available > compressedSize)
        available = compressedSize;
    if (in == nullptr)
        available = 0;
    if (out == nullptr) {
        if (size != 0)
            return 0;
        out = &none;  // nothing is ever stored with size 0
    }
    if (in == nullptr)
        in = &none;
    Inflater inflater(in, available, compressedSize, out, size, fastLoop);
    return inflater.run();
}
