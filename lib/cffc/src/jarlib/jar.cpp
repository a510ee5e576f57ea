#include "jarlib/jar.h"

#include "jarlib/jar_crc32.h"
#include "jarlib/jar_inflate.h"
#include "jarlib/jar_name_index.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kSourceName[] = "jar.cpp";  // in the trace line

// ---- Record layouts (ZIP application note), little-endian ----
constexpr size_t kEndRecordSize = 22;
constexpr uint32_t kEndSignature = 0x06054B50u;  // "PK", 5, 6
constexpr size_t kEndCentralSize = 12;
constexpr size_t kEndCentralOffset = 16;
constexpr size_t kEndCommentLength = 20;

constexpr size_t kCentralHeaderSize = 46;
constexpr uint32_t kCentralSignature = 0x02014B50u;  // "PK", 1, 2
constexpr size_t kCentralFlags = 8;
constexpr size_t kCentralMethod = 10;
constexpr size_t kCentralCrc = 16;
constexpr size_t kCentralCompressedSize = 20;
constexpr size_t kCentralSize = 24;
constexpr size_t kCentralNameLength = 28;
constexpr size_t kCentralExtraLength = 30;
constexpr size_t kCentralCommentLength = 32;
constexpr size_t kCentralLocalOffset = 42;

constexpr size_t kLocalHeaderSize = 30;
constexpr unsigned char kLocalSignature[4] = {'P', 'K', 3, 4};
constexpr size_t kLocalNameLength = 26;
constexpr size_t kLocalExtraLength = 28;

constexpr unsigned kFlagEncrypted = 1u;
constexpr unsigned kMethodStored = 0;
constexpr unsigned kMethodDeflated = 8;

// ---- End-of-central-directory search ----
constexpr long kMaxComment = 65535;
constexpr long kMaxSearchBack = kMaxComment + long(kEndRecordSize);  // 65557
// A local header and a central header come before any end record.
constexpr long kLowestEndRecord = long(kLocalHeaderSize + kCentralHeaderSize);  // 76

// A deflated byte produces at most 1032 bytes: with 1-bit length and
// distance codes it holds four 258-byte matches. One more match covers the
// partly used last byte.
constexpr long kMaxInflateRatio = 1032;
constexpr long kMaxMatch = 258;

const char kManifestName[] = "META-INF/MANIFEST.MF";
constexpr size_t kManifestNameLength = sizeof kManifestName - 1;

// The position of the next central header JAR_nextEntryName returns; 0
// before the first walk. Shared by all archives.
long s_entryCursor = 0;

// Owns an open file: closed on every way out unless released.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FileOwner = std::unique_ptr<FILE, FileCloser>;

inline uint32_t le16(const unsigned char* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
inline uint32_t le32(const unsigned char* p) { return le16(p) | (le16(p + 2) << 16); }

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equalIgnoringAsciiCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

bool isManifestName(const char* name, size_t length)
{
    return length >= kManifestNameLength && equalIgnoringAsciiCase(name, kManifestName, kManifestNameLength);
}

long fileLengthOf(FILE* f)
{
    if (std::fseek(f, 0, SEEK_END) != 0)
        return -1;
    return std::ftell(f);
}

// Reads count bytes from the file position pos, as many calls as it takes.
bool readWhole(int fd, long pos, unsigned char* to, long count)
{
    while (count > 0) {
        const ssize_t n = pread(fd, to, size_t(count), off_t(pos));
        if (n <= 0)
            return false;
        to += n;
        pos += long(n);
        count -= long(n);
    }
    return true;
}

}  // namespace

// The archive's bytes, read once at the open, and the index of its central
// directory: every header that the walk from the central directory reaches,
// up to the first that is damaged or cut short.
struct JarArchive {
    // The opens that hold it, and the shared-reads scope's hold.
    long holders = 1;
    std::unique_ptr<unsigned char[]> bytes;
    long length = 0;
    long centralDir = 0;
    std::vector<long> headers;  // positions of the central headers, in directory order
    // Their names: lookups give the first match in directory order.
    JarNameIndex names;
    // Headers whose name starts with the manifest's in any case.
    std::vector<uint32_t> manifestLike;
    static constexpr uint32_t npos = JarNameIndex::npos;
    // The header number of the last lookup's start.
    mutable uint32_t lastFrom = 0;

