#include "PhoneTree.h"
#include "ZipWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

namespace {

// The host program as a user runs it, in a sandbox phone tree.
struct HostRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray log;
};

HostRun runHost(const PhoneTree& tree, const QStringList& args)
{
    QProcess host;
    host.start(QStringLiteral(VEXU_BINARY_DIR "/tools/vexu-host"), args);
    HostRun run;
    if (!host.waitForFinished(60000)) {
        host.kill();
        host.waitForFinished();
        return run;
    }
    run.exitCode = host.exitCode();
    run.out = host.readAllStandardOutput();
    run.log = PhoneTree::readFile(tree.path("/tmp/vexu-host.log"));
    return run;
}

class HostProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(tree.path("/tmp")));
        ASSERT_TRUE(PhoneTree::writeFile(tree.path("/usr/SYSjava/.policy/_devdomain.txt"),
                                         "domain: Untrusted\ntype: 4\n"));
        ZipWriter zip;
        zip.add("META-INF/MANIFEST.MF", "MIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n");
        ASSERT_TRUE(PhoneTree::writeFile(jar(), zip.bytes()));
    }
    QString jar() const { return tree.path("/game.jar"); }
    QString jad() const { return tree.path("/game.jad"); }

    PhoneTree tree;
};

// A signed JAD that its parser refuses part-way: the signature after the
// refused line is never read, so the suite must not be reported as verified
// (an unsigned "success").
TEST_F(HostProgram, VerifySuiteStopsAtADescriptorThatDoesNotParse)
{
    ASSERT_TRUE(PhoneTree::writeFile(jad(), "MIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n"
                                            "Bad Key: x\nMIDlet-Jar-RSA-SHA1: AAAA\n"
                                            "MIDlet-Certificate-1-1: AAAA\n"));
    const HostRun run = runHost(tree, {"verify-suite", jar(), jad()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, QByteArray("descriptor: 906\n"));
}

// The JAR library's trace lines go to standard output by design; the host
// keeps them in its log, so that its standard output holds only results.
TEST_F(HostProgram, JarTraceLinesStayInTheLog)
{
    ASSERT_TRUE(PhoneTree::writeFile(jad(), "MIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n"));
    const HostRun run = runHost(tree, {"verify-suite", jar(), jad()});
    EXPECT_EQ(run.exitCode, 0) << run.out.constData();
    EXPECT_TRUE(run.out.startsWith("descriptor: 0\nverify: 0 (success)\n")) << run.out.constData();
    EXPECT_FALSE(run.out.contains("File jar.cpp")) << run.out.constData();
    EXPECT_FALSE(run.out.contains("JAR_")) << run.out.constData();
    EXPECT_TRUE(run.log.contains("File jar.cpp, Line ")) << run.log.constData();
}

}  // namespace
