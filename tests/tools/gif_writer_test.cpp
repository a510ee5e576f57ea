// The GIF writer of the phone's pictures, checked against Qt's own GIF
// reader: every pixel read back as written, through the widening of the LZW
// codes and the clearing of a full table, with and without transparency.
#include "GifWriter.h"
#include "ScriptedUser.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

QImage picture(int width, int height, const std::function<QRgb(int x, int y)>& colourAt)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colourAt(x, y));
    return image;
}

// A palette of `count` opaque colours, and a seeded stream of indexes into it.
QRgb paletteColour(int index)
{
    return qRgb(index & 0xFF, (index * 7) & 0xFF, 255 - (index & 0xFF));
}

TEST(GifWriter, everyPixelReadsBackThroughQtsReader)
{
    ScriptedUser::ensureApplication();  // Qt's GIF reader is a plug-in
    std::mt19937 random(39);
    auto noise = [&random](int colours) {
        return [&random, colours](int, int) {
            return paletteColour(static_cast<int>(random() % static_cast<unsigned>(colours)));
        };
    };
    struct Case {
        const char* name;
        QImage image;
    };
    const Case cases[] = {
        {"one pixel", picture(1, 1, [](int, int) { return qRgb(10, 20, 30); })},
        {"two colours: the smallest table and code size", picture(9, 5, [](int x, int y) {
             return (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
         })},
        {"a flat run: long strings from few codes", picture(200, 3, [](int, int) { return qRgb(1, 2, 3); })},
        {"256 colours of noise: codes widen to 12 bits and the full table is cleared", picture(160, 160, noise(256))},
        {"5 colours of noise: the table fills from short codes", picture(300, 100, noise(5))},
        {"transparent and opaque", picture(24, 24, [](int x, int y) {
             return x < y ? qRgba(0, 0, 0, 0) : paletteColour(x);
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = GifWriter::encode(c.image);
        ASSERT_TRUE(bytes.startsWith("GIF89a"));
        EXPECT_TRUE(bytes.endsWith("\x3B"));
        QImage read;
        ASSERT_TRUE(read.loadFromData(bytes, "GIF"));
        read = read.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(read.size(), c.image.size());
        int wrong = 0;
        for (int y = 0; y < read.height(); ++y)
            for (int x = 0; x < read.width(); ++x) {
                const QRgb want = c.image.pixel(x, y);
                const QRgb got = read.pixel(x, y);
                wrong += qAlpha(want) == 0 ? (qAlpha(got) != 0) : (got != want);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(GifWriter, refusesWhatAGifCannotHold)
{
    EXPECT_TRUE(GifWriter::encode(QImage()).isEmpty());
    // 256 opaque colours and a transparent pixel need 257 slots.
    const QImage crowded = picture(257, 1, [](int x, int) { return x == 256 ? qRgba(0, 0, 0, 0) : paletteColour(x); });
    EXPECT_TRUE(GifWriter::encode(crowded).isEmpty());
    const QImage full = picture(256, 1, [](int x, int) { return paletteColour(x); });
    EXPECT_FALSE(GifWriter::encode(full).isEmpty());
}

}  // namespace
