/*
 * Runs the checker over the classes of one real JAR, unpacked with fastjar into a directory of the
 * test's PhoneTree. The test is skipped when there is no suitable JAR, no fastjar or no class
 * inside. The classes are read into memory first, then checked twice: as they are, and with their
 * version bytes overwritten. Both passes tally the result codes for the line printed at the end; a
 * rejected class is not in itself a failure.
 */
#include "PhoneTree.h"

#include "cffc/CFFC_Verify.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstring>
#include <map>
#include <memory>

namespace {

// The largest plain JAR of the system's Java library that stays quick to unpack.
QString findJar()
{
    const qint64 maxSize = 4 * 1024 * 1024;
    QString best;
    qint64 bestSize = 0;
    const QFileInfoList jars = QDir("/usr/share/java").entryInfoList({"*.jar"}, QDir::Files, QDir::Name);
    for (const QFileInfo& jar : jars) {
        // Starting from 0 with a strict comparison also drops empty files, and among equal sizes
        // the first by name wins.
        if (jar.isSymLink() || jar.size() > maxSize || jar.size() <= bestSize)
            continue;
        best = jar.absoluteFilePath();
        bestSize = jar.size();
    }
    return best;
}

int check(const QByteArray& bytes, const QByteArray& name, std::string& message)
{
    const size_t n = size_t(bytes.size());
    // An exact-size heap copy lets a memory checker notice a read past the end; empty input still
    // gets one byte.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[n ? n : 1]);
    std::memcpy(copy.get(), bytes.constData(), n);
    char buffer[1024];
    const int code = CFFC_verifyClass(name.constData(), copy.get(), int(n), buffer, sizeof buffer);
    message = buffer;
    return code;
}

TEST(RealJar, EveryClassOfAJarOnTheMachine)
{
    const QString jar = findJar();
    if (jar.isEmpty())
        GTEST_SKIP() << "no JAR under /usr/share/java";
    if (!QFileInfo::exists("/usr/bin/fastjar"))
        GTEST_SKIP() << "no /usr/bin/fastjar to unpack " << qPrintable(jar);

    PhoneTree tree;
    const QString dir = tree.path("/jar");
    ASSERT_TRUE(QDir().mkpath(dir));
    QProcess unpack;
    unpack.setWorkingDirectory(dir);
    unpack.start("/usr/bin/fastjar", {"-xf", jar});
    ASSERT_TRUE(unpack.waitForFinished(60000));
    ASSERT_EQ(unpack.exitCode(), 0) << qPrintable(jar);

    QList<QPair<QByteArray, QByteArray>> classes;  // name, bytes
    QDirIterator it(dir, {"*.class"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
        QByteArray name = QDir(dir).relativeFilePath(path).toUtf8();
        // Dropping the six characters of ".class" turns the path a/B.class into a/B, the form in
        // which the checker takes the name.
        name.chop(6);
        classes.append({name, f.readAll()});
    }
    if (classes.isEmpty())
        GTEST_SKIP() << qPrintable(jar) << " holds no class";

    std::map<int, int> counts;
    QElapsedTimer timer;
    timer.start();
    for (const auto& c : classes) {
        std::string message;
        const int code = check(c.second, c.first, message);
        ++counts[code];
        SCOPED_TRACE(c.first.constData());
        // Bytes 4-5 hold the minor version and 6-7 the major, high byte first: 00 00 00 34 must be
        // reported as 52.0. The size test keeps these reads in bounds.
        if (c.second.size() >= 8 && code == -3) {
            const unsigned char* b = reinterpret_cast<const unsigned char*>(c.second.constData());
            EXPECT_EQ(message, c.first.toStdString() + " (Unsupported major.minor version "
                                   + std::to_string((b[6] << 8) | b[7]) + "." + std::to_string((b[4] << 8) | b[5]) + ")");
        }
        // Entries of a multi-release JAR lie under another path than their name.
        if (!c.first.startsWith("META-INF/")) {
            EXPECT_NE(code, -4) << message;
        }
        EXPECT_NE(code, -1);
    }
    const qint64 ms = timer.elapsed();

    // The same classes claimed as version 48.0 take the checker through real
    // constant pools and members; whatever it finds, it must stay in bounds.
    std::map<int, int> patchedCounts;
    for (const auto& c : classes) {
        // Writing to this copy detaches it, so the bytes kept in classes stay unchanged.
        QByteArray patched = c.second;
        if (patched.size() >= 8) {
            patched[4] = 0;
            patched[5] = 0;
            patched[6] = 0;
            patched[7] = 48;
        }
        std::string message;
        const int code = check(patched, c.first, message);
        ++patchedCounts[code];
        // The code itself is free to vary here, but a rejection must explain itself.
        if (code != 0) {
            EXPECT_FALSE(message.empty()) << c.first.constData();
        }
    }
    // Each pair printed is a result code and its number of classes; the time covers the first pass
    // only.
    std::printf("%s: %d classes in %lld ms; results", qPrintable(jar), int(classes.size()), ms);
    for (const auto& r : counts)
        std::printf(" %d:%d", r.first, r.second);
    std::printf("; as 48.0");
    for (const auto& r : patchedCounts)
        std::printf(" %d:%d", r.first, r.second);
    std::printf("\n");
}

} // namespace
