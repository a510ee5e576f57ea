/*
 * Tests how certificate chains are stored, verified against one root, and searched over all the
 * domains of a device policy. pathOf() turns a table of placed certificates into a path;
 * verifyPath() then judges one chain against one root, while GetTrustCert() tries chains against
 * the domain list and hands out the matching domain and signer. Both report an expired path
 * together with its signer, and chain and root errors without one. The certificates found are
 * compared by their DER bytes through derOf(), since the objects handed out are not the ones put
 * in.
 */
#include "CertFactory.h"
#include "VerifyFixture.h"
#include "../domains/policy_fixture.h"

#include "J2ME_SEC_CertPath.h"
#include "J2ME_SEC_Certificate.h"
#include "J2ME_SEC_Domain.h"
#include "J2ME_SEC_DomainManager.h"
#include "J2ME_SEC_RootCert.h"
#include "VexuPlatform.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Cert = CertFactory::Cert;
using namespace TestPki;

QByteArray derOf(J2ME_SEC_Certificate* cert)
{
    if (cert == nullptr)
        return QByteArray();
    // Works on a copy because convert() turns the text into bytes in place, and the caller's
    // certificate must keep its form. A null certificate gives an empty array, which is how the
    // tables express "no signer".
    J2ME_SEC_Certificate copy(*cert);
    if (copy.mode == J2ME_SEC_Base64::TEXT && copy.convert() != 0)
        return QByteArray("(not Base64)");
    return QByteArray(reinterpret_cast<const char*>(copy.data), copy.length);
}

// One certificate of a chain as a JAD would hand it over: Base64 text.
struct Placed {
    // Position 0 is the signer, and higher positions lead towards the root. Certificates with the
    // same chain number belong together.
    Cert cert;
    int chain;
    int position;
};

std::unique_ptr<J2ME_SEC_CertPath> pathOf(const QList<Placed>& placed)
{
    auto path = std::make_unique<J2ME_SEC_CertPath>(0);
    for (const Placed& p : placed) {
        const QByteArray text = p.cert.base64();
        // This certificate and its text end with each turn of the loop while the path lives on, so
        // insert() has to keep a copy of its own.
        J2ME_SEC_Certificate cert(text.constData(), static_cast<int>(text.size()), J2ME_SEC_Base64::TEXT, p.chain,
                                  p.position);
        EXPECT_EQ(path->insert(&cert), 0);
    }
    return path;
}

QList<int> positionsOf(const J2ME_SEC_CertPath* node)
{
    QList<int> out;
    for (const J2ME_SEC_Certificate* c = node->first; c != nullptr; c = c->next)
        out << c->_position;
    return out;
}

TEST(CertPathInsert, KeepsChainsAscendingAndPositionsDescendingAndDropsDuplicates)
{
    const Cert a = ca("A", nullptr);
    const Cert b = ca("B", nullptr);
    // The first node starts as chain 1, so that a lower chain can be put in front of it below.
    J2ME_SEC_CertPath path(1);
    auto put = [&](const Cert& c, int chain, int position) {
        J2ME_SEC_Certificate cert(c.der.constData(), static_cast<int>(c.der.size()), J2ME_SEC_Base64::RAW, chain,
                                  position);
        return path.insert(&cert);
    };
    EXPECT_EQ(put(a, 1, 0), 0);
    EXPECT_EQ(put(a, 1, 2), 0);
    EXPECT_EQ(put(a, 3, 0), 0);
    // The path object itself is the list's head and cannot move. Chain 0 must therefore take over
    // this node, and chain 1 moves to path.next, where it is read below.
    EXPECT_EQ(put(a, 0, 0), 0) << "a chain below the first node";
    EXPECT_EQ(put(a, 2, 1), 0) << "a chain between two nodes";
    EXPECT_EQ(put(a, 1, 1), 0);
    // A return of 2 means that nothing was stored. Offering b where a already stands makes a
    // replacement visible in the DER comparison below.
    EXPECT_EQ(put(b, 1, 1), 2) << "position taken";
    EXPECT_EQ(put(b, -1, 0), 2) << "negative chain";

    QList<int> chains;
    for (const J2ME_SEC_CertPath* n = &path; n != nullptr; n = n->next)
        chains << n->chainNo;
    EXPECT_EQ(chains, QList<int>({0, 1, 2, 3}));
    const J2ME_SEC_CertPath* chain1 = path.next;
    EXPECT_EQ(positionsOf(chain1), QList<int>({2, 1, 0}));
    EXPECT_EQ(derOf(chain1->first->next), a.der) << "the first certificate at a position stays";
    EXPECT_EQ(positionsOf(path.next->next->next), QList<int>({0}));
}

