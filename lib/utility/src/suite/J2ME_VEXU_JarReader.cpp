/*
 * Works on one JAR by its stored path: extracts entries, copies the manifest, checks the classes
 * and reports the file's length. The operations that look inside follow one course: refuse a
 * missing path, fill a local JAR_INFO_T through openJar, do the work, then free any bytes read and
 * close the info. The path is the only state a reader carries from call to call. The shared-reads
 * class wraps a JAR library object whose lifetime bounds the sharing.
 */
#include "suite/J2ME_VEXU_JarReader.h"

#include "suite/J2ME_VEXU_ClassCheck.h"

#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_NewFile.h"

#include "jarlib/jar.h"

#include "SETUP_SET_Manager.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

const char* const kManifestName = "META-INF/MANIFEST.MF";
// JAR_openFile with the entry ceiling of the platform setting.
bool openJar(const char* path, JAR_INFO_T& info)
{
    // A false return leaves nothing to close: callers run JAR_closeFile only after openJar
    // succeeded.
    if (!JAR_openFile(path, &info))
        return false;
    int ceiling = 0;
    // An absent, zero or negative setting leaves the ceiling that info already has.
    if (SETUP_SET_Manager().getSettingInfo("SYS_JAVA", J2ME_VEXU_JAR_ENTRY_CEILING_KEY, ceiling) && ceiling > 0)
        info.entryCeiling = ceiling;
    return true;
}

}  // namespace

// A failed allocation leaves scope null instead of throwing, so the operation around it still
// runs, only without this scope's sharing.
J2ME_VEXU_SharedJarReads::J2ME_VEXU_SharedJarReads()
    : scope(new (std::nothrow) JAR_SharedReads)
{
}

// Defaulted here and not in the header, because deleting the scope needs the complete
// JAR_SharedReads type, which the header only declares.
J2ME_VEXU_SharedJarReads::~J2ME_VEXU_SharedJarReads() = default;

void J2ME_VEXU_SharedJarReads::copied(const QString& source, const QString& copy)
{
    JAR_SharedReads::copied(source.toUtf8().constData(), copy.toUtf8().constData());
}

J2ME_VEXU_JarReader::J2ME_VEXU_JarReader(const char* path)
    : jarFilePath(nullptr)
{
    // init frees the old path first, so jarFilePath must already be null here.
    init(path);
}

J2ME_VEXU_JarReader::~J2ME_VEXU_JarReader()
{
    std::free(jarFilePath);
}

void J2ME_VEXU_JarReader::init(const char* path)
{
    std::free(jarFilePath);
    // A failed strdup leaves null too, which the operations then treat as a missing path.
    jarFilePath = path != nullptr ? strdup(path) : nullptr;
}

int J2ME_VEXU_JarReader::writeEntryToFile(const char* entryName, const char* filePath)
{
    VEXU_LOG(VEXU_LOG_DBG, "Entering function %s\n", "writeEntryToFile");
    if (jarFilePath == nullptr) {
        VEXU_LOG(VEXU_LOG_ERROR, "%s: jarFilePath is Error\n", entryName);
        return J2ME_VEXU_ERR_IO;
    }
    VEXU_LOG(VEXU_LOG_INFO, "%s\n", jarFilePath);
    JAR_INFO_T info;
    if (!openJar(jarFilePath, info)) {
        VEXU_LOG(VEXU_LOG_ERROR, "%s not found or not a JAR file\n\n", jarFilePath);
        return J2ME_VEXU_ERR_IO;
    }
    long size = 0;
    // Null stands for an unreadable entry as well as a missing one; both are logged and give 0.
    void* bytes = JAR_getEntry(entryName, &info, &size);
    if (bytes == nullptr) {
        VEXU_LOG(VEXU_LOG_ERROR, "Entry %s doesn't exist or can't read!\n\n", entryName);
        JAR_closeFile(&info);
        return 0;
    }
    int result = 0;
    // Written under a new name and renamed into place: a link at `filePath`
    // is replaced, not written through, and a short write (a full disk shows
    // at the close) leaves no partial file.
    J2ME_VEXU_NewFile out(QFile::decodeName(filePath), VEXU_FILE_MODE);
    // Both failure branches run on to the shared cleanup below, and commit is reached only after a
    // whole write.
    if (!out.isOpen()) {
        result = J2ME_VEXU_ERR_IO;
    } else if (!out.write(static_cast<const char*>(bytes), size) || out.commit(false) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Write File %s error!\n", filePath);
        result = J2ME_VEXU_ERR_IO;
    }
    std::free(bytes);
    JAR_closeFile(&info);
    return result;
}

