#include "JarFixtures.h"
#include "OutputCapture.h"
#include "PhoneTree.h"

#include "jarlib/jar.h"
#include "jarlib/jar_crc32.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

// Opens `bytes` written to a file of the test's tree.
class JarFile {
public:
    explicit JarFile(const QByteArray& bytes, const char* name = "/t/a.jar") : path_(tree_.path(name).toLocal8Bit())
    {
        PhoneTree::writeFile(tree_.path(name), bytes);
    }
    ~JarFile() { close(); }
    int open()
    {
        StdoutCapture out;
        const int r = JAR_openFile(path_.constData(), &info_);
        output_ = out.text();
        return r;
    }
    void close()
    {
        if (info_.file)
            JAR_closeFile(&info_);
    }
    // The entry's bytes, or "<null>" when refused; checks size agrees.
    QByteArray entry(const char* name)
    {
        long size = -1;
        void* p = JAR_getEntry(name, &info_, &size);
        if (p == nullptr) {
            EXPECT_EQ(size, 0);
            return "<null>";
        }
        QByteArray out(static_cast<const char*>(p), qsizetype(size));
        std::free(p);
        return out;
    }
    QStringList names()
    {
        QStringList out;
        JAR_resetEntryIterator(&info_);
        char* n = nullptr;
        int r;
        while ((r = JAR_nextEntryName(&info_, &n)) == 0) {
            out << QString::fromLatin1(n);
            std::free(n);
        }
        EXPECT_EQ(r, 2);
        return out;
    }
    const QByteArray& path() const { return path_; }
    const QByteArray& output() const { return output_; }
    JAR_INFO_T info_ = {};

private:
    PhoneTree tree_;
    QByteArray path_;
    QByteArray output_;
};

QList<ZipEntry> sampleEntries()
{
    QList<ZipEntry> e;
    e.append({"META-INF/", {}, 0});
    e.append({"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\nMIDlet-Name: Game\n", 8});
    e.append({"a/B.class", sampleText(5000, 3), 8, 9});
    e.append({"stored.bin", randomBytes(300, 4), 0});
    e.append({"empty.txt", {}, 8});
    e.append({"empty-stored.txt", {}, 0});
    return e;
}

TEST(JarFile, OpensAndReadsStoredAndDeflatedEntriesWithTheTraceLine)
{
    JarFile jar(buildZip(sampleEntries()));
    ASSERT_EQ(jar.open(), 1);
    const QRegularExpression trace("^\\nFile jar\\.cpp, Line \\d+, JAR_openFile\\(" + QRegularExpression::escape(QString::fromLocal8Bit(jar.path())) + "\\)\\n$");
    EXPECT_TRUE(trace.match(QString::fromLatin1(jar.output())).hasMatch()) << jar.output().constData();
    EXPECT_EQ(jar.info_.baseOffset, 0);

    for (const ZipEntry& e : sampleEntries()) {
        if (e.name.endsWith('/'))
            continue;
        SCOPED_TRACE(e.name.constData());
        EXPECT_EQ(jar.entry(e.name.constData()), e.data);
    }
    EXPECT_EQ(jar.entry("missing.class"), "<null>");
    EXPECT_EQ(jar.names(), QStringList({"META-INF/MANIFEST.MF", "a/B.class", "stored.bin", "empty.txt", "empty-stored.txt"}));
}

