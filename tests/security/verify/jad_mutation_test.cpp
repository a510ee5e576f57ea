/*
 * Damages the signature, the signer's certificate or the intermediate certificate of a signed
 * suite, one per round, and requires that the suite is refused or that the damaged text still
 * decodes to the same value. A suite that verifies undamaged is built first. Each of up to 100
 * rounds then copies its JAD record, replaces one value and verifies the copy against the same
 * manifest and JAR.
 */
#include "CertFactory.h"
#include "Mutator.h"
#include "VerifyFixture.h"
#include "../domains/policy_fixture.h"

#include "J2ME_SEC_Base64.h"
#include "J2ME_SEC_Suite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <gtest/gtest.h>

namespace {

using Cert = CertFactory::Cert;

// Empty when the text does not decode. An accepted suite then fails either check below, since an
// empty array neither equals the signature nor starts with a certificate.
QByteArray decoded(const QByteArray& text)
{
    J2ME_SEC_Base64 b64(text.constData(), static_cast<int>(text.size()), J2ME_SEC_Base64::TEXT);
    if (b64.convert() != J2ME_SEC_Base64::CONVERT_OK || b64.data == nullptr)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(b64.data), b64.length);
}

// The signature and certificate attributes of a signed JAD, damaged as text
// and as DER: a suite is accepted only when what the reader takes from them
// is still the signer's own signature and certificates.
TEST(JadMutation, DamagedSignatureAndCertificatesAreNeverAccepted)
{
    PolicyTree tree;
    const Cert root = TestPki::ca("Root", nullptr);
    const Cert inter = TestPki::ca("Inter", &root);
    const Cert signer = TestPki::leaf("Signer", inter);
    tree.phone.setState("cmseccert", "phone/1/cert", QString::fromLatin1(root.base64()));
    tree.phone.setState("cmseccert", "phone/1/disabled", 0);
    ASSERT_TRUE(tree.writeDevice("domain: d\ntype: 2\nrootcert: " + root.base64() + "\n\ndomain: Untrusted\ntype: 4\n"));

    const QByteArray manifestText = "MIDlet-Name: Game\nMIDlet-Vendor: Maker\nMIDlet-Version: 1.0\n"
                                    "MIDlet-1: Game, /icon.png, a.Game\n";
    const QByteArray jar = jarWithManifest(manifestText);
    const QString jarPath = tree.phone.root() + "/game.jar";
    ASSERT_TRUE(PhoneTree::writeFile(jarPath, jar));
    const QByteArray path = QFile::encodeName(jarPath);
    const QByteArray signature = CertFactory::signSha1(signer.key, jar);
    J2ME_VEXU_SuiteProperties manifest;
    ASSERT_EQ(parseManifestText(manifest, manifestText), 0);
    J2ME_VEXU_SuiteProperties jad;
    ASSERT_EQ(parseJadText(jad, manifestText + "MIDlet-Jar-URL: game.jar\nMIDlet-Jar-Size: "
                                    + QByteArray::number(jar.size()) + "\n" + signingLines({signer, inter}, jar)),
              0);
    // Entry 0 is the signer and entry 1 the intermediate; the rounds index this list with target -
    // 1.
    ASSERT_EQ(jad.certificateList.size(), 2);
    {
        // Without this check the rounds would prove nothing: a suite refused for some other reason
        // would pass every one of them.
        J2ME_SEC_Suite suite(&jad, &manifest, path.constData());
        ASSERT_EQ(suite.verify(0), 0) << "the undamaged suite verifies";
    }

    const QByteArray originals[] = {signature, signer.der, inter.der};
    Mutator mutator(0x5eed000a);
    for (int round = 0; round < 100; ++round) {
        const int target = static_cast<int>(mutator.below(3));
        const bool asText = mutator.below(2) == 0;
        // Damage to the text can break the Base64 itself; damage to the bytes is encoded
        // afterwards, so the decoder takes it and the later checks have to notice.
        const QByteArray text = asText ? mutator.mutate(originals[target].toBase64())
                                       : mutator.mutate(originals[target]).toBase64();
        SCOPED_TRACE((QByteArray::number(target) + ": " + text).constData());
        J2ME_VEXU_SuiteProperties damaged = jad;
        // Entries keep the form the list uses: target 2 becomes "1-2: ..." at index 1. The text
        // goes in with the last arg(), so nothing in it is taken for a place marker.
        if (target == 0)
            damaged.jarRsaSha1 = QString::fromLatin1(text);
        else
            damaged.certificateList[target - 1] = QStringLiteral("1-%1: %2").arg(target).arg(QString::fromLatin1(text));
        J2ME_SEC_Suite suite(&damaged, &manifest, path.constData());
        const int r = suite.verify(0);
        if (r == 0) {
            // Only a spelling of the same bytes may pass (Base64 bits past
            // the data, bytes after a certificate's end).
            const QByteArray bytes = decoded(text);
            if (target == 0) {
                EXPECT_EQ(bytes.toHex(), signature.toHex());
            } else {
                EXPECT_TRUE(bytes.startsWith(originals[target])) << bytes.toHex().constData();
            }
        }
        if (HasFailure())
            break;
    }
}

}  // namespace
