/*
 * Tests J2ME_SEC_Suite from the whole verification down to its single steps. For the main table,
 * SuiteWorld holds the certificates and the phone's policy; each row changes a SuiteInput, build()
 * turns it into a JAR on disk and two parsed descriptors, and a new suite verifies them. Accepted
 * rows are then asked for domain, signer, levels and root. The later tests call the permission
 * selector, the attribute comparison, authenticate() and verifyJAD() directly, mostly with
 * descriptors parsed from a few lines and no JAR.
 */
#include "CertFactory.h"
#include "VerifyFixture.h"
#include "../domains/policy_fixture.h"

#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_String.h"
#include "J2ME_SEC_Suite.h"
#include "suite/J2ME_VEXU_JarReader.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include <functional>

namespace {

using Cert = CertFactory::Cert;
using P = J2ME_SEC_Permission;
using namespace TestPki;

const char* const kHttp = "javax.microedition.io.Connector.http";
const char* const kSms = "javax.microedition.io.Connector.sms";
const char* const kSat = "javax.microedition.apdu.sat";  // never granted to Trusted Third Party

// Levels are bits that can be combined: O | S allows one shot and session, while a default is one
// level alone. 0 in the table below means that the group is not granted.
constexpr char O = P::ONE_SHOT;
constexpr char S = P::SESSION;
constexpr char B = P::BLANKET;
// Untrusted, per function group: allowed levels and default level.
const char kUntrusted[J2ME_SEC_GROUP_COUNT][2] = {{O, O}, {O | S, S}, {O, O}, {O | S, S}, {S | B, S}, {O | S, O}, {0, 0},
                                {O, O}, {O, O},     {0, 0}, {0, 0},     {0, 0},     {0, 0}};

// An empty list leaves its line out altogether, so the descriptor lacks the attribute instead of
// holding an empty one. permissionLines(kHttp, "") gives the single line for required permissions.
QByteArray permissionLines(const QByteArray& required, const QByteArray& optional)
{
    QByteArray lines;
    if (!required.isEmpty())
        lines += "MIDlet-Permissions: " + required + "\n";
    if (!optional.isEmpty())
        lines += "MIDlet-Permissions-Opt: " + optional + "\n";
    return lines;
}

// Goes into both the manifest and the JAD, so that the two agree unless a row adds or changes
// something.
const QByteArray kSuiteLines = "MIDlet-Name: Game\nMIDlet-Vendor: Maker\nMIDlet-Version: 1.0\n"
                               "MicroEdition-Profile: MIDP-2.0\nMicroEdition-Configuration: CLDC-1.1\n"
                               "MIDlet-1: Game, /icon.png, a.Game\n";

// One suite as a test describes it; made into a JAR file and parsed
// descriptors by build().
struct SuiteInput {
    // When false, the suite is given a null JAD; build() still parses one, which then goes unused.
    bool withJad = true;
    // Decides whether the JAD gets the signature and certificate lines.
    bool isSigned = true;
    // The same lists on both sides, because a signed suite is refused when the JAD asks for
    // something the manifest does not repeat.
    QByteArray jadPermissions = permissionLines(kHttp, kSms);
    QByteArray manifestPermissions = permissionLines(kHttp, kSms);
    QByteArray jadExtra;
    QByteArray manifestExtra;
    // Each inner list is one chain, the signer first and then its issuer. The root is left out, as
    // it has to come from the phone.
    QList<QList<Cert>> chains;
    QByteArray certificateText;  // written as it stands in place of chains when set
    // Has to belong to the signer of the chain meant to hold: a row that replaces the chains
    // replaces the key as well, or the result is a signature error.
    CertFactory::Key key;        // the signing key
    // Both wrong kinds keep the right digest at the end of the block, so a check of the digest
    // alone would accept them.
    enum Block { Proper, WrongPadding, WrongDigestInfo } block = Proper;
    bool changeJarAfterSigning = false;
    // Runs on the parsed JAD as the last step of build(), for states that no descriptor text can
    // produce.
    std::function<void(J2ME_VEXU_SuiteProperties&)> jadTweak;
};

// Certificates and the phone's policy shared by the rows of the table:
// domains of a disabled root, an expired root and an enabled root, then
// Untrusted.
class SuiteWorld {
public:
    // The default member initializers have run before this body, so the roots and the intermediate
    // exist already. Only the two signers, which need their own subject and serial number, are
    // issued here.
    SuiteWorld()
    {
        CertFactory::Params signerParams;
        // All five fields are set, so that the expected signer text shows each of them with a
        // value.
        signerParams.subject = {{"C", "FI"}, {"L", "Espoo"}, {"O", "Signer Org"}, {"OU", "Apps"}, {"CN", "Signer"}};
        signerParams.serialHex = "0a1b";
        signer = CertFactory::issued(signerParams, inter);
        CertFactory::Params secondParams;
        secondParams.subject = {{"C", "FI"}, {"O", "Second Org"}, {"CN", "Second Signer"}};
        secondParams.serialHex = "02";
        secondSigner = CertFactory::issued(secondParams, inter);

        QByteArray device;
        // The good root comes last: when no domain verifies a chain, the
        // last attempt decides between the root and the chain error, and
        // the table shows what the good root's attempt gave.
        const Cert* roots[] = {&disabledRoot, &expiredRoot, &root};
        // Domain numbers start at 0 and phone entries at 1: the good root is domain d2 and entry
        // phone/3.
        for (int n = 0; n < 3; ++n) {
            device += "domain: d" + QByteArray::number(n) + "\ntype: 2\nrootcert: " + roots[n]->base64() + "\n";
            const QString prefix = QString("phone/%1/").arg(n + 1);
            tree.phone.setState("cmseccert", prefix + "cert", QString::fromLatin1(roots[n]->base64()));
            // Only the first root is disabled. The expired one stays enabled, so that nothing but
            // its dates can refuse it.
            tree.phone.setState("cmseccert", prefix + "disabled", n == 0 ? 1 : 0);
        }
        device += "domain: Untrusted\ntype: 4\n";
        tree.writeDevice(device);
    }