// One chain against one root, with the CA rule on every issuer in the chain.
TEST(CertPathVerify, TableOfChainsAgainstARoot)
{
    const Cert root = ca("Root", nullptr);
    const Cert inter = ca("Intermediate", &root);
    const Cert signer = leaf("Signer", inter);
    const Cert direct = leaf("Direct", root);
    const Cert other = ca("Other Root", nullptr);
    // With the name matching, the search for the issuer succeeds and the signature fails, so the
    // result is a chain error where a foreign name gives a root error.
    const Cert sameNameOtherKey = ca("Root", nullptr);
    const Cert expiredRoot = CertFactory::selfSigned(expired(named("Old Root", true)));
    const Cert underExpired = leaf("Under Old", expiredRoot);
    const Cert expiredInter = CertFactory::issued(expired(named("Old Intermediate", true)), root);
    const Cert underExpiredInter = leaf("Under Old Intermediate", expiredInter);
    // An ordinary certificate used as issuer: with the CA rule missing, any
    // holder of a certificate under the root could sign into its domain.
    const Cert ordinary = leaf("Ordinary", root);
    const Cert underOrdinary = leaf("Forged", ordinary);
    CertFactory::Params signOnly = named("Signing Only CA", true);
    signOnly.extensions << keyUsage(0x80);
    const Cert noCertSign = CertFactory::issued(signOnly, root);
    const Cert underNoCertSign = leaf("Under Signing Only", noCertSign);
    CertFactory::Params certSign = named("Cert Signing CA", true);
    // The bits 0x06 include keyCertSign (0x04), which 0x80 above does not; otherwise the two CAs
    // are built alike.
    certSign.extensions << keyUsage(0x06);
    const Cert withCertSign = CertFactory::issued(certSign, root);
    const Cert underCertSign = leaf("Under Cert Signing", withCertSign);
    // Being a CA, it makes the chain that starts at position 1 fail for its missing position 0 and
    // not for the CA rule.
    const Cert lowCa = ca("Low CA", &inter);
    // A root of the older kind, without basicConstraints: as the trust
    // anchor it issues, whether the JAD repeats it at the top or not.
    const Cert plainRoot = CertFactory::selfSigned(named("Plain Root", false));
    const Cert underPlain = leaf("Under Plain", plainRoot);
    // Has the same subject as the plain root but a key of its own, so it must not inherit the
    // root's exemption from the CA rule.
    const Cert plainImpostor = CertFactory::selfSigned(named("Plain Root", false));
    // Keys small enough to factor, anywhere in the path.
    const CertFactory::Key weak = CertFactory::newKey(512);
    const Cert weakSigner = CertFactory::issued(named("Weak Signer", false), root, weak);
    const Cert weakInter = CertFactory::issued(named("Weak Intermediate", true), root, weak);
    const Cert underWeakInter = leaf("Under Weak", weakInter);
    const Cert weakRoot = CertFactory::selfSigned(named("Weak Root", true), weak);
    const Cert underWeakRoot = leaf("Under Weak Root", weakRoot);
    // Together with the 512-bit cases this brackets the size limit: 1024 bits must still pass.
    const Cert strongSigner = CertFactory::issued(named("Strong Signer", false), root, CertFactory::newKey(1024));

    struct Case {
        const char* name;
        const Cert* root;
        QList<Placed> chain;
        // A nonzero value skips the validity dates only. The cases with time skipped show that the
        // CA rule and the key size rule still apply.
        int skipTime;
        int result;
        const Cert* signer;  // expected signer, null: left alone
    };
    // Some cases fix which error wins. An expired root of another name gives ERR_ROOT, not
    // ERR_EXPIRED, so the name counts before the dates. A gap in the positions, such as 0 and 2,
    // breaks the chain even though the certificates themselves belong together.
    const Case cases[] = {
        {"signer under the root", &root, {{direct, 0, 0}}, 0, J2ME_SEC_CERTPATH_SUCCESS, &direct},
        {"signer under an intermediate", &root, {{signer, 0, 0}, {inter, 0, 1}}, 0, J2ME_SEC_CERTPATH_SUCCESS,
         &signer},
        {"another root", &other, {{signer, 0, 0}, {inter, 0, 1}}, 0, J2ME_SEC_CERTPATH_ERR_ROOT, nullptr},
        {"root of the same name, other key", &sameNameOtherKey, {{signer, 0, 0}, {inter, 0, 1}}, 0,
         J2ME_SEC_CERTPATH_ERR_CHAIN, nullptr},
        {"chain one short of the root", &root, {{signer, 0, 0}}, 0, J2ME_SEC_CERTPATH_ERR_ROOT, nullptr},
        {"positions 0 and 2", &root, {{signer, 0, 0}, {inter, 0, 2}}, 0, J2ME_SEC_CERTPATH_ERR_CHAIN, nullptr},
        {"lowest position 1", &root, {{lowCa, 0, 1}, {inter, 0, 2}}, 0, J2ME_SEC_CERTPATH_ERR_CHAIN, nullptr},
        {"expired root", &expiredRoot, {{underExpired, 0, 0}}, 0, J2ME_SEC_CERTPATH_ERR_EXPIRED, &underExpired},
        {"expired root, time skipped", &expiredRoot, {{underExpired, 0, 0}}, 1, J2ME_SEC_CERTPATH_SUCCESS,
         &underExpired},
        {"expired intermediate", &root, {{underExpiredInter, 0, 0}, {expiredInter, 0, 1}}, 0,
         J2ME_SEC_CERTPATH_ERR_EXPIRED, &underExpiredInter},
        {"expired root of another name", &expiredRoot, {{direct, 0, 0}}, 0, J2ME_SEC_CERTPATH_ERR_ROOT, nullptr},
        {"ordinary certificate as issuer", &root, {{underOrdinary, 0, 0}, {ordinary, 0, 1}}, 0,
         J2ME_SEC_CERTPATH_ERR_CHAIN, nullptr},
        {"ordinary certificate as issuer, time skipped", &root, {{underOrdinary, 0, 0}, {ordinary, 0, 1}}, 1,
         J2ME_SEC_CERTPATH_ERR_CHAIN, nullptr},
        {"CA whose key usage lacks keyCertSign", &root, {{underNoCertSign, 0, 0}, {noCertSign, 0, 1}}, 0,
         J2ME_SEC_CERTPATH_ERR_CHAIN, nullptr},
        {"CA whose key usage has keyCertSign", &root, {{underCertSign, 0, 0}, {withCertSign, 0, 1}}, 0,
         J2ME_SEC_CERTPATH_SUCCESS, &underCertSign},
        {"empty chain", &root, {}, 0, J2ME_SEC_CERTPATH_ERR_CHAIN, nullptr},
        {"root repeated at the top of the chain", &root, {{signer, 0, 0}, {inter, 0, 1}, {root, 0, 2}}, 0,
         J2ME_SEC_CERTPATH_SUCCESS, &signer},
        {"root without basicConstraints", &plainRoot, {{underPlain, 0, 0}}, 0, J2ME_SEC_CERTPATH_SUCCESS,
         &underPlain},
        {"root without basicConstraints repeated at the top", &plainRoot, {{underPlain, 0, 0}, {plainRoot, 0, 1}},
         0, J2ME_SEC_CERTPATH_SUCCESS, &underPlain},
        {"a look-alike of the root at the top", &plainRoot, {{underPlain, 0, 0}, {plainImpostor, 0, 1}}, 0,
         J2ME_SEC_CERTPATH_ERR_CHAIN, nullptr},
        {"512-bit signer", &root, {{weakSigner, 0, 0}}, 0, J2ME_SEC_CERTPATH_ERR_CHAIN, nullptr},
        {"512-bit signer, time skipped", &root, {{weakSigner, 0, 0}}, 1, J2ME_SEC_CERTPATH_ERR_CHAIN, nullptr},
        {"512-bit intermediate", &root, {{underWeakInter, 0, 0}, {weakInter, 0, 1}}, 0,
         J2ME_SEC_CERTPATH_ERR_CHAIN, nullptr},
        {"512-bit root", &weakRoot, {{underWeakRoot, 0, 0}}, 0, J2ME_SEC_CERTPATH_ERR_ROOT, nullptr},
        {"1024-bit signer", &root, {{strongSigner, 0, 0}}, 0, J2ME_SEC_CERTPATH_SUCCESS, &strongSigner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = pathOf(c.chain);
        J2ME_SEC_RootCert rootCert(c.root->der.constData(), static_cast<int>(c.root->der.size()),
                                   J2ME_SEC_Base64::RAW);
        // Starts at null for each case, so a signer left over from the previous one cannot be
        // mistaken for a result.
        J2ME_SEC_Certificate* found = nullptr;
        EXPECT_EQ(path->verifyPath(&rootCert, found, c.skipTime), c.result);
        EXPECT_EQ(derOf(found), c.signer != nullptr ? c.signer->der : QByteArray());
        if (found != nullptr) {
            EXPECT_EQ(found->_position, 0);
        }
        // The signer handed out belongs to the caller, also when the path has expired; deleting
        // null does nothing.
        delete found;
    }
}

TEST(CertPathVerify, RefusesUnparsableRootsAndCertificates)
{
    const Cert root = ca("Root", nullptr);
    const Cert direct = leaf("Direct", root);
    J2ME_SEC_RootCert good(root.der.constData(), static_cast<int>(root.der.size()), J2ME_SEC_Base64::RAW);
    J2ME_SEC_RootCert garbage("not a certificate", 17, J2ME_SEC_Base64::RAW);
    J2ME_SEC_Certificate* found = nullptr;

    auto path = pathOf({{direct, 0, 0}});
    // Time is skipped in these calls, so a refusal cannot come from a date.
    EXPECT_EQ(path->verifyPath(&garbage, found, 1), J2ME_SEC_CERTPATH_ERR_ROOT);
    EXPECT_EQ(path->verifyPath(nullptr, found, 1), J2ME_SEC_CERTPATH_ERR_ROOT);

    J2ME_SEC_CertPath broken(0);
    J2ME_SEC_Certificate notBase64("!!!!", 4, J2ME_SEC_Base64::TEXT, 0, 0);
    // Insertion does not decode the text, so the bad Base64 is accepted here and found only when
    // the path is verified.
    ASSERT_EQ(broken.insert(&notBase64), 0);
    EXPECT_EQ(broken.verifyPath(&good, found, 1), J2ME_SEC_CERTPATH_ERR_CHAIN);
    EXPECT_EQ(found, nullptr);
}

// The search over chains and domains, on the domains of a device policy.
class TrustSearch : public ::testing::Test {
protected:
    struct DomainRoot {
        const Cert* root;
        int type;
        int disabled;  // in the phone's root list
    };

    // Domains in the order given, then Untrusted.
    J2ME_SEC_Domain* domains(const QList<DomainRoot>& roots)
    {
        QByteArray device;
        int n = 0;
        for (const DomainRoot& r : roots) {
            device += "domain: d" + QByteArray::number(n) + "\ntype: " + QByteArray::number(r.type) +
                      "\nrootcert: " + r.root->base64() + "\n";
            // Domain names count from 0 and list slots from 1: d0 has its root in phone/1. The
            // same root may be given twice, and then gets two slots with their own switches.
            const QString prefix = QString("phone/%1/").arg(++n);
            tree.phone.setState("cmseccert", prefix + "cert", QString::fromLatin1(r.root->base64()));
            tree.phone.setState("cmseccert", prefix + "disabled", r.disabled);
        }
        device += "domain: Untrusted\ntype: 4\n";
        EXPECT_TRUE(tree.writeDevice(device));
        // The policy file and the root list must be written before init(). The returned list stays
        // with the manager, so callers do not free it, and a second call to domains() replaces the
        // manager behind an earlier list.
        manager = std::make_unique<J2ME_SEC_DomainManager>();
        EXPECT_EQ(manager->init(), 0);
        return manager->domainList;
    }

    void TearDown() override
    {
        // The search hands both objects to the caller. They are freed here, before the fixture's
        // members, and so the manager, are destroyed.
        delete domain;
        delete signer;
    }

    PolicyTree tree;
    std::unique_ptr<J2ME_SEC_DomainManager> manager;
    J2ME_SEC_Domain* domain = nullptr;
    J2ME_SEC_Certificate* signer = nullptr;

    // Members are initialised in the order of declaration, so the two roots must stand before the
    // signers they issue.
    const Cert root = ca("Phone Root", nullptr);
    const Cert stranger = ca("Stranger Root", nullptr);
    const Cert signerA = leaf("Signer A", root);
    const Cert signerB = leaf("Signer B", root);
    const Cert strangerSigner = leaf("Stranger Signer", stranger);
};

TEST_F(TrustSearch, TheSecondChainCountsWhenTheFirstFailsAndTheDomainTakesTheRoot)
{
    J2ME_SEC_Domain* list = domains({{&root, 2, 0}});
    // Chain 0 leads to a root that no domain has, so success has to come from chain 1.
    auto path = pathOf({{strangerSigner, 0, 0}, {signerB, 1, 0}});
    ASSERT_EQ(path->GetTrustCert(list, domain, signer, 0), J2ME_SEC_CERTPATH_SUCCESS);
    EXPECT_EQ(derOf(signer), signerB.der);
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(domain->type, 2);
    EXPECT_EQ(domain->status, 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(domain->keyHash->data), domain->keyHash->length),
              keyHash(root));
    EXPECT_EQ(derOf(domain->rootCert), root.der);
    // The root certificate moves to the domain handed out, which leaves it with a single owner.
    // The list's domain has no root to match after that.
    EXPECT_EQ(list->rootCert, nullptr) << "the list's domain gives its root up";
}

