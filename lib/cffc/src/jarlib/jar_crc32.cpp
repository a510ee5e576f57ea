#include "jarlib/jar_crc32.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CRC32_HAVE_CLMUL 1
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;  // x^32 + ... reflected

// Slice-by-8: table k maps a byte to its CRC contribution k bytes further on,
// so eight table lookups fold eight input bytes per step.
struct SliceTables {
    uint32_t t[8][256];
    constexpr SliceTables() : t()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ ((c & 1u) ? kPolynomial : 0u);
            t[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; ++i)
            for (int k = 1; k < 8; ++k)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
    }
};
constexpr SliceTables kTables;

// State functions work on the register value (already complemented); the
// complement is applied once, in the public functions.
uint32_t tableUpdate(uint32_t c, const unsigned char* p, size_t n)
{
    const auto& t = kTables.t;
    // No byte-wise start up to an aligned address: the loads below are
    // unaligned-safe, and short buffers would spend most of their bytes there.
    for (; n >= 8; n -= 8, p += 8) {
        uint32_t lo, hi;
        std::memcpy(&lo, p, 4);  // little-endian host: the ZIP CRC is LSB first
        std::memcpy(&hi, p + 4, 4);
        lo ^= c;
        c = t[7][lo & 0xFFu] ^ t[6][(lo >> 8) & 0xFFu] ^ t[5][(lo >> 16) & 0xFFu] ^ t[4][lo >> 24]
            ^ t[3][hi & 0xFFu] ^ t[2][(hi >> 8) & 0xFFu] ^ t[1][(hi >> 16) & 0xFFu] ^ t[0][hi >> 24];
    }
    for (; n != 0; --n)
        c = (c >> 8) ^ t[0][(c ^ *p++) & 0xFFu];
    return c;
}
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the slice-by-8 loads assume a little-endian host");

#ifdef CRC32_HAVE_CLMUL
// Carry-less multiplication folding. A 128-bit lane holding 16 message
// bytes is moved forward by j blocks of 16 bytes (multiplied by x^(128 j)
// mod P) with two multiplications by the pair x^(128 j + 32), x^(128 j - 32)
// mod P, bit-reflected. The buffer is cut into blocks that end where it
// ends: the first takes the 1 to 15 bytes left over, behind zeros (zeros in
// front change nothing). Lanes are folded forward in a loop; what the loop
// leaves (the lanes and the blocks after them) is folded to the last block
// in one step, each piece by its own distance, so that the chain of
// dependent multiplications stays short. The last lane is reduced to the
// 32-bit register through x^64 and Barrett.

// x^e mod P, bit-reflected and shifted as the multiplications want it.
constexpr uint64_t reflectedPower(unsigned e)
{
    uint64_t r = 1;  // normal bit order, P = 0x104C11DB7
    for (unsigned i = 0; i < e; ++i) {
        r <<= 1;
        if (r & (uint64_t(1) << 32))
            r ^= 0x104C11DB7ull;
    }
    uint64_t reflected = 0;
    for (unsigned i = 0; i < 32; ++i)
        if (r & (uint64_t(1) << i))
            reflected |= uint64_t(1) << (31 - i);
    return reflected << 1;
}

// kFold.k[j] moves a lane forward by j blocks (j = 1 .. kMaxFold).
constexpr unsigned kMaxFold = 15;
struct FoldConstants {
    alignas(16) uint64_t k[kMaxFold + 1][2];
    constexpr FoldConstants() : k()
    {
        for (unsigned j = 1; j <= kMaxFold; ++j) {
            k[j][0] = reflectedPower(128 * j + 32);
            k[j][1] = reflectedPower(128 * j - 32);
        }
    }
};
constexpr FoldConstants kFold;
static_assert(kFold.k[1][0] == 0x01751997d0ull && kFold.k[4][1] == 0x01c6e41596ull, "the known fold constants");
alignas(16) const uint64_t kK5K0[2] = {reflectedPower(64), 0};
alignas(16) const uint64_t kPoly[2] = {0x01db710641ull, 0x01f7011641ull};  // P' = P with x^32, mu = floor(x^64 / P)

#define CRC32_INLINE __attribute__((always_inline)) inline