    SuiteInput signedInput() const
    {
        SuiteInput in;
        in.chains = {{signer, inter}};
        in.key = signer.key;
        return in;
    }

    // Writes the JAR and parses both descriptors.
    void build(const SuiteInput& in)
    {
        // Both records start empty for every row; otherwise attributes of the row before could
        // remain.
        jad = J2ME_VEXU_SuiteProperties();
        manifest = J2ME_VEXU_SuiteProperties();
        const QByteArray manifestText = kSuiteLines + in.manifestPermissions + in.manifestExtra;
        QByteArray jar = jarWithManifest(manifestText);
        QByteArray signature;
        if (in.isSigned) {
            if (in.block == SuiteInput::Proper) {
                signature = CertFactory::signSha1(in.key, jar);
            } else {
                // The block is put together by hand here, since a normal signing call would make
                // only correct padding and DigestInfo.
                const QByteArray digest = QCryptographicHash::hash(jar, QCryptographicHash::Sha1);
                QByteArray block = VerifyBlocks::pkcs1(VerifyBlocks::modulusBytes(in.key), digest);
                // The type byte is at index 1. The other change counts from the end, past 20
                // digest bytes and the last 4 bytes of DigestInfo: in a 128-byte block this is
                // index 103.
                if (in.block == SuiteInput::WrongPadding)
                    block[1] = 0x02;
                else
                    block[block.size() - 20 - 5] = 0x1b;  // the last byte of the SHA-1 OID
                signature = VerifyBlocks::rawSign(in.key, block);
            }
        }
        // Comes after signing, so the signature covers the earlier bytes. One flipped bit leaves
        // the size as it was, and the manifest record is parsed from the text and not from this
        // JAR, so only the signature can notice.
        if (in.changeJarAfterSigning)
            jar[jar.size() / 2] = static_cast<char>(jar[jar.size() / 2] ^ 0x01);
        ASSERT_TRUE(PhoneTree::writeFile(jarPath(), jar));
        // The record the JAR reader gives: an empty one for a manifest larger
        // than its buffer.
        const bool fits = manifestText.size() <= J2ME_VEXU_MANIFEST_BUFFER_SIZE;
        ASSERT_EQ(parseManifestText(manifest, fits ? manifestText : QByteArray()), 0);

        QByteArray jadText = kSuiteLines + "MIDlet-Jar-URL: http://example.invalid/game.jar\nMIDlet-Jar-Size: "
                             + QByteArray::number(jar.size()) + "\n" + in.jadPermissions + in.jadExtra;
        if (in.isSigned) {
            jadText += "MIDlet-Jar-RSA-SHA1: " + signature.toBase64() + "\n";
            // certificateText replaces the generated lines completely, which lets a row write
            // numbers that do not follow each other.
            jadText += in.certificateText.isEmpty() ? certificateLines(in.chains) : in.certificateText;
        }
        ASSERT_EQ(parseJadText(jad, jadText), 0);
        // Has to follow the parsing, which would otherwise overwrite the change.
        if (in.jadTweak)
            in.jadTweak(jad);
    }

