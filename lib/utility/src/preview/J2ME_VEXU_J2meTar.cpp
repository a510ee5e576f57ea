/*
 * Checks and unpacks packages whose names end in ".j2me.tar" and finds the JAD and the content
 * file in an unpacked tree. Before anything is unpacked, tar lists the package twice, once for the
 * names and once for the kinds, and J2ME_VEXU_JudgeListing reads the two lists side by side.
 * J2ME_VEXU_ConfirmFileType accepts only the verdict 1, while J2ME_VEXU_Extract_J2meTar also goes
 * on with 0 and leaves the choice to J2ME_VEXU_PickUpJadAndJar. The escape test and the pick-up
 * serve the unpacking of IBP JARs as well.
 */
#include "preview/J2ME_VEXU_J2meTar.h"

#include "preview/J2ME_VEXU_TempDir.h"

#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Process.h"
#include "platform/J2ME_VEXU_Results.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

const char* const PACKAGE_SUFFIX = ".j2me.tar";

bool hasPackageName(const QString& path)
{
    // The suffix is nine characters long, so the count and PACKAGE_SUFFIX must change together.
    // "Game.J2ME.TAR" passes too.
    return path.right(9).toLower() == QLatin1String(PACKAGE_SUFFIX);
}

// A listing's bytes; false when it is missing, empty or unreadable (logged
// as such).
bool readListing(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    // An archive without members gives an empty listing, so it ends here and keeps the verdict -1.
    if (!file.exists() || file.size() == 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Temporary list %s doesn't exist!\n", qPrintable(path));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to read!\n", qPrintable(path));
        return false;
    }
    bytes = file.readAll();
    return true;
}

// Lists the package through files in `dir`, removes them and judges the
// listing (J2ME_VEXU_JudgeListing); -1 also when tar cannot be run or fails
// (not a tar archive) or a listing is missing.
int judgePackage(const QString& path, const QString& dir)
{
    const QString names = dir + "/filelist";
    const QString kinds = dir + "/kindlist";
    // The escape style writes a line break inside a name as "\n", so each member stays on one line
    // and the two listings can be paired by line number.
    const QStringList list{QStringLiteral("tar"), QStringLiteral("--quoting-style=escape"), QStringLiteral("-tf"), path};
    const QStringList verbose{QStringLiteral("tar"), QStringLiteral("--quoting-style=escape"), QStringLiteral("-tvf"),
                              path};
    J2ME_VEXU_ChildSetup intoNames;
    intoNames.outputFile = names;
    intoNames.dropErrors = true;
    J2ME_VEXU_ChildSetup intoKinds = intoNames;
    intoKinds.outputFile = kinds;
    int verdict = -1;
    QByteArray nameBytes, kindBytes;
    // The verdict stays -1 unless both runs succeed and both listings can be read.
    if (J2ME_VEXU_StatusSystem(list, intoNames) != 0 || J2ME_VEXU_StatusSystem(verbose, intoKinds) != 0)
        VEXU_LOG(VEXU_LOG_ERROR, " Error in extracting process: %s\n", J2ME_VEXU_CommandText(list).constData());
    else if (readListing(names, nameBytes) && readListing(kinds, kindBytes))
        verdict = J2ME_VEXU_JudgeListing(nameBytes, kindBytes);
    QFile::remove(names);
    QFile::remove(kinds);
    return verdict;
}

QList<QByteArray> listingLines(const QByteArray& listing)
{
    // The final line break leaves an empty last piece: "a\nb\n" splits into three. Only that one
    // is dropped; an empty line further up stays, so that the pairing of the two listings is not
    // shifted.
    QList<QByteArray> lines = listing.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

int static_FindJadOrJar(const QString& dir, const QString& pattern, QString& path)
{
    QStringList found;
    findFilesRecursive(dir, pattern, found);
    VEXU_LOG(VEXU_LOG_DBG, "pattern %s: %d found\n", qPrintable(pattern), static_cast<int>(found.size()));
    // No match and several matches fail alike, and path is then left as it was.
    if (found.size() != 1)
        return J2ME_VEXU_ERR_FAILED;
    path = found.first();
    return 0;
}

}  // namespace

