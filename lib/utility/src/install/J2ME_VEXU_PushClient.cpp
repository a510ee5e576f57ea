#include "install/J2ME_VEXU_PushClient.h"

#include "VexuPlatform.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include <QByteArray>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kPacketPrefix = 4;  // code and length before the message

QByteArray clientPath()
{
    return VexuPlatform::pathBytes("/tmp/.pushregkvm");
}

QByteArray daemonPath()
{
    return VexuPlatform::pathBytes("/tmp/.unsocket");
}

// A socket address for `path`; false when the name does not fit.
bool unixAddress(const QByteArray& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

void putLe16(char* out, int value)
{
    out[0] = static_cast<char>(value & 0xff);
    out[1] = static_cast<char>((value >> 8) & 0xff);
}

void putLe32(char* out, int value)
{
    const unsigned int v = static_cast<unsigned int>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// The daemon holds the suites' registrations: anyone else listening on its
// name (the directory is shared) must not be told them or be believed.
bool peerTrusted(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) {
        VEXU_LOG(VEXU_LOG_ERROR, "pushdaemon peer unknown ! errno=%d\n\n", errno);
        return false;
    }
    if (peer.uid == 0 || peer.uid == ::getuid() || peer.uid == ::geteuid())
        return true;
    VEXU_LOG(VEXU_LOG_ERROR, "pushdaemon peer not trusted ! uid=%u\n\n", static_cast<unsigned>(peer.uid));
    return false;
}

using Clock = std::chrono::steady_clock;

// A signal that arrives while we send or wait (a timer of the embedding
// program, say) interrupts the call without ending the exchange: the call is
// made again until the exchange's deadline.

// Sends all of `size` bytes; false on an error, or at the deadline.
bool sendAll(int fd, const char* data, size_t size, Clock::time_point deadline)
{
    size_t done = 0;
    while (done < size) {
        // A daemon that has closed its end must not take the process down.
        const ssize_t sent = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
        if (sent > 0)
            done += static_cast<size_t>(sent);
        else if (sent == 0 || errno != EINTR || Clock::now() >= deadline)
            return false;
    }
    return true;
}

// One receive that waits at most until the deadline (-1 with EAGAIN then).
ssize_t receiveBy(int fd, char* into, size_t size, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        // A zero time-out would mean none at all.
        if (left <= 0) {
            errno = EAGAIN;
            return -1;
        }
        timeval timeout{static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        const ssize_t received = ::recv(fd, into, size, 0);
        if (received >= 0 || errno != EINTR)
            return received;
    }
}

}  // namespace

int makeimsg(char* buffer, int suiteId)
{
    buffer[0] = 1;
    putLe32(buffer + 2, suiteId);
    return VEXU_PUSH_HEADER_SIZE;
}

int pushReplyStatus(const short* reply)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(reply);
    return static_cast<short>(bytes[2] | (bytes[3] << 8));
}

