#ifndef J2ME_VEXU_FILE_STAMP_H
#define J2ME_VEXU_FILE_STAMP_H

#include <QString>

#include <sys/types.h>
#include <time.h>

// What tells one state of a file or a directory from a later one, so that a
// reading of it can be kept and used again while it stays as it was: another
// file under the name, another size or link count (a directory's count of
// subdirectories), other times.
//
// A stamp is settled when its times lie before the clock read just before it
// was taken by more than the file system's step of time: any change after the
// stamp then leaves other times. Times of whole seconds are taken for a file
// system that keeps seconds only, of a step of up to two seconds; any others
// for one of a step of at most 10 ms. A stamp that is not settled (its file
// changed just now, or it is not there) equals no other.
class J2ME_VEXU_FileStamp {
public:
    // Of `path`, following a link as opening it does.
    static J2ME_VEXU_FileStamp of(const QString& path);

    bool settled() const { return settled_; }
    bool operator==(const J2ME_VEXU_FileStamp& other) const;
    bool operator!=(const J2ME_VEXU_FileStamp& other) const { return !(*this == other); }

private:
    bool settled_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    off_t size_ = 0;
    nlink_t links_ = 0;
    struct timespec modified_ {};
    struct timespec changed_ {};
};

#endif
