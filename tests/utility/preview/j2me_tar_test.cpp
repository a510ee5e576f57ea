// .j2me.tar packages: the check, the unpacking with its pick-up order, and
// hostile packages refused before anything is unpacked.
#include "preview/J2ME_VEXU_J2meTar.h"

#include "PhoneTree.h"

#include "platform/J2ME_VEXU_Faults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Quotes a path for the shell that std::system starts. Each single quote inside closes the
// quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
QByteArray q(const QString& s)
{
    return "'" + QFile::encodeName(s).replace("'", "'\\''") + "'";
}

// Packs `members` of <root>/pkg, relative to it and each once, into
// <root>/p.j2me.tar.
QString packFrom(const PhoneTree& tree, const QStringList& members, const QByteArray& extraArgs = QByteArray())
{
    const QString tar = tree.path("/p.j2me.tar");
    // Without --no-recursion the member dir/ would bring its files along, and dir/game.jad, named
    // as well, would be stored twice. extraArgs goes in unquoted, as ready shell text.
    QByteArray cmd = "tar --no-recursion -cf " + q(tar) + " -C " + q(tree.path("/pkg")) + " " + extraArgs;
    for (const QString& m : members)
        cmd += " " + q(m);
    cmd += " 2>/dev/null";
    EXPECT_EQ(0, std::system(cmd.constData())) << cmd.constData();
    return tar;
}

// Makes <root>/pkg/<members> (a trailing "/" makes a directory; each file
// holds its own name) and packs them.
QString pack(const PhoneTree& tree, const QStringList& members)
{
    const QString src = tree.path("/pkg");
    QDir().mkpath(src);
    for (const QString& m : members) {
        if (m.endsWith('/'))
            QDir().mkpath(src + "/" + m);
        else
            PhoneTree::writeFile(src + "/" + m, m.toUtf8());
    }
    return packFrom(tree, members);
}

