// The JAR that a descriptor names: its file name in MIDlet-Jar-URL, the file
// beside a JAD on the phone, and the MIDlet classes listed by a JAR.
#include "PreviewFixture.h"

#include "preview/J2ME_VEXU_JadJar.h"
#include "suite/J2ME_VEXU_JarReader.h"

#include "ZipWriter.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>

namespace {

struct NameRow {
    const char* url;
    VEXU_JAR_NAME_T result;
    const char* name;
};

TEST(JarNameFromUrl, TakesTheNameFromTheLastSeparatorThroughTheExtension)
{
    // A .jar counts before a .dcf: dir/App.jar.dcf gives App.jar, and a.jar/x.dcf fails because
    // its .jar lies before the last slash, though x.dcf would fit. An extension right behind a
    // separator, or at the very start, leaves no name and fails the same way.
    const NameRow rows[] = {
        {"dir/Game.JAR?id=3", VEXU_JAR_NAME_FOUND, "Game.JAR"},
        {"Game.jar", VEXU_JAR_NAME_FOUND, "Game.jar"},
        {"C:\\apps\\Game.jar", VEXU_JAR_NAME_FOUND, "Game.jar"},
        {"http://host/a/b/Game.dcf", VEXU_JAR_NAME_FOUND, "Game.dcf"},
        {"dir/App.jar.dcf", VEXU_JAR_NAME_FOUND, "App.jar"},
        {"get?file=7", VEXU_JAR_NAME_NO_EXTENSION, ""},
        {"a.jar/x.dcf", VEXU_JAR_NAME_BEFORE_SEPARATOR, ""},
        {"dir/.jar", VEXU_JAR_NAME_BEFORE_SEPARATOR, ""},
        {".jar", VEXU_JAR_NAME_BEFORE_SEPARATOR, ""},
        {"x.jar", VEXU_JAR_NAME_FOUND, "x.jar"},
    };
    for (const NameRow& row : rows) {
        SCOPED_TRACE(row.url);
        QString name = QStringLiteral("untouched");
        EXPECT_EQ(J2ME_VEXU_JarNameFromUrl(QString::fromLatin1(row.url), name), row.result);
        EXPECT_EQ(name, row.result == VEXU_JAR_NAME_FOUND ? QString::fromLatin1(row.name) : QStringLiteral("untouched"));
    }
}

using CheckIBPJADTest = PreviewTest;

TEST_F(CheckIBPJADTest, FindsTheRegularFileBesideTheJadIgnoringCase)
{
    const QString jad = writeJad(jadWith({{"MIDlet-Jar-URL", "http://host/Game.JAR"}}));
    // A directory of the wanted name comes first in no particular order; it
    // must be skipped whatever the listing order.
    ASSERT_TRUE(QDir().mkpath(phoneDir() + "/GAME.jar"));
    ASSERT_TRUE(PhoneTree::writeFile(phoneDir() + "/game.jar", "PK"));
    QString jarPath = QStringLiteral("given");
    EXPECT_EQ(J2ME_VEXU_CheckIBPJAD(jad, jarPath), 1);
    EXPECT_EQ(jarPath, QFileInfo(phoneDir() + "/game.jar").absoluteFilePath());
}

TEST_F(CheckIBPJADTest, ARelativeJadPathSearchesItsAbsoluteDirectory)
{
    writeJad(jadWith({}));
    ASSERT_TRUE(PhoneTree::writeFile(phoneDir() + "/Game.jar", "PK"));
    const QString previous = QDir::currentPath();
    // The relative path below starts with downloads, so the working directory must be the parent
    // of the download directory.
    ASSERT_TRUE(QDir::setCurrent(phoneDir() + "/.."));
    QString jarPath;
    const int result = J2ME_VEXU_CheckIBPJAD(QStringLiteral("downloads/game.jad"), jarPath);
    // Put back before the checks, because the working directory belongs to the whole process and
    // would shift relative paths in later tests.
    QDir::setCurrent(previous);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(QFileInfo(jarPath).isAbsolute()) << qPrintable(jarPath);
    EXPECT_EQ(jarPath, QFileInfo(phoneDir() + "/Game.jar").absoluteFilePath());
}

TEST_F(CheckIBPJADTest, FailuresAndWhatTheyLeaveInTheOutput)
{
    // The output is emptied in the second row alone, where an extension lies before the separator;
    // the other failures leave it as given.
    struct Row {
        const char* what;
        QByteArray jarUrl;
        bool makeDirectoryOnly;  // only a directory of the wanted name
        bool otherDirectory;     // the JAR lies in another directory
        const char* jarPathAfter;
    } rows[] = {
        {"no extension", "get?file=7", false, false, "given"},
        {"extension before the separator", "a.jar/x.dcf", false, false, ""},
        {"only a directory of that name", "Game.jar", true, false, "given"},
        {"the JAR elsewhere", "Game.jar", false, true, "given"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row sets up a tree, then the download directory, then the JAD: a Game.jar left from
        // an earlier row would change what a later one finds.
        PhoneTree fresh;
        QDir().mkpath(phoneDir());
        const QString jad = writeJad(jadWith({{"MIDlet-Jar-URL", row.jarUrl}}));
        if (row.makeDirectoryOnly) {
            ASSERT_TRUE(QDir().mkpath(phoneDir() + "/Game.jar"));
        }
        if (row.otherDirectory) {
            // The search must stay in the directory of the JAD, so a fitting file next door does
            // not count.
            ASSERT_TRUE(PhoneTree::writeFile(phoneDir() + "/../elsewhere/Game.jar", "PK"));
        }
        QString jarPath = QStringLiteral("given");
        EXPECT_EQ(J2ME_VEXU_CheckIBPJAD(jad, jarPath), 0);
        EXPECT_EQ(jarPath, QString::fromLatin1(row.jarPathAfter));
    }
    QString jarPath = QStringLiteral("given");
    EXPECT_EQ(J2ME_VEXU_CheckIBPJAD(phoneDir() + "/missing.jad", jarPath), 0);
    EXPECT_EQ(jarPath, QStringLiteral("given"));
}

using GetClassFromJarTest = PreviewTest;

struct ClassRow {
    const char* what;
    QByteArray manifest;   // empty: no manifest entry
    bool isJar;
    const char* classes;   // null: null result
};

// Fills a valid manifest up to exactly size bytes. The first two lines take 41, the key 7 and the
// final newline 1, so 12000 gets 11951 letters p. Sizes under 49 cannot be met.
QByteArray paddedManifest(int size)
{
    QByteArray text = "Manifest-Version: 1.0\nMIDlet-1: A, , a.A\n";
    const QByteArray key = "X-Pad: ";
    text += key + QByteArray(size - text.size() - key.size() - 1, 'p') + "\n";
    return text;
}

TEST_F(GetClassFromJarTest, ListsTheMidletClassesAsText)
{
    // Empty text and null are different answers: no MIDlet, no manifest and a manifest of 12000
    // bytes give empty text, while a manifest that does not parse and a file that is no archive
    // give null. One of exactly J2ME_VEXU_MANIFEST_BUFFER_SIZE bytes is still read.
    const ClassRow rows[] = {
        {"two MIDlets", "Manifest-Version: 1.0\nMIDlet-1: A, , a.A\nMIDlet-2: B, /b.png, b.B\n", true, "a.A\nb.B\n"},
        {"no MIDlet", "Manifest-Version: 1.0\n", true, ""},
        {"no manifest", "", true, ""},
        {"a manifest at the buffer limit", paddedManifest(J2ME_VEXU_MANIFEST_BUFFER_SIZE), true, "a.A\n"},
        {"a manifest of 12000 bytes", paddedManifest(12000), true, ""},
        {"a manifest that does not parse", "Manifest-Version: 1.0\nno colon here\n", true, nullptr},
        {"no JAR at all", "", false, nullptr},
    };
    for (const ClassRow& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = phoneDir() + "/classes.jar";
        if (row.isJar) {
            ZipWriter zip;
            if (!row.manifest.isEmpty())
                zip.add("META-INF/MANIFEST.MF", row.manifest);
            // Gives the archive an entry even when the row has no manifest, so that it is a JAR
            // lacking one and not an empty archive.
            zip.add("a/A.class", QByteArray(16, 'c'));
            ASSERT_TRUE(zip.writeTo(path));
        } else {
            ASSERT_TRUE(PhoneTree::writeFile(path, "not an archive"));
        }
        char* classes = getClassFromJar(path);
        if (!row.classes) {
            EXPECT_EQ(classes, nullptr);
        } else {
            ASSERT_NE(classes, nullptr);
            EXPECT_STREQ(classes, row.classes);
        }
        // The caller owns the text and releases it with free, which accepts the null of the
        // failing rows.
        std::free(classes);
    }
}

}  // namespace
