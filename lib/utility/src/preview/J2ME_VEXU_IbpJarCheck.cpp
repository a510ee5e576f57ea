#include "preview/J2ME_VEXU_IbpJarCheck.h"

#include "preview/J2ME_VEXU_IbpJar.h"
#include "preview/J2ME_VEXU_J2meTar.h"
#include "preview/J2ME_VEXU_TempDir.h"
#include "preview/J2ME_VEXU_ViewJad.h"

#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Process.h"
#include "platform/J2ME_VEXU_Results.h"
#include "suite/J2ME_VEXU_JarReader.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <new>

namespace {

// What the local descriptor preview is told about where the JAD came from.
constexpr int IBP_JAD_SOURCE = 7;

bool hasExtension(const QString& name, const char* ext)
{
    return name.right(4).toLower() == QLatin1String(ext);
}

// Lists the archive's members with the archive tool into a file of `dir`
// and refuses the archive when one of them would land outside the
// directory. A name holding a line break reads as two lines; each is
// tested, which can only refuse more. 0, or J2ME_VEXU_ERR_FAILED when the
// tool fails (no archive) or a member is refused.
int listArchive(const QString& tool, const QString& jar, const QString& dir)
{
    const QString listing = dir + "/filelist";
    const QStringList cmd{tool, QStringLiteral("-tf"), jar};
    J2ME_VEXU_ChildSetup intoListing;
    intoListing.outputFile = listing;
    intoListing.dropErrors = true;
    const int status = J2ME_VEXU_StatusSystem(cmd, intoListing);
    QFile file(listing);
    if (status != 0 || !file.open(QIODevice::ReadOnly)) {
        VEXU_LOG(VEXU_LOG_ERROR, " Error in extracting process: %s\n", J2ME_VEXU_CommandText(cmd).constData());
        QFile::remove(listing);
        return J2ME_VEXU_ERR_FAILED;
    }
    int result = 0;
    while (!file.atEnd() && result == 0) {
        QByteArray name = file.readLine();
        if (name.endsWith('\n'))
            name.chop(1);
        if (J2ME_VEXU_MemberEscapes(name)) {
            VEXU_LOG(VEXU_LOG_ERROR, "Refusing JAR member %s\n", name.constData());
            result = J2ME_VEXU_ERR_FAILED;
        }
    }
    file.close();
    QFile::remove(listing);
    return result;
}

int extractIbpJar(const QString& jarPath, QString& jarOut, QString& jadOut, const QString& tmp)
{
    const QString tool = J2ME_VEXU_ArchiveTool();
    // The tool runs in the temporary directory, so the JAR is named absolutely.
    const QString jar = QFileInfo(jarPath).absoluteFilePath();
    if (listArchive(tool, jar, tmp) != 0)
        return J2ME_VEXU_ERR_FAILED;
    const QStringList cmd{tool, QStringLiteral("-xvf"), jar};
    J2ME_VEXU_ChildSetup inTmp;
    inTmp.workingDir = tmp;
    inTmp.dropOutput = true;
    inTmp.dropErrors = true;
    const QByteArray text = J2ME_VEXU_CommandText(cmd);
    VEXU_LOG(VEXU_LOG_INFO, "Extract command is : %s\n", text.constData());
    if (J2ME_VEXU_StatusSystem(cmd, inTmp) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, " Error in extracting process: %s\n", text.constData());
        return J2ME_VEXU_ERR_FAILED;
    }
    return J2ME_VEXU_PickUpJadAndJar(tmp, jadOut, jarOut);
}

}  // namespace

int J2ME_VEXU_ExtractIBPJar(const QString& jarPath, QString& jarOut, QString& jadOut, QString& tempDir)
{
    if (!hasExtension(jarPath, ".jar")) {
        VEXU_LOG(VEXU_LOG_ERROR, "%s is not a  JAR file!\n", qPrintable(jarPath));
        return J2ME_VEXU_ERR_NO_SUITE;
    }
    if (!QFileInfo(jarPath).isFile()) {
        VEXU_LOG(VEXU_LOG_ERROR, "JAR file %s doesn't exist!\n", qPrintable(jarPath));
        return J2ME_VEXU_ERR_NO_SUITE;
    }
    QString tmp;
    if (J2ME_VEXU_MakeTempDir(tmp) != 0)
        return J2ME_VEXU_ERR_IO;
    tempDir = tmp;
    const int result = extractIbpJar(jarPath, jarOut, jadOut, tmp);
    if (result != 0)
        J2ME_VEXU_RmRf(tmp);
    return result;
}