// In a shared-reads scope a second open of an unchanged file shares the
// first one's reading; a file changed since, or another file under the name,
// is read anew, and no open outlives the reading it was given.
TEST(JarFile, SharedReadsServeOnlyAnUnchangedFile)
{
    const QByteArray first = buildZip({{"a.txt", "first", 8}});
    const QByteArray second = buildZip({{"a.txt", "other", 8}});
    ASSERT_EQ(first.size(), second.size());
    struct Case {
        const char* name;
        int change;  // 0 none, 1 another file renamed over it, 2 grown in place
        QByteArray expected;  // empty: the open is refused
        bool shared;
    };
    const Case cases[] = {
        {"unchanged", 0, "first", true},
        {"another file of the same size under the name", 1, "other", false},
        // Its end record no longer ends the file: read anew, it is refused.
        {"the file grown in place", 2, QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JarFile a(first);
        JarFile b(QByteArray(), "/t/unused.jar");
        {
            const JAR_SharedReads scope;
            ASSERT_EQ(a.open(), 1);
            const QString path = QString::fromLocal8Bit(a.path());
            if (c.change == 1) {
                ASSERT_TRUE(PhoneTree::writeFile(path + ".new", second));
                ASSERT_EQ(::rename(QFile::encodeName(path + ".new").constData(), a.path().constData()), 0);
            } else if (c.change == 2) {
                QFile grown(path);
                ASSERT_TRUE(grown.open(QIODevice::Append));
                ASSERT_EQ(grown.write("PK"), 2);
            }
            StdoutCapture out;
            const int opened = JAR_openFile(a.path().constData(), &b.info_);
            ASSERT_EQ(opened, c.expected.isEmpty() ? 0 : 1);
            if (opened == 0)
                continue;
            EXPECT_EQ(b.info_.archive == a.info_.archive, c.shared);
            a.close();
        }
        EXPECT_EQ(b.entry("a.txt"), c.expected);
    }
}

// A copy that a tool made shares the source's reading only while the source
// is unchanged since it was read, and only when it has the source's size.
TEST(JarFile, ACopySharesTheReadingOfAnUnchangedSource)
{
    const QByteArray bytes = buildZip({{"icon.png", "picture", 8}});
    const QByteArray other = buildZip({{"icon.png", "another", 8}});
    struct Case {
        const char* name;
        bool sourceChanged;
        QByteArray copyBytes;
        bool shared;
    };
    const Case cases[] = {
        {"a true copy", false, bytes, true},
        {"the source changed after its reading", true, bytes, false},
        {"a copy of another size", false, other + "PK", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JarFile source(bytes);
        JarFile copy(c.copyBytes, "/t/copy.jar");
        const JAR_SharedReads scope;
        ASSERT_EQ(source.open(), 1);
        if (c.sourceChanged) {
            const QString path = QString::fromLocal8Bit(source.path());
            ASSERT_TRUE(PhoneTree::writeFile(path + ".new", other));
            ASSERT_EQ(::rename(QFile::encodeName(path + ".new").constData(), source.path().constData()), 0);
        }
        JAR_SharedReads::copied(source.path().constData(), copy.path().constData());
        const int opened = copy.open();
        EXPECT_EQ(opened == 1 && copy.info_.archive == source.info_.archive, c.shared);
        if (c.shared) {
            EXPECT_EQ(copy.entry("icon.png"), "picture");
        }
    }
}

// An empty entry comes back as a buffer of no bytes, not as "missing".
TEST(JarFile, EmptyEntryIsNotMistakenForAMissingOne)
{
    JarFile jar(buildZip(sampleEntries()));
    ASSERT_EQ(jar.open(), 1);
    long size = -1;
    void* p = JAR_getEntry("empty.txt", &jar.info_, &size);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(size, 0);
    std::free(p);
}

TEST(JarFile, NamesSkipDirectoriesAndEndWith2)
{
    QList<ZipEntry> e;
    e.append({"META-INF/", {}, 0});
    e.append({"META-INF/MANIFEST.MF", "x", 0});
    e.append({"a/B.class", "y", 0});
    JarFile jar(buildZip(e));
    ASSERT_EQ(jar.open(), 1);
    EXPECT_EQ(jar.names(), QStringList({"META-INF/MANIFEST.MF", "a/B.class"}));
    char* n = reinterpret_cast<char*>(1);
    EXPECT_EQ(JAR_nextEntryName(&jar.info_, &n), 2) << "the cursor stays at the end until reset";
    EXPECT_EQ(n, nullptr);
    EXPECT_EQ(jar.names().size(), 2) << "reset starts over";
}

TEST(JarFile, LookupMatchesOnlyTheManifestWithoutCase)
{
    const struct {
        const char* stored;
        const char* wanted;
        bool found;
    } rows[] = {
        {"meta-inf/Manifest.mf", "META-INF/MANIFEST.MF", true},
        {"META-INF/MANIFEST.MF", "META-INF/manifest.mf", true},
        {"a/b.class", "a/B.class", false},
        {"a/B.class", "a/B.class", true},
        {"META-INF/MANIFEST.MFX", "META-INF/manifest.mfx", true},  // the first 20 characters decide
        {"META-INF/MANIFEST.M", "meta-inf/manifest.m", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.stored << " asked as " << row.wanted);
        JarFile jar(buildZip({{row.stored, "data", 8}}));
        ASSERT_EQ(jar.open(), 1);
        EXPECT_EQ(jar.entry(row.wanted), row.found ? QByteArray("data") : QByteArray("<null>"));
    }
}

TEST(JarFile, FirstOfTwoEntriesWithTheSameNameWins)
{
    JarFile jar(buildZip({{"x", "first", 0}, {"x", "second", 8}}));
    ASSERT_EQ(jar.open(), 1);
    EXPECT_EQ(jar.entry("x"), "first");
}

// Lookups go through an index built at the open; what they find must be
// what a walk of the central directory finds: the first entry of the name
// from the starting header on (a copy of the info whose centralDirOffset is
// a header of the directory, as the JAR reader makes one), the manifest's
// name in any case. The entries' data tell which entry was found.
TEST(JarFile, LookupsFindWhatAWalkFromTheirStartFinds)
{
    const QList<QByteArray> stored = {"a/B.class", "meta-inf/manifest.mf", "x", "META-INF/MANIFEST.MF", "a/B.class",
                                      "",          "x",                    "META-INF/Manifest.MF", "a/b.class", "x"};
    QList<ZipEntry> entries;
    for (int i = 0; i < stored.size(); ++i)
        entries.append({stored[i], "entry " + QByteArray::number(i), i % 2 ? 0u : 8u});
    const QByteArray zip = buildZip(entries);
    JarFile jar(zip);
    ASSERT_EQ(jar.open(), 1);

    // The oracle: the central headers' positions, from the bytes.
    QList<long> headers;
    const auto u16 = [&](long at) { return long(uchar(zip.at(qsizetype(at)))) | long(uchar(zip.at(qsizetype(at + 1)))) << 8; };
    const QByteArray centralSignature("PK\x01\x02", 4);
    for (long pos = jar.info_.centralDirOffset; pos + 46 <= zip.size() && zip.mid(qsizetype(pos), 4) == centralSignature;) {
        headers.append(pos);
        pos += 46 + u16(pos + 28) + u16(pos + 30) + u16(pos + 32);
    }
    ASSERT_EQ(headers.size(), stored.size());
    const QList<QByteArray> wanted = {"a/B.class", "a/b.class", "A/B.CLASS", "x", "", "META-INF/MANIFEST.MF",
                                      "meta-inf/MANIFEST.mf", "META-INF/MANIFEST.MFX", "missing"};
    for (int start = 0; start < headers.size(); ++start) {
        JAR_INFO_T from = jar.info_;
        from.centralDirOffset = headers[start];
        for (const QByteArray& name : wanted) {
            SCOPED_TRACE(testing::Message() << "\"" << name.constData() << "\" from header " << start);
            QByteArray expected = "<null>";
            for (int i = start; i < stored.size(); ++i) {
                const bool manifest = name.size() >= 20 && name.left(20).toUpper() == "META-INF/MANIFEST.MF";
                if (stored[i] == name || (manifest && stored[i].toUpper() == name.toUpper())) {
                    expected = "entry " + QByteArray::number(i);
                    break;
                }
            }
            long size = -1;
            void* p = JAR_getEntry(name.constData(), &from, &size);
            EXPECT_EQ(p ? QByteArray(static_cast<const char*>(p), qsizetype(size)) : QByteArray("<null>"), expected);
            std::free(p);
        }
    }
    // A start that is no header: nothing there to match.
    JAR_INFO_T inside = jar.info_;
    inside.centralDirOffset = headers[1] + 1;
    long size = -1;
    EXPECT_EQ(JAR_getEntry("x", &inside, &size), nullptr);
    EXPECT_EQ(size, 0);
}

// Every size and offset of the headers is checked against the end of the
// file before the bytes are touched (the sanitizer sees a read past the
// file's bytes): entries whose local header or data lie past the end are
// refused, the others still read.
TEST(JarFile, OffsetsAndSizesPastTheEndOfTheFileAreRefused)
{
    const QByteArray good = buildZip({{"a", "first entry", 8}, {"b", "second entry", 8}});
    const qsizetype centralA = good.size() - 22 - (46 + 1) * 2;
    const auto withCentral32 = [&](int field, uint32_t value) {
        QByteArray zip = good;
        for (int i = 0; i < 4; ++i)
            zip[centralA + field + i] = char((value >> (8 * i)) & 0xFF);
        return zip;
    };
    const uint32_t length = uint32_t(good.size());
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"local header at the end of the file", withCentral32(42, length)},
        {"local header cut by the end of the file", withCentral32(42, length - 10)},
        {"local header far past the end", withCentral32(42, 0xFFFFFFF0u)},
        {"compressed size past the end", withCentral32(20, 0xFFFFFFF0u)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        JarFile jar(row.bytes);
        ASSERT_EQ(jar.open(), 1);
        EXPECT_EQ(jar.entry("a"), "<null>");
        EXPECT_EQ(jar.entry("b"), "second entry");
    }
}

// With many entries every one is found by its name (the index, not a walk
// per lookup), and the walk gives them all in order.
TEST(JarFile, EveryEntryOfALargeArchiveIsFoundByName)
{
    QList<ZipEntry> entries;
    QStringList names;
    for (int i = 0; i < 5000; ++i) {
        const QByteArray name = "p" + QByteArray::number(i % 13) + "/C" + QByteArray::number(i) + ".class";
        entries.append({name, QByteArray::number(i), 0});
        names << QString::fromLatin1(name);
    }
    JarFile jar(buildZip(entries));
    ASSERT_EQ(jar.open(), 1);
    for (int i = 0; i < entries.size(); ++i)
        ASSERT_EQ(jar.entry(entries[i].name.constData()), QByteArray::number(i)) << i;
    EXPECT_EQ(jar.names(), names);
}

TEST(JarFile, NamesOfAnyLengthAreReadWhole)
{
    const QByteArray longName = "dir/" + QByteArray(600, 'n') + ".class";
    const QByteArray veryLong = QByteArray(5000, 'v');
    JarFile jar(buildZip({{longName, "long", 8}, {veryLong, "very", 0}, {"after", "z", 0}}));
    ASSERT_EQ(jar.open(), 1);
    EXPECT_EQ(jar.entry(longName.constData()), "long");
    EXPECT_EQ(jar.entry(veryLong.constData()), "very");
    EXPECT_EQ(jar.entry("after"), "z");
    EXPECT_EQ(jar.names(), QStringList({QString::fromLatin1(longName), QString::fromLatin1(veryLong), "after"}));
}

// A central header that cannot be read ends a walk: one whose name runs past
// the end of the file gives 1 (and again 1, the cursor staying before it),
// one with another signature gives 2; lookups find what comes before it.
TEST(JarFile, DamagedCentralHeaderEndsTheWalk)
{
    const QByteArray good = buildZip({{"a", "one", 0}, {"b", "two", 0}});
    const qsizetype second = good.size() - 22 - (46 + 1);  // the central header of "b"
    const struct {
        const char* name;
        int at;
        int result;
    } rows[] = {
        {"name length past the end of the file", 28, 1},
        {"another signature", 0, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray zip = good;
        zip[second + row.at] = char(0xFF);
        zip[second + row.at + 1] = char(0xFF);
        JarFile jar(zip);
        ASSERT_EQ(jar.open(), 1);
        JAR_resetEntryIterator(&jar.info_);
        char* name = nullptr;
        ASSERT_EQ(JAR_nextEntryName(&jar.info_, &name), 0);
        EXPECT_STREQ(name, "a");
        std::free(name);
        const long cursor = JAR_entryCursor();
        EXPECT_EQ(JAR_nextEntryName(&jar.info_, &name), row.result);
        EXPECT_EQ(name, nullptr);
        EXPECT_EQ(JAR_entryCursor(), cursor) << "the cursor stays before the damaged header";
        EXPECT_EQ(JAR_nextEntryName(&jar.info_, &name), row.result);
        EXPECT_EQ(jar.entry("a"), "one");
        EXPECT_EQ(jar.entry("b"), "<null>");
    }
}

// A name holding a NUL byte would be handed out cut at it, and so name
// another entry or none: its header is damaged like one whose name runs past
// the end of the file. The walk gives 1 there, and lookups find nothing from
// it on, not even the entry that the cut name would have named.
TEST(JarFile, NameHoldingANulByteIsADamagedHeader)
{
    JarFile jar(buildZip({{"a", "one", 0}, {QByteArray("b\0.class", 8), "two", 0}, {"b", "three", 0}}));
    ASSERT_EQ(jar.open(), 1);
    JAR_resetEntryIterator(&jar.info_);
    char* name = nullptr;
    ASSERT_EQ(JAR_nextEntryName(&jar.info_, &name), 0);
    EXPECT_STREQ(name, "a");
    std::free(name);
    const long cursor = JAR_entryCursor();
    EXPECT_EQ(JAR_nextEntryName(&jar.info_, &name), 1);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(JAR_entryCursor(), cursor) << "the cursor stays before the damaged header";
    EXPECT_EQ(jar.entry("a"), "one");
    EXPECT_EQ(jar.entry("b"), "<null>");

    // A copy pointed at the damaged header (a walk's cursor) finds nothing either.
    JAR_INFO_T here = jar.info_;
    here.centralDirOffset = cursor;
    long size = -1;
    EXPECT_EQ(JAR_getEntry("b", &here, &size), nullptr);
}

TEST(JarFile, DamagedOrUnsupportedEntriesAreRefused)
{
    const QByteArray text = sampleText(4000, 8);
    const QByteArray z = zlibDeflate(text, 6);
    ZipEntry encrypted{"e", "abc", 0};
    encrypted.flags = 1;
    ZipEntry sizesDiffer{"s", "abc", 0};
    sizesDiffer.sizeOverride = 2;
    ZipEntry method12{"m", "abc", 12};
    method12.compressed = "abc";
    ZipEntry badCrc{"c", text, 8};
    badCrc.crcXor = 0x00010000;
    ZipEntry badStoredCrc{"sc", "abc", 0};
    badStoredCrc.crcXor = 1;
    ZipEntry cut{"cut", text, 8};
    cut.compressed = z.left(z.size() / 2);
    cut.compressedOverride = z.size();  // claims more than the file holds
    ZipEntry tooBig{"big", text, 8};
    tooBig.sizeOverride = 1032 * int64_t(z.size()) + 259;
    ZipEntry oneMore{"more", text, 8};
    oneMore.sizeOverride = text.size() + 1;
    ZipEntry oneLess{"less", text, 8};
    oneLess.sizeOverride = text.size() - 1;
    ZipEntry truncatedStream{"trunc", text, 8};
    truncatedStream.compressed = z.left(z.size() - 3);

    // The cut entry comes last: before another, its claimed data would
    // overlap that entry's local header, which refuses the whole archive.
    const QList<ZipEntry> entries = {encrypted, sizesDiffer, method12, badCrc, badStoredCrc, oneMore, oneLess,
                                     truncatedStream, tooBig, {"good", "still read", 8}, cut};
    JarFile jar(buildZip(entries));
    ASSERT_EQ(jar.open(), 1);
    for (const ZipEntry& e : entries) {
        SCOPED_TRACE(e.name.constData());
        EXPECT_EQ(jar.entry(e.name.constData()), e.name == "good" ? QByteArray("still read") : QByteArray("<null>"));
    }
}

// A compressed size beyond the end of the file is refused before anything
// is allocated for it.
TEST(JarFile, CompressedSizePastTheEndOfTheFileIsRefused)
{
    const QByteArray text = sampleText(4000, 8);
    ZipEntry e{"x", text, 8};
    e.compressedOverride = 0x7FFFFFFF;
    ZipEntry s{"s", "abc", 0};
    s.compressedOverride = 0x7FFFFFF0;
    s.sizeOverride = 0x7FFFFFF0;
    JarFile jar(buildZip({e, s}));
    ASSERT_EQ(jar.open(), 1);
    EXPECT_EQ(jar.entry("x"), "<null>");
    EXPECT_EQ(jar.entry("s"), "<null>");
}

// An empty stored entry needs no bytes of the file: one whose local header's
// extra field reaches past the end is still read (a seek past the end and a
// read of nothing both succeed).
TEST(JarFile, EmptyStoredEntryWithDataPastTheEndIsRead)
{
    QByteArray zip = buildZip({{"empty", {}, 0}});
    zip[28] = char(0xFF);  // the local header's extra field length
    zip[29] = char(0xFF);
    JarFile jar(zip);
    ASSERT_EQ(jar.open(), 1);
    long size = -1;
    void* p = JAR_getEntry("empty", &jar.info_, &size);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(size, 0);
    std::free(p);
}

// The size bound does not refuse what deflate really produces at its best.
TEST(JarFile, HighlyCompressedEntryIsRead)
{
    const QByteArray zeros(4 << 20, '\0');
    JarFile jar(buildZip({{"zeros", zeros, 8, 9}}));
    ASSERT_EQ(jar.open(), 1);
    EXPECT_TRUE(jar.entry("zeros") == zeros);
}

// Raw DEFLATE of `size` zero bytes, made a mebibyte at a time so that the
// test never holds them: the compressed form is about a thousandth of it.
QByteArray zeroBomb(size_t size, uint32_t* crc)
{
    const QByteArray chunk(1 << 20, '\0');
    z_stream z = {};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    char buffer[1 << 16];
    *crc = 0;
    for (size_t left = size;;) {
        const size_t n = left < size_t(chunk.size()) ? left : size_t(chunk.size());
        *crc = JAR_crc32(*crc, chunk.constData(), n);
        left -= n;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.constData()));
        z.avail_in = uInt(n);
        int r;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            r = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0 || (left == 0 && r != Z_STREAM_END));
        if (left == 0)
            break;
    }
    deflateEnd(&z);
    return out;
}

