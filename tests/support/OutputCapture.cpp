/*
 * Diverts the log stream or standard output into a temporary file and reads it back as text while
 * writing goes on. Each capture saves the previous target when constructed and restores it when
 * destroyed, so nested captures of one kind must end in reverse order. Reading leaves the file
 * position at the end, so that later output is appended.
 */
#include "OutputCapture.h"

#include "aplog.h"

#include <QRegularExpression>

#include <unistd.h>

namespace {
QByteArray readAllOf(FILE* f)
{
    std::fflush(f);
    // The position equals the length because the stream is left at its end after each read.
    const long end = std::ftell(f);
    QByteArray out;
    if (end <= 0)
        return out;
    out.resize(end);
    std::rewind(f);
    const size_t n = std::fread(out.data(), 1, static_cast<size_t>(end), f);
    out.resize(static_cast<qsizetype>(n));
    // Returns to the end for the next write; C also requires a repositioning between reading and
    // writing on one stream.
    std::fseek(f, 0, SEEK_END);
    return out;
}
}  // namespace

LogCapture::LogCapture()
    : stream_(std::tmpfile()), previous_(libaplog_to_module_ptr)
{
    libaplog_to_module_ptr = stream_;
}

LogCapture::~LogCapture()
{
    // The global pointer is restored first, so it does not name a closed stream.
    libaplog_to_module_ptr = previous_;
    if (stream_ != nullptr)
        std::fclose(stream_);
}

QByteArray LogCapture::text() const
{
    return stream_ != nullptr ? readAllOf(stream_) : QByteArray();
}

QStringList LogCapture::lines() const
{
    QStringList out = QString::fromUtf8(text()).split('\n');
    // Text ending in a line feed splits into an extra empty string: "a\nb\n" gives "a", "b", "".
    // Only that last one is dropped; blank lines between others stay.
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

bool LogCapture::contains(const QString& fragment) const
{
    return QString::fromUtf8(text()).contains(fragment);
}

void LogCapture::clear()
{
    if (stream_ == nullptr)
        return;
    std::fclose(stream_);
    stream_ = std::tmpfile();
    libaplog_to_module_ptr = stream_;
}

StdoutCapture::StdoutCapture()
    : file_(std::tmpfile()), saved_(-1)
{
    // Flushes what was buffered before the capture, so it goes to the old target and not into the
    // file.
    std::fflush(stdout);
    saved_ = ::dup(1);
    ::dup2(fileno(file_), 1);
}

StdoutCapture::~StdoutCapture()
{
    // Output still buffered belongs to the capture and must reach the file before descriptor 1 is
    // switched back.
    std::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
    std::fclose(file_);
}

QByteArray StdoutCapture::text()
{
    // Written through descriptor 1, so the FILE's own position knows nothing.
    std::fflush(stdout);
    const int fd = fileno(file_);
    const off_t end = ::lseek(fd, 0, SEEK_END);
    QByteArray out;
    if (end <= 0)
        return out;
    out.resize(static_cast<qsizetype>(end));
    // pread leaves the offset alone. Descriptor 1 shares it, so writing continues at the end.
    const ssize_t n = ::pread(fd, out.data(), static_cast<size_t>(end), 0);
    out.resize(n < 0 ? 0 : static_cast<qsizetype>(n));
    return out;
}

QStringList stripLogPrefixes(const QStringList& lines)
{
    // Each alternative has its own group for the level, and only one of them is filled:
    // "kvm:native:vexu_port:<a.cpp:12:ERR>text" becomes "[ERR]text".
    static const QRegularExpression prefix(
        "^kvm:native:(?:vexu_port:<[^:>]*:\\d+:(\\w+)>|java_genernal:<[^:>]*:\\d+:(\\w+)>)");
    QStringList out;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = prefix.match(line);
        if (m.hasMatch())
            out << "[" + (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)) + "]" + line.mid(m.capturedLength());
        else
            out << line;
    }
    return out;
}
