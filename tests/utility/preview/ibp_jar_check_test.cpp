// Installing from a JAR that may be an IBP JAR: plain JARs pass untouched,
// IBP JARs are unpacked, checked against their manifest and previewed, and
// whatever fails leaves nothing unpacked behind.
#include "PreviewFixture.h"

#include "preview/J2ME_VEXU_IbpJar.h"
#include "preview/J2ME_VEXU_IbpJarCheck.h"

#include "platform/J2ME_VEXU_Process.h"

#include "ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char* const kInstallHeader = "Install Application";

// The explicit length is 4 signature bytes plus the 12 characters of " inner suite". The tests
// compare these bytes after unpacking and never open them as an archive.
const QByteArray CONTENT("PK\x03\x04 inner suite", 16);

// An empty version leaves the MIDlet-Version line out, which gives a descriptor that the preview
// refuses with 902.
QByteArray jadText(const QByteArray& version = "1.0")
{
    QByteArray text = "MIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Jar-URL: game.jar\n"
                      "MIDlet-Jar-Size: 1000\nMIDlet-1: Game, , game.Main\n";
    if (!version.isEmpty())
        text += "MIDlet-Version: " + version + "\n";
    return text;
}

// An empty argument leaves its attribute out, so a case can drop one attribute and keep the rest
// valid. The text ends with a blank line; padding has to go in before that last newline, or it
// would fall outside the main section.
QByteArray manifest(const QByteArray& package, const QByteArray& jad, const QByteArray& content,
                    const QByteArray& ota = "0")
{
    QByteArray text = "Manifest-Version: 1.0\n";
    if (!package.isEmpty())
        text += "Distribution-Package: " + package + "\n";
    if (!jad.isEmpty())
        text += "Distribution-Descriptor-Filename: " + jad + "\n";
    if (!content.isEmpty())
        text += "Distribution-Content-Filename: " + content + "\n";
    if (!ota.isEmpty())
        text += "Qelo-OTA-Save: " + ota + "\n";
    return text + "\n";
}

using Members = QList<QPair<QByteArray, QByteArray>>;

// Built from CONTENT and jadText during static initialization, so CONTENT has to stay defined
// above it in this file.
const Members GAME = {{"Game.jar", CONTENT}, {"Game.jad", jadText()}};

struct Outcome {
    int result;
    QString jar;
    QString jad;
    QString tmp;
    bool ota;
};

class IbpJarCheckTest : public PreviewTest {
protected:
    // Writes the manifest as the first entry and then the members in the order given. Names go in
    // as they are, including ones with ".." or a leading slash, which the failure cases rely on.
    QString writeIbp(const QByteArray& manifestText, const Members& members = GAME,
                     const QString& name = QStringLiteral("wrapped.jar"))
    {
        ZipWriter zip;
        zip.add("META-INF/MANIFEST.MF", manifestText, ZipWriter::Stored);
        for (const auto& m : members)
            zip.add(m.first, m.second, ZipWriter::Stored);
        const QString path = phoneDir() + "/" + name;
        EXPECT_TRUE(zip.writeTo(path));
        return path;
    }

    static Outcome check(const QString& path)
    {
        // The start values show which outputs the call wrote. The result -100 is not one the tests
        // expect, the two texts must survive when nothing is unpacked, and ota starts as true so
        // that a false afterwards proves it was set.
        Outcome out{-100, path, QStringLiteral("jad untouched"), QStringLiteral("tmp untouched"), true};
        out.result = J2ME_VEXU_CheckIBPJAR(path, out.jar, out.jad, out.tmp, out.ota);
        return out;
    }

