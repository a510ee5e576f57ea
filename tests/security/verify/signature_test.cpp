/*
 * Checks J2ME_SEC_Signature on its own, without a suite or a policy around it. The signature bytes
 * and their encoding go in with the constructor, the certificate with setSigner(), and
 * verifyFile() then hashes a file and gives the result. The first test runs a table of signatures
 * over one JAR, many of them made from a correct block with a byte or two changed. The second
 * follows one signature object through two signers.
 */
#include "CertFactory.h"
#include "PhoneTree.h"
#include "VerifyFixture.h"

#include "J2ME_SEC_Certificate.h"
#include "J2ME_SEC_Signature.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include <functional>

namespace {

using Cert = CertFactory::Cert;
using Sig = J2ME_SEC_Signature;

// The JAR signature against the signer's certificate: the recovered block
// must be the whole PKCS #1 v1.5 encoding of the file's SHA-1, not merely end
// in it.
TEST(JarSignature, TableOfSignaturesOverOneFile)
{
    PhoneTree tree;
    const Cert root = TestPki::ca("Root", nullptr);
    const Cert signer = TestPki::leaf("Signer", root);
    const Cert other = TestPki::leaf("Other", root);
    const QByteArray jar = jarWithManifest("MIDlet-Name: Game\n");
    const QString jarPath = tree.root() + "/game.jar";
    ASSERT_TRUE(PhoneTree::writeFile(jarPath, jar));
    const QByteArray digest = QCryptographicHash::hash(jar, QCryptographicHash::Sha1);
    // Block length in bytes. The rows count from the end of the block: the digest is the last 20
    // bytes, the 15 bytes of DigestInfo before it start at k - 35, and the zero separator is at k
    // - 36.
    const int k = VerifyBlocks::modulusBytes(signer.key);
    const QByteArray good = VerifyBlocks::pkcs1(k, digest);
    // Applies the change to a fresh copy of the correct block, then runs the bare private key
    // operation on it. The signature therefore opens to exactly the changed block, and a row fails
    // for that change alone.
    auto sign = [&](std::function<void(QByteArray&)> change) {
        QByteArray block = good;
        change(block);
        return VerifyBlocks::rawSign(signer.key, block).toBase64();
    };
    // 00 01 FF 00, then bytes of the signer's choice, then DigestInfo and
    // digest: what a check of the last bytes alone lets through.
    QByteArray forged("\x00\x01\xff\x00", 4);
    // Fills the block to exactly k bytes: with a 1024-bit key, 4 + 89 + 35 = 128.
    forged += QByteArray(k - forged.size() - 35, '\x5a');
    forged += good.right(35);

    struct Case {
        const char* name;
        QByteArray signature;
        int mode;
        int alg;
        // Null means that setSigner() is not called at all.
        const Cert* signer;
        QString path;
        int result;
    };
    const QByteArray proper = CertFactory::signSha1(signer.key, jar);
    // A signature that holds, made with a key small enough to factor.
    const Cert weak = CertFactory::issued(TestPki::named("Weak", false), root, CertFactory::newKey(512));
    // Within DigestInfo, k - 25 is the last byte of the SHA-1 object identifier and k - 24 the tag
    // of its NULL parameters. The separator row moves the zero one place forward, so a stray FF
    // stands between it and DigestInfo. The last row is wrong in three ways, file, algorithm and
    // signer, and the hash error has to win.
    const Case cases[] = {
        {"512-bit signer", CertFactory::signSha1(weak.key, jar).toBase64(), Sig::TEXT, Sig::ALG_RSA_SHA1, &weak,
         jarPath, Sig::SIG_ERR_VERIFY},
        {"openssl signature", proper.toBase64(), Sig::TEXT, Sig::ALG_RSA_SHA1, &signer, jarPath, Sig::SIG_OK},
        {"raw bytes, not Base64", proper, Sig::RAW, Sig::ALG_RSA_SHA1, &signer, jarPath, Sig::SIG_OK},
        {"the test's own encoding", sign([](QByteArray&) {}), Sig::TEXT, Sig::ALG_RSA_SHA1, &signer, jarPath,
         Sig::SIG_OK},
        {"another signer's key", proper.toBase64(), Sig::TEXT, Sig::ALG_RSA_SHA1, &other, jarPath,
         Sig::SIG_ERR_VERIFY},
        {"signature of another file", CertFactory::signSha1(signer.key, jar + "x").toBase64(), Sig::TEXT,
         Sig::ALG_RSA_SHA1, &signer, jarPath, Sig::SIG_ERR_VERIFY},
        {"block type 02", sign([](QByteArray& b) { b[1] = 0x02; }), Sig::TEXT, Sig::ALG_RSA_SHA1, &signer, jarPath,
         Sig::SIG_ERR_VERIFY},
        {"no leading zero", sign([](QByteArray& b) { b[0] = 0x01; b[1] = 0x00; }), Sig::TEXT, Sig::ALG_RSA_SHA1,
         &signer, jarPath, Sig::SIG_ERR_VERIFY},
        {"one padding byte FE", sign([](QByteArray& b) { b[5] = '\xfe'; }), Sig::TEXT, Sig::ALG_RSA_SHA1, &signer,
         jarPath, Sig::SIG_ERR_VERIFY},
        {"separator not zero", sign([&](QByteArray& b) { b[k - 36] = '\xff'; b[k - 37] = 0x00; }), Sig::TEXT,
         Sig::ALG_RSA_SHA1, &signer, jarPath, Sig::SIG_ERR_VERIFY},
        {"DigestInfo of another algorithm", sign([&](QByteArray& b) { b[k - 25] = 0x1b; }), Sig::TEXT,
         Sig::ALG_RSA_SHA1, &signer, jarPath, Sig::SIG_ERR_VERIFY},
        {"DigestInfo parameters changed", sign([&](QByteArray& b) { b[k - 24] = 0x04; }), Sig::TEXT,
         Sig::ALG_RSA_SHA1, &signer, jarPath, Sig::SIG_ERR_VERIFY},
        {"short padding and chosen bytes before the digest",
         VerifyBlocks::rawSign(signer.key, forged).toBase64(), Sig::TEXT, Sig::ALG_RSA_SHA1, &signer, jarPath,
         Sig::SIG_ERR_VERIFY},
        {"digest wrong", sign([&](QByteArray& b) { b[k - 1] = static_cast<char>(b[k - 1] ^ 1); }), Sig::TEXT,
         Sig::ALG_RSA_SHA1, &signer, jarPath, Sig::SIG_ERR_VERIFY},
        {"not Base64", "#not base64#", Sig::TEXT, Sig::ALG_RSA_SHA1, &signer, jarPath, Sig::SIG_ERR_VERIFY},
        {"longer than the modulus", (proper + proper).toBase64(), Sig::TEXT, Sig::ALG_RSA_SHA1, &signer, jarPath,
         Sig::SIG_ERR_VERIFY},
        {"other algorithm", proper.toBase64(), Sig::TEXT, 1, &signer, jarPath, Sig::SIG_ERR_ALGORITHM},
        {"no signer", proper.toBase64(), Sig::TEXT, Sig::ALG_RSA_SHA1, nullptr, jarPath, Sig::SIG_ERR_SIGNER},
        {"missing JAR, checked first", proper.toBase64(), Sig::TEXT, 1, nullptr, tree.root() + "/none.jar",
         Sig::SIG_ERR_HASH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sig signature(c.signature.constData(), static_cast<int>(c.signature.size()), c.mode, c.alg);
        if (c.signer != nullptr) {
            // This certificate is gone at the end of the block, before verifyFile() runs, so the
            // signature has to hold a copy of its own.
            J2ME_SEC_Certificate cert(c.signer->der.constData(), static_cast<int>(c.signer->der.size()),
                                      J2ME_SEC_Base64::RAW, 0, 0);
            signature.setSigner(&cert);
        }
        const QByteArray path = QFile::encodeName(c.path);
        EXPECT_EQ(signature.verifyFile(path.constData()), c.result);
    }
}

// Uses one object for both signers, to show that a refused signer leaves nothing behind that would
// spoil the next attempt.
TEST(JarSignature, ASignerThatDoesNotParseIsRefusedAndSetSignerReplacesTheCopy)
{
    PhoneTree tree;
    const Cert root = TestPki::ca("Root", nullptr);
    const Cert signer = TestPki::leaf("Signer", root);
    // Verification works on the bytes of the file, so it need not be a real JAR.
    const QByteArray jar = "any bytes";
    ASSERT_TRUE(PhoneTree::writeFile(tree.root() + "/a.jar", jar));
    const QByteArray path = QFile::encodeName(tree.root() + "/a.jar");
    const QByteArray text = CertFactory::signSha1(signer.key, jar).toBase64();

    Sig signature(text.constData(), static_cast<int>(text.size()), Sig::TEXT, Sig::ALG_RSA_SHA1);
    // 17 is the length of the text without its terminator.
    J2ME_SEC_Certificate garbage("not a certificate", 17, J2ME_SEC_Base64::RAW, 0, 0);
    signature.setSigner(&garbage);
    // A signer that was set but could not be parsed gives the same result as no signer.
    EXPECT_EQ(signature.verifyFile(path.constData()), Sig::SIG_ERR_SIGNER);

    // The signature is decoded now; a proper signer makes it verify.
    J2ME_SEC_Certificate good(signer.der.constData(), static_cast<int>(signer.der.size()), J2ME_SEC_Base64::RAW, 0,
                              0);
    signature.setSigner(&good);
    // A different address shows that the object keeps a copy and not the caller's pointer.
    ASSERT_NE(signature.signer, &good);
    EXPECT_EQ(signature.verifyFile(path.constData()), Sig::SIG_OK);
}

}  // namespace