// Returns 1 for exactly one content file, one JAD and no other files, 0 for any other mix, and -1
// when the listings do not pair up or a member is refused.
int J2ME_VEXU_JudgeListing(const QByteArray& names, const QByteArray& kinds)
{
    const QList<QByteArray> nameLines = listingLines(names);
    const QList<QByteArray> kindLines = listingLines(kinds);
    if (nameLines.isEmpty() || nameLines.size() != kindLines.size()) {
        VEXU_LOG(VEXU_LOG_ERROR, "Package listings do not agree\n");
        return -1;
    }
    int jars = 0, jads = 0, others = 0;
    for (qsizetype i = 0; i < nameLines.size(); ++i) {
        // The kind is the first character of the verbose line: '-' a file,
        // 'd' a directory; 'l' and 'h' links, 'c', 'b' and 'p' devices and
        // fifos, and tar's own letters for the rest. The name is tested as
        // listed and as stripped, so that blanks hide no escape.
        const QByteArray& raw = nameLines[i];
        // An empty verbose line becomes "?", which is neither a file nor a directory and so
        // refuses the package.
        const char kind = kindLines[i].isEmpty() ? '?' : kindLines[i].at(0);
        const QByteArray name = raw.trimmed();
        if ((kind != '-' && kind != 'd') || J2ME_VEXU_MemberEscapes(raw) || J2ME_VEXU_MemberEscapes(name)) {
            VEXU_LOG(VEXU_LOG_ERROR, "Refusing package member %s (%c)\n", raw.constData(), kind);
            return -1;
        }
        if (name.isEmpty())
            continue;
        // For example "app/", "app/a.jar" and "app/a.jad" give one JAR, one JAD and no others, so
        // the verdict is 1. A "readme.txt" beside them raises others to 1 and the verdict drops to
        // 0; the directory "app/" does not count.
        const QByteArray tail = name.right(4).toLower();
        if (tail == ".jar" || tail == ".dcf")
            ++jars;
        else if (tail == ".jad")
            ++jads;
        else if (kind != 'd')
            ++others;
    }
    VEXU_LOG(VEXU_LOG_DBG, "jar num = %d, jad num = %d\n", jars, jads);
    return jars == 1 && jads == 1 && others == 0 ? 1 : 0;
}

// True for an absolute name or one with ".." as a whole path component: "a/../b" escapes, "a..b/c"
// does not.
bool J2ME_VEXU_MemberEscapes(const QByteArray& name)
{
    if (name.startsWith('/'))
        return true;
    for (const QByteArray& part : name.split('/')) {
        if (part == "..")
            return true;
    }
    return false;
}

// Adds to found without clearing it, as the recursion needs, so the first caller passes an empty
// list. The files of a directory come before those of its subdirectories, and hidden entries are
// included. QDir matches the pattern without regard to case, so "*.jar" also finds "A.JAR".
void findFilesRecursive(const QString& dir, const QString& pattern, QStringList& found)
{
    const QString d = dir.endsWith('/') ? dir : dir + "/";
    const QDir here(d);
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    for (const QString& name :
         here.entryList(QStringList(pattern), QDir::Files | QDir::Hidden | QDir::NoSymLinks, order))
        found.append(d + name);
    // Links are passed over: a package may hold one that points back up its
    // own tree.
    for (const QString& name :
         here.entryList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, order))
        findFilesRecursive(d + name + "/", pattern, found);
}

