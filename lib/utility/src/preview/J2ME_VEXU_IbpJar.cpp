/*
 * Packs a suite's content file and its JAD into one JAR whose manifest names both, or just copies
 * the JAR when there is no JAD. Both J2ME_JAM_ToIBPJar and J2ME_VEXU_SuiteToIBPJar go through
 * J2ME_VEXU_CreateIBPJar, which runs the static builder and clears its temporary directory after a
 * failure. The builder puts the manifest and the copies at the top of that directory and the
 * result in its subdirectory "ibp". Paths pass through the builder as QStrings holding one UTF-8
 * byte per character, so the callers must decode the path they get back.
 */
#include "preview/J2ME_VEXU_IbpJar.h"

#include "preview/J2ME_VEXU_TempDir.h"

#include "platform/J2ME_VEXU_ByteText.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Process.h"
#include "store/J2ME_VEXU_RegistryQueries.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "VexuPlatform.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <sys/stat.h>

namespace {

const char* const ARCHIVE_TOOL = "/usr/SYSjava/fastjar";

// The built file is handed to other programs to read or send, never to change.
constexpr mode_t IBP_JAR_MODE = 0664;

constexpr int MAX_SUITE_ID = 99999;

// The name becomes a file name in the temporary directory and an entry name
// at the archive's root: it must name exactly one file there.
bool usableAsFileName(const QByteArray& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        // A line break would also split the manifest line the name is written into, and a null
        // byte would end the path early in the C file calls.
        if (c == '/' || c == '\0' || c == '\r' || c == '\n')
            return false;
    }
    return true;
}

// The file name without its directory, cut before its first ".".
QByteArray baseName(const QByteArray& path)
{
    // Without a "/" lastIndexOf gives -1, so mid(0) keeps the whole path. "/a/game.drm.jar" gives
    // "game"; "/a/.jar" gives an empty name, which the builder refuses.
    QByteArray base = path.mid(path.lastIndexOf('/') + 1);
    const int dot = base.indexOf('.');
    return dot < 0 ? base : base.left(dot);
}

