#include "jarlib/jar_crc32.h"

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
// Carry-less multiplication folding: four 128-bit lanes are folded forward
// 512 bits at a time, then into one lane, then reduced to 32 bits (Barrett).
// The constants are x^k mod P for the fold distances, bit-reflected:
//   k1 = x^(4*128+32), k2 = x^(4*128-32)   fold by 512 bits
//   k3 = x^(128+32),   k4 = x^(128-32)     fold by 128 bits
//   k5 = x^64                              128 -> 64 bits
//   P' = P with x^32, mu = floor(x^64 / P) Barrett reduction
__attribute__((target("pclmul,sse4.1"))) inline __m128i clmulFold(__m128i x, __m128i k, __m128i next)
{
    const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

alignas(16) const uint64_t kK1K2[2] = {0x0154442bd4ull, 0x01c6e41596ull};
alignas(16) const uint64_t kK3K4[2] = {0x01751997d0ull, 0x00ccaa009eull};
alignas(16) const uint64_t kK5K0[2] = {0x0163cd6124ull, 0};
alignas(16) const uint64_t kPoly[2] = {0x01db710641ull, 0x01f7011641ull};

// Byte shuffles for the last partial block: 16 bytes from kShift + r move a
// block up by 16 - r bytes, 16 bytes from kShift + 16 + r move it down by r
// (0xFF gives a zero byte and, in a blend, picks the other operand).
const uint8_t kShift[48] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                            0xFF, 0xFF, 0xFF, 0xFF, 0,    1,    2,    3,    4,    5,    6,    7,
                            8,    9,    10,   11,   12,   13,   14,   15,   0xFF, 0xFF, 0xFF, 0xFF,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Folds the rest [p, p + n) into the lane, which holds the 16 bytes before p,
// then reduces it to the 32-bit register. The last 1 to 15 bytes are taken
// without the table: the lane's first r bytes, as a block of their own
// (zeros in front change nothing), are folded onto its other 16 - r bytes
// followed by those r bytes, which end the buffer.
__attribute__((target("pclmul,sse4.1"))) uint32_t clmulFinish(__m128i x1, const unsigned char* p, size_t n)
{
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kK3K4));
    while (n >= 16) {
        x1 = clmulFold(x1, k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        p += 16;
        n -= 16;
    }
    if (n != 0) {
        const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kShift + n));
        const __m128i down = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kShift + 16 + n));
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
        const __m128i rest = _mm_blendv_epi8(_mm_shuffle_epi8(x1, down), last, down);
        x1 = clmulFold(_mm_shuffle_epi8(x1, up), k, rest);
    }

    // 128 -> 64 bits.
    const __m128i mask32 = _mm_setr_epi32(-1, 0, -1, 0);
    __m128i x = _mm_xor_si128(_mm_clmulepi64_si128(x1, k, 0x10), _mm_srli_si128(x1, 8));
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(kK5K0));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, mask32), k, 0x00), _mm_srli_si128(x, 4));

    // Barrett reduction to 32 bits.
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(kPoly));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), k, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), k, 0x00);
    x = _mm_xor_si128(x, t);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x, 4)));
}

// Four lanes; needs n >= 64.
__attribute__((target("pclmul,sse4.1"))) uint32_t clmulUpdate(uint32_t c, const unsigned char* p, size_t n)
{
    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x00));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x10));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x20));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x30));
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(c)));
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kK1K2));
    p += 64;
    n -= 64;

    while (n >= 64) {
        x1 = clmulFold(x1, k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x00)));
        x2 = clmulFold(x2, k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x10)));
        x3 = clmulFold(x3, k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x20)));
        x4 = clmulFold(x4, k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x30)));
        p += 64;
        n -= 64;
    }
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(kK3K4));
    x1 = clmulFold(x1, k, x2);
    x1 = clmulFold(x1, k, x3);
    x1 = clmulFold(x1, k, x4);
    return clmulFinish(x1, p, n);
}