    // The whole central header at pos (46 bytes within the file, the right
    // signature), or null.
    const unsigned char* centralAt(long pos) const
    {
        if (pos < 0 || pos > length - long(kCentralHeaderSize))
            return nullptr;
        const unsigned char* h = bytes.get() + pos;
        return le32(h) == kCentralSignature ? h : nullptr;
    }
    // Whether the header's name can be read: it lies within the file and
    // holds no NUL byte. A name with a NUL would be handed out cut short, as
    // the name of another entry or of none, so the header counts as damaged.
    bool nameReadable(long pos, const unsigned char* h) const
    {
        const size_t n = le16(h + kCentralNameLength);
        return long(n) <= length - pos - long(kCentralHeaderSize)
               && std::memchr(h + kCentralHeaderSize, '\0', n) == nullptr;
    }
    static long nextAfter(long pos, const unsigned char* h)
    {
        return pos + long(kCentralHeaderSize) + long(le16(h + kCentralNameLength))
               + long(le16(h + kCentralExtraLength)) + long(le16(h + kCentralCommentLength));
    }
    static std::string_view nameOf(const unsigned char* h)
    {
        return std::string_view(reinterpret_cast<const char*>(h + kCentralHeaderSize), le16(h + kCentralNameLength));
    }

    // Indexes the central directory; false when two entries' local headers
    // or data share bytes. An entry whose local header or data reach past the
    // end of the file is left out of that test: reading it fails anyway.
    bool index(long base)
    {
        std::vector<std::pair<long, long>> spans;  // [local header, end of data)
        std::vector<std::string_view> found;
        for (long pos = centralDir;;) {
            const unsigned char* h = centralAt(pos);
            if (h == nullptr || !nameReadable(pos, h))
                break;
            const uint32_t k = uint32_t(headers.size());
            headers.push_back(pos);
            const std::string_view name = nameOf(h);
            found.push_back(name);
            if (isManifestName(name.data(), name.size()))
                manifestLike.push_back(k);

            const long local = base + long(le32(h + kCentralLocalOffset));
            if (local <= length - long(kLocalHeaderSize)) {
                const unsigned char* l = bytes.get() + local;
                const long end = local + long(kLocalHeaderSize) + long(le16(l + kLocalNameLength))
                                 + long(le16(l + kLocalExtraLength)) + long(le32(h + kCentralCompressedSize));
                if (end <= length)
                    spans.emplace_back(local, end);
            }
            pos = nextAfter(pos, h);
        }
        names.build(std::move(found));
        // Entries mostly come in the order of their data: no sort then.
        if (!std::is_sorted(spans.begin(), spans.end()))
            std::sort(spans.begin(), spans.end());
        for (size_t i = 1; i < spans.size(); ++i)
            if (spans[i].first < spans[i - 1].second)
                return false;
        return true;
    }

    // The position of the first header from `start` on (a header position)
    // whose name is `name` (any case for a manifest name), or -1.
    long find(const char* name, size_t length, long start) const
    {
        uint32_t from = 0;
        if (start != centralDir) {
            // A reader that walks the names and reads each entry at its
            // header starts each lookup one header after the last.
            if (lastFrom + 1 < headers.size() && headers[lastFrom + 1] == start) {
                from = lastFrom + 1;
            } else {
                const auto at = std::lower_bound(headers.begin(), headers.end(), start);
                if (at == headers.end() || *at != start)
                    return walkFrom(name, length, start);
                from = uint32_t(at - headers.begin());
            }
        }
        lastFrom = from;
        if (isManifestName(name, length)) {
            for (auto k = std::lower_bound(manifestLike.begin(), manifestLike.end(), from); k != manifestLike.end(); ++k) {
                const unsigned char* h = bytes.get() + headers[*k];
                if (le16(h + kCentralNameLength) == length && equalIgnoringAsciiCase(nameOf(h).data(), name, length))
                    return headers[*k];
            }
            return -1;
        }
        const std::string_view wanted(name, length);
        // A read at the header a walk has just named: no lookup.
        if (from < names.size() && names.name(from) == wanted)
            return headers[from];
        uint32_t k = names.first(wanted);
        while (k != npos && k < from)
            k = names.next(k);
        return k == npos ? -1 : headers[k];
    }

    // The same walk from a position that is no header of the index (a copy
    // of the archive's info pointed elsewhere).
    long walkFrom(const char* name, size_t length, long pos) const
    {
        const bool manifest = isManifestName(name, length);
        for (;;) {
            const unsigned char* h = centralAt(pos);
            if (h == nullptr || !nameReadable(pos, h))
                return -1;
            if (le16(h + kCentralNameLength) == length) {
                const char* n = nameOf(h).data();
                if (length == 0 || std::memcmp(n, name, length) == 0 || (manifest && equalIgnoringAsciiCase(n, name, length)))
                    return pos;
            }
            pos = nextAfter(pos, h);
        }
    }
};

