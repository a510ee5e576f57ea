#ifndef J2ME_VEXU_JARREADER_H
#define J2ME_VEXU_JARREADER_H

#include "platform/J2ME_VEXU_Results.h"

#include <QString>

#include <memory>

class JAR_SharedReads;

// Size of the buffer that getManifest fills: the largest manifest it copies.
#define J2ME_VEXU_MANIFEST_BUFFER_SIZE 10240

// The platform setting (group "SYS_JAVA") that bounds the uncompressed size
// of the entries the reader inflates, in bytes; JAR_DEFAULT_ENTRY_CEILING
// (64 MiB) when it is absent or not positive.
#define J2ME_VEXU_JAR_ENTRY_CEILING_KEY "Jar-Max-Entry-Size"

// Reads one JAR for the rest of the installer. Each operation opens the
// archive, does its work and closes it again, so a reader holds nothing open
// between calls. Only one operation may run at a time in the process: the
// JAR library's entry cursor and inflater buffer are process-wide.
class J2ME_VEXU_JarReader {
public:
    // `path` is kept as given (callers pass UTF-8); null means no path.
    explicit J2ME_VEXU_JarReader(const char* path);
    ~J2ME_VEXU_JarReader();
    J2ME_VEXU_JarReader(const J2ME_VEXU_JarReader&) = delete;
    J2ME_VEXU_JarReader& operator=(const J2ME_VEXU_JarReader&) = delete;

    void init(const char* path);

    // Writes the uncompressed bytes of `entryName` to `filePath`. 0, also when
    // the JAR lacks the entry (no file is made then); -2 without a path, for a
    // file that is no JAR, or when the output cannot be written whole.
    int writeEntryToFile(const char* entryName, const char* filePath);

    // Copies META-INF/MANIFEST.MF into `buffer` (J2ME_VEXU_MANIFEST_BUFFER_SIZE
    // bytes, zero-filled by the caller) when it has 1 to that many bytes; no
    // terminator is added. 0, also for a missing or unusable manifest (the
    // buffer is left as it was); -2 without a path or for a file that is no JAR.
    int getManifest(char* buffer);

    // 1 when the JAR's manifest is larger than getManifest's buffer, so that
    // getManifest leaves the buffer as it was although there is a manifest;
    // 0 otherwise (it fits, is missing or cannot be read); J2ME_VEXU_ERR_IO
    // without a path or for a file that is no JAR. Writes no log line of its own beyond the
    // library's trace. A signed suite's check needs it: an empty manifest
    // would let the JAD's attributes stand unchallenged.
    int manifestTooLarge();

    // Runs every class file of the JAR through the class-file checker, in
    // central-directory order. 0 all pass; J2ME_VEXU_INVALID_JAR at the first
    // failing class; VEXU_OTA_INSUFFICIENT_MEMORY; J2ME_VEXU_ERR_NOT_FOUND a
    // class or entry name cannot be read; J2ME_VEXU_ERR_IO no path or no JAR.
    int verifyJar();

    // The file's length in bytes; -1 when it cannot be opened, 0 without a path.
    long getJarFileLength();

    const char* getJarFilePath();

private:
    char* jarFilePath;
};

// While one stands, every open of a JAR that has not changed since an
// earlier open in its time shares that reading of the file (the JAR
// library's shared reads): for one operation that reads the same JAR many
// times, such as an install.
class J2ME_VEXU_SharedJarReads {
public:
    J2ME_VEXU_SharedJarReads();
    ~J2ME_VEXU_SharedJarReads();
    J2ME_VEXU_SharedJarReads(const J2ME_VEXU_SharedJarReads&) = delete;
    J2ME_VEXU_SharedJarReads& operator=(const J2ME_VEXU_SharedJarReads&) = delete;

    // `copy` was just made from `source` (UTF-8 paths) by a tool that
    // reported success: while the source is unchanged, the copy shares its
    // reading.
    static void copied(const QString& source, const QString& copy);

private:
    std::unique_ptr<JAR_SharedReads> scope;
};

#endif