int J2ME_VEXU_PickUpJadAndJar(const QString& dir, QString& jadPath, QString& jarPath)
{
    // The result is ignored on purpose of the return value, which speaks for the content file
    // alone: without a single JAD, jadPath stays as passed.
    static_FindJadOrJar(dir, QStringLiteral("*.jad"), jadPath);
    jarPath.clear();
    int result = J2ME_VEXU_ERR_FAILED;
    // The narrower pattern must come first, because "*.jar" matches "*.drm.jar" files too. With
    // "a.drm.jar" and "b.jar" the first pattern finds one file and wins, where "*.jar" would find
    // two and fail.
    for (const char* pattern : {"*.drm.jar", "*.jar", "*.dcf"}) {
        result = static_FindJadOrJar(dir, QLatin1String(pattern), jarPath);
        if (result == 0)
            break;
    }
    if (result == 0)
        VEXU_LOG(VEXU_LOG_DBG, "JAD %s, content %s\n", qPrintable(jadPath), qPrintable(jarPath));
    else
        VEXU_LOG(VEXU_LOG_ERROR, "\n%s() Error, returns %d\n", "J2ME_VEXU_PickUpJadAndJar", result);
    return result;
}

int J2ME_VEXU_ConfirmFileType(const QString& path)
{
    if (!hasPackageName(path)) {
        VEXU_LOG(VEXU_LOG_ERROR, "%s is not a .j2me.tar file!\n", qPrintable(path));
        return 0;
    }
    if (!QFileInfo(path).isFile()) {
        VEXU_LOG(VEXU_LOG_ERROR, "*.j2me.tar file %s doesn't exist!\n", qPrintable(path));
        return 0;
    }
    QString tmp;
    if (J2ME_VEXU_MakeTempDir(tmp) != 0)
        return 0;
    const int verdict = judgePackage(QFileInfo(path).absoluteFilePath(), tmp);
    // The directory was needed only for the two listings, so it goes whatever the verdict.
    J2ME_VEXU_RmRf(tmp);
    return verdict == 1 ? 1 : 0;
}

int J2ME_VEXU_Extract_J2meTar(const QString& tarPath, QString& jarPath, QString& jadPath, QString& tempDir)
{
    // Cleared first, so that no path from an earlier call survives a failure; the pick-up itself
    // leaves jadPath alone when it finds no single JAD.
    jadPath.clear();
    jarPath.clear();
    if (!hasPackageName(tarPath)) {
        VEXU_LOG(VEXU_LOG_ERROR, "%s is not a .j2me.tar file!\n", qPrintable(tarPath));
        return J2ME_VEXU_ERR_NO_SUITE;
    }
    if (!QFileInfo(tarPath).isFile()) {
        VEXU_LOG(VEXU_LOG_ERROR, "Tar file %s doesn't exist!\n", qPrintable(tarPath));
        return J2ME_VEXU_ERR_NO_SUITE;
    }
    QString tmp;
    if (J2ME_VEXU_MakeTempDir(tmp) != 0)
        return J2ME_VEXU_ERR_IO;
    tempDir = tmp;

    // The unpacking runs inside the temporary directory, where a relative path would no longer
    // lead to the package.
    const QString pkg = QFileInfo(tarPath).absoluteFilePath();
    // Only a negative verdict stops here. A package with an extra file has the verdict 0 and is
    // still unpacked.
    if (judgePackage(pkg, tmp) < 0) {
        // Nothing of a refused package is unpacked, and nothing is left.
        J2ME_VEXU_RmRf(tmp);
        return J2ME_VEXU_ERR_FAILED;
    }
    // Stored owners and modes are not ours to restore.
    const QStringList cmd{QStringLiteral("tar"), QStringLiteral("--no-same-owner"),
                          QStringLiteral("--no-same-permissions"), QStringLiteral("-xf"), pkg};
    J2ME_VEXU_ChildSetup inTmp;
    inTmp.workingDir = tmp;
    inTmp.dropOutput = true;
    inTmp.dropErrors = true;
    if (J2ME_VEXU_StatusSystem(cmd, inTmp) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, " Error in extracting process: %s\n", J2ME_VEXU_CommandText(cmd).constData());
        return J2ME_VEXU_ERR_FAILED;
    }
    return J2ME_VEXU_PickUpJadAndJar(tmp, jadPath, jarPath);
}
