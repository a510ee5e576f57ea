// The push client's reading of the daemon's answer: a responder on the
// daemon's socket reads one request and answers with the input's bytes. A
// register request succeeds exactly when the answer holds the status (bytes
// 2-3), hands back the answer's first bytes as they came and its status as
// their signed value, and touches nothing past them; a move is waited for
// and done whatever the answer is.
#include "FuzzTarget.h"

#include "PhoneTree.h"

#include "install/J2ME_VEXU_PushClient.h"
#include "platform/J2ME_VEXU_Results.h"

#include <QFile>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace {

// The daemon's socket, listening for the rest of the process.
int listener()
{
    static const int fd = [] {
        const QByteArray path = QFile::encodeName(vexuFuzzTree().path("/tmp/.unsocket"));
        ::unlink(path.constData());
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address;
        std::memset(&address, 0, sizeof address);
        address.sun_family = AF_UNIX;
        if (s < 0 || path.size() >= qsizetype(sizeof address.sun_path)) {
            vexuFuzzFail("no socket for the responder", __FILE__, __LINE__);
            return -1;
        }
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 4) != 0) {
            vexuFuzzFail("the responder cannot listen", __FILE__, __LINE__);
            ::close(s);
            return -1;
        }
        return s;
    }();
    return fd;
}

// Accepts one connection, reads the whole packet, answers, closes.
void answerOnce(int listening, QByteArray answer)
{
    const int fd = ::accept(listening, nullptr, nullptr);
    if (fd < 0)
        return;
    unsigned char prefix[4];
    size_t got = 0;
    while (got < sizeof prefix) {
        const ssize_t n = ::recv(fd, prefix + got, sizeof prefix - got, 0);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    size_t rest = got == sizeof prefix ? size_t(prefix[2] | (prefix[3] << 8)) : 0;
    char sink[256];
    while (rest > 0) {
        const ssize_t n = ::recv(fd, sink, rest < sizeof sink ? rest : sizeof sink, 0);
        if (n <= 0)
            break;
        rest -= size_t(n);
    }
    if (!answer.isEmpty())
        ::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
    ::close(fd);
}

int exchange(short code, const QByteArray& answer, short* reply)
{
    const int listening = listener();
    if (listening < 0)
        return J2ME_VEXU_ERR_PUSH_IO;
    std::thread responder(answerOnce, listening, answer);
    char message[64] = {};
    makeimsg(message, 512);
    message[1] = 1;
    std::strcpy(message + VEXU_PUSH_HEADER_SIZE, "\nsocket://:5000,a.Game,*");
    if (code == VEXU_PUSH_MSG_MOVE) {
        message[VEXU_PUSH_HEADER_SIZE + 1] = 0x01;
        message[VEXU_PUSH_HEADER_SIZE + 2] = 0x02;
        message[VEXU_PUSH_HEADER_SIZE + 3] = 0;
        message[VEXU_PUSH_HEADER_SIZE + 4] = 0;
    }
    const int r = sendPushMsg(code, message, reply);
    responder.join();
    return r;
}

}  // namespace

VEXU_FUZZ_TARGET(push)
{
    // The daemon's answers are short; more than a few bytes adds nothing.
    const QByteArray answer = vexuFuzzBytes(data, size).left(64);
    short reply[VEXU_PUSH_REPLY_SIZE / 2 + 2];
    std::memset(reply, 0x5a, sizeof reply);
    const int r = exchange(VEXU_PUSH_MSG_REGISTER, answer, reply);
    const qsizetype delivered = qMin<qsizetype>(answer.size(), VEXU_PUSH_REPLY_SIZE);
    VEXU_FUZZ_CHECK(r == (answer.size() >= 4 ? 0 : J2ME_VEXU_ERR_PUSH_IO));
    const QByteArray bytes(reinterpret_cast<const char*>(reply), sizeof reply);
    VEXU_FUZZ_CHECK(bytes.left(delivered) == answer.left(delivered));
    VEXU_FUZZ_CHECK(bytes.mid(VEXU_PUSH_REPLY_SIZE) == QByteArray(int(sizeof reply) - VEXU_PUSH_REPLY_SIZE, '\x5a'));
    if (r == 0) {
        const int status = static_cast<short>(static_cast<unsigned char>(answer[2]) |
                                              (static_cast<unsigned char>(answer[3]) << 8));
        VEXU_FUZZ_CHECK(pushReplyStatus(reply) == status);
    }
    VEXU_FUZZ_CHECK(exchange(VEXU_PUSH_MSG_MOVE, answer, nullptr) == 0);
}
