#ifndef VEXU_TEST_OUTPUT_CAPTURE_H
#define VEXU_TEST_OUTPUT_CAPTURE_H

#include <QByteArray>
#include <QStringList>

#include <cstdio>

// Captures what the log printer writes to the platform log stream
// (libaplog_to_module_ptr) while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QByteArray text() const;
    // The lines (without their line feeds).
    QStringList lines() const;
    // True when some line contains `fragment`.
    bool contains(const QString& fragment) const;
    void clear();

private:
    FILE* stream_;
    FILE* previous_;
};

// Captures standard output (file descriptor 1) while it lives.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    QByteArray text();

private:
    FILE* file_;
    int saved_;
};

// The bytes that a message of the installer is written as, without its file
// and line: "kvm:native:vexu_port:<" ... ">" + message becomes "[level]message".
QStringList stripLogPrefixes(const QStringList& lines);

#endif
