/*
 * Drives the push client against a PushDaemon that listens inside a temporary phone tree, and
 * checks the bytes sent, the results, the log and the socket name left behind. Register requests
 * go through sendPushMsg, which returns 0 once an answer has arrived and -98 when the exchange
 * fails; the daemon's verdict comes separately in the reply. unRegPush and movePushRegistry report
 * nothing, so their effect is read from the daemon's packets, connections and entries. A test
 * starts the daemon in the mode it needs before sending, and waits for packets where a request may
 * return before the daemon has read it.
 */
#include "OutputCapture.h"
#include "PhoneTree.h"
#include "PushDaemon.h"

#include "install/J2ME_VEXU_PushClient.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <pthread.h>
#include <cstring>

namespace {

QByteArray hex(const QByteArray& bytes)
{
    return bytes.toHex(' ');
}

// The log text with each installer prefix cut to its level word.
std::string logText(const LogCapture& log)
{
    // Turns "kvm:native:vexu_port:<name:12:jError_port>" into "[jError_port]". The source name and
    // line number are dropped, so the expected texts do not change whenever a line moves in the
    // client.
    static const QRegularExpression prefix("kvm:native:vexu_port:<[^:>]*:\\d+:(\\w+)>");
    return QString::fromLatin1(log.text()).replace(prefix, "[\\1]").toStdString();
}

// A register message as the install engine builds it: header, "\n", text, 0.
QByteArray registerMessage(int suiteId, const QByteArray& text)
{
    // Six bytes of header, then the line break and the text. makeimsg fills byte 0 and the ID in
    // bytes 2 to 5 but leaves byte 1 alone, so the flag is set here. The closing zero only ends
    // the message in memory; it is not among the bytes sent.
    QByteArray m(6, '\0');
    makeimsg(m.data(), suiteId);
    m[1] = 1;
    return m + '\n' + text + '\0';
}

// The reply buffer is four shorts in each test, the 8 bytes of a full answer. The return value
// tells only whether an answer came, not whether the daemon accepted.
int sendRegister(int suiteId, const QByteArray& text, short* reply)
{
    QByteArray m = registerMessage(suiteId, text);
    return sendPushMsg(VEXU_PUSH_MSG_REGISTER, m.data(), reply);
}

class PushClientTest : public ::testing::Test {
protected:
    // The name the client binds for an exchange. It is gone after a completed one and can stay
    // after a failed one, which several tests look at.
    QString clientSocket() const { return tree.path("/tmp/.pushregkvm"); }