    // One fixed path for all rows; every build() overwrites the JAR of the row before.
    QString jarPath() const { return tree.phone.root() + "/suite/game.jar"; }

    PolicyTree tree;
    // Members are initialized in the order of their declaration, so an issuer has to stand above
    // the certificates it signs.
    const Cert root = ca("Phone Root", nullptr);
    const Cert disabledRoot = ca("Disabled Root", nullptr);
    const Cert expiredRoot = CertFactory::selfSigned(expired(named("Old Root", true)));
    const Cert inter = ca("Intermediate", &root);
    Cert signer;
    Cert secondSigner;  // no locality, no unit
    // Appears neither in the device policy nor among the phone's certificates, so a chain that
    // ends here finds no root.
    const Cert stranger = ca("Stranger Root", nullptr);
    const Cert strangerSigner = leaf("Stranger Signer", stranger);
    const Cert underDisabled = leaf("Under Disabled", disabledRoot);
    const Cert underExpired = leaf("Under Old", expiredRoot);
    // Issued by the good root but not as an authority. The next certificate is signed with its
    // key, so those signatures do match and only the issuer's role is wrong.
    const Cert ordinary = leaf("Ordinary", root);
    const Cert forged = leaf("Forged", ordinary);

    // The suites under test point to these two records, and build() overwrites them in place. A
    // suite must not be used any more once the next row is built.
    J2ME_VEXU_SuiteProperties jad;
    J2ME_VEXU_SuiteProperties manifest;
};

// Reads the default levels when current is set and the allowed ones otherwise. A failed call gives
// an empty array, which differs from any expected set of levels, and the unfilled buffer is not
// read.
QByteArray levels(J2ME_SEC_Suite& suite, bool current)
{
    char out[P::numPermission];
    const int res = current ? suite.getDefault(out) : suite.getPerm(out);
    return res == 0 ? QByteArray(out, P::numPermission) : QByteArray();
}

// The 53 bytes with the given permissions set.
QByteArray levelsWith(const QList<QPair<int, char>>& set)
{
    // Permissions that are not named stay at 0, so a comparison also catches one granted by
    // mistake.
    QByteArray out(P::numPermission, 0);
    for (const auto& p : set)
        out[p.first] = p.second;
    return out;
}

// Gives the place of a permission in the level and selector arrays, or -1 when no name matches
// exactly.
int indexOf(const char* name)
{
    for (int i = 0; i < P::numPermission; ++i)
        if (qstrcmp(P::names[i], name) == 0)
            return i;
    return -1;
}

TEST(SuiteVerify, TableOfOutcomes)
{
    SuiteWorld w;
    const int http = indexOf(kHttp);
    const int sms = indexOf(kSms);
    // Trusted Third Party defaults: Net Access session, Messaging one shot.
    const QByteArray httpAndSms = levelsWith({{http, S}, {sms, O}});
    QByteArray untrustedPerm(P::numPermission, 0);
    QByteArray untrustedDefault(P::numPermission, 0);
    for (int g = 0; g < P::numPermGroup; ++g) {
        // A group is a list of permission numbers ended by 0, so number 0 cannot be a member and
        // keeps level 0 here.
        for (const unsigned char* m = P::functionGroups[g]; *m != 0; ++m) {
            untrustedPerm[*m] = kUntrusted[g][0];
            untrustedDefault[*m] = kUntrusted[g][1];
        }
    }
    // The serial number is written as hex bytes with a blank after each, the last one included:
    // 0a1b becomes "0a 1b ". A field the certificate lacks keeps its label with nothing after it,
    // as OU does in the root's name.
    const QByteArray signerText = "C=FI;L=Espoo;O=Signer Org;OU=Apps;CN=Signer;SN=0a 1b ";
    const QByteArray rootName = "C=FI;L=Espoo;O=Test Org;OU=;CN=Phone Root";

    struct Case {
        const char* name;
        // Null leaves the signed and valid input as it is.
        std::function<void(SuiteInput&)> change;
        int skipTime;
        int result;
        // On success:
        const char* domainName = nullptr;
        // This and the next two are read only when the suite is accepted, so rows that expect an
        // error leave them out. perm is compared with getPerm() and current with getDefault().
        QByteArray signerText = {};
        QByteArray perm = {};
        QByteArray current = {};
    };
    const QByteArray none;
    const Case cases[] = {
        {"JAR alone, its manifest naming a signature",
         [](SuiteInput& in) {
             // A signature counts only in the JAD. The same attribute in the manifest leaves the
             // suite unsigned, with the Untrusted levels.
             in.withJad = false;
             in.manifestExtra = "MIDlet-Jar-RSA-SHA1: c2ln\n";
         },
         0, J2ME_SEC_SUCCESS, "Untrusted", none,
         untrustedPerm, untrustedDefault},
        {"JAD without signature, whatever permissions it asks",
         [](SuiteInput& in) {
             // In a signed suite the unknown required name would be an error. Without a signature
             // the lists change nothing, and the suite gets the fixed Untrusted levels.
             in.isSigned = false;
             in.jadPermissions = in.manifestPermissions = permissionLines("no.such.permission", kSat);
         },
         0, J2ME_SEC_SUCCESS, "Untrusted", none, untrustedPerm, untrustedDefault},
        {"signed and valid", nullptr, 0, J2ME_SEC_SUCCESS, "Trusted Third Party", signerText, httpAndSms,
         httpAndSms},
        // The JAD's lines are not signed: lists the manifest lacks would grant
        // permissions nobody signed.
        {"signed, lists only in the JAD", [](SuiteInput& in) { in.manifestPermissions.clear(); }, 0,
         J2ME_SEC_ERR_PERMISSION_NOT_IDENTICAL},
        {"signed, an optional list only in the JAD",
         [](SuiteInput& in) { in.manifestPermissions = permissionLines(kHttp, ""); }, 0,
         J2ME_SEC_ERR_PERMISSION_NOT_IDENTICAL},
        {"signed and valid, lists only in the manifest", [](SuiteInput& in) { in.jadPermissions.clear(); }, 0,
         J2ME_SEC_SUCCESS, "Trusted Third Party", signerText, httpAndSms, httpAndSms},
        {"one JAR byte changed after signing", [](SuiteInput& in) { in.changeJarAfterSigning = true; }, 0,
         J2ME_SEC_ERR_SIGNATURE},
        {"signature without certificate", [](SuiteInput& in) { in.chains.clear(); }, 0, J2ME_SEC_ERR_NOCERT},
        {"signed by another key than the signer's",
         [&](SuiteInput& in) { in.key = w.secondSigner.key; }, 0, J2ME_SEC_ERR_SIGNATURE},
        // The descriptor keeps only the certificates before a gap: the signer
        // alone does not reach the root.
        {"certificates 1-1 and 1-3 in the JAD",
         [&](SuiteInput& in) {
             in.certificateText = "MIDlet-Certificate-1-1: " + w.signer.base64() + "\nMIDlet-Certificate-1-3: "
                                  + w.inter.base64() + "\n";
         },
         0, J2ME_SEC_ERR_CERT_ROOT},
        {"positions 0 and 2 in the certificate list",
         [&](SuiteInput& in) {
             // Puts the gap into the list directly, behind the parser's back. verify() meets it
             // itself and reports a broken chain, where the row above ends in a missing root.
             in.jadTweak = [&](J2ME_VEXU_SuiteProperties& jad) {
                 jad.certificateList = {"1-1: " + QString::fromLatin1(w.signer.base64()),
                                        "1-3: " + QString::fromLatin1(w.inter.base64())};
                 jad.certificateCount = 2;
             };
         },
         0, J2ME_SEC_ERR_CERT_CHAIN},
        {"expired root", [&](SuiteInput& in) { in.chains = {{w.underExpired}}; in.key = w.underExpired.key; }, 0,
         J2ME_SEC_ERR_CERT_EXPIRED},
        {"expired root, time not checked",
         [&](SuiteInput& in) { in.chains = {{w.underExpired}}; in.key = w.underExpired.key; }, 1,
         J2ME_SEC_SUCCESS, "Trusted Third Party",
         "C=FI;L=Espoo;O=Test Org;OU=;CN=Under Old;SN=01 ", httpAndSms, httpAndSms},
        {"disabled root", [&](SuiteInput& in) { in.chains = {{w.underDisabled}}; in.key = w.underDisabled.key; },
         0, J2ME_SEC_ERR_CERT_CHAIN},
        {"ordinary certificate used as issuer",
         [&](SuiteInput& in) { in.chains = {{w.forged, w.ordinary}}; in.key = w.forged.key; }, 0,
         J2ME_SEC_ERR_CERT_CHAIN},
        {"unknown root", [&](SuiteInput& in) { in.chains = {{w.strangerSigner}}; in.key = w.strangerSigner.key; },
         0, J2ME_SEC_ERR_CERT_ROOT},
        {"second chain valid, first not",
         [&](SuiteInput& in) {
             // The first chain ends at an unknown root and must not stop the search. The key and
             // the expected signer text belong to the second chain.
             in.chains = {{w.strangerSigner}, {w.secondSigner, w.inter}};
             in.key = w.secondSigner.key;
         },
         0, J2ME_SEC_SUCCESS, "Trusted Third Party", "C=FI;L=;O=Second Org;OU=;CN=Second Signer;SN=02 ",
         httpAndSms, httpAndSms},
        {"permissions in another order in the manifest",
         [](SuiteInput& in) {
             // The two lists name the same permissions; the different order alone is enough for a
             // refusal.
             in.jadPermissions = permissionLines(QByteArray(kHttp) + "," + kSms, "");
             in.manifestPermissions = permissionLines(QByteArray(kSms) + "," + kHttp, "");
         },
         0, J2ME_SEC_ERR_PERMISSION_NOT_IDENTICAL},
        {"optional permissions differ",
         [](SuiteInput& in) { in.manifestPermissions = permissionLines(kHttp, kSat); }, 0,
         J2ME_SEC_ERR_PERMISSION_NOT_IDENTICAL},
        {"unknown required permission",
         [](SuiteInput& in) { in.jadPermissions = in.manifestPermissions = permissionLines("no.such.permission", ""); },
         0, J2ME_SEC_ERR_UNKNOWN_PERMISSION},
        {"unknown optional permission",
         [](SuiteInput& in) {
             // An unknown optional name is dropped without an error, so only http is granted.
             in.jadPermissions = in.manifestPermissions = permissionLines(kHttp, "no.such.permission");
         },
         0, J2ME_SEC_SUCCESS, "Trusted Third Party", signerText, levelsWith({{http, S}}), levelsWith({{http, S}})},
        {"required permission the domain does not allow",
         [](SuiteInput& in) { in.jadPermissions = in.manifestPermissions = permissionLines(kSat, ""); }, 0,
         J2ME_SEC_ERR_PERMISSION},
        {"optional permission the domain does not allow",
         [](SuiteInput& in) { in.jadPermissions = in.manifestPermissions = permissionLines(kHttp, kSat); }, 0,
         J2ME_SEC_SUCCESS, "Trusted Third Party", signerText, levelsWith({{http, S}}), levelsWith({{http, S}})},
        {"padding wrong, digest right", [](SuiteInput& in) { in.block = SuiteInput::WrongPadding; }, 0,
         J2ME_SEC_ERR_SIGNATURE},
        {"DigestInfo wrong, digest right", [](SuiteInput& in) { in.block = SuiteInput::WrongDigestInfo; }, 0,
         J2ME_SEC_ERR_SIGNATURE},
        {"description differs",
         [](SuiteInput& in) {
             // Both sides have to carry the attribute, as a value on one side only is no mismatch.
             in.jadExtra = "MIDlet-Description: A game\n";
             in.manifestExtra = "MIDlet-Description: Another game\n";
         },
         0, J2ME_SEC_ERR_ATTR_MISMATCH},
        // Taken as empty, the manifest would let the JAD's lists stand.
        {"manifest too large to read, the JAD asking for permissions",
         [](SuiteInput& in) {
             in.manifestPermissions.clear();
             // The value alone is as long as the buffer, so together with the other lines the
             // manifest is over the limit and build() parses an empty one.
             in.manifestExtra = "Game-Data: " + QByteArray(J2ME_VEXU_MANIFEST_BUFFER_SIZE, 'd') + "\n";
         },
         0, J2ME_SEC_ERR_ATTR_MISMATCH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SuiteInput in = w.signedInput();
        if (c.change)
            c.change(in);
        w.build(in);
        // A failed ASSERT in build() returns only from build(), so the test has to stop here
        // itself before it uses half-made descriptors.
        if (::testing::Test::HasFatalFailure())
            return;
        // Kept in a variable of its own so that the bytes behind constData() live as long as the
        // suite.
        const QByteArray path = QFile::encodeName(w.jarPath());
        J2ME_SEC_Suite suite(in.withJad ? &w.jad : nullptr, &w.manifest, path.constData());
        ASSERT_EQ(suite.verify(c.skipTime), c.result);
        // Checked for refused suites too: being signed depends on the JAD and not on the outcome.
        EXPECT_EQ(suite.isSigned(), in.withJad && in.isSigned ? 1 : 0);
        if (c.result != J2ME_SEC_SUCCESS)
            continue;

        char text[J2ME_SEC_SUITE_TEXT_SIZE];
        EXPECT_EQ(suite.getDomainName(text), 0);
        // The name is that of the kind of domain, such as Trusted Third Party, and not the d2
        // written in the policy.
        EXPECT_STREQ(text, c.domainName);
        EXPECT_EQ(suite.getSignerInfo(text), 0);
        EXPECT_EQ(QByteArray(text), c.signerText);
        EXPECT_EQ(levels(suite, false).toHex(' '), c.perm.toHex(' '));
        EXPECT_EQ(levels(suite, true).toHex(' '), c.current.toHex(' '));
        J2ME_SEC_String* hash = nullptr;
        if (suite.isSigned() != 0) {
            EXPECT_EQ(suite.getDomainCAName(text), 0);
            // The only row that skips the time check is the one that ends at the expired root, so
            // skipTime also tells which root to expect.
            EXPECT_EQ(QByteArray(text), c.skipTime != 0 ? QByteArray("C=FI;L=Espoo;O=Test Org;OU=;CN=Old Root")
                                                        : rootName);
            // The call hands over a new string that the test deletes at the end of the row.
            ASSERT_EQ(suite.getRootKeyHash(hash), 0);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(hash->data), hash->length),
                      keyHash(c.skipTime != 0 ? w.expiredRoot : w.root));
        } else {
            // Without a signature there is no root. The name is then empty and still a success,
            // while the key hash is an error.
            EXPECT_EQ(suite.getDomainCAName(text), 0);
            EXPECT_STREQ(text, "");
            EXPECT_EQ(suite.getRootKeyHash(hash), J2ME_SEC_ERR_DOMAIN);
        }
        delete hash;
    }
}

