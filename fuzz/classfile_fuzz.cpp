// The class-file checker: one of its five results, a message that is
// terminated inside its buffer (empty on success), framed as its header
// says and only cut, never changed, by a smaller buffer; the name test
// only ever adds a wrong-name result to what the nameless check gives.
#include "FuzzTarget.h"

#include "cffc/CFFC_Verify.h"

#include <cstring>
#include <vector>

namespace {

// The name the seeds' classes have.
const char kName[] = "a/Game";

struct Check {
    int result;
    QByteArray message;
};

Check check(const char* name, const uint8_t* data, size_t size, int msgSize)
{
    std::vector<char> buffer(static_cast<size_t>(msgSize) + 1, '\x7f');
    const int r = CFFC_verifyClass(name, data, static_cast<int>(size), buffer.data(), msgSize);
    const void* end = std::memchr(buffer.data(), '\0', static_cast<size_t>(msgSize));
    VEXU_FUZZ_CHECK(end != nullptr);
    VEXU_FUZZ_CHECK(buffer[static_cast<size_t>(msgSize)] == '\x7f');
    return {r, end != nullptr ? QByteArray(buffer.data()) : QByteArray()};
}

}  // namespace

VEXU_FUZZ_TARGET(classfile)
{
    const Check named = check(kName, data, size, 512);
    VEXU_FUZZ_CHECK(named.result == CFFC_VALID || named.result == CFFC_ERR_NO_MEMORY ||
                    named.result == CFFC_ERR_FORMAT || named.result == CFFC_ERR_VERSION ||
                    named.result == CFFC_ERR_WRONG_CLASS);
    if (named.result == CFFC_VALID || named.result == CFFC_ERR_NO_MEMORY) {
        VEXU_FUZZ_CHECK(named.message.isEmpty());
    } else if (named.result == CFFC_ERR_WRONG_CLASS) {
        VEXU_FUZZ_CHECK(named.message.startsWith(QByteArray(kName) + " (wrong name: "));
    } else {
        VEXU_FUZZ_CHECK(named.message.startsWith(QByteArray(kName) + " ("));
    }

    // A small buffer cuts the same message.
    const Check cut = check(kName, data, size, 9);
    VEXU_FUZZ_CHECK(cut.result == named.result);
    VEXU_FUZZ_CHECK(named.message.startsWith(cut.message));
    VEXU_FUZZ_CHECK(cut.message.size() == qMin<qsizetype>(named.message.size(), 8));

    // The name is tested after the constant pool: without it the check goes
    // on to the same end or to a later format error, with the same text.
    const Check nameless = check(nullptr, data, size, 512);
    VEXU_FUZZ_CHECK(nameless.result != CFFC_ERR_WRONG_CLASS);
    if (named.result == CFFC_ERR_WRONG_CLASS) {
        VEXU_FUZZ_CHECK(nameless.result == CFFC_VALID || nameless.result == CFFC_ERR_FORMAT ||
                        nameless.result == CFFC_ERR_NO_MEMORY);
    } else {
        VEXU_FUZZ_CHECK(nameless.result == named.result);
        if (named.result == CFFC_ERR_FORMAT || named.result == CFFC_ERR_VERSION) {
            VEXU_FUZZ_CHECK(!nameless.message.isEmpty());
            if (named.message.size() < 500) {
                VEXU_FUZZ_CHECK(named.message == QByteArray(kName) + " (" + nameless.message + ")");
            }
        }
    }
}
