#include "jarlib/jar.h"

// Bodies follow in the next commit.
long JAR_fileLength(const char*) { return -1; }
int JAR_openFile(const char*, JAR_INFO_T*) { return 0; }
void JAR_closeFile(JAR_INFO_T* info) { if (info->file) std::fclose(info->file); info->file = nullptr; }
void* JAR_getEntry(const char*, JAR_INFO_T*, long* size) { *size = 0; return nullptr; }
void JAR_resetEntryIterator(JAR_INFO_T*) {}
int JAR_nextEntryName(JAR_INFO_T*, char** name) { *name = nullptr; return 2; }
int JAR_readBytes(void* buffer, int count, FILE* file)
{
    return count <= 0 ? 0 : static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(count), file));
}
int JAR_inflate(FILE*, JAR_READ_FUNC, long, unsigned char**, long) { return 0; }
