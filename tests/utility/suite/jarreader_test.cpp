/*
 * Exercises the JAR reader on archives written on the spot: copying the manifest into a fixed
 * buffer, writing one entry to a file, and checking the classes. A test adds entries to a
 * ZipWriter, sometimes damages a checksum or a header, stores the bytes in a temporary tree and
 * opens them by path. Result codes alone do not tell the whole story, since several calls return 0
 * with nothing extracted, so the tests also look at the buffer, the output file and the exact log
 * lines.
 */
#include "OutputCapture.h"
#include "PhoneTree.h"
#include "SuiteFixture.h"
#include "ZipWriter.h"

#include "platform/J2ME_VEXU_NewFile.h"
#include "suite/J2ME_VEXU_JarReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <vector>

namespace {

const QByteArray kManifest = "Manifest-Version: 1.0\nMIDlet-Name: Game\n";

// Returns the path as a byte array that the caller must keep in a local: the pointer from
// constData() is valid only while the array lives. EXPECT_TRUE is used because ASSERT_TRUE cannot
// stand in a function that returns a value.
QByteArray writeJar(PhoneTree& tree, const ZipWriter& zip, const QString& name = "/jar/game.jar")
{
    const QString path = tree.path(name);
    EXPECT_TRUE(PhoneTree::writeFile(path, zip.bytes()));
    return path.toUtf8();
}

// The manifest buffer with guard bytes after it, so that a copy past its
// 10240 bytes shows.
struct GuardedBuffer {
    static const size_t kGuard = 64;
    // Zero-filled, so an untouched buffer can be told from one that was written. The member is
    // built before the constructor body runs, which then overwrites the last 64 bytes with the
    // guard value.
    std::vector<char> bytes = std::vector<char>(J2ME_VEXU_MANIFEST_BUFFER_SIZE + kGuard, '\0');
    GuardedBuffer() { std::memset(bytes.data() + J2ME_VEXU_MANIFEST_BUFFER_SIZE, 0x5A, kGuard); }
    char* data() { return bytes.data(); }
    QByteArray text() const { return QByteArray(bytes.data()); }
    bool guardIntact() const
    {
        // Looks only at the bytes behind the buffer. 0x5A is below 0x80, so the comparison holds
        // whether char is signed or not.
        for (size_t i = J2ME_VEXU_MANIFEST_BUFFER_SIZE; i < bytes.size(); ++i)
            if (bytes[i] != 0x5A)
                return false;
        return true;
    }
};

// A null path is accepted by the constructor and reported by each operation on its own: five
// calls, five log lines, in call order. Only the line for writing an entry names that entry. The
// length is then 0, unlike the -1 for a path where no file exists.
TEST(JarReader, WithoutAPathEveryOperationRefusesWithItsLine)
{
    PhoneTree tree;
    J2ME_VEXU_JarReader reader(nullptr);
    LogCapture log;
    GuardedBuffer buffer;
    EXPECT_EQ(reader.getManifest(buffer.data()), -2);
    EXPECT_EQ(reader.verifyJar(), -2);
    EXPECT_EQ(reader.writeEntryToFile("icon.png", tree.path("/out.png").toUtf8().constData()), -2);
    EXPECT_EQ(reader.getJarFileLength(), 0);
    EXPECT_EQ(reader.getJarFilePath(), nullptr);
    EXPECT_EQ(installerLines(log.lines()),
              QStringList({"[jError_port]jarFilePath is Error", "[jError_port]jarFilePath is Error",
                           "[jError_port]icon.png: jarFilePath is Error", "[jError_port]jarFilePath is Error",
                           "[jError_port]jarFilePath is Error"}));
    EXPECT_FALSE(QFileInfo::exists(tree.path("/out.png")));
}

// The length is a matter of the file and not of the archive: the text file reports its 46 bytes
// although the other three operations refuse it, and the missing file reports -1.
TEST(JarReader, MissingFileOrNotAZipIsMinus2)
{
    PhoneTree tree;
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/text.jar"), "this is not an archive at all, just some text\n"));
    struct Case {
        const char* name;
        QString path;
        long length;
    } cases[] = {
        {"missing", tree.path("/none.jar"), -1},
        {"text", tree.path("/text.jar"), 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = c.path.toUtf8();
        J2ME_VEXU_JarReader reader(path.constData());
        const QString line = "[jError_port]" + c.path + " not found or not a JAR file";
        LogCapture log;
        GuardedBuffer buffer;
        EXPECT_EQ(reader.getManifest(buffer.data()), -2);
        EXPECT_EQ(reader.verifyJar(), -2);
        EXPECT_EQ(reader.writeEntryToFile("a", tree.path("/out").toUtf8().constData()), -2);
        EXPECT_EQ(installerLines(log.lines()).filter("not found or not a JAR file"),
                  QStringList({line, line, line}));
        EXPECT_EQ(reader.getJarFileLength(), c.length);
        EXPECT_FALSE(QFileInfo::exists(tree.path("/out")));
    }
}

// Besides what getManifest copies, manifestTooLarge tells the one case of an
// untouched buffer that a signed suite's check must not take as empty.
TEST(JarReader, GetManifestCopiesOneToFullBufferAndLeavesTheBufferOtherwise)
{
    // Fills all 10240 bytes with text, leaving no room for a terminating NUL. A manifest of this
    // size is still copied, so the buffer's user cannot count on finding a NUL inside it.
    const QByteArray full = QByteArray("Manifest-Version: 1.0\n").leftJustified(J2ME_VEXU_MANIFEST_BUFFER_SIZE, 'x');
    // Inflates to 8 MiB from a few kilobytes: read whole, it would cost that much.
    const QByteArray bomb = QByteArray("Manifest-Version: 1.0\n").leftJustified(8 << 20, ' ');
    // Three situations leave the buffer untouched: an oversized manifest, a damaged one, and an
    // empty or missing one. Only the first sets tooLarge to 1; the limit lies between 10240 bytes
    // and 10241, whether the entry is stored or deflated.
    struct Case {
        const char* name;
        QByteArray entry;  // empty: no manifest entry
        QByteArray data;
        ZipWriter::Method method;
        QByteArray expected;  // empty: buffer untouched, extraction error logged
        int tooLarge;
        quint32 crcXor;
    } cases[] = {
        {"deflated", "META-INF/MANIFEST.MF", kManifest, ZipWriter::Deflated, kManifest, 0, 0},
        {"stored", "META-INF/MANIFEST.MF", kManifest, ZipWriter::Stored, kManifest, 0, 0},
        {"lower case name", "meta-inf/manifest.mf", kManifest, ZipWriter::Deflated, kManifest, 0, 0},
        {"one byte", "META-INF/MANIFEST.MF", "M", ZipWriter::Stored, "M", 0, 0},
        {"exactly the buffer", "META-INF/MANIFEST.MF", full, ZipWriter::Deflated, full, 0, 0},
        {"one byte too many", "META-INF/MANIFEST.MF", full + "x", ZipWriter::Deflated, "", 1, 0},
        {"one byte too many, stored", "META-INF/MANIFEST.MF", full + "x", ZipWriter::Stored, "", 1, 0},
        {"inflating to 8 MiB", "META-INF/MANIFEST.MF", bomb, ZipWriter::Deflated, "", 1, 0},
        {"damaged", "META-INF/MANIFEST.MF", kManifest, ZipWriter::Deflated, "", 0, 1},
        {"empty", "META-INF/MANIFEST.MF", "", ZipWriter::Stored, "", 0, 0},
        {"missing", "", "", ZipWriter::Stored, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        ZipWriter zip;
        zip.addDirectory("META-INF/");
        // The checksum is altered on the entry that add returns, before the archive's bytes are
        // produced, so the damage ends up in the written file.
        if (!c.entry.isEmpty())
            zip.add(c.entry, c.data, c.method).crcXor = c.crcXor;
        zip.add("a/B.class", minimalClass("a/B"));
        const QByteArray path = writeJar(tree, zip);
        J2ME_VEXU_JarReader reader(path.constData());
        LogCapture log;
        GuardedBuffer buffer;
        // The result is 0 in each row, extracted or not. Callers learn of a manifest that was not
        // copied from the log, from manifestTooLarge or from a buffer that has not changed.
        EXPECT_EQ(reader.getManifest(buffer.data()), 0);
        EXPECT_TRUE(buffer.guardIntact());
        const bool extracted = !c.expected.isEmpty();
        // Compares the whole buffer and not just the text up to a NUL, so bytes written behind a
        // short manifest would show as well. For an empty expectation this demands 10240 zeros.
        EXPECT_EQ(QByteArray(buffer.data(), J2ME_VEXU_MANIFEST_BUFFER_SIZE),
                  c.expected.leftJustified(J2ME_VEXU_MANIFEST_BUFFER_SIZE, '\0'));
        EXPECT_EQ(log.contains("Error while extracting Manifest from " + QString::fromUtf8(path) + "!"),
                  !extracted);
        EXPECT_EQ(reader.manifestTooLarge(), c.tooLarge);
    }
    PhoneTree tree;
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/text.jar"), "not an archive"));
    // Where no archive can be opened, the answer is an error code instead of 0, so "not too large"
    // is not claimed for a manifest that was never seen. The temporary path lives until the end of
    // the full expression, which covers the call.
    EXPECT_EQ(J2ME_VEXU_JarReader(tree.path("/text.jar").toUtf8().constData()).manifestTooLarge(), J2ME_VEXU_ERR_IO);
    EXPECT_EQ(J2ME_VEXU_JarReader(nullptr).manifestTooLarge(), J2ME_VEXU_ERR_IO);
}

// The platform setting bounds what the reader inflates; without it the
// library's default holds.
TEST(JarReader, EntriesAboveTheCeilingSettingAreNotRead)
{
    // The setting is an inclusive limit on the uncompressed size: 1000 bytes pass at "1000" and
    // 1001 do not. The value "0" does not forbid everything, as the 5000-byte entry shows.
    const struct {
        const char* name;
        const char* setting;  // null: absent
        int size;
        bool written;
    } rows[] = {
        {"at the setting", "1000", 1000, true},
        {"one byte above the setting", "1000", 1001, false},
        {"a setting of 0 means the default", "0", 5000, true},
        {"no setting", nullptr, 5000, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PhoneTree tree;
        if (row.setting != nullptr)
            tree.setState("settings", "SYS_JAVA/" J2ME_VEXU_JAR_ENTRY_CEILING_KEY, row.setting);
        ZipWriter zip;
        const QByteArray data(row.size, 'd');
        zip.add("icon.png", data);
        const QByteArray path = writeJar(tree, zip);
        J2ME_VEXU_JarReader reader(path.constData());
        LogCapture log;
        // Returns 0 for refused entries too; the absent file and the log line make the difference.
        EXPECT_EQ(reader.writeEntryToFile("icon.png", tree.path("/out.png").toUtf8().constData()), 0);
        EXPECT_EQ(QFileInfo::exists(tree.path("/out.png")), row.written);
        EXPECT_EQ(log.contains("Entry icon.png doesn't exist or can't read!"), !row.written);
    }
}

TEST(JarReader, GetManifestLeavesWhatTheBufferHeldWhenThereIsNoUsableManifest)
{
    PhoneTree tree;
    ZipWriter zip;
    zip.add("a/B.class", minimalClass("a/B"));
    const QByteArray path = writeJar(tree, zip);
    J2ME_VEXU_JarReader reader(path.constData());
    GuardedBuffer buffer;
    // Marks the start of the buffer. The ninth byte is still zero from the fill, so comparing nine
    // bytes shows both that the marks survive and that nothing was added behind them.
    std::memset(buffer.data(), 'q', 8);
    EXPECT_EQ(reader.getManifest(buffer.data()), 0);
    EXPECT_EQ(QByteArray(buffer.data(), 9), QByteArray("qqqqqqqq\0", 9));
}

TEST(JarReader, WriteEntryToFileWritesTheUncompressedBytes)
{
    PhoneTree tree;
    // The 5000 bytes run through all 256 values, because 7 is odd, and so include many NULs.
    // Output written as a C string would stop at the very first byte.
    QByteArray icon;
    for (int i = 0; i < 5000; ++i)
        icon.append(static_cast<char>((i * 7) & 0xFF));
    ZipWriter zip;
    zip.add("META-INF/MANIFEST.MF", kManifest);
    zip.add("img/icon.png", icon);
    zip.add("img/raw.bin", "stored bytes", ZipWriter::Stored);
    const QByteArray path = writeJar(tree, zip);
    J2ME_VEXU_JarReader reader(path.constData());

    const QString out = tree.path("/suite/Files/suiteicon.png");
    // Also creates the suite's directory, which the reader does not do itself. Each later write is
    // shorter than what stands there, 20000, then 5000, then 12 bytes, so an old tail left behind
    // would fail the comparison.
    ASSERT_TRUE(PhoneTree::writeFile(out, QByteArray(20000, 'o')));  // an older, longer file
    EXPECT_EQ(reader.writeEntryToFile("img/icon.png", out.toUtf8().constData()), 0);
    EXPECT_EQ(PhoneTree::readFile(out), icon);
    EXPECT_EQ(reader.writeEntryToFile("img/raw.bin", out.toUtf8().constData()), 0);
    EXPECT_EQ(PhoneTree::readFile(out), QByteArray("stored bytes"));
}

// A missing entry and a damaged one share result 0 and one log line, so a caller that needs the
// file has to check that it exists.
TEST(JarReader, WriteEntryToFileForAMissingEntryIsZeroAndWritesNothing)
{
    PhoneTree tree;
    ZipWriter zip;
    zip.add("META-INF/MANIFEST.MF", kManifest);
    zip.add("img/bad.png", "damaged").crcXor = 1;
    const QByteArray path = writeJar(tree, zip);
    J2ME_VEXU_JarReader reader(path.constData());
    for (const char* entry : {"img/none.png", "img/bad.png", "IMG/ICON.PNG"}) {
        SCOPED_TRACE(entry);
        const QString out = tree.path("/out.png");
        LogCapture log;
        EXPECT_EQ(reader.writeEntryToFile(entry, out.toUtf8().constData()), 0);
        EXPECT_TRUE(log.contains(QString("Entry %1 doesn't exist or can't read!").arg(entry)));
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// Failures on the output side give -2, unlike an entry that cannot be read, which gives 0.
TEST(JarReader, WriteEntryToFileReportsAnOutputThatCannotBeWrittenWhole)
{
    PhoneTree tree;
    ZipWriter zip;
    zip.add("icon.png", QByteArray(3000, 'i'));
    const QByteArray path = writeJar(tree, zip);
    J2ME_VEXU_JarReader reader(path.constData());

    // No such directory: the file cannot be made.
    EXPECT_EQ(reader.writeEntryToFile("icon.png", tree.path("/no/dir/icon.png").toUtf8().constData()), -2);

    // A full disk (the new file not put in place) leaves no partial output.
    const QString full = tree.path("/full.png");
    // A non-zero answer from the hook makes putting the new file in place fail for this one name;
    // other paths get 0. The hook outlives the call, so it has to be taken away again before the
    // link case below, and no ASSERT stands in between that could skip that.
    J2ME_VEXU_SetReplaceFileHook([](const QString& path) { return path.endsWith("/full.png") ? 1 : 0; });
    LogCapture log;
    EXPECT_EQ(reader.writeEntryToFile("icon.png", full.toUtf8().constData()), -2);
    J2ME_VEXU_SetReplaceFileHook(nullptr);
    EXPECT_TRUE(log.contains("Write File " + full + " error!"));
    // The data goes to a ".new" file first, and neither that file nor the final name may remain
    // after the failure.
    EXPECT_FALSE(QFileInfo::exists(full) || QFileInfo::exists(full + ".new"));

    // A link planted at the output's name is replaced, never written through.
    const QString victim = tree.path("/outside/victim");
    ASSERT_TRUE(PhoneTree::writeFile(victim, "precious"));
    const QString icon = tree.path("/icon.png");
    ASSERT_TRUE(QFile::link(victim, icon));
    // Since the new file takes the place of the name, the link itself disappears and the file it
    // pointed to keeps its content. Opening the output name for writing would have followed the
    // link.
    EXPECT_EQ(reader.writeEntryToFile("icon.png", icon.toUtf8().constData()), 0);
    EXPECT_FALSE(QFileInfo(icon).isSymLink());
    EXPECT_EQ(PhoneTree::readFile(victim), "precious");
}

TEST(JarReader, LengthAndPath)
{
    PhoneTree tree;
    ZipWriter zip;
    zip.add("META-INF/MANIFEST.MF", kManifest);
    const QByteArray path = writeJar(tree, zip);
    J2ME_VEXU_JarReader reader(path.constData());
    // This is the size of the archive file itself, not of its uncompressed entries.
    EXPECT_EQ(reader.getJarFileLength(), static_cast<long>(zip.bytes().size()));
    EXPECT_STREQ(reader.getJarFilePath(), path.constData());
    // init replaces the path.
    reader.init(nullptr);
    EXPECT_EQ(reader.getJarFilePath(), nullptr);
}

struct ClassEntry {
    QByteArray name;
    QByteArray data;
};

// The entries follow the manifest in list order, which the tests rely on, since the check logs
// classes in the order of the JAR. Equal names are allowed and give two entries.
QByteArray jarOf(PhoneTree& tree, const QList<ClassEntry>& entries)
{
    ZipWriter zip;
    zip.addDirectory("META-INF/");
    zip.add("META-INF/MANIFEST.MF", kManifest);
    for (const ClassEntry& e : entries)
        zip.add(e.name, e.data);
    return writeJar(tree, zip);
}

// A class counts as bad when the name inside it differs from its entry's name without ".class":
// "a/Bad.class" holds "a/Other". The check ends there, so "a/Later" must not appear in the log at
// all.
TEST(JarReaderVerify, LogsEachClassInOrderAndStopsAtTheFirstBadOne)
{
    PhoneTree tree;
    const QByteArray path = jarOf(tree, {{"a/Good.class", minimalClass("a/Good")},
                                         {"a/Bad.class", minimalClass("a/Other")},
                                         {"a/Later.class", minimalClass("a/Later")}});
    J2ME_VEXU_JarReader reader(path.constData());
    LogCapture log;
    EXPECT_EQ(reader.verifyJar(), J2ME_VEXU_INVALID_JAR);
    EXPECT_EQ(installerLines(log.lines()),
              QStringList({"[jError_port]OK    : ", "[jError_port]a/Good", "[jError_port]ERROR : ",
                           "[jError_port]a/Bad", "[jError_port]      a/Bad (wrong name: a/Other)"}));
    // Each line pair is set apart by an empty line, as a user's log shows it.
    EXPECT_TRUE(log.text().contains("a/Good\n\n"));
}

// The suffix is compared with case, and a name that is nothing but ".class" is passed over, so its
// invalid content does no harm to the result.
TEST(JarReaderVerify, OnlyEntriesEndingInDotClassAreChecked)
{
    struct Case {
        const char* name;
        QList<ClassEntry> entries;
        int result;
        QStringList checked;
    } cases[] = {
        {"no classes", {{"res/readme.txt", "text"}}, 0, {}},
        {"six-character name", {{".class", "not a class"}}, 0, {}},
        {"other suffixes", {{"a/B.classx", "x"}, {"a/B.CLASS", "x"}, {"a/Bclass", "x"}}, 0, {}},
        {"two good", {{"A.class", minimalClass("A")}, {"p/q/R.class", minimalClass("p/q/R")}}, 0, {"A", "p/q/R"}},
        {"truncated", {{"A.class", minimalClass("A").left(9)}}, J2ME_VEXU_INVALID_JAR, {"A"}},
        {"not a class", {{"A.class", "plain text"}}, J2ME_VEXU_INVALID_JAR, {"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        const QByteArray path = jarOf(tree, c.entries);
        J2ME_VEXU_JarReader reader(path.constData());
        LogCapture log;
        EXPECT_EQ(reader.verifyJar(), c.result);
        QStringList named;
        const QStringList lines = installerLines(log.lines());
        // The class name stands on the line after "OK    : " or "ERROR : ", so the loop takes the
        // line behind each verdict. The bound keeps i + 1 inside the list.
        for (int i = 0; i + 1 < lines.size(); ++i)
            if (lines[i] == "[jError_port]OK    : " || lines[i] == "[jError_port]ERROR : ")
                named << lines[i + 1].mid(QString("[jError_port]").size());
        EXPECT_EQ(named, c.checked);
    }
}

// B's data no longer fits its checksum. That is -1 and not J2ME_VEXU_INVALID_JAR, and the log has
// the I/O error alone, without a verdict or the name of B.
TEST(JarReaderVerify, AClassThatCannotBeReadIsAnIoError)
{
    PhoneTree tree;
    ZipWriter zip;
    zip.add("A.class", minimalClass("A"));
    zip.add("B.class", minimalClass("B")).crcXor = 0x10;
    const QByteArray path = writeJar(tree, zip);
    J2ME_VEXU_JarReader reader(path.constData());
    LogCapture log;
    EXPECT_EQ(reader.verifyJar(), -1);
    EXPECT_EQ(installerLines(log.lines()),
              QStringList({"[jError_port]OK    : ", "[jError_port]A", "[jError_port]I/O error"}));
}

// The offset of the n-th central-directory header of an archive.
qsizetype centralHeader(const QByteArray& zip, int n)
{
    // Starting at -1 makes the first search begin at offset 0, and each further one begins just
    // behind the last hit. The n-th header must exist: after a miss, -1, another round would start
    // again from the front.
    qsizetype at = -1;
    for (int i = 0; i <= n; ++i)
        at = zip.indexOf(QByteArray("PK\x01\x02", 4), at + 1);
    return at;
}

// Makes the n-th central header's name run past the end of the file.
void cutName(QByteArray& zip, int n)
{
    // Offsets 28 and 29 of a central header hold the name length, low byte first. FF FF makes it
    // 65535, more than is left in these small archives. The header cannot stand at offset 0, as
    // the entries' own data comes before the central directory.
    const qsizetype at = centralHeader(zip, n);
    ASSERT_GT(at, 0);
    zip[at + 28] = '\xFF';
    zip[at + 29] = '\xFF';
}

TEST(JarReaderVerify, AnEntryNameThatCannotBeReadEndsTheCheckWithAnIoError)
{
    // The second name cannot be read: the classes behind it cannot be
    // reached, so the JAR has not been checked whole. A name holding a NUL
    // byte, handed out cut at it, would hide its class as a file of another
    // name ("B"), never checked.
    const struct {
        const char* what;
        QByteArray secondName;
        bool nameLengthPastTheEnd;
    } cases[] = {
        {"name runs past the end of the file", "B.class", true},
        {"name holds a NUL byte", QByteArray("B\0.class", 8), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PhoneTree tree;
        ZipWriter zip;
        zip.add("A.class", minimalClass("A"));
        // The entry holds class B in good order in both rows, so the failure can come only from
        // its name. The NUL name is given the length 8 to keep what follows the NUL.
        zip.add(c.secondName, minimalClass("B"));
        QByteArray bytes = zip.bytes();
        if (c.nameLengthPastTheEnd)
            cutName(bytes, 1);
        ASSERT_TRUE(PhoneTree::writeFile(tree.path("/cut.jar"), bytes));
        const QByteArray path = tree.path("/cut.jar").toUtf8();
        J2ME_VEXU_JarReader reader(path.constData());
        LogCapture log;
        EXPECT_EQ(reader.verifyJar(), -1);
        EXPECT_EQ(installerLines(log.lines()),
                  QStringList({"[jError_port]OK    : ", "[jError_port]A", "[jError_port]I/O error"}));
    }
}

// The check has to read each entry by its position. Looking the data up by name would give the
// same copy twice, and in one of the first two rows the bad copy would pass unseen.
TEST(JarReaderVerify, TwoEntriesOfOneNameAreEachChecked)
{
    struct Case {
        const char* name;
        QByteArray first;
        QByteArray second;
        int result;
        QStringList lines;
    } cases[] = {
        {"bad copy second", minimalClass("a/A"), minimalClass("a/Z"), J2ME_VEXU_INVALID_JAR,
         {"[jError_port]OK    : ", "[jError_port]a/A", "[jError_port]ERROR : ", "[jError_port]a/A",
          "[jError_port]      a/A (wrong name: a/Z)"}},
        {"bad copy first", minimalClass("a/Z"), minimalClass("a/A"), J2ME_VEXU_INVALID_JAR,
         {"[jError_port]ERROR : ", "[jError_port]a/A", "[jError_port]      a/A (wrong name: a/Z)"}},
        {"both good", minimalClass("a/A"), minimalClass("a/A"), 0,
         {"[jError_port]OK    : ", "[jError_port]a/A", "[jError_port]OK    : ", "[jError_port]a/A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        const QByteArray path = jarOf(tree, {{"a/A.class", c.first}, {"a/A.class", c.second}});
        J2ME_VEXU_JarReader reader(path.constData());
        LogCapture log;
        EXPECT_EQ(reader.verifyJar(), c.result);
        EXPECT_EQ(installerLines(log.lines()), c.lines);
    }
}

// A JAR of many classes is checked on several threads; what the check gives
// and logs is still the one thread's: every class in the JAR's order up to
// the first that fails, and that failure, wherever the others fall.
TEST(JarReaderVerify, ManyClassesLogAsOneThreadWouldLogThem)
{
    const int kClasses = 300;
    enum Damage { Bad, Unreadable, NameCut };
    // For "all good", firstFailure equals the number of classes and the failure kind is not used.
    // The other rows place damage so that a later failure may well be met first by another thread,
    // for example 250 before 41.
    struct Case {
        const char* what;
        QList<QPair<int, Damage>> damaged;  // class number, what is wrong with it
        int result;
        int firstFailure;  // kClasses: none
        Damage failure;
    } cases[] = {
        {"all good", {}, 0, kClasses, Bad},
        {"one bad class near the end", {{287, Bad}}, J2ME_VEXU_INVALID_JAR, 287, Bad},
        {"a later bad class does not hide an earlier one", {{250, Bad}, {41, Bad}, {42, Bad}}, J2ME_VEXU_INVALID_JAR, 41,
         Bad},
        {"an unreadable class before a bad one", {{150, Bad}, {149, Unreadable}}, -1, 149, Unreadable},
        {"a bad class before an unreadable one", {{7, Bad}, {8, Unreadable}}, J2ME_VEXU_INVALID_JAR, 7, Bad},
        {"a name that cannot be read", {{270, NameCut}}, -1, 270, NameCut},
        {"a bad class before a name that cannot be read", {{260, Bad}, {270, NameCut}}, J2ME_VEXU_INVALID_JAR, 260, Bad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhoneTree tree;
        ZipWriter zip;
        zip.add("META-INF/MANIFEST.MF", kManifest);
        int cut = -1;
        for (int i = 0; i < kClasses; ++i) {
            const QByteArray name = "p/C" + QByteArray::number(i);
            // This starting value has no effect by itself: the uses below also ask for damaged,
            // which is set only when the class is in the row's list.
            Damage damage = NameCut;
            bool damaged = false;
            for (const auto& d : c.damaged)
                if (d.first == i) {
                    damage = d.second;
                    damaged = true;
                }
            ZipWriter::Entry& e = zip.add(name + ".class", minimalClass(damaged && damage == Bad ? "p/Other" : name));
            if (damaged && damage == Unreadable)
                e.crcXor = 1;
            // The header is cut after the loop, since it exists only once the archive's bytes are
            // made. Class 270 has central header 271, with the manifest at 0.
            if (damaged && damage == NameCut)
                cut = i + 1;  // the manifest comes first
        }
        QByteArray bytes = zip.bytes();
        if (cut >= 0)
            cutName(bytes, cut);
        ASSERT_TRUE(PhoneTree::writeFile(tree.path("/many.jar"), bytes));
        const QByteArray path = tree.path("/many.jar").toUtf8();
        J2ME_VEXU_JarReader reader(path.constData());
        LogCapture log;
        EXPECT_EQ(reader.verifyJar(), c.result);
        QStringList expected;
        // Each good class gives two lines. With the first failure at 41, classes 0 to 40 give 82
        // lines and the bad class three more, 85 in all; damage at 42 and 250 leaves no trace.
        // With an unreadable class at 149 there are 298 lines and a single I/O error.
        for (int i = 0; i < c.firstFailure; ++i)
            expected << "[jError_port]OK    : " << "[jError_port]p/C" + QString::number(i);
        if (c.firstFailure < kClasses && c.failure == Bad)
            expected << "[jError_port]ERROR : " << "[jError_port]p/C" + QString::number(c.firstFailure)
                     << "[jError_port]      p/C" + QString::number(c.firstFailure) + " (wrong name: p/Other)";
        else if (c.firstFailure < kClasses)
            expected << "[jError_port]I/O error";
        EXPECT_EQ(installerLines(log.lines()), expected);
    }
}

}  // namespace
