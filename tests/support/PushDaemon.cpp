/*
 * Stands in for the push daemon on a Unix socket: it takes one packet per connection, records it,
 * updates a table of registrations and answers as the test has set. serve() handles connections
 * one after another, on its own thread after start() or on the caller's in run(). The mutex guards
 * the settings, the records and the busy flag, which tests use while it serves. The descriptors
 * and the path are not guarded: they are set before serving begins, and stop() joins the thread
 * before closing them. Stopping keeps the records; clear() empties them.
 */
#include "PushDaemon.h"

#include "VexuPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>

namespace {

// How long a connection may take to deliver its packet or to hang up.
constexpr int kPeerTimeoutMs = 10000;

// The casts keep bytes from 0x80 up from being sign-extended: 34 92 gives 0x9234.
int le16(const QByteArray& b, int at)
{
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

// Goes from the highest byte down; FF FF FF FF comes out as -1.
int le32(const QByteArray& b, int at)
{
    unsigned int v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return static_cast<int>(v);
}

// Waits for `fd` to be readable; false when `wake` fired first or time ran out.
bool waitReadable(int fd, int wake)
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    for (;;) {
        // The time-out holds for each wait, not for a whole packet, and starts again after a
        // signal.
        const int n = ::poll(fds, 2, kPeerTimeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        // The wake pipe wins when both are ready, so a stop is not held up by a busy peer. A
        // hang-up counts as readable; recv then reports the end.
        return n > 0 && fds[1].revents == 0 && fds[0].revents != 0;
    }
}

// Reads exactly `size` bytes into `out`; false on end, error, wake or time-out.
bool readFull(int fd, int wake, QByteArray& out, int size)
{
    // The size is the total wanted in `out`, including what it already holds, so a caller can read
    // a header and then extend the same buffer. No byte beyond that total is taken from the
    // socket.
    while (out.size() < size) {
        if (!waitReadable(fd, wake))
            return false;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, std::min<size_t>(sizeof buffer, size - out.size()), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out.append(buffer, static_cast<int>(n));
    }
    return true;
}

}  // namespace

PushDaemon::PushDaemon() = default;

PushDaemon::~PushDaemon()
{
    stop();
}

bool PushDaemon::openToKav() const
{
    // Moves and the factory preload talk to the daemon as the phone's "kav"
    // (user 2000, group 233): its group may connect, nobody else. Only root
    // can hand the socket to that group; otherwise the daemon's own user, as
    // every client is then, can connect.
    if (::chmod(path_.constData(), 0660) != 0) {
        std::fprintf(stderr, "PushDaemon: chmod 0660 %s failed, errno=%d\n", path_.constData(), errno);
        return false;
    }
    // An owner of -1 leaves the owner as it is.
    if (::geteuid() == 0 && ::chown(path_.constData(), static_cast<uid_t>(-1), kKavGroup) != 0) {
        std::fprintf(stderr, "PushDaemon: chown to group %d of %s failed, errno=%d\n", static_cast<int>(kKavGroup),
                     path_.constData(), errno);
        return false;
    }
    return true;
}

// Prepares the socket and the wake pipe without serving yet. A socket file left at the path is
// unlinked first, since bind() fails on an existing one. On a failed call, stop() closes whatever
// was already opened.
bool PushDaemon::open(Mode mode)
{
    path_ = VexuPlatform::pathBytes("/tmp/.unsocket");
    QDir().mkpath(QFileInfo(QFile::decodeName(path_)).absolutePath());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for the terminating zero, which the zeroed address supplies.
    if (static_cast<size_t>(path_.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path_.constData(), static_cast<size_t>(path_.size()));
    ::unlink(path_.constData());
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // NotListening skips only listen(): the socket file exists, but connecting to it is refused.
    // The pipe does not block, so requestStop() cannot hang.
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (mode != Mode::NotListening && ::listen(listenFd_, 8) != 0) ||
        !openToKav() || ::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        stop();
        return false;
    }
    listening_ = mode != Mode::NotListening;
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = mode;
    return true;
}

bool PushDaemon::start(Mode mode)
{
    stop();
    if (!open(mode))
        return false;
    // The socket is already bound and, unless the mode is NotListening, listening, so a client may
    // connect as soon as start() returns.
    thread_ = std::thread([this] { serve(); });
    return true;
}

bool PushDaemon::run(Mode mode)
{
    stop();
    if (!open(mode))
        return false;
    // Blocks until another thread or a handler calls requestStop().
    serve();
    stop();
    return true;
}

void PushDaemon::requestStop()
{
    if (wakeFds_[1] >= 0) {
        const char byte = 1;
        // Nothing reads this byte, so the pipe stays readable and every later wait, in serve() or
        // within a connection, ends too.
        [[maybe_unused]] const ssize_t n = ::write(wakeFds_[1], &byte, 1);
    }
}

// May be called repeatedly, as closed descriptors become -1 and the path is cleared. After start()
// the observer must not call it: it runs on the serving thread, which cannot join itself.
void PushDaemon::stop()
{
    if (thread_.joinable()) {
        requestStop();
        thread_.join();
    }
    for (int* fd : {&listenFd_, &wakeFds_[0], &wakeFds_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    if (!path_.isEmpty())
        ::unlink(path_.constData());
    path_.clear();
}

void PushDaemon::setMode(Mode mode)
{
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = mode;
}

void PushDaemon::setStatuses(const QList<int>& next, int thereafter)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces statuses not yet used. With {-3, 0} and thereafter -1, registrations get -3, then
    // 0, then -1 each time.
    statuses_ = next;
    thereafter_ = thereafter;
}

void PushDaemon::setAnswerBytes(int bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The answer buffer holds 8 bytes; 0 means that the connection closes without an answer.
    answerBytes_ = std::max(0, std::min(bytes, 8));
}

void PushDaemon::setObserver(std::function<void(const Packet&, std::optional<int>)> observer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

QList<PushDaemon::Packet> PushDaemon::packets() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return packets_;
}

QMap<int, QList<QByteArray>> PushDaemon::entries() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

int PushDaemon::connections() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

// Returns at once if enough packets are already recorded. A packet is counted before its observer
// runs and its answer is sent; use waitUntilIdle() to wait for those as well.
bool PushDaemon::waitForPackets(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return packets_.size() >= count; });
}

