// Building IBP JARs: the exact manifest and stored entries, the plain copy
// without a descriptor, the refusals, and the private temporary directories.
#include "preview/J2ME_VEXU_IbpJar.h"
#include "preview/J2ME_VEXU_IbpJarCheck.h"
#include "preview/J2ME_VEXU_TempDir.h"

#include "interface/J2ME_VEXU_APIs.h"
#include "platform/J2ME_VEXU_Faults.h"

#include "InstalledSuite.h"
#include "OutputCapture.h"
#include "PhoneTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Data stays empty for a compressed entry, so the method has to be checked along with the data.
struct Entry {
    QByteArray name;
    int method;
    QByteArray data;
};

// Reads up to four bytes, lowest first, by starting at the highest: the bytes 2C 01 give 0x01 *
// 256 + 0x2C = 300. The cast to unsigned char keeps a byte of 0x80 or more from being
// sign-extended over the bits already gathered. The range must lie inside the array.
quint32 le(const QByteArray& b, int at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
    return v;
}

// The archive's entries by its central directory; data only of stored ones.
QList<Entry> entries(const QString& path)
{
    const QByteArray zip = PhoneTree::readFile(path);
    QList<Entry> list;
    // The end record follows all the members, so the search runs backwards and cannot stop at the
    // same four bytes inside some member's data.
    const int end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return list;
    int at = static_cast<int>(le(zip, end + 16, 4));
    const int count = static_cast<int>(le(zip, end + 10, 2));
    // Each central header has 46 fixed bytes; the second condition stops the walk before a header
    // that would run past the end of the file.
    for (int i = 0; i < count && at + 46 <= zip.size(); ++i) {
        Entry e;
        e.method = static_cast<int>(le(zip, at + 10, 2));
        const int size = static_cast<int>(le(zip, at + 20, 4));
        const int nameLen = static_cast<int>(le(zip, at + 28, 2));
        const int extra = static_cast<int>(le(zip, at + 30, 2));
        const int comment = static_cast<int>(le(zip, at + 32, 2));
        const int local = static_cast<int>(le(zip, at + 42, 4));
        e.name = zip.mid(at + 46, nameLen);
        // The data's start has to be worked out from the lengths in the local header, because its
        // extra field may differ in length from the one in the central directory. With an 8-byte
        // name and no extra field, the data begins 38 bytes after the local header does.
        const int data = local + 30 + static_cast<int>(le(zip, local + 26, 2)) + static_cast<int>(le(zip, local + 28, 2));
        if (e.method == 0)
            e.data = zip.mid(data, size);
        // Directory entries are left out, so the counts the tests expect are counts of files.
        if (!e.name.endsWith('/'))
            list.append(e);
        at += 46 + nameLen + extra + comment;
    }
    return list;
}

QByteArray jadText(const QByteArray& name)
{
    // The name is the part the tests vary, because the builder names the archive and its members
    // after it. The declared size of 12 differs from the 18 bytes of CONTENT, so a successful
    // build shows that the builder does not insist on their being equal.
    return "MIDlet-Name: " + name + "\nMIDlet-Version: 1.0\nMIDlet-Vendor: Acme\nMIDlet-Jar-URL: game.jar\n"
           "MIDlet-Jar-Size: 12\nMIDlet-1: Game, , Main\n";
}

const QByteArray CONTENT("PK\x03\x04 content bytes", 18);

