/*
 * Finds the JAR that belongs to a JAD and lists the MIDlet classes a JAR declares.
 * J2ME_VEXU_CheckIBPJAD parses the descriptor, lets J2ME_VEXU_JarNameFromUrl cut a file name out
 * of the decoded URL, and scans the JAD's own directory for it. getClassFromJar stands apart from
 * that path: it reads the manifest into a C buffer, parses it and joins the class names into a
 * string the caller owns. The functions share no state and need no order among themselves.
 */
#include "preview/J2ME_VEXU_JadJar.h"

#include "platform/J2ME_VEXU_ByteText.h"
#include "platform/J2ME_VEXU_Log.h"
#include "suite/J2ME_VEXU_JarReader.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Closes the directory when the scan breaks off at a match as well as when it runs out. unique_ptr
// does not call it for a null pointer, so a failed opendir needs no extra test.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The buffer comes from calloc and must go back through free; unique_ptr would use delete by
// default.
struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

// A regular file by its own status: the directory entry's type may be
// unknown on some file systems and says nothing about what a link names.
bool isRegularFile(const QByteArray& path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

VEXU_JAR_NAME_T J2ME_VEXU_JarNameFromUrl(const QString& url, QString& name)
{
    int extension = url.lastIndexOf(QLatin1String(".jar"), -1, Qt::CaseInsensitive);
    if (extension < 0)
        extension = url.lastIndexOf(QLatin1String(".dcf"), -1, Qt::CaseInsensitive);
    int separator = url.lastIndexOf(QLatin1Char('/'));
    if (separator < 0)
        separator = url.lastIndexOf(QLatin1Char('\\'));
    if (extension < 0)
        return VEXU_JAR_NAME_NO_EXTENSION;
    if (extension <= separator + 1)
        return VEXU_JAR_NAME_BEFORE_SEPARATOR;
    // Both extensions are four characters long, so extension + 4 is the end of the name: separator
    // 8 and extension 10 take 5 characters from 9, "a.jar".
    name = url.mid(separator + 1, extension + 4 - (separator + 1));
    return VEXU_JAR_NAME_FOUND;
}

int J2ME_VEXU_CheckIBPJAD(const QString& jadPath, QString& jarPath)
{
    J2ME_VEXU_SuiteProperties properties;
    const int parsed = properties.parse(jadPath);
    if (parsed != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error while parsing Jad, result code: %d\n", parsed);
        return 0;
    }
    QString wanted;
    switch (J2ME_VEXU_JarNameFromUrl(J2ME_VEXU_FromUtf8Bytes(properties.jarUrl), wanted)) {
    case VEXU_JAR_NAME_NO_EXTENSION:
        return 0;
    case VEXU_JAR_NAME_BEFORE_SEPARATOR:
        jarPath.clear();
        VEXU_LOG(VEXU_LOG_ERROR, "JAR path in JAD: %s is NULL\n\n", qPrintable(jadPath));
        return 0;
    case VEXU_JAR_NAME_FOUND:
        break;
    }
    wanted = wanted.toLower();

    const QString directory = QFileInfo(jadPath).absolutePath();
    const QByteArray encodedDirectory = QFile::encodeName(directory);
    QString found;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(encodedDirectory.constData()));
    // A directory that cannot be opened leaves `found` empty and ends as a JAR that was not found.
    if (dir) {
        while (const dirent* entry = ::readdir(dir.get())) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            const QByteArray entryPath = encodedDirectory + '/' + entry->d_name;
            if (!isRegularFile(entryPath))
                continue;
            // The first match in readdir's order wins, and that order is not sorted.
            if (QFile::decodeName(entry->d_name).toLower() == wanted) {
                found = QFile::decodeName(entryPath);
                break;
            }
        }
    }
    if (found.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can not find JAR file in %s \n\n", qPrintable(jadPath));
        VEXU_LOG(VEXU_LOG_ERROR, "return FALSE\n\n");
        return 0;
    }
    jarPath = QDir::cleanPath(found);
    VEXU_LOG(VEXU_LOG_INFO, "return TRUE \n\n");
    return 1;
}

char* getClassFromJar(QString jarPath)
{
    J2ME_VEXU_JarReader reader(jarPath.toLatin1().constData());
    std::unique_ptr<char, FreeDeleter> manifest(
        static_cast<char*>(std::calloc(J2ME_VEXU_MANIFEST_BUFFER_SIZE + 1, 1)));
    if (!manifest) {
        VEXU_LOG(VEXU_LOG_ERROR, "malloc error\n\n");
        return nullptr;
    }
    if (reader.getManifest(manifest.get()) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "get Manifest Error!\n\n");
        return nullptr;
    }
    // One character per byte, as the parser keeps every descriptor. The
    // buffer has a byte beyond the reader's limit, so a manifest that fills
    // it is still terminated.
    QString text = QString::fromLatin1(manifest.get());
    manifest.reset();
    J2ME_VEXU_SuiteProperties properties;
    if (properties.parseManifest(text) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "parse Manifest Content Error!\n\n");
        return nullptr;
    }
    QByteArray classes;
    for (const J2ME_VEXU_MidletInfo& midlet : properties.midletList)
        classes += midlet.className.toLatin1() + '\n';
    // The extra zeroed byte ends the string, and it makes a JAR without MIDlets return "" instead
    // of asking for zero bytes.
    char* result = static_cast<char*>(std::calloc(static_cast<size_t>(classes.size()) + 1, 1));
    if (!result) {
        VEXU_LOG(VEXU_LOG_ERROR, "malloc Error!\n\n");
        return nullptr;
    }
    std::memcpy(result, classes.constData(), static_cast<size_t>(classes.size()));
    return result;
}