TEST_F(TrustSearch, TheLastAttemptDecidesWhenNothingMatches)
{
    // The first chain fails on the root's name, the second on a signature.
    const Cert sameName = ca("Phone Root", nullptr);
    const Cert underSameName = leaf("Impostor", sameName);
    J2ME_SEC_Domain* list = domains({{&root, 2, 0}});
    auto path = pathOf({{strangerSigner, 0, 0}, {underSameName, 1, 0}});
    EXPECT_EQ(path->GetTrustCert(list, domain, signer, 0), J2ME_SEC_CERTPATH_ERR_CHAIN);
    // The same two chains in the other order give the other error, so the result is that of the
    // last attempt and not the more serious one.
    auto reversed = pathOf({{underSameName, 0, 0}, {strangerSigner, 1, 0}});
    EXPECT_EQ(reversed->GetTrustCert(list, domain, signer, 0), J2ME_SEC_CERTPATH_ERR_ROOT);
    EXPECT_EQ(domain, nullptr);
    EXPECT_EQ(signer, nullptr);
    // A failed search leaves the root in the list, which is why the second search above could use
    // the same list.
    EXPECT_NE(list->rootCert, nullptr);
}

TEST_F(TrustSearch, ADisabledMatchingRootEndsTheSearchEvenWhenALaterDomainMatches)
{
    J2ME_SEC_Domain* list = domains({{&root, 2, 1}, {&root, 1, 0}});
    // The status is 0 although the root is switched off, so the refusal below must come from the
    // search and not from a domain marked as bad beforehand.
    ASSERT_EQ(list->getStatus(), 0);
    auto path = pathOf({{signerA, 0, 0}});
    // The second domain has the same root enabled and would match. Going on to it would let a
    // switched-off root back in through another record.
    EXPECT_EQ(path->GetTrustCert(list, domain, signer, 0), J2ME_SEC_CERTPATH_ERR_CHAIN);
    EXPECT_EQ(domain, nullptr);
    EXPECT_NE(list->rootCert, nullptr);
    EXPECT_NE(list->next->rootCert, nullptr);
}