namespace {

// What tells one state of a file from another: a file changed in place, or
// another file under the same name, differs in one of these.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    struct timespec modified {};
    struct timespec changed {};

    static FileIdentity of(const struct stat& st)
    {
        FileIdentity id;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.size = st.st_size;
        id.modified = st.st_mtim;
        id.changed = st.st_ctim;
        return id;
    }
    bool operator==(const FileIdentity& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
               && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
               && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// The archives read while a JAR_SharedReads scope stands, the newest last.
// Two: an install reads its source JAR and then its installed copy.
struct SharedRead {
    FileIdentity identity;
    JarArchive* archive = nullptr;
    long base = 0;
    // Held open so that no other file can come to have its inode.
    int fd = -1;
};
int s_sharedScopes = 0;
std::vector<SharedRead> s_sharedReads;
constexpr size_t kSharedReadsKept = 2;

void release(JarArchive* archive)
{
    if (archive != nullptr && --archive->holders == 0)
        delete archive;
}

void forget(SharedRead& read)
{
    release(read.archive);
    ::close(read.fd);
}

void keepShared(const FileIdentity& identity, JarArchive* archive, long base, int fd)
{
    if (s_sharedScopes == 0)
        return;
    const int held = ::dup(fd);
    if (held < 0)
        return;
    // Held before the oldest goes: that may be the reading itself.
    ++archive->holders;
    if (s_sharedReads.size() == kSharedReadsKept) {
        forget(s_sharedReads.front());
        s_sharedReads.erase(s_sharedReads.begin());
    }
    s_sharedReads.push_back({identity, archive, base, held});
}

const SharedRead* findShared(const FileIdentity& identity)
{
    for (const SharedRead& read : s_sharedReads)
        if (read.identity == identity)
            return &read;
    return nullptr;
}

}  // namespace

JAR_SharedReads::JAR_SharedReads()
{
    ++s_sharedScopes;
}

void JAR_SharedReads::copied(const char* source, const char* copy)
{
    if (s_sharedScopes == 0 || source == nullptr || copy == nullptr)
        return;
    struct stat from;
    if (::stat(source, &from) != 0 || !S_ISREG(from.st_mode))
        return;
    const SharedRead* read = findShared(FileIdentity::of(from));
    if (read == nullptr)
        return;
    const int fd = ::open(copy, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat to;
    if (fd >= 0 && ::fstat(fd, &to) == 0 && S_ISREG(to.st_mode) && to.st_size == from.st_size)
        keepShared(FileIdentity::of(to), read->archive, read->base, fd);
    if (fd >= 0)
        ::close(fd);
}

JAR_SharedReads::~JAR_SharedReads()
{
    if (--s_sharedScopes > 0)
        return;
    for (SharedRead& read : s_sharedReads)
        forget(read);
    s_sharedReads.clear();
}

JAR_SharedBytes::JAR_SharedBytes(int fd)
    : archive(nullptr)
{
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    if (const SharedRead* read = findShared(FileIdentity::of(st))) {
        archive = read->archive;
        ++archive->holders;
    }
}

JAR_SharedBytes::~JAR_SharedBytes()
{
    release(archive);
}

const unsigned char* JAR_SharedBytes::data() const
{
    return archive != nullptr ? archive->bytes.get() : nullptr;
}

long JAR_SharedBytes::size() const
{
    return archive != nullptr ? archive->length : 0;
}

long JAR_fileLength(const char* path)
{
    long length = -1;
    if (const FileOwner f{std::fopen(path, "rb")})
        length = fileLengthOf(f.get());
    std::printf("!! JAR_fileLength(%s) == %ld\n", path, length);
    return length;
}

int JAR_openFile(const char* path, JAR_INFO_T* info)
{
    FileOwner file(std::fopen(path, "rb"));
    std::printf("\nFile %s, Line %d, %s(%s)\n", kSourceName, __LINE__, "JAR_openFile", path);
    if (!file) {
        std::printf("Error fopen() file %s\n", path);
        return 0;
    }
    const int fd = fileno(file.get());
    struct stat st;
    const bool statted = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const long length = statted ? long(st.st_size) : -1;
    const FileIdentity identity = statted ? FileIdentity::of(st) : FileIdentity();
    if (const SharedRead* read = statted ? findShared(identity) : nullptr) {
        ++read->archive->holders;
        info->file = file.release();
        info->baseOffset = read->base;
        info->centralDirOffset = read->archive->centralDir;
        info->entryCeiling = JAR_DEFAULT_ENTRY_CEILING;
        info->archive = read->archive;
        return 1;
    }
    const long lowest = length - kMaxSearchBack > kLowestEndRecord ? length - kMaxSearchBack : kLowestEndRecord;

    // The file is read once: first the part the end record's search covers,
    // the rest only when the record is there.
    auto archive = std::make_unique<JarArchive>();
    const long tail = length - long(kEndRecordSize) < lowest ? length - long(kEndRecordSize) : lowest;
    if (length < long(kEndRecordSize))
        archive.reset();
    else
        archive->bytes.reset(new (std::nothrow) unsigned char[size_t(length)]);
    if (!archive || !archive->bytes || !readWhole(fd, tail, archive->bytes.get() + tail, length - tail)) {
        std::printf("failure return at Line %d\n", __LINE__);
        return 0;
    }
    archive->length = length;
    const unsigned char* const b = archive->bytes.get();

    // Backwards from the last possible record, skipping by what the byte
    // looked at rules out; every candidate has its 22 bytes in the file.
    long found = -1;
    for (long pos = length - long(kEndRecordSize); pos >= lowest || pos == length - long(kEndRecordSize);) {
        const unsigned char c = b[pos];
        if (c == 6) {
            pos -= 3;
        } else if (c == 5) {
            pos -= 2;
        } else if (c == 'K') {
            pos -= 1;
        } else if (c == 'P' && le32(b + pos) == kEndSignature
                   && pos + long(kEndRecordSize) + long(le16(b + pos + kEndCommentLength)) == length) {
            found = pos;
            break;
        } else {
            pos -= 4;
        }
    }
    if (found < 0)
        return 0;

    const long centralDir = found - long(le32(b + found + kEndCentralSize));
    const long base = centralDir - long(le32(b + found + kEndCentralOffset));
    // Offsets that point before the file's start are refused like a missing
    // local header, rather than sought to.
    if (centralDir < 0 || base < 0 || base > length - long(sizeof kLocalSignature)
        || !readWhole(fd, 0, archive->bytes.get(), tail)
        || std::memcmp(b + base, kLocalSignature, sizeof kLocalSignature) != 0) {
        std::printf("Failure return at Line %d\n", __LINE__);
        return 0;
    }
    archive->centralDir = centralDir;
    if (!archive->index(base)) {
        std::printf("Failure return at Line %d\n", __LINE__);
        return 0;
    }
    info->file = file.release();
    info->baseOffset = base;
    info->centralDirOffset = centralDir;
    info->entryCeiling = JAR_DEFAULT_ENTRY_CEILING;
    info->archive = archive.release();
    keepShared(identity, info->archive, base, fd);
    return 1;
}

void JAR_closeFile(JAR_INFO_T* info)
{
    if (info->file != nullptr)
        std::fclose(info->file);
    info->file = nullptr;
    release(info->archive);
    info->archive = nullptr;
}

void* JAR_getEntry(const char* name, JAR_INFO_T* info, long* size)
{
    return JAR_readEntry(name, info, info->entryCeiling, size, nullptr);
}

void* JAR_readEntry(const char* name, JAR_INFO_T* info, long limit, long* size, JAR_ENTRY_RESULT_T* result)
{
    return JAR_readEntryAt(JAR_findEntry(name, info), info, limit, size, result);
}

long JAR_findEntry(const char* name, JAR_INFO_T* info)
{
    const JarArchive* a = info->archive;
    return a != nullptr ? a->find(name, std::strlen(name), info->centralDirOffset) : -1;
}

void* JAR_readEntryAt(long at, const JAR_INFO_T* info, long limit, long* size, JAR_ENTRY_RESULT_T* result)
{
    JAR_ENTRY_RESULT_T ignored;
    if (result == nullptr)
        result = &ignored;
    *result = JAR_ENTRY_MISSING;
    *size = 0;
    const JarArchive* a = info->archive;
    if (a == nullptr || at < 0)
        return nullptr;

    const unsigned char* h = a->bytes.get() + at;
    const unsigned method = le16(h + kCentralMethod);
    const long compressedSize = long(le32(h + kCentralCompressedSize));
    const long uncompressedSize = long(le32(h + kCentralSize));
    if (uncompressedSize > limit) {
        *result = JAR_ENTRY_TOO_LARGE;
        return nullptr;
    }
    *result = JAR_ENTRY_REFUSED;
    if (le16(h + kCentralFlags) & kFlagEncrypted)
        return nullptr;
    if (method != kMethodStored && method != kMethodDeflated)
        return nullptr;
    if (method == kMethodStored && compressedSize != uncompressedSize)
        return nullptr;

    const long localPos = info->baseOffset + long(le32(h + kCentralLocalOffset));
    if (localPos < 0 || localPos > a->length - long(kLocalHeaderSize))
        return nullptr;
    const unsigned char* local = a->bytes.get() + localPos;
    const long dataPos = localPos + long(kLocalHeaderSize) + long(le16(local + kLocalNameLength))
                         + long(le16(local + kLocalExtraLength));

    // Sizes from the headers must not drive the allocation past what the
    // file can hold or the data can inflate to, nor any read past the end.
    // (A local header may put the data past the end: that leaves no bytes,
    // which is still enough for an empty stored entry.)
    if (compressedSize > (a->length > dataPos ? a->length - dataPos : 0))
        return nullptr;
    if (method == kMethodDeflated && uncompressedSize > kMaxInflateRatio * compressedSize + kMaxMatch)
        return nullptr;
    const unsigned char* in = compressedSize > 0 ? a->bytes.get() + dataPos : nullptr;

    // One byte at least, so that an empty entry is told from a missing one.
    unsigned char* data = static_cast<unsigned char*>(std::malloc(uncompressedSize > 0 ? size_t(uncompressedSize) : 1));
    if (data == nullptr)
        return nullptr;
    bool ok = true;
    if (method == kMethodStored) {
        if (uncompressedSize > 0)
            std::memcpy(data, in, size_t(uncompressedSize));
    } else {
        // In place, from the file's bytes.
        ok = JAR_inflateBuffer(in, size_t(compressedSize), size_t(compressedSize), data, size_t(uncompressedSize)) == 1;
    }
    if (ok)
        ok = JAR_crc32(0, data, size_t(uncompressedSize)) == le32(h + kCentralCrc);
    if (!ok) {
        std::free(data);
        return nullptr;
    }
    *size = uncompressedSize;
    *result = JAR_ENTRY_READ;
    return data;
}

void JAR_resetEntryIterator(JAR_INFO_T* info)
{
    s_entryCursor = info->centralDirOffset;
}

int JAR_nextEntryName(JAR_INFO_T* info, char** name)
{
    *name = nullptr;
    if (s_entryCursor == 0)
        s_entryCursor = info->centralDirOffset;
    const JarArchive* a = info->archive;
    if (a == nullptr)
        return 2;
    for (;;) {
        const unsigned char* h = a->centralAt(s_entryCursor);
        if (h == nullptr)
            return 2;
        if (!a->nameReadable(s_entryCursor, h))
            return 1;
        const std::string_view n = JarArchive::nameOf(h);
        s_entryCursor = JarArchive::nextAfter(s_entryCursor, h);
        if (!n.empty() && n.back() == '/')
            continue;  // a directory
        char* copy = static_cast<char*>(std::malloc(n.size() + 1));
        if (copy == nullptr)
            return 1;
        if (!n.empty())
            std::memcpy(copy, n.data(), n.size());
        copy[n.size()] = '\0';
        *name = copy;
        return 0;
    }
}

long JAR_entryCursor()
{
    return s_entryCursor;
}

int JAR_readBytes(void* buffer, int count, FILE* file)
{
    if (count <= 0)
        return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(count), file));
}

int JAR_inflate(FILE* file, JAR_READ_FUNC read, long compressedSize, unsigned char** out, long size)
{
    if (compressedSize < 0 || size < 0 || out == nullptr)
        return 0;
    // The whole compressed data in one buffer, grown as it arrives, so that
    // a false size cannot make it larger than what the reader delivers.
    constexpr long kFirstChunk = 64 * 1024;
    constexpr long kMaxChunk = 1 << 30;  // fits the callback's int count
    std::vector<unsigned char> in;
    long have = 0;
    while (have < compressedSize) {
        long chunk = have > kFirstChunk ? have : kFirstChunk;
        if (chunk > kMaxChunk)
            chunk = kMaxChunk;
        if (chunk > compressedSize - have)
            chunk = compressedSize - have;
        in.resize(size_t(have + chunk));
        const int n = read(in.data() + have, int(chunk), file);
        if (n <= 0)
            break;  // the stream goes on with 0xFF bytes
        have += n;
    }
    return JAR_inflateBuffer(in.data(), size_t(have), size_t(compressedSize), *out, size_t(size));
}
