/*
 * Damages a valid JAD, manifest and JAR thousands of times with a seeded Mutator and checks what
 * the parsers and checkSuite make of them. The first test parses the texts directly; the second
 * writes files and goes through J2ME_VEXU_MidletSuite. Both first show that the undamaged input
 * gives 0, then require a known code and a consistent record from each run, and last demand a
 * minimum of passes, so that the success path is exercised too.
 */
#include "Mutator.h"
#include "OutputCapture.h"
#include "PhoneTree.h"
#include "SuiteFixture.h"
#include "ZipWriter.h"

#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

namespace {

// Gives the mutator varied syntax to break: a MIDlet with an empty icon, a push entry, and a value
// continued on a line that starts with a space. Name, vendor and version must match jadText, or
// the undamaged suite would not pass.
const QByteArray kManifest =
    "Manifest-Version: 1.0\n"
    "MIDlet-Name: Game\n"
    "MIDlet-Vendor: Maker\n"
    "MIDlet-Version: 1.0\n"
    "MicroEdition-Profile: MIDP-2.0\n"
    "MicroEdition-Configuration: CLDC-1.1\n"
    "MIDlet-1: Game, /icon.png, a.Game\n"
    "MIDlet-2: Second, , a.Second\n"
    "MIDlet-Push-1: socket://:79, a.Game, *\n"
    "MIDlet-Description: a long description that goes on\n"
    " over a continuation line\n"
    "MIDlet-Data-Size: 2048\n";

// Lines end in CR LF, unlike the manifest's. Profile and configuration are absent here, so the
// suite relies on the manifest for them.
QByteArray jadText(qint64 jarSize)
{
    return "MIDlet-Name: Game\r\n"
           "MIDlet-Vendor: Maker\r\n"
           "MIDlet-Version: 1.0\r\n"
           "MIDlet-Jar-URL: http://example.invalid/game.jar\r\n"
           "MIDlet-Jar-Size: " + QByteArray::number(jarSize) + "\r\n"
           "MIDlet-1: Game, /icon.png, a.Game\r\n"
           "MIDlet-Push-1: socket://:79, a.Game, *\r\n"
           "MIDlet-Certificate-1-1: MIIBAAAA\r\n"
           "MIDlet-Certificate-1-2: MIIBBBBB\r\n"
           "Qel-Program-Space-Requirement: 100\r\n"
           "Qel-JavaVM-Heapsize: 2M\r\n"
           "MIDlet-Install-Notify: http://example.invalid/n\r\n";
}

QByteArray jarBytes()
{
    ZipWriter zip;
    zip.addDirectory("META-INF/");
    zip.add("META-INF/MANIFEST.MF", kManifest);
    zip.add("a/Game.class", minimalClass("a/Game"));
    zip.add("a/Second.class", minimalClass("a/Second"), ZipWriter::Stored);
    zip.add("icon.png", QByteArray(40, 'i'), ZipWriter::Stored);
    return zip.bytes();
}

// What holds for any record the parser leaves, whatever its result.
void expectConsistent(const J2ME_VEXU_SuiteProperties& p)
{
    EXPECT_EQ(p.midletCount, p.midletList.size());
    EXPECT_EQ(p.pushCount, p.pushList.size());
    EXPECT_EQ(p.certificateCount, p.certificateList.size());
    for (const J2ME_VEXU_MidletInfo& info : p.midletList) {
        // The icon is not required, since MIDlet-2 in the manifest above has none.
        EXPECT_FALSE(info.name.isEmpty());
        EXPECT_FALSE(info.className.isEmpty());
    }
}

// Seeded damage of a valid JAD and manifest: every parse comes back with one
// of the parser's codes and a consistent record (no crash, sanitizer report
// or hang); the undamaged texts still parse.
TEST(DescriptorMutation, DamagedDescriptorsGiveTheParserCodes)
{
    // 907 is left out here; of the two parsers only the manifest's may return it.
    const QSet<int> jadCodes = {0, 906, 901};
    const QSet<int> manifestCodes = {0, 906, 907, 901};
    const QByteArray jad = jadText(1234);
    {
        J2ME_VEXU_SuiteProperties p;
        // Latin-1 maps each byte to one character, so damaged bytes reach the parser instead of
        // being replaced by a decoder.
        QString text = QString::fromLatin1(jad);
        ASSERT_EQ(p.parseJad(text), 0);
        EXPECT_EQ(p.midletCount, 1);
        EXPECT_EQ(p.certificateCount, 2);
        J2ME_VEXU_SuiteProperties m;
        text = QString::fromLatin1(kManifest);
        ASSERT_EQ(m.parseManifest(text), 0);
        EXPECT_EQ(m.midletCount, 2);
    }
    Mutator mutator(20261218, Mutator::Text);
    LogCapture quiet;
    int passed[2] = {0, 0};
    for (int run = 0; run < 3000; ++run) {
        // Even runs take the JAD and odd ones the manifest, 1500 of each.
        const bool isJad = run % 2 == 0;
        const QByteArray bytes = mutator.mutate(isJad ? jad : kManifest);
        J2ME_VEXU_SuiteProperties p;
        QString text = QString::fromLatin1(bytes);
        const int result = isJad ? p.parseJad(text) : p.parseManifest(text);
        // The hex dump keeps unprintable bytes readable, so a failing text can be parsed again by
        // itself.
        ASSERT_TRUE((isJad ? jadCodes : manifestCodes).contains(result))
            << "run " << run << " result " << result << "\n" << bytes.toHex().constData();
        expectConsistent(p);
        if (result == 0)
            ++passed[isJad ? 0 : 1];
        if (run % 256 == 0)
            quiet.clear();
    }
    EXPECT_GT(passed[0], 100) << "many changes leave a JAD that still parses";
    EXPECT_GT(passed[1], 100);
}

// Seeded damage of a JAR (and now and then of its JAD): the record is built
// and checked with one of the check's codes; a suite that passes has the
// JAD's size and identity.
TEST(SuiteCheckMutation, DamagedJarsGiveTheCheckCodes)
{
    PhoneTree tree;
    const QSet<int> codes = {0, 904, 905, 906, 907, 1605, 901, -1, -2};
    const QString jarPath = tree.path("/m/game.jar");
    const QString jadPath = tree.path("/m/game.jad");
    const QByteArray jar = jarBytes();
    const QByteArray jad = jadText(jar.size());
    {
        // The undamaged pair must pass first, or later failures would say nothing about the
        // damage. Both captures end with this block, before those for the loop begin.
        ASSERT_TRUE(PhoneTree::writeFile(jarPath, jar));
        ASSERT_TRUE(PhoneTree::writeFile(jadPath, jad));
        StdoutCapture trace;
        LogCapture log;
        J2ME_VEXU_MidletSuite suite(jarPath, jadPath);
        ASSERT_EQ(suite.checkSuite(), 0) << log.text().constData();
    }
    Mutator mutator(7001, Mutator::Text);
    StdoutCapture trace;  // the JAR library's lines of every run
    LogCapture quiet;
    int passed = 0;
    for (int run = 0; run < 800; ++run) {
        // Damage starts from the intact JAR in each run, so it does not build up.
        const QByteArray jarNow = mutator.mutate(jar, 2);
        const bool withJad = run % 3 != 0;
        // Runs 1, 6, 11 and so on damage the JAD, but 6 is also a multiple of 3 and checks the JAR
        // alone, so its damaged JAD is written and not used.
        const QByteArray jadNow = run % 5 == 1 ? mutator.mutate(jad, 2) : jad;
        ASSERT_TRUE(writeAfresh(jarPath, jarNow));
        ASSERT_TRUE(writeAfresh(jadPath, jadNow));
        J2ME_VEXU_MidletSuite suite(jarPath, withJad ? jadPath : QString());
        const int result = suite.checkSuite();
        ASSERT_TRUE(codes.contains(result)) << "run " << run << " result " << result;
        if (suite.getJadProps() != nullptr)
            expectConsistent(*suite.getJadProps());
        if (suite.getJarProps() != nullptr)
            expectConsistent(*suite.getJarProps());
        if (result == 0) {
            ++passed;
            ASSERT_NE(suite.getJarProps(), nullptr);
            if (withJad) {
                // If damage changes the JAR's length, the size in an intact JAD no longer fits and
                // the suite must not have passed.
                EXPECT_EQ(suite.getJadProps()->jarSize, jarNow.size()) << "run " << run;
                EXPECT_EQ(suite.getJadProps()->midletName, suite.getJarProps()->midletName) << "run " << run;
            }
        }
        if (run % 64 == 0)
            quiet.clear();
    }
    EXPECT_GT(passed, 30) << "changes in stored bytes that no one checks still pass";
}

}  // namespace