TEST_F(TrustSearch, AnExpiredPathStopsTheSearchWithItsSigner)
{
    const Cert oldRoot = CertFactory::selfSigned(expired(named("Old Root", true)));
    const Cert underOld = leaf("Under Old", oldRoot);
    J2ME_SEC_Domain* list = domains({{&oldRoot, 2, 0}, {&root, 2, 0}});
    auto path = pathOf({{underOld, 0, 0}, {signerA, 1, 0}});
    // Chain 1 would succeed under the second domain, but expiry ends the search at chain 0. The
    // signer is handed out so that the caller can tell whose path has expired, and must be freed
    // on this error too.
    EXPECT_EQ(path->GetTrustCert(list, domain, signer, 0), J2ME_SEC_CERTPATH_ERR_EXPIRED);
    EXPECT_EQ(derOf(signer), underOld.der);
    EXPECT_EQ(domain, nullptr);
}

TEST_F(TrustSearch, TheSignersTargetDomainChoosesTheType)
{
    CertFactory::Params params = named("Developer", false);
    params.extensions << CertFactory::Extension{CertFactory::kTargetDomainOid, false, QByteArray("\x01", 1)};
    const Cert developer = CertFactory::issued(params, root);
    J2ME_SEC_Domain* list = domains({{&root, 2, 0}});
    auto path = pathOf({{developer, 0, 0}});
    ASSERT_EQ(path->GetTrustCert(list, domain, signer, 0), J2ME_SEC_CERTPATH_SUCCESS);
    // The policy record says type 2, so this type can only come from the extension in the signer's
    // certificate.
    EXPECT_EQ(domain->type, J2ME_SEC_DOMAIN_DEV_ALLOWED);
}

