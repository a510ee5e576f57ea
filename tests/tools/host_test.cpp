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

// Both previews print what the library handed back; the user's answers come
// from the environment.
TEST_F(HostProgram, PreviewsALocalAndADownloadedJad)
{
    ASSERT_TRUE(PhoneTree::writeFile(jad(), "MIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n"
                                            "MIDlet-Jar-URL: http://host/Game.jar\nMIDlet-Jar-Size: 1000\n"
                                            "MIDlet-Install-Notify: http://host/n\n"));
    tree.setEnv("VEXU_HOST_ANSWERS", QStringLiteral("1"));
    const HostRun local = runHost(tree, {"preview", jad()});
    EXPECT_EQ(local.exitCode, 0);
    EXPECT_TRUE(local.out.contains("result 0, accepted yes, jar name \"Game.jar\", jar size 1000\n")) << local.out.constData();

    tree.setEnv("VEXU_HOST_ANSWERS", QStringLiteral("0"));
    const HostRun ota = runHost(tree, {"preview-ota", jad(), "http://host/game.jad"});
    EXPECT_EQ(ota.exitCode, 0);
    EXPECT_TRUE(ota.out.contains("result 902, accepted no, jar url \"http://host/Game.jar\", jar size 1000\n"
                                 "install notify \"http://host/n\", delivery notify \"\", notify timeout 5s\n"))
        << ota.out.constData();
}