// Byte shuffles: 16 bytes from kShift + r move a block up by 16 - r bytes,
// 16 bytes from kShift + 16 + r move it down by r (0xFF gives a zero byte).
const uint8_t kShift[48] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                            0xFF, 0xFF, 0xFF, 0xFF, 0,    1,    2,    3,    4,    5,    6,    7,
                            8,    9,    10,   11,   12,   13,   14,   15,   0xFF, 0xFF, 0xFF, 0xFF,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The start of a buffer of 16 bytes or more whose length leaves r (1 to
// 15) bytes over 16-byte blocks: the first block (those r bytes behind
// zeros) and the register c to xor into the next one, which starts at
// p + r. The register goes onto the buffer's first four bytes, which may
// straddle the two.
struct ClmulStart {
    __m128i first;
    __m128i carry;
};

// Below kLanesMinLength no loop: every block folded straight to the last.
// Then four lanes folded forward four blocks at a time, and from
// kEightLanesMinLength eight by eight. Up to kAlignedMinLength the blocks
// end where the buffer ends, whatever its alignment: lining the loads up
// with 16-byte addresses costs a partial block at each end, whose shuffles
// and folds weigh more than unaligned loads do (the VEX and EVEX forms take
// either as an operand). On longer buffers the loads that would cross cache
// lines weigh more.
constexpr size_t kLanesMinLength = 128;
constexpr size_t kEightLanesMinLength = 1024;
constexpr size_t kAlignedMinLength = 16384;
static_assert(kLanesMinLength / 16 <= kMaxFold + 1, "a short buffer is folded in one step");

// The 128-bit paths, once with SSE encoding, once with VEX encoding, which
// needs AVX, and once with EVEX encoding where AVX-512VL allows it: there the
// compiler folds each pair of xors of a fold into one three-way xor
// (vpternlogq), one instruction less per block beside the multiplications.
namespace sse {
#define CRC32_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))
#include "jarlib/jar_crc32_clmul.inc"
#undef CRC32_CLMUL_TARGET
}  // namespace sse
namespace vex {
#define CRC32_CLMUL_TARGET __attribute__((target("pclmul,avx")))
#include "jarlib/jar_crc32_clmul.inc"
#undef CRC32_CLMUL_TARGET
}  // namespace vex
namespace evex {
#define CRC32_CLMUL_TARGET __attribute__((target("pclmul,avx,avx512f,avx512vl")))
#include "jarlib/jar_crc32_clmul.inc"
#undef CRC32_CLMUL_TARGET
}  // namespace evex

// Eight lanes in four 256-bit registers, folded forward eight blocks at a
// time; needs n >= 128.
__attribute__((target("vpclmulqdq,avx2,pclmul"))) inline __m256i clmulFold256(__m256i x, __m256i k, __m256i next)
{
    const __m256i lo = _mm256_clmulepi64_epi128(x, k, 0x00);
    const __m256i hi = _mm256_clmulepi64_epi128(x, k, 0x11);
    return _mm256_xor_si256(_mm256_xor_si256(lo, hi), next);
}

__attribute__((target("avx2"))) inline __m256i load(const unsigned char* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

__attribute__((target("vpclmulqdq,avx2,pclmul"))) uint32_t clmulUpdateWide(uint32_t c, const unsigned char* p, size_t n)
{
    const size_t r = n % 16;
    const ClmulStart start = vex::clmulStart(c, p, r);
    p += r;
    n -= r;
    __m256i y0 = _mm256_set_m128i(_mm_xor_si128(vex::load128(p), start.carry), start.first);
    __m256i y1 = load(p + 16);
    __m256i y2 = load(p + 48);
    __m256i y3 = load(p + 80);
    p += 112;
    n -= 112;
    const __m256i k = _mm256_broadcastsi128_si256(vex::foldConstant(8));
    while (n >= 128) {
        y0 = clmulFold256(y0, k, load(p));
        y1 = clmulFold256(y1, k, load(p + 32));
        y2 = clmulFold256(y2, k, load(p + 64));
        y3 = clmulFold256(y3, k, load(p + 96));
        p += 128;
        n -= 128;
    }
    // Eight lanes, then what is left, in one step.
    __m128i v[8];
    v[0] = _mm256_castsi256_si128(y0);
    v[1] = _mm256_extracti128_si256(y0, 1);
    v[2] = _mm256_castsi256_si128(y1);
    v[3] = _mm256_extracti128_si256(y1, 1);
    v[4] = _mm256_castsi256_si128(y2);
    v[5] = _mm256_extracti128_si256(y2, 1);
    v[6] = _mm256_castsi256_si128(y3);
    v[7] = _mm256_extracti128_si256(y3, 1);
    return vex::clmulFoldRest(v, p, n);
}

// With 256-bit carry-less multiplication, eight lanes of it for long
// buffers: below this their set-up costs more than they save.
constexpr size_t kWideMinLength = 2048;
uint32_t wideByLength(uint32_t c, const unsigned char* p, size_t n)
{
    if (n >= kWideMinLength)
        return clmulUpdateWide(c, p, n);
    return vex::clmulByLength(c, p, n);
}
#endif

// Below this JAR_crc32 takes the table, whatever the processor offers.
constexpr size_t kVectorMinLength = 16;

using UpdateFn = uint32_t (*)(uint32_t, const unsigned char*, size_t);

UpdateFn chooseUpdate()
{
#ifdef CRC32_HAVE_CLMUL
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("pclmul") || !__builtin_cpu_supports("sse4.1"))
        return tableUpdate;
    if (__builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2"))
        return wideByLength;
    if (__builtin_cpu_supports("avx512vl"))
        return evex::clmulByLength;
    if (__builtin_cpu_supports("avx"))
        return vex::clmulByLength;
    return sse::clmulByLength;
#endif
    return tableUpdate;
}

// The path for 16 bytes and more: chosen at the first call, which goes
// through here. (No guarded local static on every call.)
uint32_t chooseAndUpdate(uint32_t c, const unsigned char* p, size_t n);
std::atomic<UpdateFn> s_update{chooseAndUpdate};

uint32_t chooseAndUpdate(uint32_t c, const unsigned char* p, size_t n)
{
    const UpdateFn chosen = chooseUpdate();
    s_update.store(chosen, std::memory_order_relaxed);
    return chosen(c, p, n);
}

}  // namespace

uint32_t JAR_crc32(uint32_t crc, const void* data, size_t length)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    if (length < kVectorMinLength)
        return ~tableUpdate(~crc, p, length);
    return ~s_update.load(std::memory_order_relaxed)(~crc, p, length);
}

uint32_t JAR_crc32Table(uint32_t crc, const void* data, size_t length)
{
    if (length == 0)
        return crc;
    return ~tableUpdate(~crc, static_cast<const unsigned char*>(data), length);
}

uint32_t JAR_crc32Bitwise(uint32_t crc, const void* data, size_t length)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t c = ~crc;
    for (size_t i = 0; i < length; ++i) {
        c ^= p[i];
        for (int bit = 0; bit < 8; ++bit)
            c = (c >> 1) ^ ((c & 1u) ? kPolynomial : 0u);
    }
    return ~c;
}
