/*
 * Records a file's identity, size, link count and times, and compares two such records. A stamp
 * counts only if it was settled when taken, so an unsettled one does not even equal itself.
 */
#include "platform/J2ME_VEXU_FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace {

long long nanoseconds(const struct timespec& t)
{
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

bool same(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

J2ME_VEXU_FileStamp J2ME_VEXU_FileStamp::of(const QString& path)
{
    J2ME_VEXU_FileStamp stamp;
    // The clock first: a change after it is stamped with this time or later,
    // as file systems read the same coarse clock.
    struct timespec now {};
    struct stat st {};
    // A failure returns the default stamp, whose settled_ is false.
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0 || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.device_ = st.st_dev;
    stamp.inode_ = st.st_ino;
    stamp.size_ = st.st_size;
    stamp.links_ = st.st_nlink;
    stamp.modified_ = st.st_mtim;
    stamp.changed_ = st.st_ctim;
    const bool wholeSeconds = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
    const long long step = wholeSeconds ? 2000000000LL : 10000000LL;
    const long long latest = nanoseconds(now) - step;
    // With a 10 ms step and a clock of 100.000 s, a time of 99.980 s settles and 99.995 s does
    // not. The change time is tested too, since programs can set the modification time back.
    stamp.settled_ = nanoseconds(st.st_mtim) < latest && nanoseconds(st.st_ctim) < latest;
    return stamp;
}

bool J2ME_VEXU_FileStamp::operator==(const J2ME_VEXU_FileStamp& other) const
{
    return settled_ && other.settled_ && device_ == other.device_ && inode_ == other.inode_ && size_ == other.size_ &&
           links_ == other.links_ && same(modified_, other.modified_) && same(changed_, other.changed_);
}
