// vexu-pushd: a push daemon for the sandbox phone tree. It listens on the
// platform path /tmp/.unsocket (under VEXU_PLATFORM_ROOT), keeps the suites'
// registrations while it runs and prints one line per request on standard
// output. SIGINT or SIGTERM stops it and removes its socket.
#include "PushDaemon.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>

namespace {

// A signal handler receives no context of its own, so it reaches the daemon through this pointer
// to the object in main().
PushDaemon* g_daemon = nullptr;

// Runs in signal context, so requestStop() has to keep to what is permitted there; the cleanup
// belongs in run(), after it has left its loop.
void onSignal(int)
{
    if (g_daemon)
        g_daemon->requestStop();
}

// Keeps each request on one line of plain ASCII: a newline becomes \n, a byte such as C3 becomes
// \xc3, and a backslash is doubled so that it cannot be mistaken for the start of an escape.
QByteArray printable(const QByteArray& text)
{
    QByteArray out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else if (u < 0x20 || u >= 0x7f)
            out += QByteArray("\\x") + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

// Reads four bytes with the lowest first, so 01 02 00 00 gives 513. The caller must make sure that
// four bytes are there; print() tests the size before calling. The shifts are done unsigned to
// stay clear of signed overflow.
int le32(const QByteArray& b)
{
    unsigned int v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[i]);
    return static_cast<int>(v);
}

// The daemon's observer, set in main(). The status is used only for registrations; the other codes
// print without it.
void print(const PushDaemon::Packet& p, std::optional<int> status)
{
    QByteArray line;
    switch (p.code) {
    case 5:
        line = "register " + QByteArray::number(p.suiteId) + " \"" + printable(p.text) + "\" status " +
               QByteArray::number(status.value_or(0));
        break;
    case 8:
        line = "unregister " + QByteArray::number(p.suiteId);
        break;
    case 9:
        line = "move " + QByteArray::number(p.suiteId) + " to " +
               (p.text.size() == 4 ? QByteArray::number(le32(p.text)) : "?");
        break;
    default:
        line = "code " + QByteArray::number(p.code) + " suite " + QByteArray::number(p.suiteId);
    }
    std::printf("%s\n", line.constData());
    // Standard output is buffered in blocks when it goes to a pipe or file; the flush lets a
    // waiting script see each request at once.
    std::fflush(stdout);
}

int usage()
{
    std::fprintf(stderr,
                 "usage: vexu-pushd [--status N] [--refuse-after N] [--silent | --close | --not-listening]\n"
                 "  --status N        answer every registration with status N (default 0, accepted)\n"
                 "  --refuse-after N  accept the first N registrations, answer 1 afterwards\n"
                 "  --silent          read each request and never answer\n"
                 "  --close           close each connection at once\n"
                 "  --not-listening   leave the socket file without listening on it\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    PushDaemon::Mode mode = PushDaemon::Mode::Answer;
    int status = 0;
    int acceptFirst = -1;
    // An option that needs a value but stands last matches no branch and ends in the usage text.
    // If several mode options are given, the last one counts.
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        bool ok = true;
        if (arg == "--status" && !args.isEmpty())
            status = args.takeFirst().toInt(&ok);
        else if (arg == "--refuse-after" && !args.isEmpty())
            acceptFirst = args.takeFirst().toInt(&ok);
        else if (arg == "--silent")
            mode = PushDaemon::Mode::Silent;
        else if (arg == "--close")
            mode = PushDaemon::Mode::CloseAtOnce;
        else if (arg == "--not-listening")
            mode = PushDaemon::Mode::NotListening;
        else
            return usage();
        // Text that is not a number clears ok. The value -1 stands for no limit, so only numbers
        // below it are refused here.
        if (!ok || acceptFirst < -1)
            return usage();
    }

    PushDaemon daemon;
    // With N = 3 the list holds three zeros and later registrations get 1; with N = 0 the list is
    // empty and the first one already gets 1. A value from --status is not used in this case.
    if (acceptFirst >= 0)
        daemon.setStatuses(QList<int>(acceptFirst, 0), 1);
    else
        daemon.setStatuses({}, status);
    daemon.setObserver(print);
    // Set before the handlers are installed, so that a signal arriving right after that finds the
    // daemon.
    g_daemon = &daemon;
    // Zeroed, so SA_RESTART is not set and a blocking read or accept returns when a signal comes
    // in, instead of being resumed.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    if (!daemon.run(mode)) {
        std::fprintf(stderr, "vexu-pushd: cannot listen on the push socket\n");
        return 1;
    }
    return 0;
}