int sendPushMsg(short code, char* message, short* reply)
{
    const size_t textLength =
        code == VEXU_PUSH_MSG_MOVE ? 5 : std::strlen(message + VEXU_PUSH_HEADER_SIZE);
    const size_t length = VEXU_PUSH_HEADER_SIZE + textLength;
    // A longer message would go out with a wrapped length field and the daemon
    // would read the rest as further packets.
    if (length > static_cast<size_t>(VEXU_PUSH_MAX_MESSAGE)) {
        VEXU_LOG(VEXU_LOG_ERROR, "push message too long ! length=%zu\n\n", length);
        return J2ME_VEXU_ERR_PUSH_IO;
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "create socket fail !\n\n");
        return J2ME_VEXU_ERR_PUSH_IO;
    }

    // The name is left behind by an exchange that failed.
    const QByteArray own = clientPath();
    ::unlink(own.constData());
    sockaddr_un address;
    if (!unixAddress(own, address) ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "bind fail !\n\n");
        ::close(fd);
        return J2ME_VEXU_ERR_PUSH_IO;
    }

    int connected = -1;
    if (unixAddress(daemonPath(), address))
        connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    else
        errno = ENAMETOOLONG;
    if (connected != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "connect fail ! errno=%d\n\n", errno);
        ::close(fd);
        return J2ME_VEXU_ERR_PUSH_IO;
    }
    if (!peerTrusted(fd)) {
        ::close(fd);
        return J2ME_VEXU_ERR_PUSH_IO;
    }

    const size_t packetSize = kPacketPrefix + length;
    std::unique_ptr<char, decltype(&std::free)> packet(
        static_cast<char*>(std::calloc(textLength + 10, 1)), &std::free);
    if (!packet) {
        ::close(fd);
        return J2ME_VEXU_ERR_NO_MEMORY;
    }
    putLe16(packet.get(), code);
    putLe16(packet.get() + 2, static_cast<int>(length));
    std::memcpy(packet.get() + kPacketPrefix, message, length);

    // The send and the wait for the answer share one deadline.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(VEXU_PUSH_ANSWER_TIMEOUT_SECONDS);
    const bool sent = sendAll(fd, packet.get(), packetSize, deadline);
    packet.reset();
    if (!sent) {
        ::close(fd);
        return J2ME_VEXU_ERR_PUSH_IO;
    }

    if (code == VEXU_PUSH_MSG_UNREGISTER) {
        ::unlink(own.constData());
        ::close(fd);
        return 0;
    }

    VEXU_LOG(VEXU_LOG_CRITICAL, "\nafter sendmsg......\n\n");

    // A move's answer is only waited for: a receive with no room returns once
    // the daemon has written (or closed).
    short local[VEXU_PUSH_REPLY_SIZE / 2] = {};
    const bool isRegister = code == VEXU_PUSH_MSG_REGISTER;
    char* into = reinterpret_cast<char*>(reply ? reply : local);
    const ssize_t received = receiveBy(fd, into, isRegister ? VEXU_PUSH_REPLY_SIZE : 0, deadline);

    int result;
    if (received < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            VEXU_LOG(VEXU_LOG_ERROR, "VEXU blocked, the pushdaemon may be blocked.\n\n");
        else
            VEXU_LOG(VEXU_LOG_ERROR, "recvmsg from pushdaemon error.\n\n");
        ::close(fd);
        result = J2ME_VEXU_ERR_PUSH_IO;
    } else if (isRegister && received < 4) {
        // Without bytes 2-3 there is no status: a zeroed buffer must not read
        // as "accepted".
        VEXU_LOG(VEXU_LOG_ERROR, "recvmsg from pushdaemon error. short answer of %zd bytes\n\n", received);
        ::close(fd);
        result = J2ME_VEXU_ERR_PUSH_IO;
    } else {
        ::close(fd);
        ::unlink(own.constData());
        if (isRegister)
            VEXU_LOG(VEXU_LOG_DBG, "pushdaemon answer code %d status %d\n",
                     static_cast<short>(static_cast<unsigned char>(into[0]) | (static_cast<unsigned char>(into[1]) << 8)),
                     pushReplyStatus(reinterpret_cast<short*>(into)));
        VEXU_LOG(VEXU_LOG_CRITICAL, "returned from getinfofromams\n\n");
        result = 0;
    }
    VEXU_LOG(VEXU_LOG_CRITICAL, "\nafter recvmsg......\n\n");
    return result;
}

void unRegPush(int suiteId)
{
    char message[8] = {};
    makeimsg(message, suiteId);
    message[VEXU_PUSH_HEADER_SIZE] = '\n';
    sendPushMsg(VEXU_PUSH_MSG_UNREGISTER, message, nullptr);
}

void movePushRegistry(int newId, int oldId)
{
    if (newId <= 0 || oldId <= 0)
        return;
    char message[12] = {};
    makeimsg(message, oldId);
    message[1] = 1;
    message[VEXU_PUSH_HEADER_SIZE] = '\n';
    putLe32(message + VEXU_PUSH_HEADER_SIZE + 1, newId);
    short reply[VEXU_PUSH_REPLY_SIZE / 2] = {};
    sendPushMsg(VEXU_PUSH_MSG_MOVE, message, reply);
}