    // Declared before the daemon, so the tree is built first and removed last, when the daemon is
    // already gone.
    PhoneTree tree;
    PushDaemon daemon;
};

TEST_F(PushClientTest, HeaderCarriesTheSuiteIdLittleEndianAndLeavesTheFlag)
{
    char buffer[8];
    // The filler shows which bytes makeimsg writes: byte 1 and the two bytes past the header must
    // still be 0x55 afterwards.
    std::memset(buffer, 0x55, sizeof buffer);
    EXPECT_EQ(makeimsg(buffer, 0x01020304), 6);
    EXPECT_EQ(hex(QByteArray(buffer, 8)), "01 55 04 03 02 01 55 55");
    makeimsg(buffer, -2);
    // A negative ID is written as its two's complement: -2 is 0xFFFFFFFE, lowest byte first.
    EXPECT_EQ(hex(QByteArray(buffer + 2, 4)), "fe ff ff ff");
}

TEST_F(PushClientTest, PacketsArriveWithTheirExactBytes)
{
    ASSERT_TRUE(daemon.start());
    struct Case {
        const char* name;
        std::function<void()> send;
        QByteArray bytes;
    };
    // A packet is a two-byte code, a two-byte length and the message, all little-endian.
    // Unregister 513 has length 7: the 6-byte header and the line break, with 513 as 01 02. A move
    // has length 11, with the old ID in the header and the new one after the line break, though
    // the call takes the new one first. IDs with zero bytes show that the length is not found by
    // looking for a closing zero. The register text has 22 bytes, so its length is 29, or 1d.
    const Case cases[] = {
        {"unregister 513", [] { unRegPush(513); }, "08 00 07 00 01 00 01 02 00 00 0a"},
        {"move 20000 to 512", [] { movePushRegistry(512, 20000); },
         "09 00 0b 00 01 01 20 4e 00 00 0a 00 02 00 00"},
        {"move with zero bytes in both IDs", [] { movePushRegistry(0x01000000, 0x00010000); },
         "09 00 0b 00 01 01 00 00 01 00 0a 00 00 00 01"},
        {"register a.b.Chat on sms 5000",
         [] {
             short reply[4] = {};
             EXPECT_EQ(sendRegister(512, "a.b.Chat\nsms://:5000\n*", reply), 0);
         },
         "05 00 1d 00 01 01 00 02 00 00 0a 61 2e 62 2e 43 68 61 74 0a 73 6d 73 3a 2f 2f 3a 35 30 30 30 0a 2a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        daemon.clear();
        c.send();
        // An unregister does not wait for the daemon, so its packet may still be on the way when
        // the call returns.
        ASSERT_TRUE(daemon.waitForPackets(1));
        ASSERT_EQ(daemon.packets().size(), 1);
        EXPECT_EQ(hex(daemon.packets()[0].bytes), c.bytes);
        EXPECT_EQ(daemon.connections(), 1);
        EXPECT_FALSE(QFileInfo::exists(clientSocket())) << "the client's name is removed after an exchange";
    }
}

TEST_F(PushClientTest, MoveWithAnIdNotAboveZeroConnectsToNothing)
{
    ASSERT_TRUE(daemon.start());
    // Each pair is new ID, then old ID. Zero and negative values are tried on either side, and no
    // connection may be opened for them.
    const QPair<int, int> ids[] = {{0, 5}, {5, 0}, {-1, 5}, {5, -20000}, {0, 0}};
    for (const auto& [newId, oldId] : ids) {
        SCOPED_TRACE(QString("move %1 to %2").arg(oldId).arg(newId).toStdString());
        movePushRegistry(newId, oldId);
        EXPECT_EQ(daemon.connections(), 0);
        EXPECT_FALSE(QFileInfo::exists(clientSocket()));
    }
}

TEST_F(PushClientTest, DaemonKeepsTheEntriesPerSuite)
{
    ASSERT_TRUE(daemon.start());
    short reply[4];
    ASSERT_EQ(sendRegister(512, "A\nsms://:1\n*", reply), 0);
    ASSERT_EQ(sendRegister(512, "B\nsms://:2\n*", reply), 0);
    ASSERT_EQ(sendRegister(600, "C\nsms://:3\n*", reply), 0);
    // Suite 512 has two entries. Both must turn up under 20000 in their old order, and nothing may
    // be left under 512.
    movePushRegistry(20000, 512);
    unRegPush(600);
    // Three registers, the move and the unregister make five packets; the entries are final only
    // after the last one.
    ASSERT_TRUE(daemon.waitForPackets(5));
    const QMap<int, QList<QByteArray>> expected{{20000, {"A\nsms://:1\n*", "B\nsms://:2\n*"}}};
    EXPECT_EQ(daemon.entries(), expected);
}

TEST_F(PushClientTest, RegisterAnswerStatusIsHandedBackAndAShortAnswerFails)
{
    ASSERT_TRUE(daemon.start());
    struct Case {
        const char* name;
        int status;
        int answerBytes;
        int result;
        int replyStatus;  // when the result is 0
    };
    // The status takes the first four bytes of the answer, so four are enough and three are a
    // failure. A refusal still returns 0, because the exchange itself worked; the caller has to
    // read the status from the reply.
    const Case cases[] = {
        {"accepted", 0, 8, 0, 0},
        {"refused with 1", 1, 8, 0, 1},
        {"refused with -1", -1, 8, 0, -1},
        {"refused with 0x1234", 0x1234, 8, 0, 0x1234},
        {"four bytes hold the status", 1, 4, 0, 1},
        {"three bytes do not", 0, 3, -98, 0},
        {"one byte", 0, 1, -98, 0},
        {"closed without an answer", 0, 0, -98, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        daemon.setStatuses({}, c.status);
        daemon.setAnswerBytes(c.answerBytes);
        short reply[4] = {};
        LogCapture log;
        EXPECT_EQ(sendRegister(512, "a.b.Chat\nsms://:5000\n*", reply), c.result);
        if (c.result == 0) {
            EXPECT_EQ(pushReplyStatus(reply), c.replyStatus);
            EXPECT_EQ(logText(log), "[jCritical_port]\nafter sendmsg......\n\n"
                                    "[jCritical_port]returned from getinfofromams\n\n"
                                    "[jCritical_port]\nafter recvmsg......\n\n");
        } else {
            EXPECT_TRUE(log.contains("recvmsg from pushdaemon error")) << logText(log);
        }
    }
}

// All three situations look the same to the caller, -98. Only the log tells them apart, by errno:
// 2 is a missing socket file, 111 a refused connection.
TEST_F(PushClientTest, DaemonThatIsAbsentRefusesOrClosesIsASendFailure)
{
    struct Case {
        const char* name;
        bool start;
        PushDaemon::Mode mode;
        const char* logLine;
    };
    const Case cases[] = {
        {"no socket file", false, PushDaemon::Mode::Answer, "connect fail ! errno=2\n"},
        {"socket file, nobody listening", true, PushDaemon::Mode::NotListening, "connect fail ! errno=111\n"},
        {"closes at once", true, PushDaemon::Mode::CloseAtOnce, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The daemon of the case before must be gone, or "no socket file" would find a listener if
        // the cases were reordered.
        daemon.stop();
        if (c.start) {
            ASSERT_TRUE(daemon.start(c.mode));
        }
        LogCapture log;
        short reply[4] = {};
        EXPECT_EQ(sendRegister(512, "a.b.Chat\nsms://:5000\n*", reply), -98);
        // A daemon that closes at once has no fixed log text, since the close may come before or
        // after the send.
        if (c.logLine) {
            EXPECT_EQ(logText(log), std::string("[jError_port]") + c.logLine + "\n");
        }
        // The fire-and-forget requests go on without a word to the caller.
        unRegPush(512);
        movePushRegistry(600, 512);
        EXPECT_EQ(daemon.packets().size(), 0);
    }
}

TEST_F(PushClientTest, DaemonClosingItsEndDoesNotRaiseSigpipe)
{
    ASSERT_TRUE(daemon.start(PushDaemon::Mode::CloseAtOnce));
    // Whether the close comes before or after the send is a race; enough
    // rounds make the send meet a closed peer (a few in a hundred do).
    constexpr int kRounds = 400;
    struct sigaction previous {};
    // The default action of SIGPIPE ends the process. It is set explicitly in case the test
    // program inherited an ignored signal, which would hide the fault. Getting through the loop
    // alive is the actual check.
    struct sigaction fatal {};
    fatal.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &fatal, &previous);
    for (int i = 0; i < kRounds; ++i) {
        unRegPush(512);
        short reply[4] = {};
        EXPECT_EQ(sendRegister(512, "a.b.Chat\nsms://:5000\n*", reply), -98);
    }
    sigaction(SIGPIPE, &previous, nullptr);
    // Each round makes two connections, one for the unregister and one for the register, so 400
    // rounds give 800.
    EXPECT_EQ(daemon.connections(), 2 * kRounds);
}

TEST_F(PushClientTest, SilentDaemonTimesOutAfterThreeSeconds)
{
    ASSERT_TRUE(daemon.start(PushDaemon::Mode::Silent));
    LogCapture log;
    QElapsedTimer timer;
    timer.start();
    short reply[4] = {};
    EXPECT_EQ(sendRegister(512, "a.b.Chat\nsms://:5000\n*", reply), -98);
    const qint64 elapsed = timer.elapsed();
    // A little under three seconds, to allow for rounding in the timers.
    EXPECT_GE(elapsed, 2900);
    EXPECT_LT(elapsed, 8000) << "a loaded machine may add some, not another time-out";
    EXPECT_EQ(logText(log), "[jCritical_port]\nafter sendmsg......\n\n"
                            "[jError_port]VEXU blocked, the pushdaemon may be blocked.\n\n"
                            "[jCritical_port]\nafter recvmsg......\n\n");
    EXPECT_EQ(daemon.packets().size(), 1) << "the request itself arrived";

    // An unregister waits for nothing.
    timer.restart();
    unRegPush(512);
    // Below the three-second time-out, so the unregister cannot have waited for the silent daemon
    // and given up.
    EXPECT_LT(timer.elapsed(), 2500);
    EXPECT_TRUE(daemon.waitForPackets(2));
}

// A signal handler may write only to an object of this kind without undefined behaviour; the test
// resets it for each case and reads it after the exchange.
volatile sig_atomic_t gInterruptions = 0;
void countInterruption(int)
{
    gInterruptions = gInterruptions + 1;
}

// A signal handler installed without SA_RESTART, as an embedding program's
// timer may be: a signal during the wait makes recv return EINTR. The
// exchange goes on until its deadline: the daemon's late answer is taken.
TEST_F(PushClientTest, SignalsDuringTheWaitDoNotEndTheExchange)
{
    struct sigaction interrupt {};
    struct sigaction previous {};
    interrupt.sa_handler = countInterruption;
    sigemptyset(&interrupt.sa_mask);
    // No SA_RESTART: with it the system would resume the interrupted recv by itself and the client
    // would never see EINTR.
    interrupt.sa_flags = 0;
    ASSERT_EQ(::sigaction(SIGALRM, &interrupt, &previous), 0);
    // The timer's signal goes to the waiting thread, not to the daemon's.
    const pthread_t waiting = ::pthread_self();
    ASSERT_TRUE(daemon.start());
    // Six signals 50 ms apart hold the answer back for about 300 ms, long enough to fall into the
    // client's wait and far below its three-second deadline.
    daemon.setObserver([waiting](const PushDaemon::Packet&, std::optional<int>) {
        for (int i = 0; i < 6; ++i) {
            ::usleep(50 * 1000);
            ::pthread_kill(waiting, SIGALRM);
        }
    });

    struct Case {
        const char* name;
        short code;
        int status;  // the daemon's answer; register only
    } cases[] = {
        {"registration accepted", VEXU_PUSH_MSG_REGISTER, 0},
        {"registration refused", VEXU_PUSH_MSG_REGISTER, 1},
        {"move", VEXU_PUSH_MSG_MOVE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        daemon.setStatuses({}, c.status);
        gInterruptions = 0;
        QByteArray message = registerMessage(512, "a.b.Chat\nsms://:5000\n*");
        if (c.code == VEXU_PUSH_MSG_MOVE) {
            // Header 6, line break 1, new ID 4 and a closing zero make 12 bytes. It is built by
            // hand because movePushRegistry returns no result that could be checked.
            message = QByteArray(12, '\0');
            makeimsg(message.data(), 512);
            message[VEXU_PUSH_HEADER_SIZE] = '\n';
            message[VEXU_PUSH_HEADER_SIZE + 1] = 2;  // 514, little-endian
            message[VEXU_PUSH_HEADER_SIZE + 2] = 2;
        }
        short reply[4] = {};
        LogCapture log;
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(sendPushMsg(c.code, message.data(), reply), 0) << logText(log);
        EXPECT_LT(timer.elapsed(), 2900) << "answered before the deadline";
        // Without this the case could pass with no signal having reached the wait at all.
        EXPECT_GE(static_cast<int>(gInterruptions), 1) << "the signals fell into the wait";
        EXPECT_FALSE(log.contains("recvmsg from pushdaemon error")) << logText(log);
        if (c.code == VEXU_PUSH_MSG_REGISTER) {
            EXPECT_EQ(pushReplyStatus(reply), c.status);
        }
    }

    // A daemon that never answers still ends the wait at the deadline.
    daemon.setMode(PushDaemon::Mode::Silent);
    QElapsedTimer timer;
    timer.start();
    short reply[4] = {};
    LogCapture log;
    EXPECT_EQ(sendRegister(512, "a.b.Chat\nsms://:5000\n*", reply), -98);
    EXPECT_GE(timer.elapsed(), 2900);
    EXPECT_LT(timer.elapsed(), 8000);
    EXPECT_TRUE(log.contains("VEXU blocked, the pushdaemon may be blocked.")) << logText(log);
    // Stopped before the old SIGALRM action is put back: a signal still to come would end the
    // process under the default action.
    daemon.stop();
    ::sigaction(SIGALRM, &previous, nullptr);
}

// The client must clear whatever lies at its socket name before it binds, because bind fails on a
// name that exists. Both a socket left by a timed-out exchange and an ordinary file are tried.
TEST_F(PushClientTest, StaleClientSocketNameDoesNotBlockTheNextExchange)
{
    // What a failed exchange leaves: a bound name nobody uses; or any file.
    ASSERT_TRUE(daemon.start(PushDaemon::Mode::Silent));
    short reply[4] = {};
    ASSERT_EQ(sendRegister(512, "A\nsms://:1\n*", reply), -98);
    ASSERT_TRUE(QFileInfo::exists(clientSocket()));
    daemon.setMode(PushDaemon::Mode::Answer);
    EXPECT_EQ(sendRegister(512, "B\nsms://:2\n*", reply), 0);
    EXPECT_FALSE(QFileInfo::exists(clientSocket()));

    ASSERT_TRUE(PhoneTree::writeFile(clientSocket(), "left over"));
    EXPECT_EQ(sendRegister(512, "C\nsms://:3\n*", reply), 0);
    EXPECT_FALSE(QFileInfo::exists(clientSocket()));
    // A daemon that keeps silent may still have taken the first one.
    EXPECT_EQ(daemon.entries().value(512),
              QList<QByteArray>({"A\nsms://:1\n*", "B\nsms://:2\n*", "C\nsms://:3\n*"}));
}

TEST_F(PushClientTest, MessageLongerThanTheLengthFieldIsNotSent)
{
    ASSERT_TRUE(daemon.start());
    short reply[4] = {};
    // 6 header bytes + "\n" + text: the largest length field is 0xFFFF.
    const QByteArray fits(0xFFFF - 7, 'x');
    // 65528 bytes of text, the 6-byte header and the line break are exactly 65535, the largest
    // value two bytes can hold. The packet is 4 bytes longer for the code and the length field,
    // which the length does not count.
    EXPECT_EQ(sendRegister(512, fits, reply), 0);
    ASSERT_EQ(daemon.packets().size(), 1);
    EXPECT_EQ(daemon.packets()[0].bytes.size(), 0xFFFF + 4);
    EXPECT_EQ(hex(daemon.packets()[0].bytes.left(4)), "05 00 ff ff");

    LogCapture log;
    EXPECT_EQ(sendRegister(512, fits + 'x', reply), -98);
    // Still the one connection of the message before: the length of 65536 is turned down before
    // the client connects, and is not cut to fit.
    EXPECT_EQ(daemon.connections(), 1);
    EXPECT_TRUE(log.contains("push message too long")) << logText(log);
}

// A listener on the daemon's name that runs as another user: only as root can
// the test make one.
TEST_F(PushClientTest, PeerOfAnotherUserIsNotTalkedTo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a listener as another user";
    const QByteArray path = QFile::encodeName(tree.path("/tmp/.unsocket"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    // Bound while still root and listened on by the child, which inherits the descriptor. The
    // child could not be sure of the right to create the name after giving up root.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The child reports over this pipe whether it is listening, with 0 for success and 1 for
    // failure.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The peer's credentials are taken at listen.
        ::alarm(10);
        char byte = 0;
        // The group goes first, because after the user ID is given up the process may no longer
        // change its group. Only then does listen record the credentials the client will see.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0 ||
            ::listen(fd, 4) != 0)
            byte = 1;
        [[maybe_unused]] ssize_t n = ::write(ready[1], &byte, 1);
        // accept blocks until the client connects; the alarm set above ends the child if it never
        // does.
        const int conn = byte ? -1 : ::accept(fd, nullptr, nullptr);
        char buffer[64];
        // A client that hangs up without sending makes recv return 0, and the child exits with 0.
        // Any byte received gives exit status 3.
        const bool got = conn >= 0 && ::recv(conn, buffer, sizeof buffer, 0) > 0;
        ::_exit(got ? 3 : 0);
    }
    ::close(fd);
    char byte = 1;
    // Waits until the child listens; a connect before that would be refused and would give -98 for
    // another reason.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 0) << "the child could not become nobody";

    LogCapture log;
    short reply[4] = {};
    EXPECT_EQ(sendRegister(512, "a.b.Chat\nsms://:5000\n*", reply), -98);
    EXPECT_TRUE(log.contains("pushdaemon peer not trusted ! uid=65534")) << logText(log);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Asks for a normal exit as well as status 0, so a child ended by its alarm does not count as
    // one that received nothing.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the listener was sent the request";
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