int J2ME_VEXU_JarReader::getManifest(char* buffer)
{
    VEXU_LOG(VEXU_LOG_DBG, "Entering function %s\n", "getManifest");
    if (jarFilePath == nullptr) {
        VEXU_LOG(VEXU_LOG_ERROR, "jarFilePath is Error\n");
        return J2ME_VEXU_ERR_IO;
    }
    VEXU_LOG(VEXU_LOG_INFO, "will call JAR_openFile%s\n", jarFilePath);
    JAR_INFO_T info;
    if (!openJar(jarFilePath, info)) {
        VEXU_LOG(VEXU_LOG_ERROR, "%s not found or not a JAR file\n\n", jarFilePath);
        return J2ME_VEXU_ERR_IO;
    }
    // Never inflated past the buffer, whatever the entry's size.
    long size = 0;
    // This limit is what keeps the memcpy within the caller's buffer: 10240 bytes fill it exactly,
    // while 10241 give null and leave it untouched.
    void* bytes = JAR_readEntry(kManifestName, &info, J2ME_VEXU_MANIFEST_BUFFER_SIZE, &size, nullptr);
    if (bytes != nullptr && size >= 1)
        std::memcpy(buffer, bytes, static_cast<size_t>(size));
    else
        VEXU_LOG(VEXU_LOG_ERROR, "Error while extracting Manifest from %s!\n\n", jarFilePath);
    std::free(bytes);
    JAR_closeFile(&info);
    VEXU_LOG(VEXU_LOG_DBG, "Exiting function %s\n", "getManifest");
    return 0;
}

int J2ME_VEXU_JarReader::manifestTooLarge()
{
    if (jarFilePath == nullptr)
        return J2ME_VEXU_ERR_IO;
    JAR_INFO_T info;
    if (!openJar(jarFilePath, info))
        return J2ME_VEXU_ERR_IO;
    long size = 0;
    // Stays "missing", and so answers 0, unless the read reports otherwise.
    JAR_ENTRY_RESULT_T result = JAR_ENTRY_MISSING;
    // Only the result code matters here, so the bytes are freed at once; free accepts the null of
    // a failed read.
    std::free(JAR_readEntry(kManifestName, &info, J2ME_VEXU_MANIFEST_BUFFER_SIZE, &size, &result));
    JAR_closeFile(&info);
    return result == JAR_ENTRY_TOO_LARGE ? 1 : 0;
}

int J2ME_VEXU_JarReader::verifyJar()
{
    VEXU_LOG(VEXU_LOG_DBG, "Entering function %s\n", "verifyJar");
    // Logged before the null test below, hence the empty text in place of a null "%s" argument.
    VEXU_LOG(VEXU_LOG_DBG, "\nChecking classes of %s:\n\n\n", jarFilePath != nullptr ? jarFilePath : "");
    if (jarFilePath == nullptr) {
        VEXU_LOG(VEXU_LOG_ERROR, "jarFilePath is Error\n");
        return J2ME_VEXU_ERR_IO;
    }
    JAR_INFO_T info;
    if (!openJar(jarFilePath, info)) {
        VEXU_LOG(VEXU_LOG_ERROR, "%s not found or not a JAR file\n\n", jarFilePath);
        return J2ME_VEXU_ERR_IO;
    }
    // The result is held so that the archive is closed after a failed check too.
    const int result = J2ME_VEXU_CheckClasses(info);
    JAR_closeFile(&info);
    return result;
}

long J2ME_VEXU_JarReader::getJarFileLength()
{
    if (jarFilePath == nullptr) {
        VEXU_LOG(VEXU_LOG_ERROR, "jarFilePath is Error\n");
        return 0;
    }
    return JAR_fileLength(jarFilePath);
}

// The pointer stays the reader's: it is valid until the next init or the reader's end.
const char* J2ME_VEXU_JarReader::getJarFilePath()
{
    if (jarFilePath == nullptr) {
        VEXU_LOG(VEXU_LOG_ERROR, "jarFilePath is Error\n");
        return nullptr;
    }
    VEXU_LOG(VEXU_LOG_INFO, "jarFilePath is %s\n", jarFilePath);
    return jarFilePath;
}
