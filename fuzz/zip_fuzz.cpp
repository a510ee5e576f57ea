// A JAR file through the JAR library and the reader above it: the walk gives
// terminated names, each found by a lookup from where the walk stood, and the
// same names twice; every named entry reads or is refused, the manifest the
// reader copies is the library's manifest entry, and the class check and the
// suite check give one of their codes, the same "no JAR" answer as the
// library's open.
#include "FuzzTarget.h"

#include "jarlib/jar.h"
#include "platform/J2ME_VEXU_Results.h"
#include "suite/J2ME_VEXU_JarReader.h"
#include "suite/J2ME_VEXU_MidletSuite.h"

#include <QFile>

#include <cstdlib>
#include <cstring>

namespace {

// Entries looked at per input: enough for every seed, few enough that an
// archive of many tiny entries stays fast.
constexpr int kMaxEntries = 64;

QList<QByteArray> walk(JAR_INFO_T& info)
{
    QList<QByteArray> names;
    JAR_resetEntryIterator(&info);
    char* name = nullptr;
    int r = 0;
    for (;;) {
        if (names.size() >= kMaxEntries)
            break;
        JAR_INFO_T here = info;
        here.centralDirOffset = JAR_entryCursor();
        if ((r = JAR_nextEntryName(&info, &name)) != 0)
            break;
        VEXU_FUZZ_CHECK(name != nullptr);
        if (name == nullptr)
            break;
        // The name is the entry's whole name: a lookup from where the walk
        // stood finds that entry (a limit below every size reads nothing).
        long ignored = 0;
        JAR_ENTRY_RESULT_T found = JAR_ENTRY_MISSING;
        std::free(JAR_readEntry(name, &here, -1, &ignored, &found));
        VEXU_FUZZ_CHECK(found == JAR_ENTRY_TOO_LARGE);
        names.append(QByteArray(name));
        std::free(name);
        name = nullptr;
    }
    VEXU_FUZZ_CHECK(r == 0 || r == 1 || r == 2);
    return names;
}

}  // namespace

VEXU_FUZZ_TARGET(zip)
{
    const QString path = vexuFuzzWrite("/m/fuzz.jar", vexuFuzzBytes(data, size));
    const QByteArray local = QFile::encodeName(path);

    JAR_INFO_T info;
    std::memset(&info, 0, sizeof info);
    const int opened = JAR_openFile(local.constData(), &info);
    VEXU_FUZZ_CHECK(opened == 0 || opened == 1);
    QByteArray manifest;
    bool haveManifest = false;
    if (opened == 1) {
        const QList<QByteArray> names = walk(info);
        VEXU_FUZZ_CHECK(walk(info) == names);
        for (const QByteArray& name : names) {
            long entrySize = -1;
            void* bytes = JAR_getEntry(name.constData(), &info, &entrySize);
            VEXU_FUZZ_CHECK(entrySize >= 0);
            VEXU_FUZZ_CHECK(bytes != nullptr || entrySize == 0);
            std::free(bytes);
        }
        long manifestSize = 0;
        void* bytes = JAR_getEntry("META-INF/MANIFEST.MF", &info, &manifestSize);
        if (bytes != nullptr) {
            haveManifest = true;
            manifest = QByteArray(static_cast<const char*>(bytes), static_cast<qsizetype>(manifestSize));
        }
        std::free(bytes);
        JAR_closeFile(&info);
    }

    J2ME_VEXU_JarReader reader(local.constData());
    QByteArray buffer(J2ME_VEXU_MANIFEST_BUFFER_SIZE, '\0');
    const int got = reader.getManifest(buffer.data());
    VEXU_FUZZ_CHECK(got == (opened == 1 ? 0 : J2ME_VEXU_ERR_IO));
    if (haveManifest && !manifest.isEmpty() && manifest.size() <= buffer.size()) {
        VEXU_FUZZ_CHECK(buffer.left(manifest.size()) == manifest);
        VEXU_FUZZ_CHECK(buffer.mid(manifest.size()).count('\0') == buffer.size() - manifest.size());
    } else {
        VEXU_FUZZ_CHECK(buffer == QByteArray(J2ME_VEXU_MANIFEST_BUFFER_SIZE, '\0'));
    }

    const int classes = reader.verifyJar();
    VEXU_FUZZ_CHECK(classes == 0 || classes == J2ME_VEXU_INVALID_JAR || classes == VEXU_OTA_INSUFFICIENT_MEMORY ||
                    classes == J2ME_VEXU_ERR_NOT_FOUND || classes == J2ME_VEXU_ERR_IO);
    VEXU_FUZZ_CHECK((classes == J2ME_VEXU_ERR_IO) == (opened != 1));

    J2ME_VEXU_MidletSuite suite(path, QString());
    const int checked = suite.checkSuite();
    VEXU_FUZZ_CHECK(checked == 0 || checked == VEXU_OTA_JAR_SIZE_MISMATCH || checked == VEXU_OTA_ATTRIBUTE_MISMATCH ||
                    checked == VEXU_OTA_INVALID_DESCRIPTOR || checked == J2ME_VEXU_INVALID_JAR ||
                    checked == VEXU_INSTALL_PROFILE_LIST_FAILED || checked == VEXU_OTA_INSUFFICIENT_MEMORY ||
                    checked == J2ME_VEXU_ERR_NOT_FOUND || checked == J2ME_VEXU_ERR_IO);
    if (checked == 0) {
        // A suite that passes has a manifest and passed the class check.
        VEXU_FUZZ_CHECK(haveManifest);
        VEXU_FUZZ_CHECK(classes == 0);
    }
}