bool PushDaemon::waitUntilIdle(int timeoutMs) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A connection not yet accepted leaves the listening socket readable.
            pollfd fd{listenFd_, POLLIN, 0};
            // serve() sets busy_ under this mutex before it accepts, so a connection is seen
            // either as waiting or as busy, with no gap between. Without a listening socket only
            // the flag counts.
            if (!busy_ && (!listening_ || ::poll(&fd, 1, 0) == 0))
                return true;
        }
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void PushDaemon::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    packets_.clear();
    entries_.clear();
    connections_ = 0;
}

// The caller must hold the mutex, as this takes from the queue.
int PushDaemon::statusOfNextRegistration()
{
    return statuses_.isEmpty() ? thereafter_ : statuses_.takeFirst();
}

void PushDaemon::serve()
{
    for (;;) {
        // A socket that is not listening polls as hung up: only wait for stop.
        pollfd fds[2] = {{listening_ ? listenFd_ : -1, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || fds[1].revents != 0)
            return;
        if (fds[0].revents == 0)
            continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            busy_ = true;
        }
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            handle(fd);
            ::close(fd);
        }
        // The flag is cleared even when accept4() fails, or waitUntilIdle() would run into its
        // time-out.
        std::lock_guard<std::mutex> lock(mutex_);
        busy_ = false;
    }
}

void PushDaemon::handle(int fd)
{
    Mode mode;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++connections_;
        // The mode is read once, so setMode() during a connection takes effect with the next one.
        // A connection closed at once is counted but leaves no packet.
        mode = mode_;
    }
    if (mode == Mode::CloseAtOnce)
        return;

    QByteArray bytes;
    // The first 4 bytes are the code and the length of the rest, both 16-bit little-endian: a
    // length of 9 makes 13 bytes in all. An incomplete packet is not recorded.
    if (!readFull(fd, wakeFds_[0], bytes, 4) || !readFull(fd, wakeFds_[0], bytes, 4 + le16(bytes, 2)))
        return;

    Packet packet;
    packet.code = le16(bytes, 0);
    packet.bytes = bytes;
    // The suite ID takes bytes 6 to 9; text follows only after a line feed at byte 10. Shorter
    // packets are still recorded.
    if (bytes.size() >= 10)
        packet.suiteId = le32(bytes, 6);
    if (bytes.size() > 10 && bytes[10] == '\n')
        packet.text = bytes.mid(11);

    std::optional<int> status;  // none: no answer
    int answerBytes;
    std::function<void(const Packet&, std::optional<int>)> observer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (packet.code == 5) {
            status = statusOfNextRegistration();
            // A refused registration is recorded as a packet but adds no entry.
            if (*status == 0)
                entries_[packet.suiteId].append(packet.text);
        } else if (packet.code == 8) {
            // The status stays unset here, so code 8 gets no answer.
            entries_.remove(packet.suiteId);
        } else {
            status = 0;
            if (packet.code == 9 && packet.text.size() == 4) {
                // The text is the new ID. Taking the entries out first keeps them intact when both
                // IDs are the same, and the check below avoids an empty list for the new ID.
                const QList<QByteArray> moved = entries_.take(packet.suiteId);
                if (!moved.isEmpty())
                    entries_[le32(packet.text, 0)].append(moved);
            }
        }
        // Appended under the same lock as the entries, so a test woken by the packet also sees its
        // effect.
        packets_.append(packet);
        answerBytes = answerBytes_;
        observer = observer_;
    }
    arrived_.notify_all();
    // Called without the mutex, so the observer may use packets() or change settings. The client
    // waits meanwhile, since the answer comes afterwards.
    if (observer)
        observer(packet, status);

    if (mode == Mode::Silent) {
        // Until the client gives up and hangs up.
        QByteArray rest;
        // Also ends on a further byte, a stop or the time-out.
        readFull(fd, wakeFds_[0], rest, 1);
        return;
    }
    if (!status)
        return;
    // Code and status as 16-bit little-endian values, then four zeros: code 5 with status -3 gives
    // 05 00 FD FF 00 00 00 00.
    char answer[8] = {};
    answer[0] = static_cast<char>(packet.code & 0xff);
    answer[1] = static_cast<char>(packet.code >> 8);
    answer[2] = static_cast<char>(*status & 0xff);
    answer[3] = static_cast<char>((*status >> 8) & 0xff);
    // Fewer than 8 bytes cut the answer short. MSG_NOSIGNAL keeps a client that has already gone
    // from raising SIGPIPE in the test.
    if (answerBytes > 0)
        ::send(fd, answer, static_cast<size_t>(answerBytes), MSG_NOSIGNAL);
}
