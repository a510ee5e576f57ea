#include "suite/J2ME_VEXU_ClassCheck.h"

#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include "cffc/CFFC_Verify.h"
#include "jarlib/jar.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

const size_t kClassSuffixLength = 6;  // ".class"
const size_t kMessageSize = 1024;
// A thread more for each this many classes, up to kMaxThreads in all: below
// that, starting one costs more than it saves.
const size_t kClassesPerThread = 32;
const unsigned kMaxThreads = 4;

bool isClassFile(const char* name)
{
    const size_t n = std::strlen(name);
    return n > kClassSuffixLength && std::strcmp(name + n - kClassSuffixLength, ".class") == 0;
}

struct FreeName {
    void operator()(char* p) const { std::free(p); }
};

enum class Outcome : unsigned char { Unchecked, Valid, Invalid, Unreadable };

struct ClassEntry {
    std::unique_ptr<char, FreeName> name;  // without ".class"
    long header = -1;                      // of its central header
    Outcome outcome = Outcome::Unchecked;
    std::string message;                   // of an invalid class
};

constexpr size_t kNone = std::numeric_limits<size_t>::max();

// The classes, handed out one at a time to the threads that check them.
// Classes after the first one that failed are not needed.
struct Checks {
    const JAR_INFO_T& info;
    std::vector<ClassEntry>& classes;
    std::atomic<size_t> next{0};
    std::atomic<size_t> firstFailure{kNone};
};

void checkOne(ClassEntry& c, const JAR_INFO_T& info, char* message)
{
    long size = 0;
    void* bytes = JAR_readEntryAt(c.header, &info, info.entryCeiling, &size, nullptr);
    if (bytes == nullptr) {
        c.outcome = Outcome::Unreadable;
        return;
    }
    message[0] = '\0';
    const int check = CFFC_verifyClass(c.name.get(), static_cast<const unsigned char*>(bytes), static_cast<int>(size),
                                       message, static_cast<int>(kMessageSize));
    std::free(bytes);
    if (check == CFFC_VALID) {
        c.outcome = Outcome::Valid;
        return;
    }
    c.outcome = Outcome::Invalid;
    c.message = message;
}

void checkSome(Checks& checks)
{
    char message[kMessageSize];
    for (;;) {
        const size_t i = checks.next.fetch_add(1, std::memory_order_relaxed);
        if (i >= checks.classes.size() || i > checks.firstFailure.load(std::memory_order_relaxed))
            return;
        ClassEntry& c = checks.classes[i];
        checkOne(c, checks.info, message);
        if (c.outcome == Outcome::Valid)
            continue;
        size_t first = checks.firstFailure.load(std::memory_order_relaxed);
        while (i < first && !checks.firstFailure.compare_exchange_weak(first, i, std::memory_order_relaxed)) {
        }
    }
}

// 0, J2ME_VEXU_ERR_NOT_FOUND when a name cannot be read (the classes after
// it cannot be reached). Throws std::bad_alloc.
int collectClasses(JAR_INFO_T& info, std::vector<ClassEntry>& classes)
{
    JAR_resetEntryIterator(&info);
    for (;;) {
        // Where this entry's search starts: a lookup from here finds the entry
        // just named even when an earlier one has the same name (directories
        // in between cannot match a class name).
        JAR_INFO_T here = info;
        here.centralDirOffset = JAR_entryCursor();
        char* read = nullptr;
        const int next = JAR_nextEntryName(&info, &read);
        std::unique_ptr<char, FreeName> name(read);
        if (next == 2)
            return 0;
        if (next != 0)
            return J2ME_VEXU_ERR_NOT_FOUND;
        if (!isClassFile(name.get()))
            continue;
        const long header = JAR_findEntry(name.get(), &here);
        name.get()[std::strlen(name.get()) - kClassSuffixLength] = '\0';
        classes.emplace_back();
        classes.back().name = std::move(name);
        classes.back().header = header;
    }
}

// Checks every class, on this thread and on the helpers that can be had.
void checkAll(Checks& checks)
{
    const unsigned machine = std::max(1u, std::thread::hardware_concurrency());
    const size_t wanted = std::min<size_t>({kMaxThreads, machine, 1 + checks.classes.size() / kClassesPerThread});
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(wanted - 1);
        while (helpers.size() + 1 < wanted)
            helpers.emplace_back(checkSome, std::ref(checks));
    } catch (const std::system_error&) {
        // Fewer helpers: this thread checks what they do not.
    }
    checkSome(checks);
    for (std::thread& helper : helpers)
        helper.join();
}

}  // namespace

int J2ME_VEXU_CheckClasses(JAR_INFO_T& info)
{
    // Two lines per class, flushed once when the check ends (however it ends).
    J2ME_VEXU_LogBatch lines;
    std::vector<ClassEntry> classes;
    int walk = 0;
    try {
        walk = collectClasses(info, classes);
        Checks checks{info, classes};
        checkAll(checks);
    } catch (const std::bad_alloc&) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't allocate memory!\n\n");
        return VEXU_OTA_INSUFFICIENT_MEMORY;
    }
    for (const ClassEntry& c : classes) {
        switch (c.outcome) {
        case Outcome::Valid:
            VEXU_LOG(VEXU_LOG_ERROR, "OK    : \n");
            VEXU_LOG(VEXU_LOG_ERROR, "%s\n\n", c.name.get());
            continue;
        case Outcome::Invalid:
            VEXU_LOG(VEXU_LOG_ERROR, "ERROR : \n");
            VEXU_LOG(VEXU_LOG_ERROR, "%s\n\n", c.name.get());
            VEXU_LOG(VEXU_LOG_ERROR, "      %s\n\n", c.message.c_str());
            return J2ME_VEXU_INVALID_JAR;
        case Outcome::Unreadable:
        case Outcome::Unchecked:  // none before the first failure
            VEXU_LOG(VEXU_LOG_ERROR, "I/O error\n\n");
            return J2ME_VEXU_ERR_NOT_FOUND;
        }
    }
    if (walk != 0)
        VEXU_LOG(VEXU_LOG_ERROR, "I/O error\n\n");
    return walk;
}