QStringList tempDirs(const PhoneTree& tree)
{
    // Lists directories only. A stray file in the parent does not show up here and needs a check
    // of its own.
    return QDir(tree.path("/tmp/.vexutmp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

bool worldWritable(const QString& path)
{
    return (QFileInfo(path).permissions() & QFileDevice::WriteOther) != 0;
}

}  // namespace

TEST(IbpJar, BuildsStoredArchiveWithExactManifest)
{
    struct Case {
        const char* label;
        const char* contentFile;
        bool ota;
        const char* resultName;  // relative to the temporary directory
        const char* contentEntry;
    };
    // Member names come from MIDlet-Name, not from the source file, so pack.jar.dcf becomes
    // Game.dcf. The .dcf suffix counts in lower case only, and PACK.DCF is therefore packed as
    // Game.jar. With the over-the-air flag, the finished archive lies in the temporary directory
    // itself instead of in ibp.
    const Case cases[] = {
        {"plain JAR", "game.jar", false, "ibp/Game.jar", "Game.jar"},
        {"over the air, renamed", "game.jar", true, "game.jar", "Game.jar"},
        {"drm JAR", "game.drm.jar", false, "ibp/Game.jar", "Game.jar"},
        {"dcf content", "pack.jar.dcf", false, "ibp/Game.jar", "Game.dcf"},
        {"upper-case DCF is a JAR", "PACK.DCF", false, "ibp/Game.jar", "Game.jar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PhoneTree tree;
        const QString jar = tree.path(QStringLiteral("/src/") + c.contentFile);
        const QString jad = tree.path("/src/game.jad");
        ASSERT_TRUE(PhoneTree::writeFile(jar, CONTENT));
        ASSERT_TRUE(PhoneTree::writeFile(jad, jadText("Game")));

        QString ibp, tmp;
        ASSERT_EQ(0, J2ME_VEXU_ToIBPJar(jar, jad, ibp, tmp, c.ota));
        EXPECT_EQ(tmp + "/" + c.resultName, ibp);
        EXPECT_TRUE(tmp.startsWith(tree.path("/tmp/.vexutmp/ran")));
        EXPECT_FALSE(worldWritable(ibp));

        const QByteArray contentEntry = c.contentEntry;
        // The comparison is exact, so order, line ends and the closing blank line all count, and
        // so would a line that the archive tool added by itself.
        const QByteArray manifest = "Distribution-Package: 1.0\nDistribution-Descriptor-Filename: Game.jad\n"
                                    "Distribution-Content-Filename: " + contentEntry + "\n"
                                    "Qelo-OTA-Save: " + (c.ota ? "1" : "0") + "\n\n";
        const QList<Entry> got = entries(ibp);
        // This has to be an ASSERT, as the lines below index three entries.
        ASSERT_EQ(3, got.size());
        EXPECT_EQ("META-INF/MANIFEST.MF", got[0].name);
        EXPECT_EQ(contentEntry, got[1].name);
        EXPECT_EQ("Game.jad", got[2].name);
        for (const Entry& e : got)
            EXPECT_EQ(0, e.method) << e.name.constData();
        EXPECT_EQ(manifest, got[0].data);
        EXPECT_EQ(CONTENT, got[1].data);
        EXPECT_EQ(jadText("Game"), got[2].data);

        // The staged copies and the manifest file are gone; the sources stay.
        QStringList left = QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // With the over-the-air flag the archive has left ibp, but the directory itself remains.
        // Whoever removes the temporary directory has to do so recursively.
        EXPECT_EQ(c.ota ? QStringList({"game.jar", "ibp"}) : QStringList({"ibp"}), left);
        EXPECT_EQ(CONTENT, PhoneTree::readFile(jar));
    }
}

// The archive tool runs as a child with each word its own, in the directory
// the spawn gives it: no shell, no quoting, no "cd", no redirection.
TEST(IbpJar, TheArchiveToolGetsEachPathAsOneArgument)
{
    PhoneTree tree;
    // A quote, a command substitution, a semicolon and spaces: a shell would split or run this
    // path if it were not quoted.
    const QString src = tree.path("/it's $(touch x); a b");
    const QString jar = src + "/game.jar";
    const QString jad = src + "/game.jad";
    ASSERT_TRUE(PhoneTree::writeFile(jar, CONTENT));
    ASSERT_TRUE(PhoneTree::writeFile(jad, jadText("Game")));
    QStringList commands;
    // The hook just records the command lines. It returns false so that the tool still runs, which
    // the archives checked below depend on.
    J2ME_VEXU_SetFaultHook([&commands](J2ME_VEXU_FAULT_T kind, const QString& what) {
        if (kind == VEXU_FAULT_SHELL)
            commands << what;
        return false;
    });

    QString ibp, tmp;
    ASSERT_EQ(0, J2ME_VEXU_ToIBPJar(jar, jad, ibp, tmp, true));
    ASSERT_EQ(ibp, tmp + "/game.jar");
    const QString tool = tree.path("/usr/SYSjava/fastjar");
    const QString built = tmp + "/ibp/Game.jar";
    ASSERT_EQ(commands.size(), 1);
    // The members are the copies staged in the temporary directory, so the odd source path does
    // not appear in this command at all. The 0 among the options asks for entries without
    // compression, and each -C makes the next name relative to the temporary directory.
    EXPECT_EQ(commands.at(0), tool + " -cvfm0 " + built + " " + tmp + "/MANIFEST.MF -- -C " + tmp + " Game.jar -C " +
                                  tmp + " Game.jad");

    // Unpacked again from where a user might keep it.
    const QString kept = src + "/Game ibp.jar";
    ASSERT_TRUE(QFile::copy(ibp, kept));
    commands.clear();
    QString innerJar, innerJad, unpacked;
    ASSERT_EQ(0, J2ME_VEXU_ExtractIBPJar(kept, innerJar, innerJad, unpacked));
    // The hook writes to the local list, so it must not stay set once this function has returned.
    J2ME_VEXU_SetFaultHook(nullptr);
    // Here the odd path itself reaches the tool, unquoted and unescaped. The archive is listed
    // first and unpacked second, so its names can be judged before anything is written.
    EXPECT_EQ(commands, QStringList({tool + " -tf " + kept, tool + " -xvf " + kept}));
    EXPECT_EQ(innerJar, unpacked + "/Game.jar");
    EXPECT_EQ(PhoneTree::readFile(innerJar), CONTENT);
    EXPECT_EQ(PhoneTree::readFile(innerJad), jadText("Game"));
    EXPECT_FALSE(QFileInfo::exists(unpacked + "/filelist"));
}

TEST(IbpJar, WithoutJadIsAPlainCopyNamedAfterTheJar)
{
    PhoneTree tree;
    const QString jar = tree.path("/src/game.drm.jar");
    ASSERT_TRUE(PhoneTree::writeFile(jar, CONTENT));
    QString tmp, ibp;
    // This call takes the temporary directory before the archive path, the other way round from
    // J2ME_VEXU_ToIBPJar. Both are plain strings, so swapping them would still compile.
    ASSERT_EQ(0, J2ME_VEXU_CreateIBPJar(jar, QString(), tmp, ibp, ".jar", false));
    // There is no MIDlet-Name to go by, so the name comes from the source: game.drm.jar loses its
    // .drm part and keeps its lower case.
    EXPECT_EQ(tmp + "/ibp/game.jar", ibp);
    EXPECT_EQ(CONTENT, PhoneTree::readFile(ibp));
    EXPECT_FALSE(worldWritable(ibp));
    EXPECT_FALSE(QFileInfo::exists(tmp + "/MANIFEST.MF"));
}

TEST(IbpJar, FailuresLeaveNothingBehind)
{
    struct Case {
        const char* label;
        QByteArray jad;        // empty: no JAD file written
        bool writeJar;
        bool passJar;
    };
    // MIDlet-Name becomes a file name in the temporary directory, so a name that is a path or a
    // directory reference has to be refused. The remaining rows take away an input file or the
    // path to it.
    const Case cases[] = {
        {"no MIDlet-Name", "MIDlet-Version: 1.0\nMIDlet-Vendor: Acme\n", true, true},
        {"name with a slash", jadText("../evil"), true, true},
        {"name is ..", jadText(".."), true, true},
        {"name is .", jadText("."), true, true},
        {"missing JAR file", jadText("Game"), false, true},
        {"empty JAR path", jadText("Game"), true, false},
        {"missing JAD file", QByteArray(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PhoneTree tree;
        const QString jar = tree.path("/src/game.jar");
        const QString jad = tree.path("/src/game.jad");
        if (c.writeJar) {
            ASSERT_TRUE(PhoneTree::writeFile(jar, CONTENT));
        }
        if (!c.jad.isEmpty()) {
            ASSERT_TRUE(PhoneTree::writeFile(jad, c.jad));
        }
        QString ibp = "untouched", tmp = "untouched";
        EXPECT_EQ(-1, J2ME_VEXU_ToIBPJar(c.passJar ? jar : QString(), jad, ibp, tmp, false));
        // The outputs change on success only, so after a failure the caller has nothing to delete.
        EXPECT_EQ("untouched", ibp);
        EXPECT_EQ("untouched", tmp);
        EXPECT_EQ(QStringList(), tempDirs(tree));
        // From a directory below .vexutmp, "../evil" would put its JAD here. The list of
        // directories above would not show such a file.
        EXPECT_FALSE(QFileInfo::exists(tree.path("/tmp/.vexutmp/evil.jad")));
    }
}

TEST(IbpJar, BuildsTheIbpJarOfAnInstalledSuite)
{
    PhoneTree tree;
    InstalledSuite suite;
    ASSERT_TRUE(suite.install());
    ASSERT_TRUE(PhoneTree::writeFile(suite.home() + "/Files/Game.jar", CONTENT));
    // The suite's own name is Game and so are its files, but this descriptor says Chess. The names
    // expected below therefore prove that the descriptor decides.
    ASSERT_TRUE(PhoneTree::writeFile(suite.home() + "/Files/Game.jad", jadText("Chess")));

    QString ibp;
    ASSERT_EQ(0, J2ME_VEXU_ToIBPJar(suite.id, ibp));
    // This overload does not return the temporary directory, so only the end of the path can be
    // compared.
    EXPECT_TRUE(ibp.endsWith("/ibp/Chess.jar")) << qPrintable(ibp);
    const QList<Entry> got = entries(ibp);
    ASSERT_EQ(3, got.size());
    EXPECT_EQ("Chess.jar", got[1].name);
    EXPECT_EQ(CONTENT, got[1].data);
    EXPECT_EQ(jadText("Chess"), got[2].data);
    EXPECT_TRUE(got[0].data.endsWith("Qelo-OTA-Save: 0\n\n"));
}

TEST(IbpJar, RefusesSuiteIdsOutOfRangeOrUnknown)
{
    PhoneTree tree;
    struct Case {
        int id;
        const char* line;
    };
    // The two messages tell the stages apart: -1 and 100000 fail the range check, while 0 and
    // 99999 pass it and fail at the registry lookup.
    const Case cases[] = {
        {-1, "Wrong Suite ID: -1 , 0 < suiteID < 99999"},
        {100000, "Wrong Suite ID: 100000 , 0 < suiteID < 99999"},
        {0, "Get Registry for suiteID: 0 Failed"},
        {99999, "Get Registry for suiteID: 99999 Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new capture for each case keeps a line logged by an earlier one from satisfying the
        // check.
        LogCapture log;
        QString ibp = "untouched";
        EXPECT_EQ(-1, J2ME_VEXU_ToIBPJar(c.id, ibp));
        EXPECT_EQ("untouched", ibp);
        EXPECT_TRUE(log.contains(c.line)) << log.text().constData();
    }
    EXPECT_EQ(QStringList(), tempDirs(tree));
}

TEST(TempDir, FreshPrivateDirectoriesUnderAParentOfOurOwn)
{
    PhoneTree tree;
    QString a, b;
    ASSERT_EQ(0, J2ME_VEXU_MakeTempDir(a));
    ASSERT_EQ(0, J2ME_VEXU_MakeTempDir(b));
    EXPECT_NE(a, b);
    struct stat st {};
    ASSERT_EQ(0, stat(QFile::encodeName(tree.path("/tmp/.vexutmp")).constData(), &st));
    // The mask covers the set-id and sticky bits too, so the mode must be exactly 0700 and nothing
    // besides.
    EXPECT_EQ(0700u, st.st_mode & 07777);
    ASSERT_EQ(0, stat(QFile::encodeName(a).constData(), &st));
    EXPECT_EQ(0700u, st.st_mode & 07777);
    EXPECT_EQ(tree.path("/tmp/.vexutmp"), QFileInfo(a).path());
}

TEST(TempDir, RefusesAPlantedParent)
{
    struct Case {
        const char* label;
        bool link;
        bool foreignOwner;
        bool plainFile;
    };
    // The row with another owner has to stay last, because it may skip the test, and that would
    // drop any rows after it.
    const Case cases[] = {
        {"link to another directory", true, false, false},
        {"a plain file", false, false, true},
        {"another user's directory", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PhoneTree tree;
        const QString parent = tree.path("/tmp/.vexutmp");
        const QString elsewhere = tree.path("/elsewhere");
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        if (c.link) {
            ASSERT_TRUE(QFile::link(elsewhere, parent));
        } else if (c.plainFile) {
            ASSERT_TRUE(PhoneTree::writeFile(parent, "x"));
        } else {
            ASSERT_TRUE(QDir().mkpath(parent));
            // Giving a directory away normally needs root, so an ordinary user skips this row. The
            // group argument of -1 leaves the group unchanged.
            if (chown(QFile::encodeName(parent).constData(), geteuid() + 1, static_cast<gid_t>(-1)) != 0)
                GTEST_SKIP() << "cannot give the directory to another user";
        }
        QString dir = "untouched";
        EXPECT_EQ(-2, J2ME_VEXU_MakeTempDir(dir));
        EXPECT_EQ("untouched", dir);
        // For the link this shows that no directory was created at its target before the refusal.
        EXPECT_EQ(QStringList(), QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
    }
}