// An entry above the ceiling is refused before anything is allocated or
// inflated for it, and the reason is told apart from a missing or damaged
// entry; a limit of its own lets a caller read a small entry (the manifest)
// without the ceiling.
TEST(JarFile, EntriesAboveTheCeilingAreRefusedAsTooLarge)
{
    uint32_t crc = 0;
    ZipEntry bomb{"bomb", {}, 8};
    bomb.compressed = zeroBomb(size_t(JAR_DEFAULT_ENTRY_CEILING) + 1, &crc);
    bomb.sizeOverride = JAR_DEFAULT_ENTRY_CEILING + 1;
    bomb.crcXor = crc;  // the CRC of no data is 0
    ZipEntry damaged{"damaged", "abc", 8};
    damaged.crcXor = 1;
    const QByteArray text = sampleText(1001, 9);
    JarFile jar(buildZip({bomb, damaged, {"stored", text.left(1000), 0}, {"deflated", text, 8}}));
    ASSERT_EQ(jar.open(), 1);
    EXPECT_EQ(jar.info_.entryCeiling, JAR_DEFAULT_ENTRY_CEILING);
    EXPECT_EQ(jar.entry("bomb"), "<null>");

    jar.info_.entryCeiling = 1000;
    EXPECT_EQ(jar.entry("stored"), text.left(1000));
    EXPECT_EQ(jar.entry("deflated"), "<null>");

    const struct {
        const char* name;
        long limit;
        JAR_ENTRY_RESULT_T result;
    } rows[] = {
        {"bomb", JAR_DEFAULT_ENTRY_CEILING, JAR_ENTRY_TOO_LARGE},
        {"deflated", 1000, JAR_ENTRY_TOO_LARGE},
        {"deflated", 1001, JAR_ENTRY_READ},
        {"stored", 999, JAR_ENTRY_TOO_LARGE},
        {"damaged", 1000, JAR_ENTRY_REFUSED},
        {"none", 1000, JAR_ENTRY_MISSING},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.name << " within " << row.limit);
        long size = -1;
        JAR_ENTRY_RESULT_T result = JAR_ENTRY_READ;
        void* p = JAR_readEntry(row.name, &jar.info_, row.limit, &size, &result);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(p != nullptr, row.result == JAR_ENTRY_READ);
        EXPECT_EQ(size, row.result == JAR_ENTRY_READ ? long(text.size()) : 0);
        std::free(p);
    }
}

