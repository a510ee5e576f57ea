#ifndef J2ME_JARLIB_JAR_H
#define J2ME_JARLIB_JAR_H

// The JAR file library: finds a ZIP archive's central directory, looks
// entries up by name, reads stored and deflated entries whole into memory
// with a CRC-32 check, and walks the entry names. An open archive's file is
// read once; lookups, walks and entries are served from those bytes, every
// size field checked against the end of the file.
//
// Not reentrant: the entry-name cursor is process-wide (see
// JAR_nextEntryName). Failures and the open trace go to standard output.

#include <cstdio>

// The largest uncompressed size JAR_getEntry reads unless the caller sets
// another in JAR_INFO_T::entryCeiling.
constexpr long JAR_DEFAULT_ENTRY_CEILING = 64L << 20;

// The archive's bytes and the index of its names (see jar.cpp).
struct JarArchive;

// One open archive, filled by JAR_openFile.
struct JAR_INFO_T {
    FILE* file;             // open for reading; JAR_closeFile closes it
    long baseOffset;        // file position where the archive data starts
    long centralDirOffset;  // file position of the first central header
    // Entries whose uncompressed size is above this are refused before
    // anything is allocated for them; JAR_openFile sets the default.
    long entryCeiling;
    // The file's bytes, read once by JAR_openFile, with an index of the
    // central directory built then; copies of the struct share it, and
    // JAR_closeFile frees it.
    JarArchive* archive;
};

// Why JAR_readEntry handed out no bytes.
enum JAR_ENTRY_RESULT_T {
    JAR_ENTRY_READ = 0,       // read and checked
    JAR_ENTRY_MISSING = 1,    // no entry of that name
    JAR_ENTRY_TOO_LARGE = 2,  // its uncompressed size is above the limit
    JAR_ENTRY_REFUSED = 3,    // encrypted, unsupported, damaged, or no memory
};

// Reads up to count bytes into buffer; returns how many arrived. The input
// callback of JAR_inflate.
typedef int (*JAR_READ_FUNC)(void* buffer, int count, FILE* file);

// While one of these stands, JAR_openFile of a file that has not changed
// since an earlier open in the scope (same file, size and times) shares that
// open's reading and index instead of reading the file again. The scope's
// end lets the last two readings go. For one operation that opens the same
// JAR several times, such as an install.
class JAR_SharedReads {
public:
    JAR_SharedReads();
    ~JAR_SharedReads();
    JAR_SharedReads(const JAR_SharedReads&) = delete;
    JAR_SharedReads& operator=(const JAR_SharedReads&) = delete;

    // `copy` was just made from `source` by a tool that reported success:
    // while `source` is unchanged since it was read in a scope, opens of the
    // copy share that reading too.
    static void copied(const char* source, const char* copy);
};

// The bytes of the file open at fd, as a JAR_SharedReads scope read them,
// while the file is still what was read (same file, size and times); held
// until this goes, also past the scope's end. None (null, 0) when no scope
// holds a reading of it. Made and let go on the thread of the scope; the
// bytes may be read on any thread while held.
class JAR_SharedBytes {
public:
    explicit JAR_SharedBytes(int fd);
    ~JAR_SharedBytes();
    JAR_SharedBytes(const JAR_SharedBytes&) = delete;
    JAR_SharedBytes& operator=(const JAR_SharedBytes&) = delete;

    const unsigned char* data() const;
    long size() const;

private:
    JarArchive* archive;
};

// Size of the file at path in bytes, -1 when it cannot be opened.
long JAR_fileLength(const char* path);

// 1 when path holds a ZIP archive (info filled, file left open), 0 otherwise
// (file closed). An archive in which two entries' local headers or data
// overlap is refused: one stored class read through many entries would cost
// its size each time.
int JAR_openFile(const char* path, JAR_INFO_T* info);

void JAR_closeFile(JAR_INFO_T* info);

// The uncompressed bytes of the first entry called name, in a new malloc
// buffer the caller frees, with their number in *size. Null and *size 0 when
// the entry is missing, refused or damaged, and when its uncompressed size is
// above info's entryCeiling. "META-INF/MANIFEST.MF" is matched without regard
// to ASCII case.
void* JAR_getEntry(const char* name, JAR_INFO_T* info, long* size);

// JAR_getEntry with its own limit in place of info's ceiling, telling in
// *result (when not null) why no bytes came back. An entry above the limit is
// neither allocated for nor inflated; one whose data inflates past its stated
// size stops at the end of its buffer.
void* JAR_readEntry(const char* name, JAR_INFO_T* info, long limit, long* size, JAR_ENTRY_RESULT_T* result);

// The two halves of JAR_readEntry, for readers that read many entries at
// once: JAR_findEntry gives the position of the central header of the entry
// that JAR_readEntry would read for name (-1 when there is none), and
// JAR_readEntryAt reads the entry at such a position. A lookup keeps a hint
// in the archive, so JAR_findEntry runs on one thread at a time; the reads
// only look at the archive's bytes and may run on several threads at once.
long JAR_findEntry(const char* name, JAR_INFO_T* info);
void* JAR_readEntryAt(long header, const JAR_INFO_T* info, long limit, long* size, JAR_ENTRY_RESULT_T* result);

// Puts the entry-name cursor at info's central directory.
void JAR_resetEntryIterator(JAR_INFO_T* info);

// The next entry name in central-directory order, directories skipped:
// 0 with a new malloc'd NUL-terminated *name (the caller frees it), 1 when a
// name cannot be read (it runs past the end of the file or holds a NUL byte;
// the cursor stays before it) or copied, 2 at the end of the central
// directory. Lookups find nothing from a name that cannot be read on.
int JAR_nextEntryName(JAR_INFO_T* info, char** name);

// File position of the central header that JAR_nextEntryName reads next (0
// before any walk). A copy of the archive's JAR_INFO_T whose centralDirOffset
// is the cursor taken before a JAR_nextEntryName call makes JAR_getEntry find
// the entry that call named, even when an earlier entry has the same name.
long JAR_entryCursor();

int JAR_readBytes(void* buffer, int count, FILE* file);

// Inflates the compressedSize bytes of raw DEFLATE data that follow file's
// position into *out, a buffer of exactly size bytes, which stays the
// caller's. 1 when the stream ends after exactly compressedSize bytes
// having written exactly size bytes, 0 otherwise.
int JAR_inflate(FILE* file, JAR_READ_FUNC read, long compressedSize, unsigned char** out, long size);

#endif
