#ifndef J2ME_VEXU_LOG_H
#define J2ME_VEXU_LOG_H

#include "J2ME_VEXU_Export.h"

// Log levels, passed as the first argument of J2ME_VEXU_Log.
enum VEXU_LOG_LEVEL_T {
    VEXU_LOG_CRITICAL = 3,
    VEXU_LOG_ERROR = 4,
    VEXU_LOG_WARNING = 5,
    VEXU_LOG_INFO = 7,
    VEXU_LOG_DBG = 8,
};

// printf-style printer. Levels below 8 go to the platform log stream
// (libaplog_to_module_ptr), or to standard output while that is null; level 8
// and above is dropped. It adds nothing to what it is given.
void J2ME_VEXU_Log(int level, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// While one lives (on this thread), lines are written to the stream without
// a flush each; the stream is flushed when the outermost one goes. For a stage
// that writes lines in a loop (the class check writes two per class): they
// stay in their order, and a failure return flushes them on its way out.
class J2ME_VEXU_LogBatch {
public:
    J2ME_VEXU_LogBatch();
    ~J2ME_VEXU_LogBatch();
    J2ME_VEXU_LogBatch(const J2ME_VEXU_LogBatch&) = delete;
    J2ME_VEXU_LogBatch& operator=(const J2ME_VEXU_LogBatch&) = delete;
};

// Level words of the three line prefixes.
const char* J2ME_VEXU_LogLevelWord(int level);     // jError_port, ...
const char* J2ME_VEXU_SecLogLevelWord(int level);  // jError, ...
// Text after the last "/" of a source path.
const char* J2ME_VEXU_LogBaseName(const char* path);
// A source path relative to the library's source tree.
const char* J2ME_VEXU_LogRelativePath(const char* path);

// Installer lines: "kvm:native:vexu_port:<file:line:jError_port>" + message.
// The message carries its own ending ("\n", a few "\n\n").
#define VEXU_LOG(level, format, ...)                                                   \
    J2ME_VEXU_Log((level), "kvm:native:%s:<%s:%d:%s>" format, "vexu_port",            \
                  J2ME_VEXU_LogBaseName(__FILE__), __LINE__, J2ME_VEXU_LogLevelWord(level), \
                  ##__VA_ARGS__)

// Security library lines: "kvm:native:java_genernal:<file:line:jDbg>" + message.
#define SEC_LOG(level, format, ...)                                                    \
    J2ME_VEXU_Log((level), "kvm:native:java_genernal:<%s:%d:%s>" format,              \
                  J2ME_VEXU_LogBaseName(__FILE__), __LINE__, J2ME_VEXU_SecLogLevelWord(level), \
                  ##__VA_ARGS__)

// Application-manager class lines; they carry no newline.
#define AM_DEBUG(format, ...)                                                          \
    J2ME_VEXU_Log(VEXU_LOG_DBG, "(%s:%d)AMDEBUG - " format,                           \
                  J2ME_VEXU_LogRelativePath(__FILE__), __LINE__, ##__VA_ARGS__)
#define AM_ERROR(format, ...)                                                          \
    J2ME_VEXU_Log(VEXU_LOG_ERROR, "(%s:%d)AMERROR - " format,                         \
                  J2ME_VEXU_LogRelativePath(__FILE__), __LINE__, ##__VA_ARGS__)

#endif