    QStringList tempDirs() const
    {
        // Files and hidden entries are listed too, not just directories. A member "../Game.jad"
        // that escaped from its temporary directory would land here and be noticed. The list is
        // also empty when the parent directory was never created.
        return QDir(tree.path("/tmp/.vexutmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

}  // namespace

TEST_F(IbpJarCheckTest, PlainJarsAreLeftAsTheyAre)
{
    // A manifest of 10241 bytes is not read at all, so even a complete IBP
    // manifest so long counts as a plain JAR.
    QByteArray tooLong = manifest("1.0", "Game.jad", "Game.jar");
    // "X-Pad: " and its newline take 8 bytes, so the filler is 10241 minus the present size minus
    // 8. Inserting at size - 1 keeps the blank line last and the padding inside the main section.
    tooLong.insert(tooLong.size() - 1, "X-Pad: " + QByteArray(10241 - tooLong.size() - 8, 'a') + "\n");
    ASSERT_EQ(10241, tooLong.size());
    struct Case {
        const char* label;
        QByteArray manifest;
    };
    // The first six rows each spoil one attribute of an otherwise complete manifest, so a row that
    // fails points to the one condition that is no longer checked.
    const Case cases[] = {
        {"no Distribution-Package", manifest("", "Game.jad", "Game.jar")},
        {"package 1.1", manifest("1.1", "Game.jad", "Game.jar")},
        {"no descriptor name", manifest("1.0", "", "Game.jar")},
        {"descriptor is no .jad", manifest("1.0", "Game.txt", "Game.jar")},
        {"no content name", manifest("1.0", "Game.jad", "")},
        {"content is no .jar or .dcf", manifest("1.0", "Game.jad", "Game.zip")},
        {"manifest too long to read", tooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = writeIbp(c.manifest);
        ScriptedUser user;  // no dialog at all
        const Outcome out = check(path);
        EXPECT_EQ(0, out.result);
        EXPECT_EQ(path, out.jar);
        EXPECT_EQ("jad untouched", out.jad);
        EXPECT_EQ("tmp untouched", out.tmp);
        // The flag is cleared for a plain JAR as well, while the descriptor and temporary paths
        // are left alone.
        EXPECT_FALSE(out.ota);
        EXPECT_EQ(QStringList(), tempDirs());
    }
}

TEST_F(IbpJarCheckTest, AcceptedIbpJarsAreUnpackedForTheCaller)
{
    QByteArray exact = manifest("1.0", "Game.jad", "Game.jar");
    // The same padding as for the plain JARs but one byte shorter: 10240 is the longest manifest
    // that is still read, so the two tests together fix the limit from both sides.
    exact.insert(exact.size() - 1, "X-Pad: " + QByteArray(10240 - exact.size() - 8, 'a') + "\n");
    ASSERT_EQ(10240, exact.size());
    struct Case {
        const char* label;
        QByteArray manifest;
        Members members;
        const char* jar;  // relative to the temporary directory
        const char* jad;
        bool ota;
    };
    // The manifest's names need only match the end of a member's path: "me.jar" finds Game.jar,
    // and the caller gets the path of the member found. For the over-the-air flag just the exact
    // value "1" counts, so "true" and "yes" give false.
    const Case cases[] = {
        {"jar content", manifest("1.0", "Game.jad", "Game.jar"), GAME, "Game.jar", "Game.jad", false},
        {"saved over the air", manifest("1.0", "Game.jad", "Game.jar", "1"), GAME, "Game.jar", "Game.jad", true},
        {"ota true is not 1", manifest("1.0", "Game.jad", "Game.jar", "true"), GAME, "Game.jar", "Game.jad", false},
        {"ota yes is not 1", manifest("1.0", "Game.jad", "Game.jar", "yes"), GAME, "Game.jar", "Game.jad", false},
        {"dcf content", manifest("1.0", "Game.jad", "Game.dcf"), {{"Game.dcf", CONTENT}, {"Game.jad", jadText()}},
         "Game.dcf", "Game.jad", false},
        {"names as tails", manifest("1.0", "me.jad", "me.jar"), GAME, "Game.jar", "Game.jad", false},
        {"names with a directory", manifest("1.0", "d/Game.jad", "d/Game.jar"),
         {{"d/Game.jar", CONTENT}, {"d/Game.jad", jadText()}}, "d/Game.jar", "d/Game.jad", false},
        {"manifest of exactly 10240 bytes", exact, GAME, "Game.jar", "Game.jad", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = writeIbp(c.manifest, c.members);
        ScriptedUser user;
        user.answer(1, QString::fromLatin1(kInstallHeader));
        const Outcome out = check(path);
        ASSERT_EQ(1, out.result);
        // Exactly one directory may exist, the one handed back. On success it belongs to the
        // caller, who has to delete it.
        EXPECT_EQ(QStringList(QFileInfo(out.tmp).fileName()), tempDirs());
        EXPECT_EQ(out.tmp + "/" + c.jar, out.jar);
        EXPECT_EQ(out.tmp + "/" + c.jad, out.jad);
        EXPECT_EQ(CONTENT, PhoneTree::readFile(out.jar));
        EXPECT_EQ(jadText(), PhoneTree::readFile(out.jad));
        EXPECT_EQ(c.ota, out.ota);
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_FALSE(QFileInfo::exists(out.tmp + "/filelist"));
        // Deleting the directory is part of the test's own order: the next case again expects to
        // find a single one.
        ASSERT_EQ(0, J2ME_VEXU_RmRf(out.tmp));
    }
}

TEST_F(IbpJarCheckTest, ReadsWhatTheBuilderWrites)
{
    // The builder puts its result in different places for the two values, so both have to be
    // readable. The sources are named game.*, but the members come out as Game.* after the
    // descriptor's MIDlet-Name.
    for (const bool ota : {false, true}) {
        SCOPED_TRACE(ota ? "over the air" : "local");
        const QString src = tree.path("/src");
        ASSERT_TRUE(PhoneTree::writeFile(src + "/game.jar", CONTENT));
        ASSERT_TRUE(PhoneTree::writeFile(src + "/game.jad", jadText()));
        QString ibp, buildDir;
        ASSERT_EQ(0, J2ME_JAM_ToIBPJar(src + "/game.jar", src + "/game.jad", ibp, buildDir, ota));

        ScriptedUser user;
        user.answer(1, QString::fromLatin1(kInstallHeader));
        const Outcome out = check(ibp);
        ASSERT_EQ(1, out.result);
        EXPECT_EQ(out.tmp + "/Game.jar", out.jar);
        EXPECT_EQ(out.tmp + "/Game.jad", out.jad);
        EXPECT_EQ(CONTENT, PhoneTree::readFile(out.jar));
        EXPECT_EQ(ota, out.ota);
        // Building and checking use a temporary directory each, and both are left to the caller.
        ASSERT_EQ(0, J2ME_VEXU_RmRf(out.tmp));
        ASSERT_EQ(0, J2ME_VEXU_RmRf(buildDir));
    }
}

TEST_F(IbpJarCheckTest, FailuresLeaveNothingUnpacked)
{
    const QByteArray ibp = manifest("1.0", "Game.jad", "Game.jar");
    // Central directory and local header disagree: the listing sees a
    // harmless name, the unpacking the local header's escape.
    QByteArray mismatched;
    {
        ZipWriter zip;
        zip.add("META-INF/MANIFEST.MF", ibp, ZipWriter::Stored);
        zip.add("Game.jar", CONTENT, ZipWriter::Stored);
        zip.add("xxxxxxxx.jad", jadText(), ZipWriter::Stored);
        mismatched = zip.bytes();
        // Local headers come before the central directory, so the first match is the local one and
        // the listing's name stays as it was. Both names have 12 characters, which keeps the
        // offsets and name lengths valid. From a directory two levels below /tmp, the new name
        // leads to /tmp/up.jad.
        const int local = mismatched.indexOf("xxxxxxxx.jad");
        mismatched.replace(local, 12, "../../up.jad");
    }
    struct Case {
        const char* label;
        QByteArray manifest;
        Members members;
        const char* file;
        int result;
    };
    // A result of -1 means that the archive was refused before any preview, and 902 that the
    // preview did not end in acceptance. The row with an empty manifest stands for the mismatched
    // archive prepared above.
    const Case cases[] = {
        {"two JADs", ibp, {{"Game.jar", CONTENT}, {"Game.jad", jadText()}, {"d/Other.jad", jadText()}},
         "wrapped.jar", -1},
        {"no content", ibp, {{"Game.jad", jadText()}}, "wrapped.jar", -1},
        {"no JAD", ibp, {{"Game.jar", CONTENT}}, "wrapped.jar", -1},
        {"content name differs", manifest("1.0", "Game.jad", "Other.jar"), GAME, "wrapped.jar", -1},
        {"JAD name differs by case", manifest("1.0", "game.jad", "Game.jar"), GAME, "wrapped.jar", -1},
        {"not named .jar", ibp, GAME, "wrapped.zip", -1},
        {"member with dot-dot", ibp, {{"Game.jar", CONTENT}, {"../Game.jad", jadText()}}, "wrapped.jar", -1},
        {"absolute member", ibp, {{"Game.jar", CONTENT}, {"/tmp/Game.jad", jadText()}}, "wrapped.jar", -1},
        {"local header escapes", QByteArray(), {}, "wrapped.jar", -1},
        // The manifest's names pass without case, the found names with it,
        // but the preview takes only a JAD named in lower case.
        {"upper-case JAD name", manifest("1.0", "Game.JAD", "Game.jar"),
         {{"Game.jar", CONTENT}, {"Game.JAD", jadText()}}, "wrapped.jar", 902},
        {"inner JAD refused by the preview", ibp, {{"Game.jar", CONTENT}, {"Game.jad", jadText("")}},
         "wrapped.jar", 902},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QString path;
        if (c.manifest.isEmpty()) {
            path = phoneDir() + "/" + c.file;
            ASSERT_TRUE(PhoneTree::writeFile(path, mismatched));
        } else {
            path = writeIbp(c.manifest, c.members, QString::fromLatin1(c.file));
        }
        const QByteArray before = PhoneTree::readFile(path);
        ScriptedUser user;
        // Rows with -1 get no scripted answer, since they must fail before a dialog is shown.
        if (c.result == 902)
            user.answer(1);  // the preview's notice of the refused descriptor
        const Outcome out = check(path);
        EXPECT_EQ(c.result, out.result);
        EXPECT_FALSE(out.ota);
        // The output paths are written on success only, so a caller still holds the path it came
        // with and has no temporary directory to remove.
        EXPECT_EQ(path, out.jar);
        EXPECT_EQ("jad untouched", out.jad);
        EXPECT_EQ("tmp untouched", out.tmp);
        EXPECT_EQ(QStringList(), tempDirs());
        EXPECT_EQ(before, PhoneTree::readFile(path));
        EXPECT_FALSE(QFileInfo::exists(tree.path("/tmp/up.jad")));
        EXPECT_FALSE(QFileInfo::exists(tree.path("/tmp/Game.jad")));
        QFile::remove(path);
    }
}

TEST_F(IbpJarCheckTest, DecliningThePreviewInstallsNothing)
{
    // The manifest asks for the over-the-air flag, yet the flag must read false afterwards: it is
    // passed on only when the user accepts.
    const QString path = writeIbp(manifest("1.0", "Game.jad", "Game.jar", "1"));
    ScriptedUser user;
    user.answer(0, QString::fromLatin1(kInstallHeader));
    const Outcome out = check(path);
    // Declining gives the same code as a descriptor that the preview refuses, so the caller cannot
    // tell the two apart by the result.
    EXPECT_EQ(902, out.result);
    EXPECT_FALSE(out.ota);
    EXPECT_EQ(QStringList(), tempDirs());
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(IbpJarCheckTest, UnpackingRefusesWrongNamesAndMissingFiles)
{
    const QString zip = writeIbp(manifest("1.0", "Game.jad", "Game.jar"), GAME, QStringLiteral("game.zip"));
    for (const QString& path : {zip, phoneDir() + "/missing.jar"}) {
        SCOPED_TRACE(qPrintable(path));
        QString jar = "x", jad = "x", tmp = "untouched";
        // Called directly, the unpacking reports -4 for a wrong suffix or a missing file. The same
        // wrong suffix comes out of J2ME_VEXU_CheckIBPJAR as -1, as the "not named .jar" case
        // shows.
        EXPECT_EQ(-4, J2ME_VEXU_ExtractIBPJar(path, jar, jad, tmp));
        EXPECT_EQ("untouched", tmp);
        EXPECT_EQ("x", jar);
    }
    // Something that is no archive at all is refused by the listing.
    PhoneTree::writeFile(phoneDir() + "/junk.JAR", "not an archive");
    QString jar, jad, tmp;
    // The result is -1 and not -4, so the upper-case suffix passes the name test and the failure
    // comes later. By then a temporary directory may exist, hence the look for leftovers.
    EXPECT_EQ(-1, J2ME_VEXU_ExtractIBPJar(phoneDir() + "/junk.JAR", jar, jad, tmp));
    EXPECT_EQ(QStringList(), tempDirs());
}
