#include "JarFixtures.h"

#include "jarlib/jar_crc32.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <vector>

namespace {

TEST(Crc32, CheckValueOfTheStandardString)
{
    const char s[] = "123456789";
    EXPECT_EQ(JAR_crc32(0, s, 9), 0xCBF43926u);
    EXPECT_EQ(JAR_crc32Table(0, s, 9), 0xCBF43926u);
    EXPECT_EQ(JAR_crc32Bitwise(0, s, 9), 0xCBF43926u);
    EXPECT_EQ(JAR_crc32(0, s, 0), 0u);
}

// Every length and start alignment around the 16-byte folding steps and the
// lane set-ups of the carry-less paths (one lane from 16 bytes, four from 64,
// eight from 128 where 256-bit multiplication is there), against the
// bit-by-bit oracle.
TEST(Crc32, FastPathsAgreeWithBitwiseAtEveryLengthAndAlignment)
{
    const QByteArray data = randomBytes(4096 + 64, 7);
    for (size_t start = 0; start < 16; ++start) {
        for (size_t len : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(15), size_t(63), size_t(64), size_t(127),
                           size_t(128), size_t(129), size_t(143), size_t(191), size_t(200), size_t(255), size_t(256),
                           size_t(1000), size_t(4095), size_t(4096), size_t(16), size_t(17), size_t(31), size_t(32),
                           size_t(48), size_t(79), size_t(383), size_t(384), size_t(385), size_t(511)}) {
            SCOPED_TRACE(testing::Message() << "start " << start << " length " << len);
            const char* p = data.constData() + start;
            const uint32_t want = JAR_crc32Bitwise(0, p, len);
            EXPECT_EQ(JAR_crc32(0, p, len), want);
            EXPECT_EQ(JAR_crc32Table(0, p, len), want);
            EXPECT_EQ(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(p), uInt(len))), want);
        }
    }
}

// Each length class has its own path (the table below 16 bytes, every block
// folded straight to the end, four lanes, eight lanes, eight over aligned
// blocks, the 256-bit lanes where the processor has them), and each length
// splits into blocks its own way: every length up to 300 and the edges of
// the long paths, at every start within 16 bytes, from a register that is
// not the initial one too, against the table path and zlib.
TEST(Crc32, EveryPathAgreesWithTableAndZlibAtEveryLengthAndStart)
{
    const QByteArray data = randomBytes(16400 + 64, 11);
    std::vector<size_t> lengths;
    for (size_t len = 0; len <= 300; ++len)
        lengths.push_back(len);
    for (size_t len : {size_t(1023), size_t(1024), size_t(1025), size_t(1039), size_t(1040), size_t(1151), size_t(1152),
                       size_t(1167), size_t(2047), size_t(2048), size_t(2049), size_t(2063), size_t(4095), size_t(4096),
                       size_t(4097), size_t(4111), size_t(4351), size_t(4367), size_t(8191), size_t(8192),
                       size_t(16383), size_t(16384), size_t(16385), size_t(16399)})
        lengths.push_back(len);
    for (size_t start = 0; start < 16; ++start) {
        for (size_t len : lengths) {
            SCOPED_TRACE(testing::Message() << "start " << start << " length " << len);
            const char* p = data.constData() + start;
            const auto* z = reinterpret_cast<const Bytef*>(p);
            const uint32_t want = uint32_t(crc32(0, z, uInt(len)));
            ASSERT_EQ(JAR_crc32(0, p, len), want);
            ASSERT_EQ(JAR_crc32Table(0, p, len), want);
            const uint32_t seed = 0x5A17C3E9u;
            ASSERT_EQ(JAR_crc32(seed, p, len), uint32_t(crc32(seed, z, uInt(len))));
        }
    }
}

TEST(Crc32, PiecesGiveTheSameResultAsTheWhole)
{
    const QByteArray data = randomBytes(100000, 9);
    const uint32_t whole = JAR_crc32(0, data.constData(), size_t(data.size()));
    uint32_t c = 0;
    for (qsizetype pos = 0, step = 1; pos < data.size(); pos += step, step = step * 3 + 1)
        c = JAR_crc32(c, data.constData() + pos, size_t(qMin(step, data.size() - pos)));
    EXPECT_EQ(c, whole);
    EXPECT_EQ(whole, JAR_crc32Bitwise(0, data.constData(), size_t(data.size())));
}

}  // namespace
