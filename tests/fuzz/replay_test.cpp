// Every committed input of the fuzz targets (fuzz/inputs/<target>/: the
// seeds, and each input that once found a fault) run through its target:
// no check of the target may fail, and the sanitizers of the test build see
// every read. Files ending in ".hex" hold their bytes as hex digits.
#include "FuzzTarget.h"
#include "OutputCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include <cctype>

namespace {

const QString kInputs = QStringLiteral(VEXU_TEST_SOURCE_DIR "/../../fuzz/inputs");

QByteArray inputBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = file.readAll();
    if (!path.endsWith(QLatin1String(".hex")))
        return bytes;
    QByteArray digits;
    for (char c : bytes) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    }
    return QByteArray::fromHex(digits);
}

TEST(FuzzReplay, EveryTargetHasInputsAndEveryInputDirectoryATarget)
{
    QSet<QString> targets;
    for (const auto& target : vexuFuzzTargets())
        targets.insert(QString::fromLatin1(target.first));
    ASSERT_FALSE(targets.isEmpty());
    const QStringList dirs = QDir(kInputs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& dir : dirs)
        EXPECT_TRUE(targets.contains(dir)) << "fuzz/inputs/" << qPrintable(dir) << " names no target";
    for (const QString& target : targets) {
        EXPECT_FALSE(QDir(kInputs + "/" + target).entryList(QDir::Files).isEmpty())
            << "no seed inputs for the target " << qPrintable(target);
    }
}

TEST(FuzzReplay, CommittedInputsKeepEveryPropertyOfTheirTarget)
{
    int replayed = 0;
    for (const auto& target : vexuFuzzTargets()) {
        const QString dir = kInputs + "/" + QString::fromLatin1(target.first);
        const QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
        for (const QString& name : files) {
            const QString path = dir + "/" + name;
            SCOPED_TRACE(qPrintable(QString::fromLatin1(target.first) + "/" + name));
            const QByteArray bytes = inputBytes(path);
            vexuFuzzTakeFailures();
            {
                // The JAR library's trace and the log lines of the readers.
                StdoutCapture trace;
                LogCapture log;
                target.second(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
            }
            const QStringList failures = vexuFuzzTakeFailures();
            EXPECT_TRUE(failures.isEmpty()) << qPrintable(failures.join('\n'));
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
