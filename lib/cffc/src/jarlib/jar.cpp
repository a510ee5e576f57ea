#include "jarlib/jar.h"

#include "jarlib/jar_crc32.h"
#include "jarlib/jar_inflate.h"

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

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
constexpr int kSearchBufferSize = 512;
// Fresh bytes per read, so that every candidate keeps its 22 bytes whole in
// the buffer once it has been moved up.
constexpr long kSearchStep = kSearchBufferSize - long(kEndRecordSize);  // 490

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

bool readAt(FILE* f, long pos, void* buffer, size_t count)
{
    return std::fseek(f, pos, SEEK_SET) == 0 && std::fread(buffer, 1, count, f) == count;
}

long fileLengthOf(FILE* f)
{
    if (std::fseek(f, 0, SEEK_END) != 0)
        return -1;
    return std::ftell(f);
}

// One central header and its name.
struct CentralEntry {
    unsigned char header[kCentralHeaderSize];
    std::vector<char> name;
    long next;  // position of the header after this one
};

enum class HeaderRead { Ok, End, NameShort };

// A wanted name length no header has: the name is not read.
constexpr long kNoName = 0x10000;

// Reads the header at pos; the name only when wantNameLength is negative or
// equals its length, so a lookup reads few names.
HeaderRead readCentral(FILE* f, long pos, long wantNameLength, CentralEntry& entry)
{
    if (!readAt(f, pos, entry.header, kCentralHeaderSize) || le32(entry.header) != kCentralSignature)
        return HeaderRead::End;
    const uint32_t nameLength = le16(entry.header + kCentralNameLength);
    entry.next = pos + long(kCentralHeaderSize) + long(nameLength) + long(le16(entry.header + kCentralExtraLength))
                 + long(le16(entry.header + kCentralCommentLength));
    entry.name.clear();
    if (wantNameLength < 0 || wantNameLength == long(nameLength)) {
        entry.name.resize(nameLength);
        if (nameLength != 0 && std::fread(entry.name.data(), 1, nameLength, f) != nameLength)
            return HeaderRead::NameShort;
    }
    return HeaderRead::Ok;
}

// Whether two entries' local headers or data share bytes. An entry whose
// local header or data reach past the end of the file is left out: reading
// it fails anyway.
bool entriesOverlap(FILE* f, long length, long base, long centralDir)
{
    std::vector<std::pair<long, long>> spans;  // [local header, end of data)
    CentralEntry entry;
    for (long pos = centralDir; readCentral(f, pos, kNoName, entry) == HeaderRead::Ok; pos = entry.next) {
        const long local = base + long(le32(entry.header + kCentralLocalOffset));
        unsigned char header[kLocalHeaderSize];
        if (local > length - long(kLocalHeaderSize) || !readAt(f, local, header, kLocalHeaderSize))
            continue;
        const long end = local + long(kLocalHeaderSize) + long(le16(header + kLocalNameLength))
                         + long(le16(header + kLocalExtraLength)) + long(le32(entry.header + kCentralCompressedSize));
        if (end <= length)
            spans.emplace_back(local, end);
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second)
            return true;
    return false;
}

}  // namespace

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
    FILE* const f = file.get();
    std::printf("\nFile %s, Line %d, %s(%s)\n", kSourceName, __LINE__, "JAR_openFile", path);
    if (f == nullptr) {
        std::printf("Error fopen() file %s\n", path);
        return 0;
    }
    const long length = fileLengthOf(f);
    const long lowest = length - kMaxSearchBack > kLowestEndRecord ? length - kMaxSearchBack : kLowestEndRecord;

    unsigned char buffer[kSearchBufferSize] = {};
    long bufferPos = length - long(kEndRecordSize);  // file position of buffer[0]
    if (length < long(kEndRecordSize) || !readAt(f, bufferPos, buffer, kEndRecordSize)) {
        std::printf("failure return at Line %d\n", __LINE__);
        return 0;
    }

    // Backwards over the buffer, skipping by what the byte at p rules out.
    long p = 0;
    long found = -1;
    while (found < 0) {
        while (p >= 0) {
            const unsigned char c = buffer[p];
            if (c == 6) {
                p -= 3;
            } else if (c == 5) {
                p -= 2;
            } else if (c == 'K') {
                p -= 1;
            } else if (c == 'P') {
                if (le32(buffer + p) == kEndSignature
                    && bufferPos + p + long(kEndRecordSize) + long(le16(buffer + p + kEndCommentLength)) == length) {
                    found = p;
                    break;
                }
                p -= 4;
            } else {
                p -= 4;
            }
        }
        if (found >= 0)
            break;
        long count = bufferPos - lowest;
        if (count <= 0) {
            return 0;
        }
        if (count > kSearchStep - p)
            count = kSearchStep - p;
        std::memmove(buffer + count, buffer, size_t(kSearchBufferSize - count));
        bufferPos -= count;
        if (!readAt(f, bufferPos, buffer, size_t(count))) {
            std::printf("Failure return at Line %d\n", __LINE__);
            return 0;
        }
        p += count;
    }

    const long endPos = bufferPos + found;
    const long centralDir = endPos - long(le32(buffer + found + kEndCentralSize));
    const long base = centralDir - long(le32(buffer + found + kEndCentralOffset));
    unsigned char signature[4];
    // Offsets that point before the file's start are refused like a missing
    // local header, rather than sought to.
    if (centralDir < 0 || base < 0 || !readAt(f, base, signature, sizeof signature)
        || std::memcmp(signature, kLocalSignature, sizeof signature) != 0) {
        std::printf("Failure return at Line %d\n", __LINE__);
        return 0;
    }
    if (entriesOverlap(f, length, base, centralDir)) {
        std::printf("Failure return at Line %d\n", __LINE__);
        return 0;
    }
    info->file = file.release();
    info->baseOffset = base;
    info->centralDirOffset = centralDir;
    info->entryCeiling = JAR_DEFAULT_ENTRY_CEILING;
    return 1;
}