// Starts from a suite that would verify and takes away one input at a time: the manifest, the JAR
// path and the device policy. The first two give -1, the missing policy a domain error.
TEST(SuiteVerify, MissingInputsAndAPolicyThatCannotBeHad)
{
    SuiteWorld w;
    w.build(w.signedInput());
    const QByteArray path = QFile::encodeName(w.jarPath());
    {
        J2ME_SEC_Suite suite(&w.jad, nullptr, path.constData());
        EXPECT_EQ(suite.verify(0), -1);
    }
    {
        J2ME_SEC_Suite suite(&w.jad, &w.manifest, nullptr);
        EXPECT_EQ(suite.verify(0), -1);
        char out[P::numPermission];
        EXPECT_EQ(suite.getPerm(out), J2ME_SEC_ERR_PERMISSION) << "no set before a verify";
        EXPECT_EQ(suite.getDefault(out), J2ME_SEC_ERR_PERMISSION);
    }
    // Removed before the last suite is made. Its descriptors and JAR are complete, so the error
    // can come only from the policy.
    QFile::remove(w.tree.deviceFile());
    J2ME_SEC_Suite suite(&w.jad, &w.manifest, path.constData());
    EXPECT_EQ(suite.verify(0), J2ME_SEC_ERR_DOMAIN);
}

