#ifndef CFFC_TEST_CHECK_CLASS_H
#define CFFC_TEST_CHECK_CLASS_H

#include <QByteArray>

#include <string>

struct CheckOutcome {
    int code;
    std::string message;
};

// Runs the checker on a heap copy of exactly bytes.size() bytes, so that the
// address sanitizer sees any read past the end.
CheckOutcome checkClass(const QByteArray& bytes, const char* className = "a/B", int msgSize = 1024);

// The message a -2 or -3 result carries for the class a/B.
std::string framed(const std::string& text);

#endif
