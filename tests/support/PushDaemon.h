#ifndef VEXU_TEST_PUSH_DAEMON_H
#define VEXU_TEST_PUSH_DAEMON_H

#include <QByteArray>
#include <QList>
#include <QMap>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/types.h>

// A push daemon for tests and for the host: it listens on the platform path
// "/tmp/.unsocket" (under VEXU_PLATFORM_ROOT), reads whole packets (code,
// length, the length's bytes), keeps the registered entries per suite ID and
// answers as it is told. One connection at a time, one packet per connection.
//
// Requests it knows: 5 register (entry text after the header's "\n"; answered
// with 8 bytes: code 5, the chosen status, four zero bytes; kept only when the
// status is 0), 8 unregister every entry of the suite (no answer), 9 move the
// entries of the header's suite ID to the ID after the "\n" (answered with
// 8 bytes, status 0). Other codes are recorded and answered like a move.
class PushDaemon {
public:
    enum class Mode {
        Answer,       // read the packet and answer (answerBytes of the answer)
        Silent,       // read the packet, never answer, keep the connection open
        CloseAtOnce,  // accept and close at once, reading nothing
        NotListening, // the socket file exists, nobody listens on it
    };

    // One packet as it arrived, whole: the 4-byte prefix and the message.
    struct Packet {
        int code = 0;
        int suiteId = 0;    // header bytes 2-5
        QByteArray bytes;
        QByteArray text;    // after the header's "\n"
    };

    PushDaemon();
    // Stops and removes its socket file.
    ~PushDaemon();
    PushDaemon(const PushDaemon&) = delete;
    PushDaemon& operator=(const PushDaemon&) = delete;

    // Creates the socket at the platform path (replacing a stale file) and
    // serves in a thread of its own; false when the socket cannot be made.
    bool start(Mode mode = Mode::Answer);
    // Serves on the calling thread until stop() is called from elsewhere
    // (a signal handler may call requestStop()).
    bool run(Mode mode = Mode::Answer);
    void stop();
    void requestStop();

    // Switches between the modes of a listening daemon (not to or from
    // NotListening, which only start and run choose).
    void setMode(Mode mode);
    // Status of each next registration in turn, then `thereafter`.
    void setStatuses(const QList<int>& next, int thereafter = 0);
    // Bytes of the 8-byte answer actually written before closing (0 to 8).
    void setAnswerBytes(int bytes);
    // Called on the daemon's thread after each packet, with the status it
    // answers (none for an unregister).
    void setObserver(std::function<void(const Packet&, std::optional<int> status)> observer);

    QList<Packet> packets() const;
    // Entry texts registered and kept, per suite ID.
    QMap<int, QList<QByteArray>> entries() const;
    // Connections accepted, with or without a whole packet.
    int connections() const;
    // Waits until `count` packets have arrived; false after `timeoutMs`.
    bool waitForPackets(int count, int timeoutMs = 5000) const;
    // Waits until every connection made so far has been handled (an
    // unregister returns before the daemon has read it); false after `timeoutMs`.
    bool waitUntilIdle(int timeoutMs = 5000) const;
    void clear();

private:
    // The group of the phone's "kav", whose moves and preload talk to us.
    static constexpr gid_t kKavGroup = 233;

    bool open(Mode mode);
    // The socket file open to its owner and the kav group only.
    bool openToKav() const;
    void serve();
    void handle(int fd);
    int statusOfNextRegistration();

    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    Mode mode_ = Mode::Answer;
    QList<int> statuses_;
    int thereafter_ = 0;
    int answerBytes_ = 8;
    std::function<void(const Packet&, std::optional<int>)> observer_;
    QList<Packet> packets_;
    QMap<int, QList<QByteArray>> entries_;
    int connections_ = 0;
    bool busy_ = false;  // from before accept until the connection is handled

    QByteArray path_;
    int listenFd_ = -1;
    bool listening_ = false;
    int wakeFds_[2] = {-1, -1};
    std::thread thread_;
};

#endif
