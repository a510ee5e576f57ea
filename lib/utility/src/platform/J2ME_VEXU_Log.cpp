/*
 * Formats log text onto one stream and supplies the level words and paths that line prefixes are
 * built from. Each accepted message is flushed at once unless the calling thread has a batch open;
 * then the outermost batch's destructor flushes once.
 */
#include "platform/J2ME_VEXU_Log.h"

#include "aplog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
thread_local int t_batches = 0;

// Chosen afresh on each call, so a change of the platform pointer takes effect at the next
// message.
FILE* logStream()
{
    return libaplog_to_module_ptr != nullptr ? libaplog_to_module_ptr : stdout;
}
}  // namespace

void J2ME_VEXU_Log(int level, const char* format, ...)
{
    if (level >= VEXU_LOG_DBG || format == nullptr)
        return;
    FILE* stream = logStream();
    va_list args;
    va_start(args, format);
    std::vfprintf(stream, format, args);
    va_end(args);
    if (t_batches == 0)
        std::fflush(stream);
}

J2ME_VEXU_LogBatch::J2ME_VEXU_LogBatch()
{
    ++t_batches;
}

J2ME_VEXU_LogBatch::~J2ME_VEXU_LogBatch()
{
    if (--t_batches == 0)
        std::fflush(logStream());
}

const char* J2ME_VEXU_LogLevelWord(int level)
{
    switch (level) {
    case VEXU_LOG_CRITICAL: return "jCritical_port";
    case VEXU_LOG_ERROR: return "jError_port";
    case VEXU_LOG_WARNING: return "jWarning_port";
    case VEXU_LOG_INFO: return "jInfo_port";
    default: return "jDbg_port";
    }
}

const char* J2ME_VEXU_SecLogLevelWord(int level)
{
    switch (level) {
    case VEXU_LOG_CRITICAL: return "jCritical";
    case VEXU_LOG_ERROR: return "jError";
    case VEXU_LOG_WARNING: return "jWarning";
    // Level 7 has no case here, so info lines read jDbg too.
    default: return "jDbg";
    }
}

const char* J2ME_VEXU_LogBaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

const char* J2ME_VEXU_LogRelativePath(const char* path)
{
#ifdef VEXU_SOURCE_ROOT
    const size_t n = std::strlen(VEXU_SOURCE_ROOT "/");
    if (std::strncmp(path, VEXU_SOURCE_ROOT "/", n) == 0)
        return path + n;
#endif
    return path;
}