bool exists(const QByteArray& path)
{
    struct stat st {};
    // lstat does not follow links, so a symbolic link at this path does not count as a built file,
    // and neither does a directory.
    return lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

QString J2ME_VEXU_ArchiveTool()
{
    return VexuPlatform::path(QLatin1String(ARCHIVE_TOOL));
}

QString J2ME_VEXU_SplitContentName(const QString& contentPath)
{
    return contentPath.endsWith(QLatin1String(".dcf")) ? QStringLiteral(".dcf") : QStringLiteral(".jar");
}

QByteArray J2ME_VEXU_IbpManifest(const QByteArray& name, const QString& ext, bool otaSaved)
{
    // The two file names must match the copies that the builder puts into the archive:
    // J2ME_VEXU_CheckIBPJAR later compares them with the ends of the unpacked paths. For the name
    // "Chess" and ".dcf" they are "Chess.jad" and "Chess.dcf". The empty line at the end closes
    // the manifest's main section.
    return "Distribution-Package: 1.0\n"
           "Distribution-Descriptor-Filename: " + name + ".jad\n"
           "Distribution-Content-Filename: " + name + ext.toLatin1() + "\n"
           "Qelo-OTA-Save: " + (otaSaved ? "1" : "0") + "\n\n";
}

// Sets tempDir as soon as the directory exists, so that the wrapper can remove it whichever later
// step fails. ibpPath is written just before each of the two successful returns.
static int createIbpJar(const QString& jarPath, const QString& jadPath, QString& tempDir, QString& ibpPath,
                           const QString& ext, bool otaSaved)
{
    // This gives back the original bytes only while no character is above U+00FF, so an ordinary
    // Unicode path has to be converted before it is passed in.
    const QByteArray jar = jarPath.toLatin1();
    const QByteArray jad = jadPath.toLatin1();

    QString tmpDir;
    if (J2ME_VEXU_MakeTempDir(tmpDir) != 0)
        return -1;
    tempDir = tmpDir;
    const QByteArray tmp = QFile::encodeName(tmpDir);
    const QByteArray outDir = tmp + "/ibp";
    if (mkdir(outDir.constData(), 0700) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't create tmp dir %s!\n", outDir.constData());
        return -1;
    }

    QByteArray name;
    if (!jad.isEmpty()) {
        J2ME_VEXU_SuiteProperties props;
        // The parser is given the decoded path, while the file calls below work on the raw bytes.
        if (props.parse(J2ME_VEXU_FromUtf8Bytes(jadPath)) != 0) {
            VEXU_LOG(VEXU_LOG_ERROR, "Error in parse JAD file %s\n", jad.constData());
            return -1;
        }
        // The name comes from the descriptor's text and may hold any character, so it must pass
        // usableAsFileName before a path is built from it.
        name = props.midletName.toUtf8();
        if (name.isEmpty()) {
            VEXU_LOG(VEXU_LOG_ERROR, "Error in get suiteName from JAD file  %s\n", jad.constData());
            return -1;
        }
    } else {
        name = baseName(jar);
    }
    if (name.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error : can not get the JAR name from  %s:%s\n", jad.constData(),
                 jar.constData());
        return -1;
    }
    if (!usableAsFileName(name)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error : the suite name %s cannot be a file name\n", name.constData());
        return -1;
    }
    // Reached with an empty JAR path only when a JAD was given: with both empty, baseName has
    // already produced an empty name and the test above has returned.
    if (jar.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "jarPath and jadPath are null \n");
        return -1;
    }
    const QByteArray contentName = name + ext.toLatin1();

    if (jad.isEmpty()) {
        // No descriptor, no wrapper: the JAR itself is what is handed on.
        const QByteArray copy = outDir + "/" + contentName;
        VEXU_LOG(VEXU_LOG_INFO, "cmd is copy %s %s\n", jar.constData(), copy.constData());
        if (J2ME_VEXU_CopyFile(jar.constData(), copy.constData()) != 0) {
            VEXU_LOG(VEXU_LOG_ERROR, "Error in fastjar %s\n", jar.constData());
            return -1;
        }
        // A failed chmod is only logged; the copy is complete and is still handed on.
        if (chmod(copy.constData(), IBP_JAR_MODE) != 0)
            VEXU_LOG(VEXU_LOG_ERROR, "Error: Can't change ibpJar %s mode to 0664!\n", copy.constData());
        ibpPath = QString::fromLatin1(copy);
        return 0;
    }

    const QByteArray manifestPath = tmp + "/MANIFEST.MF";
    const QByteArray contentCopy = tmp + "/" + contentName;
    const QByteArray jadCopy = tmp + "/" + name + ".jad";
    // The separate directory keeps the result apart from the content copy, which can have the same
    // file name: for "Chess" and ".jar" the content is <tmp>/Chess.jar and the result
    // <tmp>/ibp/Chess.jar.
    const QByteArray out = outDir + "/" + name + ".jar";

    QFile manifestFile(QFile::decodeName(manifestPath));
    // NewOnly makes the open fail if the file is already there, so nothing existing is
    // overwritten.
    if (!manifestFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to write!\n", manifestPath.constData());
        return -1;
    }
    const QByteArray manifest = J2ME_VEXU_IbpManifest(name, ext, otaSaved);
    VEXU_LOG(VEXU_LOG_INFO, "MANIFEST content %s\n", manifest.constData());
    // The size test catches a short write. The flush brings out errors of buffered data, such as a
    // full disk, while they can still be seen, since close() returns nothing.
    const bool written = manifestFile.write(manifest) == manifest.size() && manifestFile.flush();
    manifestFile.close();
    if (!written) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to write!\n", manifestPath.constData());
        return -1;
    }

    if (J2ME_VEXU_CopyFile(jar.constData(), contentCopy.constData()) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error in cmd copy %s %s\n", jar.constData(), contentCopy.constData());
        return -1;
    }
    if (J2ME_VEXU_CopyFile(jad.constData(), jadCopy.constData()) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error in cmd  copy %s %s\n", jad.constData(), jadCopy.constData());
        return -1;
    }

    // "--" ends the options, so a member name that begins with "-" stays a name.
    const QString dir = QFile::decodeName(tmp);
    // The output file and the manifest follow in the order of the letters "f" and "m", and "0"
    // stores the members uncompressed. Each "-C" makes the tool take the next member from the
    // temporary directory, so both are entered by bare name at the archive's root.
    const QStringList cmd{J2ME_VEXU_ArchiveTool(),
                          QStringLiteral("-cvfm0"),
                          QFile::decodeName(out),
                          QFile::decodeName(manifestPath),
                          QStringLiteral("--"),
                          QStringLiteral("-C"),
                          dir,
                          QFile::decodeName(contentName),
                          QStringLiteral("-C"),
                          dir,
                          QFile::decodeName(name + ".jad")};
    J2ME_VEXU_ChildSetup quiet;
    quiet.dropOutput = true;
    const QByteArray text = J2ME_VEXU_CommandText(cmd);
    VEXU_LOG(VEXU_LOG_INFO, "cmd is %s\n", text.constData());
    const int status = J2ME_VEXU_StatusSystem(cmd, quiet);

    // The inputs are removed whether or not the tool succeeded, so after a good build just the
    // result is left under the directory.
    QFile::remove(QFile::decodeName(contentCopy));
    QFile::remove(QFile::decodeName(jadCopy));
    QFile::remove(QFile::decodeName(manifestPath));

    // An exit status of 0 is not enough: the output must also be there as a regular file before
    // its path is handed out.
    if (status != 0 || !exists(out)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error in fastjar %s\n", text.constData());
        QFile::remove(QFile::decodeName(out));
        return -1;
    }
    if (chmod(out.constData(), IBP_JAR_MODE) != 0)
        VEXU_LOG(VEXU_LOG_ERROR, "Error: Can't change ibpjar %s mode to 0664!\n", out.constData());
    ibpPath = QString::fromLatin1(out);
    return 0;
}