// Many entries over one local header (or data running into the next entry's
// header) would make one stored class cost its size once per entry: such an
// archive is refused at the open, with the failure line.
TEST(JarFile, ArchivesWhoseEntriesOverlapAreRefused)
{
    const QByteArray good = buildZip({{"a", "one", 0}, {"b", "two", 0}, {"c", "three", 0}});
    const qsizetype centralB = good.size() - 22 - (46 + 1) * 2;
    auto withLocalOffset = [&](qsizetype central, uint32_t offset) {
        QByteArray zip = good;
        for (int i = 0; i < 4; ++i)
            zip[central + 42 + i] = char((offset >> (8 * i)) & 0xFF);
        return zip;
    };
    ZipEntry longer{"a", "one", 8};
    longer.compressedOverride = zlibDeflate("one", 6).size() + 1;  // into the next local header
    const struct {
        const char* name;
        QByteArray bytes;
        int opens;
    } rows[] = {
        {"entries side by side", good, 1},
        {"two entries over one local header", withLocalOffset(centralB, 0), 0},
        {"a local header inside another entry's data", withLocalOffset(centralB, 30 + 1 + 1), 0},
        {"data running into the next local header", buildZip({longer, {"b", "two", 0}}), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        JarFile jar(row.bytes);
        EXPECT_EQ(jar.open(), row.opens);
        if (row.opens == 0) {
            EXPECT_EQ(jar.info_.file, nullptr);
            EXPECT_TRUE(jar.output().contains(")\nFailure return at Line ")) << jar.output().constData();
        }
    }
}

TEST(JarFile, ArchiveAfterOtherDataOpensWithItsBaseOffset)
{
    JarFile jar(buildZip(sampleEntries(), QByteArray(100, 'j')));
    ASSERT_EQ(jar.open(), 1);
    EXPECT_EQ(jar.info_.baseOffset, 100);
    EXPECT_EQ(jar.entry("a/B.class"), sampleText(5000, 3));
    EXPECT_EQ(jar.entry("stored.bin"), randomBytes(300, 4));
}

TEST(JarFile, LargestCommentWithAFalseEndRecordInside)
{
    QByteArray comment(65535, 'c');
    // "PK", 5, 6 with a comment length that does not reach the file's end.
    const QByteArray fake = QByteArray("PK\x05\x06", 4) + QByteArray(16, '\0') + QByteArray("\x05\x00", 2);
    comment.replace(30000, fake.size(), fake);
    comment.replace(65535 - 40, fake.size(), fake);
    JarFile jar(buildZip(sampleEntries(), {}, comment));
    ASSERT_EQ(jar.open(), 1);
    EXPECT_EQ(jar.entry("stored.bin"), randomBytes(300, 4));

    // One byte more of comment than the search reaches: not found, no message.
    QByteArray zip = buildZip(sampleEntries(), {}, comment);
    zip += 'x';
    JarFile tooFar(zip);
    EXPECT_EQ(tooFar.open(), 0);
    EXPECT_FALSE(tooFar.output().contains("ailure")) << tooFar.output().constData();
}

// The search moves back through the file in blocks: with every comment
// length across the first blocks, the end record sits at every place in a
// block, behind comments made of the bytes the search steps by.
TEST(JarFile, EndRecordIsFoundAtEveryPlaceInTheSearchBlocks)
{
    const QList<ZipEntry> entries = {{"x", "entry", 0}};
    const char keys[] = {'P', 'K', 5, 6, 'x'};
    std::mt19937 rng(65557);
    PhoneTree tree;
    const QString path = tree.path("/t/a.jar");
    StdoutCapture quiet;  // the open trace of each
    for (int length = 0; length <= 1100; ++length) {
        QByteArray comment(length, '\0');
        for (auto& c : comment)
            c = keys[rng() % sizeof keys];
        const QByteArray prefix(length % 7 * 10, 'j');
        ASSERT_TRUE(PhoneTree::writeFile(path, buildZip(entries, prefix, comment)));
        SCOPED_TRACE(testing::Message() << "comment of " << length << " bytes after " << prefix.size());
        JAR_INFO_T info = {};
        ASSERT_EQ(JAR_openFile(path.toLocal8Bit().constData(), &info), 1);
        EXPECT_EQ(info.baseOffset, prefix.size());
        long size = 0;
        void* data = JAR_getEntry("x", &info, &size);
        EXPECT_EQ(QByteArray(static_cast<const char*>(data), qsizetype(size)), "entry");
        std::free(data);
        JAR_closeFile(&info);
    }
}

QByteArray withEndField(QByteArray zip, int offsetFromEnd, uint32_t value)
{
    const qsizetype at = zip.size() - 22 + offsetFromEnd;
    for (int i = 0; i < 4; ++i)
        zip[at + i] = char((value >> (8 * i)) & 0xFF);
    return zip;
}

TEST(JarFile, OpenFailures)
{
    const QByteArray good = buildZip(sampleEntries());
    const struct {
        const char* name;
        QByteArray bytes;
        const char* message;  // nullptr: nothing after the trace line
    } rows[] = {
        {"shorter than an end record", "PK\x05\x06", "failure return at Line "},
        {"no end record", QByteArray(3000, 'P'), nullptr},
        {"no local header at the start", QByteArray("XK\x03\x04") + good.mid(4), "Failure return at Line "},
        {"central directory size before the file's start", withEndField(good, 12, 0x7FFFFFFF), "Failure return at Line "},
        {"central directory offset before the file's start", withEndField(good, 16, 0x7FFFFFFF), "Failure return at Line "},
        {"archive start computed at the central directory", withEndField(good, 16, 0), "Failure return at Line "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        JarFile jar(row.bytes);
        EXPECT_EQ(jar.open(), 0);
        EXPECT_EQ(jar.info_.file, nullptr);
        const QByteArray out = jar.output();
        ASSERT_TRUE(out.startsWith("\nFile jar.cpp, Line ")) << out.constData();
        const QByteArray after = out.mid(out.indexOf(")\n") + 2);
        if (row.message) {
            EXPECT_TRUE(after.startsWith(row.message)) << after.constData();
            EXPECT_TRUE(after.endsWith("\n"));
        } else {
            EXPECT_EQ(after, "");
        }
    }
}

TEST(JarFile, MissingFile)
{
    PhoneTree tree;
    const QByteArray path = tree.path("/none.jar").toLocal8Bit();
    JAR_INFO_T info = {};
    StdoutCapture out;
    EXPECT_EQ(JAR_openFile(path.constData(), &info), 0);
    EXPECT_EQ(JAR_fileLength(path.constData()), -1);
    const QByteArray text = out.text();
    EXPECT_TRUE(text.contains(")\nError fopen() file " + path + "\n")) << text.constData();
    EXPECT_TRUE(text.endsWith("!! JAR_fileLength(" + path + ") == -1\n")) << text.constData();
}

TEST(JarFile, FileLengthPrintsTheSize)
{
    JarFile jar(QByteArray(1234, 'x'));
    StdoutCapture out;
    EXPECT_EQ(JAR_fileLength(jar.path().constData()), 1234);
    EXPECT_EQ(out.text(), "!! JAR_fileLength(" + jar.path() + ") == 1234\n");
}

}  // namespace