// The permission lists: what the selector marks and what a list may hold.
TEST(SuitePermissions, SelectorFromRequiredAndOptionalLists)
{
    const int http = indexOf(kHttp);
    const int sms = indexOf(kSms);
    struct Case {
        const char* name;
        QString required;
        QString optional;
        int result;
        // Expected selector bytes: 1 for required, 2 for optional; permissions not listed here
        // must be 0.
        QList<QPair<int, char>> marks;
    };
    // Blanks and tabs are dropped even inside a name, and empty items are skipped: ",,name," holds
    // one permission. A name in both lists ends as 2, so optional wins over required.
    const Case cases[] = {
        {"both empty", "", "", 0, {}},
        {"one of each", kHttp, kSms, 0, {{http, 1}, {sms, 2}}},
        {"in both lists counts as optional", QString(kHttp) + "," + kSms, kHttp, 0, {{http, 2}, {sms, 1}}},
        {"blanks and tabs inside a name", "javax.microedition .io.Con\tnector.http", "", 0, {{http, 1}}},
        {"empty items", QString(",,") + kHttp + ",", "", 0, {{http, 1}}},
        {"unknown optional name", kHttp, "no.such.permission", 0, {{http, 1}}},
        {"unknown required name", QString(kHttp) + ",no.such.permission", "", J2ME_SEC_ERR_UNKNOWN_PERMISSION, {}},
        {"names are case-sensitive", "javax.microedition.io.Connector.HTTP", "", J2ME_SEC_ERR_UNKNOWN_PERMISSION,
         {}},
        {"a prefix is no name", "javax.microedition.io.Connector", "", J2ME_SEC_ERR_UNKNOWN_PERMISSION, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        J2ME_VEXU_SuiteProperties manifest;
        // The lists are passed to genPermSelector() directly, so an empty manifest, no JAD and a
        // path to no file are enough.
        J2ME_SEC_Suite suite(nullptr, &manifest, "unused");
        ASSERT_EQ(suite.genPermSelector(c.required, c.optional), c.result);
        if (c.result != 0)
            continue;
        ASSERT_NE(suite.selector, nullptr);
        // The selector is a plain array without a terminator, so its length has to be given.
        EXPECT_EQ(QByteArray(suite.selector.get(), P::numPermission).toHex(' '), levelsWith(c.marks).toHex(' '));
    }
}

// The agreement of JAD and manifest in a signed suite, each line with the
// lines common to both.
TEST(SuiteAttributes, AgreementOfJadAndManifest)
{
    struct Case {
        const char* name;
        QByteArray jad;
        QByteArray manifest;
        int result;
    };
    // Most attributes count only when both sides carry them. Permissions are stricter in one
    // direction: a list in the JAD needs its equal in the manifest, while a list in the manifest
    // alone passes. A data size of 0 in the JAD counts as not given, so 0 against 100 passes and
    // 200 against 100 does not. In the folded row the first blank marks the continuation and the
    // second belongs to the value.
    const Case cases[] = {
        {"the same", "MIDlet-Description: A\n", "MIDlet-Description: A\n", 0},
        {"a value on one side only", "MIDlet-Description: A\n", "MIDlet-Icon: /i.png\n", 0},
        {"permissions the manifest does not name", "MIDlet-Permissions: " + QByteArray(kHttp) + "\n", "",
         J2ME_SEC_ERR_PERMISSION_NOT_IDENTICAL},
        {"optional permissions the manifest does not name", "MIDlet-Permissions-Opt: " + QByteArray(kHttp) + "\n",
         "MIDlet-Permissions: " + QByteArray(kHttp) + "\n", J2ME_SEC_ERR_PERMISSION_NOT_IDENTICAL},
        {"permissions in the manifest only", "", "MIDlet-Permissions: " + QByteArray(kHttp) + "\n", 0},
        // A JAR tool folds at 72 bytes; where a blank falls at the fold, the
        // continuation line starts with two.
        {"a manifest value folded at a blank", "MIDlet-Description: A game of skill\n",
         "MIDlet-Description: A game of\n  skill\n", 0},
        {"data size 0 in the JAD", "MIDlet-Data-Size: 0\n", "MIDlet-Data-Size: 100\n", 0},
        {"data sizes differ", "MIDlet-Data-Size: 200\n", "MIDlet-Data-Size: 100\n", J2ME_SEC_ERR_ATTR_MISMATCH},
        {"profile differs", "MicroEdition-Profile: MIDP-1.0\n", "MicroEdition-Profile: MIDP-2.0\n",
         J2ME_SEC_ERR_ATTR_MISMATCH},
        {"delete confirmation differs", "MIDlet-Delete-Confirm: Sure?\n", "MIDlet-Delete-Confirm: Really?\n",
         J2ME_SEC_ERR_ATTR_MISMATCH},
        {"permissions are compared before the rest",
         "MIDlet-Description: A\nMIDlet-Permissions-Opt: " + QByteArray(kHttp) + "\n",
         "MIDlet-Description: B\nMIDlet-Permissions-Opt: " + QByteArray(kSms) + "\n",
         J2ME_SEC_ERR_PERMISSION_NOT_IDENTICAL},
        {"a MIDlet's class differs", "MIDlet-1: Game, /i.png, a.Game\n", "MIDlet-1: Game, /i.png, b.Game\n",
         J2ME_SEC_ERR_ATTR_MISMATCH},
        {"a MIDlet's icon differs", "MIDlet-1: Game, /i.png, a.Game\n", "MIDlet-1: Game, /j.png, a.Game\n",
         J2ME_SEC_ERR_ATTR_MISMATCH},
        {"more MIDlets in the manifest", "MIDlet-1: Game, /i.png, a.Game\n",
         "MIDlet-1: Game, /i.png, a.Game\nMIDlet-2: Two, , a.Two\n", 0},
        {"another attribute differs", "Game-Level: 1\n", "Game-Level: 2\n", J2ME_SEC_ERR_ATTR_MISMATCH},
        {"another attribute on one side", "Game-Level: 1\n", "Game-Mode: 2\n", 0},
        {"version, vendor and push entries are not compared",
         "MIDlet-Version: 1.0\nMIDlet-Vendor: A\nMIDlet-Push-1: sms://:5000, a.Game, *\n",
         "MIDlet-Version: 2.0\nMIDlet-Vendor: B\nMIDlet-Push-1: sms://:6000, a.Game, *\n", 0},
        {"the maker's attributes are not compared", "Qel-Game-Pack: 1\n", "Qel-Game-Pack: 2\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        J2ME_VEXU_SuiteProperties jad;
        J2ME_VEXU_SuiteProperties manifest;
        ASSERT_EQ(parseJadText(jad, c.jad), 0);
        ASSERT_EQ(parseManifestText(manifest, c.manifest), 0);
        J2ME_SEC_Suite suite(&jad, &manifest, "unused");
        // Calls the comparison alone, so neither a signature nor a JAR is needed to reach it.
        EXPECT_EQ(suite.checkSuiteAttr(), c.result);
    }
}

// The descriptions differ and no JAR is written, yet the missing certificate is what gets
// reported. The signature attribute alone is enough to make the suite count as signed.
TEST(SuiteAttributes, MissingCertificateIsReportedBeforeAnyComparison)
{
    J2ME_VEXU_SuiteProperties jad;
    J2ME_VEXU_SuiteProperties manifest;
    ASSERT_EQ(parseJadText(jad, "MIDlet-Jar-RSA-SHA1: c2ln\nMIDlet-Description: A\n"), 0);
    ASSERT_EQ(parseManifestText(manifest, "MIDlet-Description: B\n"), 0);
    J2ME_SEC_Suite suite(&jad, &manifest, "some.jar");
    EXPECT_EQ(suite.authenticate(), J2ME_SEC_ERR_NOCERT);
    EXPECT_EQ(suite.isSigned(), 1);
}

// The preview of a downloaded JAD: permission names and the presence of a
// certificate, nothing cryptographic.
TEST(SuiteVerifyJad, TableOfDescriptors)
{
    const QByteArray cert = "MIDlet-Certificate-1-1: " + QByteArray("bm90IGEgY2VydGlmaWNhdGU=") + "\n";
    struct Case {
        const char* name;
        QByteArray jad;
        int result;
    };
    // A certificate line with an empty value counts as no certificate. The last row has two errors
    // and shows that permission names are looked at before the certificate.
    const Case cases[] = {
        {"unsigned", permissionLines(kHttp, kSms), 0},
        {"unsigned with an unknown optional permission", permissionLines(kHttp, "no.such.permission"), 0},
        {"unknown required permission", permissionLines("no.such.permission", ""),
         J2ME_SEC_ERR_UNKNOWN_PERMISSION},
        {"signed without certificate", "MIDlet-Jar-RSA-SHA1: c2ln\n", J2ME_SEC_ERR_NOCERT},
        {"signed with an empty certificate", "MIDlet-Jar-RSA-SHA1: c2ln\nMIDlet-Certificate-1-1: \n",
         J2ME_SEC_ERR_NOCERT},
        {"signed with a certificate that is never checked", "MIDlet-Jar-RSA-SHA1: c2ln\n" + cert, 0},
        {"unknown permission before the missing certificate",
         "MIDlet-Jar-RSA-SHA1: c2ln\n" + permissionLines("no.such.permission", ""),
         J2ME_SEC_ERR_UNKNOWN_PERMISSION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        J2ME_VEXU_SuiteProperties jad;
        parseJadText(jad, c.jad);
        // The preview runs before a JAR is there, so it has to work without manifest and path,
        // where verify() would return -1.
        J2ME_SEC_Suite suite(&jad, nullptr, nullptr);
        EXPECT_EQ(suite.verifyJAD(), c.result);
    }
    // Without a JAD there is nothing to preview, which is an error and not an unsigned suite.
    J2ME_SEC_Suite none(nullptr, nullptr, nullptr);
    EXPECT_EQ(none.verifyJAD(), -1);
}

TEST(SuiteAccessors, AnUnverifiedSuiteHasNoSignerAndTheUntrustedName)
{
    J2ME_SEC_Suite suite(nullptr, nullptr, nullptr);
    char text[J2ME_SEC_SUITE_TEXT_SIZE];
    // Filled with other characters first, so that the empty string below proves that
    // getSignerInfo() wrote the terminator.
    std::memset(text, 'x', sizeof(text));
    EXPECT_EQ(suite.getSignerInfo(text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(suite.getDomainName(text), 0);
    EXPECT_STREQ(text, "Untrusted");
}

}  // namespace