// A failed build takes its temporary directory with it: nobody else knows
// its name to remove it.
int J2ME_VEXU_CreateIBPJar(const QString& jarPath, const QString& jadPath, QString& tempDir, QString& ibpPath,
                           const QString& ext, bool otaSaved)
{
    QString tmp;
    if (createIbpJar(jarPath, jadPath, tmp, ibpPath, ext, otaSaved) != 0) {
        J2ME_VEXU_RmRf(tmp);
        return -1;
    }
    tempDir = tmp;
    return 0;
}

int J2ME_JAM_ToIBPJar(const QString& jarPath, const QString& jadPath, QString& ibpPath, QString& tempDir,
                      bool otaSaved)
{
    VEXU_LOG(VEXU_LOG_INFO, "Enter  J2ME_JAM_ToIBPJar\n");
    const QByteArray jar = jarPath.toUtf8();
    const QByteArray jad = jadPath.toUtf8();
    QString tmp, built;
    // Each UTF-8 byte becomes one character here, the form the builder expects: "é" goes in as the
    // two characters 0xC3 and 0xA9. The extension is taken from the unconverted path.
    if (J2ME_VEXU_CreateIBPJar(QString::fromLatin1(jar), QString::fromLatin1(jad), tmp, built,
                               J2ME_VEXU_SplitContentName(jarPath), otaSaved) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Create IBP JAR ERROR:jarPath= %s, jadPath=%s \n", jar.constData(),
                 jad.constData());
        return -1;
    }
    QByteArray result = built.toLatin1();
    VEXU_LOG(VEXU_LOG_INFO, "transFile is %s\n", result.constData());
    // The builder names its file after the suite; here it gets the JAR's base name and moves from
    // "ibp" up into the temporary directory itself. It stays inside that directory, so removing
    // tempDir still removes it.
    if (otaSaved) {
        const QByteArray renamed = QFile::encodeName(tmp) + "/" + baseName(jar) + ".jar";
        VEXU_LOG(VEXU_LOG_INFO, "cmd is rename %s %s\n", result.constData(), renamed.constData());
        if (std::rename(result.constData(), renamed.constData()) != 0) {
            VEXU_LOG(VEXU_LOG_ERROR, "Error in cmd rename %s %s\n", result.constData(), renamed.constData());
            J2ME_VEXU_RmRf(tmp);
            return -1;
        }
        result = renamed;
    }
    // The bytes are decoded as UTF-8 here, so the caller gets an ordinary path again and not the
    // builder's form.
    ibpPath = QString::fromUtf8(result);
    tempDir = tmp;
    VEXU_LOG(VEXU_LOG_INFO, "return IBP jar file(UCS2)  is %s\n", qPrintable(ibpPath));
    VEXU_LOG(VEXU_LOG_INFO, "return IBP jar file(UTF8)  is %s\n", result.constData());
    return 0;
}

int J2ME_VEXU_SuiteToIBPJar(int suiteId, QString& ibpPath)
{
    // The cast turns a negative id into a very large number, so one comparison refuses both ends:
    // -1 becomes 4294967295 with a 32-bit int, while 0 to 99999 pass.
    if (static_cast<unsigned int>(suiteId) > static_cast<unsigned int>(MAX_SUITE_ID)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Wrong Suite ID: %d , %d < suiteID < %d\n", suiteId, 0, MAX_SUITE_ID);
        return -1;
    }
    QString jar, jad;
    int heapSize = 0;
    if (J2ME_VEXU_GetSimpleRegistry(suiteId, jar, jad, heapSize) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Get Registry for suiteID: %d Failed\n", suiteId);
        return -1;
    }
    QString tmp, built;
    // The registry's paths are passed on as they are; only the test for ".dcf" uses a decoded one.
    // A suite registered without a JAD path gives the plain copy.
    if (J2ME_VEXU_CreateIBPJar(jar, jad, tmp, built, J2ME_VEXU_SplitContentName(J2ME_VEXU_FromUtf8Bytes(jar)),
                               false) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Create IBP JAR ERROR:jarPath= %s, jadPath=%s\n", qPrintable(jar),
                 qPrintable(jad));
        return -1;
    }
    ibpPath = J2ME_VEXU_FromUtf8Bytes(built);
    return 0;
}