void JAR_closeFile(JAR_INFO_T* info)
{
    if (info->file != nullptr)
        std::fclose(info->file);
    info->file = nullptr;
}

void* JAR_getEntry(const char* name, JAR_INFO_T* info, long* size)
{
    return JAR_readEntry(name, info, info->entryCeiling, size, nullptr);
}

void* JAR_readEntry(const char* name, JAR_INFO_T* info, long limit, long* size, JAR_ENTRY_RESULT_T* result)
{
    JAR_ENTRY_RESULT_T ignored;
    if (result == nullptr)
        result = &ignored;
    *result = JAR_ENTRY_MISSING;
    *size = 0;
    FILE* f = info->file;
    const size_t wantLength = std::strlen(name);
    const bool manifest = wantLength >= kManifestNameLength && equalIgnoringAsciiCase(name, kManifestName, kManifestNameLength);

    CentralEntry entry;
    for (long pos = info->centralDirOffset;; pos = entry.next) {
        if (readCentral(f, pos, long(wantLength), entry) != HeaderRead::Ok)
            return nullptr;
        if (le16(entry.header + kCentralNameLength) != wantLength)
            continue;
        if (wantLength == 0 || std::memcmp(entry.name.data(), name, wantLength) == 0
            || (manifest && equalIgnoringAsciiCase(entry.name.data(), name, wantLength)))
            break;
    }

    const unsigned char* h = entry.header;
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

    unsigned char local[kLocalHeaderSize];
    const long localPos = info->baseOffset + long(le32(h + kCentralLocalOffset));
    if (!readAt(f, localPos, local, kLocalHeaderSize))
        return nullptr;
    const long dataPos = localPos + long(kLocalHeaderSize) + long(le16(local + kLocalNameLength))
                         + long(le16(local + kLocalExtraLength));

    // Sizes from the headers must not drive the allocation past what the
    // file can hold or the data can inflate to.
    // (A local header may put the data past the end: that leaves no bytes,
    // which is still enough for an empty stored entry.)
    const long length = fileLengthOf(f);
    if (length < 0 || compressedSize > (length > dataPos ? length - dataPos : 0))
        return nullptr;
    if (method == kMethodDeflated && uncompressedSize > kMaxInflateRatio * compressedSize + kMaxMatch)
        return nullptr;

    // One byte at least, so that an empty entry is told from a missing one.
    unsigned char* data = static_cast<unsigned char*>(std::malloc(uncompressedSize > 0 ? size_t(uncompressedSize) : 1));
    if (data == nullptr)
        return nullptr;
    bool ok = std::fseek(f, dataPos, SEEK_SET) == 0;
    if (ok && method == kMethodStored)
        ok = std::fread(data, 1, size_t(uncompressedSize), f) == size_t(uncompressedSize);
    else if (ok)
        ok = JAR_inflate(f, JAR_readBytes, compressedSize, &data, uncompressedSize) == 1;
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
    CentralEntry entry;
    for (;;) {
        const HeaderRead r = readCentral(info->file, s_entryCursor, -1, entry);
        if (r == HeaderRead::End)
            return 2;
        if (r == HeaderRead::NameShort)
            return 1;
        s_entryCursor = entry.next;
        if (!entry.name.empty() && entry.name.back() == '/')
            continue;  // a directory
        char* copy = static_cast<char*>(std::malloc(entry.name.size() + 1));
        if (copy == nullptr)
            return 1;
        if (!entry.name.empty())
            std::memcpy(copy, entry.name.data(), entry.name.size());
        copy[entry.name.size()] = '\0';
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