// However many chains a JAD carries, one search reads the current time as
// often as a search over one chain does (so it asks the telephony client the
// same few times), not once per chain and domain.
TEST_F(TrustSearch, ManyChainsAskForTheTimeAsOftenAsOne)
{
    const Cert otherRoot = ca("Other Root", nullptr);
    auto timeQueries = [&](int failing) {
        // The helper runs twice, and GetTrustCert() hands out new objects each time, so the old
        // ones are freed and set to null first.
        delete domain;
        delete signer;
        domain = nullptr;
        signer = nullptr;
        J2ME_SEC_Domain* list = domains({{&otherRoot, 2, 0}, {&root, 2, 0}});
        QList<Placed> placed;
        // With failing = 20, chains 0 to 19 lead nowhere and chain 20 holds the good signer. With
        // 0, the good signer is chain 0 and the only one.
        for (int n = 0; n < failing; ++n)
            placed << Placed{strangerSigner, n, 0};
        placed << Placed{signerA, failing, 0};
        auto path = pathOf(placed);
        // Cleared after the domains and the path are built, so that the count covers the queries
        // of the search alone.
        tree.phone.setState("tapi", "trace", "");
        tree.phone.setState("tapi", "traceCalls", true);
        EXPECT_EQ(path->GetTrustCert(list, domain, signer, 0), J2ME_SEC_CERTPATH_SUCCESS);
        EXPECT_EQ(derOf(signer), signerA.der);
        return VexuPlatform::state("tapi", "trace").toString().count("NetworkTime=");
    };
    const int one = timeQueries(0);
    // If no query were traced at all, the comparison below would hold as 0 == 0 and prove nothing.
    EXPECT_GE(one, 1);
    EXPECT_EQ(timeQueries(20), one);
}

TEST_F(TrustSearch, NoDomainWithARootIsAChainError)
{
    // An empty table still yields the Untrusted domain, which has no root. No chain is then
    // compared with anything, and the result is the same as for a null list.
    J2ME_SEC_Domain* list = domains({});
    auto path = pathOf({{signerA, 0, 0}});
    EXPECT_EQ(path->GetTrustCert(list, domain, signer, 0), J2ME_SEC_CERTPATH_ERR_CHAIN);
    EXPECT_EQ(path->GetTrustCert(nullptr, domain, signer, 0), J2ME_SEC_CERTPATH_ERR_CHAIN);
}

}  // namespace
