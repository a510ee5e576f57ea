#ifndef J2ME_VEXU_FILEPTR_H
#define J2ME_VEXU_FILEPTR_H

#include <cstdio>
#include <memory>

// An owned C stream: closed when its owner goes, on every exit.
struct J2ME_VEXU_FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
typedef std::unique_ptr<FILE, J2ME_VEXU_FileCloser> J2ME_VEXU_FilePtr;

// Closes a stream that was written now, so the caller learns whether the
// storage took what was buffered; true when it did (and for no stream).
inline bool J2ME_VEXU_CloseWritten(J2ME_VEXU_FilePtr& f)
{
    FILE* stream = f.release();
    return stream == nullptr || std::fclose(stream) == 0;
}

#endif