int J2ME_VEXU_ReadIbpManifest(QString& text, QString& jadName, QString& contentName, bool& otaSaved)
{
    J2ME_VEXU_SuiteProperties manifest;
    if (manifest.parseManifest(text) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "parse Manifest Content Error!\n");
        return J2ME_VEXU_ERR_FAILED;
    }
    const QString& package = manifest.distributionPackage;
    const QString& jad = manifest.distributionDescriptorFilename;
    const QString& content = manifest.distributionContentFilename;
    if (package.toLower() != QLatin1String("1.0")) {
        VEXU_LOG(VEXU_LOG_ERROR, "Distribution-Package Error %s\n", qPrintable(package));
        return 0;
    }
    if (jad.isEmpty() || !hasExtension(jad, ".jad")) {
        VEXU_LOG(VEXU_LOG_ERROR, "Distribution-Discriptor-FileName Error :%s \n", qPrintable(jad));
        return 0;
    }
    if (content.isEmpty() || !(hasExtension(content, ".dcf") || hasExtension(content, ".jar"))) {
        VEXU_LOG(VEXU_LOG_ERROR, "Distribution-Content-FileName Error : %s \n", qPrintable(content));
        return 0;
    }
    jadName = jad;
    contentName = content;
    otaSaved = manifest.otaSave.toLower() == QLatin1String("1");
    return 1;
}

int J2ME_VEXU_CheckIBPJAR(const QString& jarPath, QString& innerJarPath, QString& innerJadPath,
                          QString& tempDir, bool& otaSaved)
{
    VEXU_LOG(VEXU_LOG_INFO, "Enter J2ME_VEXU_CheckIBPJAR:  %s\n", qPrintable(jarPath));
    const QByteArray path = jarPath.toUtf8();
    J2ME_VEXU_JarReader reader(path.constData());
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[J2ME_VEXU_MANIFEST_BUFFER_SIZE]());
    if (!buffer) {
        VEXU_LOG(VEXU_LOG_ERROR, "malloc error\n");
        return J2ME_VEXU_ERR_FAILED;
    }
    otaSaved = false;
    if (reader.getManifest(buffer.get()) != 0)
        return J2ME_VEXU_ERR_FAILED;

    QString text = QString::fromLatin1(buffer.get(), qstrnlen(buffer.get(), J2ME_VEXU_MANIFEST_BUFFER_SIZE));
    buffer.reset();
    QString jadName, contentName;
    bool savedOverTheAir = false;
    const int kind = J2ME_VEXU_ReadIbpManifest(text, jadName, contentName, savedOverTheAir);
    if (kind != 1)
        return kind;

    // The outputs change only on success: a caller that goes on after a
    // failure still holds its own paths, never ones into a removed directory.
    QString jar = innerJarPath, jad, tmp;
    const int extracted = J2ME_VEXU_ExtractIBPJar(jarPath, jar, jad, tmp);
    // Whatever fails from here on takes the unpacked files with it; the input
    // JAR lies outside the directory and stays.
    auto cleanUp = [&tmp]() {
        if (!tmp.isEmpty())
            J2ME_VEXU_RmRf(tmp);
    };
    if (extracted != 0 || jar.isEmpty() || jad.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can not get JAR or JAD from IBP JAR \n");
        cleanUp();
        return J2ME_VEXU_ERR_FAILED;
    }
    VEXU_LOG(VEXU_LOG_INFO, "outJarPath is %s\n", qPrintable(jar));
    VEXU_LOG(VEXU_LOG_INFO, "outJadPath is %s\n", qPrintable(jad));

    // A plain suffix test, with case, of the names as bytes: a manifest name
    // may carry directories in front.
    const QByteArray contentBytes = contentName.toLatin1();
    const QByteArray jadBytes = jadName.toLatin1();
    if (!jar.toUtf8().endsWith(contentBytes) || !jad.toUtf8().endsWith(jadBytes)) {
        VEXU_LOG(VEXU_LOG_ERROR, "MANIFY property error : dist_jarName is %s \n", contentBytes.constData());
        VEXU_LOG(VEXU_LOG_ERROR, "MANIFY property error : dist_jadName is %s \n", jadBytes.constData());
        VEXU_LOG(VEXU_LOG_ERROR, "MANIFY property error : jarPath is %s \n", qPrintable(jar));
        VEXU_LOG(VEXU_LOG_ERROR, "MANIFY property error : jadPath is %s \n", qPrintable(jad));
        cleanUp();
        return J2ME_VEXU_ERR_FAILED;
    }

    QString name;
    int size = -1;
    bool accepted = false;
    if (J2ME_VEXU_ViewJad(jad, name, size, accepted, IBP_JAD_SOURCE) != 0 || !accepted) {
        cleanUp();
        return VEXU_OTA_USER_CANCELLED;
    }
    VEXU_LOG(VEXU_LOG_ERROR, "It is a valid IBP JAR %s\n", path.constData());
    innerJarPath = jar;
    innerJadPath = jad;
    tempDir = tmp;
    otaSaved = savedOverTheAir;
    return 1;
}
