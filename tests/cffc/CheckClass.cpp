/*
 * Runs CFFC_verifyClass once and pairs its code with its message, and builds the message text
 * expected for a/B.
 */
#include "CheckClass.h"

#include "cffc/CFFC_Verify.h"

#include <cstring>
#include <memory>
#include <vector>

CheckOutcome checkClass(const QByteArray& bytes, const char* className, int msgSize)
{
    const size_t n = size_t(bytes.size());
    std::unique_ptr<unsigned char[]> copy(new unsigned char[n ? n : 1]);
    std::memcpy(copy.get(), bytes.constData(), n);
    // The text read back ends only at a zero byte written by the checker, since the fill has none.
    std::vector<char> message(size_t(msgSize > 0 ? msgSize : 1), 'x');
    const int code = CFFC_verifyClass(className, copy.get(), int(n), msgSize > 0 ? message.data() : nullptr, msgSize);
    return CheckOutcome{code, msgSize > 0 ? std::string(message.data()) : std::string()};
}

std::string framed(const std::string& text)
{
    return "a/B (" + text + ")";
}
