#include "JarFixtures.h"
#include "OutputCapture.h"
#include "PhoneTree.h"

#include "jarlib/jar.h"
#include "jarlib/jar_inflate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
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

}  // namespace
