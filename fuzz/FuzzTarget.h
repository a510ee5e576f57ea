#ifndef VEXU_FUZZ_TARGET_H
#define VEXU_FUZZ_TARGET_H

// One fuzz target per reader of outside input. A target is written once,
//
//     VEXU_FUZZ_TARGET(inflate)
//     {
//         ... data, size ...
//         VEXU_FUZZ_CHECK(result == 0 || result == 1);
//     }
//
// and built two ways: with VEXU_FUZZ_LIBFUZZER as a libFuzzer program (clang,
// tools/fuzz.sh), where a failed check prints itself and aborts so that the
// fuzzer keeps the input; and for the test suite, where it registers itself
// under its name and a failed check is recorded for the replay test, which
// runs every committed input (fuzz/inputs/<name>/) through it.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

class PhoneTree;

using VexuFuzzEntry = void (*)(const uint8_t* data, size_t size);

// A property of the reader that did not hold.
void vexuFuzzFail(const char* what, const char* file, int line);

#define VEXU_FUZZ_CHECK(cond) ((cond) ? (void)0 : vexuFuzzFail(#cond, __FILE__, __LINE__))

// The phone tree all runs of the process share (created at the first call):
// readers that find their files under the platform root read them there.
PhoneTree& vexuFuzzTree();

// Writes the bytes to a file of the tree, named by its path in the tree
// ("/m/a.jar") or by its real path under the tree's root; the file is removed
// first (see writeAfresh). The file's real path.
QString vexuFuzzWrite(const QString& absolutePath, const QByteArray& bytes);

inline QByteArray vexuFuzzBytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Splits an input into the files of a reader that reads several: parts are
// separated by a line holding only "%%" ("\n%%\n"); missing parts are empty.
QList<QByteArray> vexuFuzzParts(const QByteArray& input, int count);

#ifdef VEXU_FUZZ_LIBFUZZER
#define VEXU_FUZZ_TARGET(name)                                                        \
    static void vexuFuzz_##name(const uint8_t* data, size_t size);                    \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)           \
    {                                                                                 \
        vexuFuzz_##name(data, size);                                                  \
        return 0;                                                                     \
    }                                                                                 \
    static void vexuFuzz_##name(const uint8_t* data, size_t size)
#else
// The targets linked into the replay test, by name.
struct VexuFuzzRegistration {
    VexuFuzzRegistration(const char* name, VexuFuzzEntry entry);
};
#define VEXU_FUZZ_TARGET(name)                                                        \
    static void vexuFuzz_##name(const uint8_t* data, size_t size);                    \
    static const VexuFuzzRegistration vexuFuzzRegistration_##name(#name, vexuFuzz_##name); \
    static void vexuFuzz_##name(const uint8_t* data, size_t size)
#endif

// For the replay test: the registered targets, and the failed checks since
// the last call (taken out).
QList<QPair<QByteArray, VexuFuzzEntry>> vexuFuzzTargets();
QStringList vexuFuzzTakeFailures();

#endif