// Lists hidden entries too. A parent directory that does not exist gives an empty list as well, so
// an empty result means that nothing was left behind.
QStringList tempDirs(const PhoneTree& tree)
{
    return QDir(tree.path("/tmp/.vexutmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

}  // namespace

TEST(J2meTar, ChecksAndUnpacksWellFormedAndOddPackages)
{
    // check and unpack come from two separate calls, because a package can fail the check and
    // still be unpacked: the extra README gives 0 from both, a refusal first and then a success.
    struct Case {
        const char* label;
        QStringList members;
        int check;
        int unpack;
        const char* jad;  // relative to the temporary directory; "" none
        const char* jar;
    };
    // Two JADs give an empty JAD, though the unpacking succeeds. Beside two JARs the single c.dcf
    // is picked, and game.drm.jar goes before game.jar. A JAD without content gives -1 and is
    // still handed out.
    const Case cases[] = {
        {"one JAD, one JAR", {"game.jad", "game.jar"}, 1, 0, "game.jad", "game.jar"},
        {"in a subdirectory", {"dir/", "dir/game.jad", "dir/game.dcf"}, 1, 0, "dir/game.jad", "dir/game.dcf"},
        {"a directory member besides", {"game.jad", "game.jar", "docs/"}, 1, 0, "game.jad", "game.jar"},
        {"upper-case names", {"GAME.JAD", "GAME.JAR"}, 1, 0, "GAME.JAD", "GAME.JAR"},
        {"names with blanks", {"my game.jad", "my game.jar"}, 1, 0, "my game.jad", "my game.jar"},
        {"extra member", {"game.jad", "game.jar", "README"}, 0, 0, "game.jad", "game.jar"},
        {"two JADs", {"a.jad", "b.jad", "game.jar"}, 0, 0, "", "game.jar"},
        {"JAD without content", {"game.jad"}, 0, -1, "game.jad", ""},
        {"drm JAR beside JAR", {"game.jad", "game.drm.jar", "game.jar"}, 0, 0, "game.jad", "game.drm.jar"},
        {"two JARs, one dcf", {"game.jad", "a.jar", "b.jar", "c.dcf"}, 0, 0, "game.jad", "c.dcf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PhoneTree tree;
        const QString tar = pack(tree, c.members);
        EXPECT_EQ(c.check, J2ME_VEXU_ConfirmFileType(tar));
        EXPECT_EQ(QStringList(), tempDirs(tree));

        QString jar = "x", jad = "x", tmp;
        EXPECT_EQ(c.unpack, J2ME_VEXU_Extract_J2meTar(tar, jar, jad, tmp));
        ASSERT_FALSE(tmp.isEmpty());
        EXPECT_EQ(QStringList(QFileInfo(tmp).fileName()), tempDirs(tree));
        EXPECT_EQ(QString(c.jad).isEmpty() ? QString() : tmp + "/" + c.jad, jad);
        EXPECT_EQ(QString(c.jar).isEmpty() ? QString() : tmp + "/" + c.jar, jar);
        if (!jar.isEmpty()) {
            // pack() wrote each member's own name into it, so the content proves that this path
            // holds the member it is named after.
            EXPECT_EQ(QByteArray(c.jar), PhoneTree::readFile(jar));
        }
        EXPECT_FALSE(QFileInfo::exists(tmp + "/filelist"));
        EXPECT_FALSE(QFileInfo::exists(tmp + "/kindlist"));
    }
}

// tar runs as a child with each word its own: the listings go to their files
// and the unpacking into the temporary directory by the spawn, not a shell.
TEST(J2meTar, TarGetsEachPathAsOneArgument)
{
    PhoneTree tree;
    const QString tar = pack(tree, {"game.jad", "game.jar"});
    // The quote, blanks, semicolon and $( ) all mean something to a shell, so a call that passed
    // this path on as unquoted shell text would not reach the file.
    const QString odd = tree.path("/it's $(touch x); a b.j2me.tar");
    ASSERT_TRUE(QFile::rename(tar, odd));
    QStringList commands;
    // The hook only records and returns false, and the unpacking still ends with 0. It holds the
    // list by reference, so it is taken out before the list goes away.
    J2ME_VEXU_SetFaultHook([&commands](J2ME_VEXU_FAULT_T kind, const QString& what) {
        if (kind == VEXU_FAULT_SHELL)
            commands << what;
        return false;
    });
    QString jar, jad, tmp;
    EXPECT_EQ(0, J2ME_VEXU_Extract_J2meTar(odd, jar, jad, tmp));
    J2ME_VEXU_SetFaultHook(nullptr);
    // Both listings come before the unpacking, so that the members can be judged before a file is
    // written. The path appears as it is, with no quotes added.
    EXPECT_EQ(commands, QStringList({"tar --quoting-style=escape -tf " + odd, "tar --quoting-style=escape -tvf " + odd,
                                     "tar --no-same-owner --no-same-permissions -xf " + odd}));
    EXPECT_EQ(jar, tmp + "/game.jar");
    EXPECT_EQ(PhoneTree::readFile(jad), "game.jad");
}

TEST(J2meTar, RefusesWrongNamesMissingFilesAndNonArchives)
{
    PhoneTree tree;
    PhoneTree::writeFile(tree.path("/game.tar"), "x");
    for (const QString& path : {tree.path("/game.tar"), tree.path("/none.j2me.tar")}) {
        SCOPED_TRACE(qPrintable(path));
        QString jar = "x", jad = "x", tmp = "untouched";
        EXPECT_EQ(0, J2ME_VEXU_ConfirmFileType(path));
        EXPECT_EQ(-4, J2ME_VEXU_Extract_J2meTar(path, jar, jad, tmp));
        EXPECT_EQ("untouched", tmp);
        EXPECT_TRUE(jar.isEmpty() && jad.isEmpty());
    }
    // The name test ignores case; tar refuses what is no archive, and the
    // refusal leaves no temporary directory.
    PhoneTree::writeFile(tree.path("/junk.J2ME.TAR"), "not a tar archive");
    EXPECT_EQ(0, J2ME_VEXU_ConfirmFileType(tree.path("/junk.J2ME.TAR")));
    QString jar, jad, tmp;
    EXPECT_EQ(-1, J2ME_VEXU_Extract_J2meTar(tree.path("/junk.J2ME.TAR"), jar, jad, tmp));
    // Here tmp is filled although the directory it names is gone again, so after -1 a non-empty
    // tmp does not mean that a directory exists.
    EXPECT_FALSE(tmp.isEmpty());
    EXPECT_EQ(QStringList(), tempDirs(tree));
}

TEST(J2meTar, HostilePackagesAreRefusedBeforeUnpacking)
{
    enum Plant { None, SymLink, LinkedDir, HardLink, Fifo, Device };
    struct Case {
        const char* label;
        Plant plant;
        QStringList members;  // packed after game.jad and game.jar
        QByteArray args;
    };
    // -P makes tar keep a leading slash and a ../ prefix; without it the names would be stored
    // stripped and the first two cases would test harmless members.
    const Case cases[] = {
        {"absolute member", None, {"ABS"}, "-P"},
        {"dot-dot member", None, {"../outside/game2.jar"}, "-P"},
        {"symbolic link", SymLink, {"link"}, ""},
        {"file through a linked directory", LinkedDir, {"d", "d/game2.jar"}, ""},
        {"hard link", HardLink, {"hard.jar"}, ""},
        {"fifo", Fifo, {"fifo"}, ""},
        {"device", Device, {"dev"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PhoneTree tree;
        const QString src = tree.path("/pkg");
        const QString outside = tree.path("/outside");
        PhoneTree::writeFile(src + "/game.jad", "jad");
        PhoneTree::writeFile(src + "/game.jar", "jar");
        PhoneTree::writeFile(outside + "/game2.jar", "planted");
        QStringList members = {"game.jad", "game.jar"};
        for (const QString& m : c.members)
            members << (m == "ABS" ? outside + "/game2.jar" : m);
        if (c.plant == SymLink) {
            ASSERT_TRUE(QFile::link(outside + "/game2.jar", src + "/link"));
        } else if (c.plant == LinkedDir) {
            // The link d is packed first and d/game2.jar after it, so unpacking them in turn would
            // write through the link into outside.
            ASSERT_TRUE(QFile::link(outside, src + "/d"));
        } else if (c.plant == HardLink) {
            // game.jar is packed before hard.jar, so tar meets the same inode a second time and
            // stores hard.jar as a link and not as a file.
            ASSERT_EQ(0, link(QFile::encodeName(src + "/game.jar").constData(),
                              QFile::encodeName(src + "/hard.jar").constData()));
        } else if (c.plant == Fifo) {
            ASSERT_EQ(0, mkfifo(QFile::encodeName(src + "/fifo").constData(), 0600));
        }
        if (c.plant == Device &&
            mknod(QFile::encodeName(src + "/dev").constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
            // Making a device needs a privilege that the test may lack.
            continue;
        }
        const QString tar = packFrom(tree, members, c.args);
        // Anything written out of place would bring the planted file back.
        ASSERT_TRUE(QFile::remove(outside + "/game2.jar"));

        EXPECT_EQ(0, J2ME_VEXU_ConfirmFileType(tar));
        QString jar = "x", jad = "x", tmp;
        EXPECT_EQ(-1, J2ME_VEXU_Extract_J2meTar(tar, jar, jad, tmp));
        EXPECT_TRUE(jar.isEmpty() && jad.isEmpty());
        EXPECT_EQ(QStringList(), tempDirs(tree));
        EXPECT_EQ(QStringList(), QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

TEST(J2meTar, APlantedTemporaryParentIsRefused)
{
    PhoneTree tree;
    const QString tar = pack(tree, {"game.jad", "game.jar"});
    const QString elsewhere = tree.path("/elsewhere");
    QDir().mkpath(elsewhere);
    // The package itself is well formed, so the refusal comes from this link alone, which stands
    // where the parent of the temporary directories would be.
    ASSERT_TRUE(QFile::link(elsewhere, tree.path("/tmp/.vexutmp")));

    EXPECT_EQ(0, J2ME_VEXU_ConfirmFileType(tar));
    QString jar, jad, tmp = "untouched";
    EXPECT_EQ(-2, J2ME_VEXU_Extract_J2meTar(tar, jar, jad, tmp));
    EXPECT_EQ("untouched", tmp);
    EXPECT_EQ(QStringList(), QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST(J2meTar, StoredOwnersAndModesAreNotRestored)
{
    // For another user the unpacked file would belong to that user, and the check for owner 0
    // below could not hold.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root would restore a stored owner";
    PhoneTree tree;
    PhoneTree::writeFile(tree.path("/pkg/game.jad"), "jad");
    PhoneTree::writeFile(tree.path("/pkg/game.jar"), "jar");
    const QByteArray jarBytes = QFile::encodeName(tree.path("/pkg/game.jar"));
    ASSERT_EQ(0, chown(jarBytes.constData(), 1234, 1234));
    // The mode is set after the owner because chown may clear the set-user-ID bit. 04777 carries
    // that bit and write permission for others, the two bits the last check wants gone.
    ASSERT_EQ(0, chmod(jarBytes.constData(), 04777));
    const QString tar = packFrom(tree, {"game.jad", "game.jar"});

    QString jar, jad, tmp;
    ASSERT_EQ(0, J2ME_VEXU_Extract_J2meTar(tar, jar, jad, tmp));
    struct stat st {};
    ASSERT_EQ(0, stat(QFile::encodeName(jar).constData(), &st));
    EXPECT_EQ(0u, st.st_uid);
    EXPECT_EQ(0, int(st.st_mode & (S_ISUID | S_IWOTH)));
}

TEST(J2meTar, FindsFilesOfADirectoryBeforeItsSubdirectoriesAndSkipsLinks)
{
    PhoneTree tree;
    const QString d = tree.path("/t");
    for (const char* f : {"b.jar", "A.jar", "sub/c.jar", "sub/deeper/d.jar", "a2/e.jar", "x.jad"})
        PhoneTree::writeFile(d + "/" + f, "x");
    // This link leads back to the top, so a search that followed it would list the same files
    // again and again.
    ASSERT_TRUE(QFile::link(d, d + "/sub/loop"));
    ASSERT_TRUE(QFile::link(d + "/b.jar", d + "/z.jar"));
    QStringList found = {"kept"};
    findFilesRecursive(d, "*.jar", found);
    // b.jar comes before a2/e.jar although a2 sorts first, because a directory's own files go
    // ahead of its subdirectories; the same rule puts sub/c.jar before sub/deeper/d.jar.
    EXPECT_EQ(QStringList({"kept", d + "/A.jar", d + "/b.jar", d + "/a2/e.jar", d + "/sub/c.jar",
                           d + "/sub/deeper/d.jar"}),
              found);

    // No single content file: the one JAD is still handed out.
    QString jad = "kept", jar = "x";
    // Five JARs and no dcf: none can be singled out, so the result is -1 and the old jar value is
    // cleared.
    EXPECT_EQ(-1, J2ME_VEXU_PickUpJadAndJar(d, jad, jar));
    EXPECT_EQ(d + "/x.jad", jad);
    EXPECT_TRUE(jar.isEmpty());
    // Two JADs leave the JAD as it was.
    PhoneTree::writeFile(d + "/sub/x2.jad", "x");
    PhoneTree::writeFile(d + "/a2/only.dcf", "x");
    jad = "kept";
    EXPECT_EQ(0, J2ME_VEXU_PickUpJadAndJar(d, jad, jar));
    // This function leaves the JAD as given, whereas J2ME_VEXU_Extract_J2meTar returned it empty
    // for two JADs; a caller that wants it empty must clear it beforehand.
    EXPECT_EQ("kept", jad);
    EXPECT_EQ(d + "/a2/only.dcf", jar);
}

TEST(J2meTar, ListingsThatHideWhatAMemberIs)
{
    // The two listings of one package are judged together: each name needs its line in kinds,
    // whose first character tells a plain file (-) from a link (l).
    struct Case {
        const char* label;
        QByteArray names;
        QByteArray kinds;
        int verdict;
    };
    // The third case is refused since the name is absolute once its leading blank is passed over;
    // a..jad and ..a.jar pass because neither has a path component of exactly two dots.
    const Case cases[] = {
        {"well formed", "a.jad\na.jar\n", "-rw a.jad\n-rw a.jar\n", 1},
        {"a blank name that is a link", "a.jad\na.jar\n \n", "-rw a.jad\n-rw a.jar\nlrwx  -> /\n", -1},
        {"blanks before an absolute name", "a.jad\n /a.jar\n", "-rw a.jad\n-rw  /a.jar\n", -1},
        {"more names than kinds", "a.jad\na.jar\nb.jar\n", "-rw a.jad\n-rw a.jar\n", -1},
        {"no kind at all", "a.jad\na.jar\n", "-rw a.jad\n\n", -1},
        {"nothing listed", "", "", -1},
        {"dot-dot inside a name is no component", "a..jad\n..a.jar\n", "-rw a..jad\n-rw ..a.jar\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.verdict, J2ME_VEXU_JudgeListing(c.names, c.kinds));
    }
}