// One lane, for 16 to 63 bytes: short buffers skip the table, whose byte
// steps cost more than the lane's set-up.
__attribute__((target("pclmul,sse4.1"))) uint32_t clmulShort(uint32_t c, const unsigned char* p, size_t n)
{
    const __m128i x1 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                     _mm_cvtsi32_si128(static_cast<int>(c)));
    return clmulFinish(x1, p + 16, n - 16);
}

// Eight lanes in four 256-bit registers, folded forward 1024 bits at a time
// (k = x^(8*128+32), x^(8*128-32)), then into four lanes (by 512 bits) and
// on as above; needs n >= 128.
alignas(32) const uint64_t kK1024[4] = {0x01e88ef372ull, 0x014a7fe880ull, 0x01e88ef372ull, 0x014a7fe880ull};
alignas(32) const uint64_t kK512[4] = {0x0154442bd4ull, 0x01c6e41596ull, 0x0154442bd4ull, 0x01c6e41596ull};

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
    __m256i y0 = _mm256_xor_si256(load(p), _mm256_set_epi32(0, 0, 0, 0, 0, 0, 0, static_cast<int>(c)));
    __m256i y1 = load(p + 32);
    __m256i y2 = load(p + 64);
    __m256i y3 = load(p + 96);
    p += 128;
    n -= 128;
    __m256i k = _mm256_load_si256(reinterpret_cast<const __m256i*>(kK1024));
    while (n >= 128) {
        y0 = clmulFold256(y0, k, load(p));
        y1 = clmulFold256(y1, k, load(p + 32));
        y2 = clmulFold256(y2, k, load(p + 64));
        y3 = clmulFold256(y3, k, load(p + 96));
        p += 128;
        n -= 128;
    }
    k = _mm256_load_si256(reinterpret_cast<const __m256i*>(kK512));
    y2 = clmulFold256(y0, k, y2);
    y3 = clmulFold256(y1, k, y3);
    const __m128i k34 = _mm_load_si128(reinterpret_cast<const __m128i*>(kK3K4));
    __m128i x1 = _mm256_castsi256_si128(y2);
    x1 = clmulFold(x1, k34, _mm256_extracti128_si256(y2, 1));
    x1 = clmulFold(x1, k34, _mm256_castsi256_si128(y3));
    x1 = clmulFold(x1, k34, _mm256_extracti128_si256(y3, 1));
    return clmulFinish(x1, p, n);
}

// Four lanes from 64 bytes, one from 16; below that the table.
uint32_t clmulOrTable(uint32_t c, const unsigned char* p, size_t n)
{
    if (n >= 64)
        return clmulUpdate(c, p, n);
    if (n >= 16)
        return clmulShort(c, p, n);
    return tableUpdate(c, p, n);
}

// With 256-bit carry-less multiplication, eight lanes for long buffers:
// below this their set-up costs more than they save.
constexpr size_t kWideMinLength = 2048;
uint32_t wideOrTable(uint32_t c, const unsigned char* p, size_t n)
{
    if (n >= kWideMinLength)
        return clmulUpdateWide(c, p, n);
    return clmulOrTable(c, p, n);
}
#endif

using UpdateFn = uint32_t (*)(uint32_t, const unsigned char*, size_t);

// Chosen once, at the first call.
UpdateFn chooseUpdate()
{
#ifdef CRC32_HAVE_CLMUL
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("pclmul") || !__builtin_cpu_supports("sse4.1"))
        return tableUpdate;
    if (__builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2"))
        return wideOrTable;
    return clmulOrTable;
#endif
    return tableUpdate;
}

}  // namespace

uint32_t JAR_crc32(uint32_t crc, const void* data, size_t length)
{
    static const UpdateFn update = chooseUpdate();
    if (length == 0)
        return crc;
    return ~update(~crc, static_cast<const unsigned char*>(data), length);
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
