/*
 * Runs policy building, saving and loading end to end: a test writes a device policy into a
 * temporary tree, calls init on a domain manager and compares the domain list and the files with
 * values computed here. init builds from the device file when that has changed or no policy is
 * saved, and otherwise loads the saved policy after checking its keyed digest. It returns 0 on
 * success, 1 for a saved policy that does not pass and -1 for a failed build. Group tables outlive
 * a manager, so tests call clearGroupTables to act as a new process. Further tests cover root
 * states from the platform lists and the domain accessors.
 */
#include "CertFactory.h"
#include "OutputCapture.h"
#include "policy_fixture.h"

#include "J2ME_SEC_Base64.h"
#include "J2ME_SEC_Domain.h"
#include "J2ME_SEC_DomainManager.h"
#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_RootCert.h"
#include "J2ME_SEC_String.h"
#include "cmseccert.h"
#include "platform/J2ME_VEXU_NewFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/x509.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utime.h>

namespace {

using P = J2ME_SEC_Permission;

// Copies the bytes out, so the result stays valid after the string is gone. A null string and one
// without data both give an empty array, so a test that cares about the difference has to check
// the pointer itself.
QByteArray bytesOf(const J2ME_SEC_String* s)
{
    return s == nullptr || s->data == nullptr ? QByteArray()
                                              : QByteArray(reinterpret_cast<const char*>(s->data), s->length);
}

// A root certificate for a domain, with what the domain must take from it.
struct Root {
    CertFactory::Cert cert;
    QByteArray keyHash;  // SHA-1 of the DER RSAPublicKey
};

// Makes a self-signed CA root and works out its key hash without the code under test. With
// withUnit, OU goes in at index 3, between O and CN, so the subject order becomes C, L, O, OU, CN.
Root makeRoot(const QString& cn, bool withUnit = false)
{
    CertFactory::Params params;
    params.subject = {{"C", "FI"}, {"L", "Espoo"}, {"O", "Test Org"}, {"CN", cn}};
    if (withUnit)
        params.subject.insert(3, {"OU", "Unit"});
    params.notBefore = "20200101000000Z";  // 1577836800
    params.notAfter = "20400101000000Z";   // 2208988800
    params.ca = true;
    Root root;
    root.cert = CertFactory::selfSigned(params);
    // Starting from null makes i2d_PublicKey allocate the buffer, which is why OPENSSL_free has to
    // release it after hashing. For an RSA key the encoding is the bare RSAPublicKey, without the
    // algorithm identifier of a SubjectPublicKeyInfo, and hashing the latter would give another
    // value.
    unsigned char* der = nullptr;
    const int n = i2d_PublicKey(root.cert.key.pkey.get(), &der);
    root.keyHash = PolicyTree::sha1(QByteArray(reinterpret_cast<const char*>(der), n));
    OPENSSL_free(der);
    return root;
}

// Writes one record of the device policy. The type line comes directly after the domain line
// because init refuses other orders; the comment line before the root shows that unknown lines
// there are skipped. A null root leaves out both.
QByteArray deviceRecord(const char* name, int type, const Root* root)
{
    QByteArray text = QByteArray("domain: ") + name + "\ntype: " + QByteArray::number(type) + "\n";
    if (root != nullptr)
        text += "comment: passed over\nrootcert: " + root->cert.base64() + "\n";
    return text;
}

// The 106 bytes a saved record holds for a domain type with the built-in
// tables: per permission its group's default level, twice.
QByteArray savedLevels(const char groupDefaults[J2ME_SEC_GROUP_COUNT])
{
    // One byte per permission, 53 in all, zero unless a group with a nonzero default lists it.
    // Each functionGroups row is a list of permission numbers ended by 0, so group 0 with default
    // 0x10 puts 0x10 at each index in its row.
    QByteArray levels(53, 0);
    for (int g = 0; g < 13; ++g) {
        for (const unsigned char* m = P::functionGroups[g]; *m != 0; ++m)
            levels[*m] = groupDefaults[g];
    }
    return levels + levels;
}
// Defaults by group index for the type 2 root domain. The last two groups have 0, so their
// permissions stay 0 in the saved levels.
const char kTrustedDefaults[J2ME_SEC_GROUP_COUNT] = {0x10, 0x08, 0x10, 0x08, 0x08, 0x08, 0x10,
                                                     0x10, 0x10, 0x08, 0x08, 0,    0};
// The same table for type 4. It differs from the trusted one at index 5, which has 0x10 instead of
// 0x08, and at indexes 6, 9 and 10, which are 0 here.
const char kUntrustedDefaults[J2ME_SEC_GROUP_COUNT] = {0x10, 0x08, 0x10, 0x08, 0x08, 0x10, 0, 0x10, 0x10, 0, 0, 0, 0};

// The whole saved record of a domain without a root: it ends after the levels, with no
// certificate, key hash or validity lines. The 106 level bytes become 144 Base64 characters, and
// the blank line closes the record.
const QByteArray kUntrustedRecord = "domain: Untrusted\n4\n1\n" + savedLevels(kUntrustedDefaults).toBase64() + "\n\n";

// Reads 159 bytes, three blocks of 53, while a saved record holds only two. Comparing them
// therefore also covers the block that loading has to fill from elsewhere.
QByteArray levelsOf(const J2ME_SEC_Domain* d)
{
    return d->permission == nullptr ? QByteArray()
                                    : QByteArray(reinterpret_cast<const char*>(d->permission->record), 159);
}

int countDomains(const J2ME_SEC_Domain* d)
{
    int n = 0;
    for (; d != nullptr; d = d->next)
        ++n;
    return n;
}

// A device policy with a phone root domain and the Untrusted domain.
class PolicyTest : public ::testing::Test {
protected:
    // The root domain is written first, and tests rely on that order when they take domainList as
    // the root domain and its next as Untrusted.
    void SetUp() override
    {
        root = makeRoot("Test Root");
        device = deviceRecord("phone root", 2, &root) + "\n" + deviceRecord("Untrusted", 4, nullptr);
        ASSERT_TRUE(tree.writeDevice(device));
    }
    // Replaces the manager and keeps it, so tests can inspect the domain list afterwards. The
    // group tables of this process survive the call; use initInNewProcess when they must be read
    // again.
    int init()
    {
        manager = std::make_unique<J2ME_SEC_DomainManager>();
        return manager->init();
    }
    // The group tables forgotten, as in the next process.
    int initInNewProcess()
    {
        J2ME_SEC_DomainManager::clearGroupTables();
        return init();
    }
    QByteArray file(const char* name) const { return PhoneTree::readFile(tree.own(name)); }
    // Expected bytes of the root domain's saved record. The default name has an empty "OU="
    // because the fixture's root has no unit: the field is kept, not dropped. The certificate and
    // key hash are Base64, and the validity bounds are seconds since the epoch.
    QByteArray rootRecord(const QByteArray& name = "C=FI;L=Espoo;O=Test Org;OU=;CN=Test Root") const
    {
        return "domain: " + name + "\n2\n1\n" + savedLevels(kTrustedDefaults).toBase64() + "\n" +
               root.cert.base64() + "\n" + root.keyHash.toBase64() + "\n1577836800\n2208988800\n\n";
    }
    // Gives a file a modification time far in the past, so that mtime shows afterwards whether the
    // file was written again, even with the same bytes.
    void backdate(const char* name) const
    {
        struct utimbuf past {1000000000, 1000000000};
        ASSERT_EQ(::utime(QFile::encodeName(tree.own(name)).constData(), &past), 0);
    }
    qint64 mtime(const char* name) const { return QFileInfo(tree.own(name)).lastModified().toSecsSinceEpoch(); }

    PolicyTree tree;
    Root root;
    QByteArray device;
    std::unique_ptr<J2ME_SEC_DomainManager> manager;
};

TEST_F(PolicyTest, FirstInitBuildsTheDomainsAndCreatesEveryPolicyFile)
{
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(PolicyTree::mode(tree.securityDir()), 0770);
    for (const char* name : {"._policy.txt", "._hmac.txt", "._perhmac.dat", "._permission.dat", "._devdomainHC.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PolicyTree::mode(tree.own(name)), 0660);
    }
    EXPECT_EQ(file("._hmac.txt"), PolicyTree::keyedDigest(file("._policy.txt")));
    EXPECT_EQ(file("._perhmac.dat"), PolicyTree::keyedDigest(file("._permission.dat")));
    // 182 bytes are 7 rows of 26, and a row holds two bytes for each of 13 groups.
    EXPECT_EQ(file("._permission.dat").size(), 182);
    EXPECT_EQ(file("._devdomainHC.txt"), PolicyTree::sha1(device));

    ASSERT_EQ(countDomains(manager->domainList), 2);
    // The list keeps the order of the device file, which lets the test address domains by
    // position.
    const J2ME_SEC_Domain* rooted = manager->domainList;
    EXPECT_EQ(rooted->status, 0);
    EXPECT_EQ(rooted->type, 2);
    EXPECT_EQ(bytesOf(rooted->name), QByteArray("C=FI;L=Espoo;O=Test Org;OU=;CN=Test Root"));
    EXPECT_EQ(rooted->state, 1);
    EXPECT_EQ(bytesOf(rooted->keyHash).toHex(), root.keyHash.toHex());
    EXPECT_EQ(rooted->validFrom, 1577836800L);
    EXPECT_EQ(rooted->validTo, 2208988800L);
    ASSERT_NE(rooted->rootCert, nullptr);
    // The test puts no root in the platform lists, and a root found in neither stays enabled.
    EXPECT_EQ(rooted->rootCert->status, 1);
    const J2ME_SEC_Domain* untrusted = rooted->next;
    EXPECT_EQ(untrusted->type, 4);
    EXPECT_EQ(bytesOf(untrusted->name), QByteArray("Untrusted"));
    EXPECT_EQ(untrusted->state, 1);
    EXPECT_EQ(untrusted->rootCert, nullptr);
    EXPECT_EQ(untrusted->keyHash, nullptr);
}

// Every policy file is written through a new file renamed over its name:
// links planted at those names are replaced, never written through, and the
// files keep exactly their mode.
TEST_F(PolicyTest, LinksAtThePolicyFilesAreReplacedNotWrittenThrough)
{
    const QString victim = tree.phone.root() + "/outside/victim";
    ASSERT_TRUE(PhoneTree::writeFile(victim, "precious"));
    const char* names[] = {"._policy.txt", "._hmac.txt", "._perhmac.dat", "._permission.dat"};
    // The directory has to exist before links can be placed in it, and init must accept one that
    // is already there.
    ASSERT_TRUE(QDir().mkpath(tree.securityDir()));
    for (const char* name : names)
        ASSERT_TRUE(QFile::link(victim, tree.own(name)));
    // No device digest is recorded yet, so init rebuilds the policy; it does not try to load the
    // text behind the ._policy.txt link.
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(PhoneTree::readFile(victim), "precious");
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(QFileInfo(tree.own(name)).isSymLink());
        EXPECT_EQ(PolicyTree::mode(tree.own(name)), 0660);
    }
    EXPECT_EQ(file("._hmac.txt"), PolicyTree::keyedDigest(file("._policy.txt")));
}

TEST_F(PolicyTest, SavedRecordsHoldTheirExactBytes)
{
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(file("._policy.txt"), rootRecord() + kUntrustedRecord);
}

TEST_F(PolicyTest, ASecondInitLoadsTheSameDomainsFromTheSavedPolicy)
{
    ASSERT_EQ(init(), 0);
    // Keeps the first manager alive, since the loop below reads its domains next to the loaded
    // ones.
    auto first = std::move(manager);
    const QByteArray saved = file("._policy.txt");
    backdate("._policy.txt");
    // Clearing the tables makes this init take the group levels from files as well, not from what
    // the first init left in memory.
    ASSERT_EQ(initInNewProcess(), 0);
    EXPECT_EQ(file("._policy.txt"), saved);
    EXPECT_EQ(mtime("._policy.txt"), 1000000000) << "loaded, not rebuilt";

    ASSERT_EQ(countDomains(manager->domainList), 2);
    for (const J2ME_SEC_Domain *a = first->domainList, *b = manager->domainList; a != nullptr;
         a = a->next, b = b->next) {
        SCOPED_TRACE(a->type);
        EXPECT_EQ(b->status, 0);
        EXPECT_EQ(b->type, a->type);
        EXPECT_EQ(b->state, a->state);
        EXPECT_EQ(bytesOf(b->name), bytesOf(a->name));
        EXPECT_EQ(bytesOf(b->keyHash), bytesOf(a->keyHash));
        EXPECT_EQ(b->validFrom, a->validFrom);
        EXPECT_EQ(b->validTo, a->validTo);
        EXPECT_EQ(levelsOf(b).toHex(), levelsOf(a).toHex());
        // Has to be an ASSERT, because the block below dereferences both roots after testing only
        // a's.
        ASSERT_EQ(b->rootCert == nullptr, a->rootCert == nullptr);
        if (a->rootCert != nullptr) {
            // A built root and a loaded one may hold the certificate in different forms. Copies
            // still in mode 0 are encoded first, so text is compared with text and the domains
            // stay unmodified.
            J2ME_SEC_Base64 textA(*a->rootCert), textB(*b->rootCert);
            if (textA.mode == 0)
                textA.encode();
            if (textB.mode == 0)
                textB.encode();
            EXPECT_EQ(bytesOf(&textB), bytesOf(&textA));
        }
    }
}

TEST_F(PolicyTest, OneChangedByteOfTheSavedPolicyFailsEveryInitUntilItIsRemoved)
{
    ASSERT_EQ(init(), 0);
    QByteArray saved = file("._policy.txt");
    // Index 10 is the 'F' of "domain: C=FI", and flipping 0x20 turns it into 'f'. The record keeps
    // its length and layout, so only the keyed digest can tell.
    saved[10] = static_cast<char>(saved[10] ^ 0x20);
    ASSERT_TRUE(PhoneTree::writeFile(tree.own("._policy.txt"), saved));
    EXPECT_EQ(initInNewProcess(), 1);
    EXPECT_EQ(manager->domainList, nullptr);
    // A repeated init fails too: a policy that does not match its digest is not quietly rebuilt
    // from the device file.
    EXPECT_EQ(init(), 1);

    backdate("._devdomainHC.txt");
    // Without a saved policy the device file counts as changed, so init builds everything again
    // and seals it.
    QFile::remove(tree.own("._policy.txt"));
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(file("._policy.txt"), rootRecord() + kUntrustedRecord);
    EXPECT_EQ(mtime("._devdomainHC.txt"), 1000000000) << "the device file did not change";
    EXPECT_EQ(initInNewProcess(), 0);
}

// Lines after a record's last field are passed over; reading them costs in
// proportion to their number (they were once gathered by copying the whole
// record for every line).
TEST_F(PolicyTest, ASavedRecordWithManyExtraLinesLoadsTheSameDomains)
{
    ASSERT_EQ(init(), 0);
    QByteArray saved = file("._policy.txt");
    // The end of validity is the last field of the root record. Inserting right after it, before
    // the blank line, keeps the extra lines inside that record.
    const QByteArray end = "2208988800\n";
    const qsizetype at = saved.indexOf(end);
    ASSERT_GT(at, 0);
    QByteArray extra;
    // This adds about 1.7 MB. Copying the growing record for each line would move roughly 84 GB,
    // so a return to quadratic cost shows up as a test that hardly ends.
    for (int i = 0; i < 100000; ++i)
        extra += "extra line " + QByteArray::number(i) + "\n";
    saved.insert(at + end.size(), extra);
    ASSERT_TRUE(PhoneTree::writeFile(tree.own("._policy.txt"), saved));
    // The edited policy needs a matching digest, or init would return 1 before the extra lines
    // mattered.
    ASSERT_TRUE(PhoneTree::writeFile(tree.own("._hmac.txt"), PolicyTree::keyedDigest(saved)));
    ASSERT_EQ(initInNewProcess(), 0);
    ASSERT_EQ(countDomains(manager->domainList), 2);
    EXPECT_EQ(bytesOf(manager->domainList->name), QByteArray("C=FI;L=Espoo;O=Test Org;OU=;CN=Test Root"));
    EXPECT_EQ(bytesOf(manager->domainList->keyHash).toHex(), root.keyHash.toHex());
    EXPECT_EQ(manager->domainList->next->type, 4);
}

TEST_F(PolicyTest, AMissingDigestFileFailsInit)
{
    ASSERT_EQ(init(), 0);
    QFile::remove(tree.own("._hmac.txt"));
    // The saved policy is still there and the device file is unchanged, so init takes the loading
    // path and has nothing to check the policy against.
    EXPECT_EQ(init(), 1);
}

// A changed device file rebuilds the saved policy and the group tables, also
// when this process already has tables or a permission query looked first.
TEST_F(PolicyTest, AChangedDeviceFileRebuildsThePolicyAndTheTables)
{
    // The states a process can be in when it meets the changed file: no tables, tables from the
    // old file, or tables already read from the new file by a permission query.
    enum Before { NewProcess, TablesFromTheOldFile, QueryFirst };
    for (Before before : {NewProcess, TablesFromTheOldFile, QueryFirst}) {
        SCOPED_TRACE(before);
        // Removing the digest makes the next init rebuild from the original device text, so each
        // round starts from the same files.
        QFile::remove(tree.own("._devdomainHC.txt"));
        ASSERT_TRUE(tree.writeDevice(device));
        ASSERT_EQ(initInNewProcess(), 0);
        const QByteArray oldDigest = file("._devdomainHC.txt");

        if (before != TablesFromTheOldFile)
            J2ME_SEC_DomainManager::clearGroupTables();
        // Adds a section for type 4 that names a single group. It replaces the built-in table for
        // that type, so groups it does not mention drop to 0.
        const QByteArray changed = device + "domaintype: 4\nNet Access: blanket, (blanket)\n";
        ASSERT_TRUE(tree.writeDevice(changed));
        if (before == QueryFirst) {
            // Building a permission reads the group tables, here from the changed device file. The
            // recorded digest must stay old, otherwise the following init would see no change and
            // keep the outdated policy.
            J2ME_SEC_Permission query(4);
            ASSERT_EQ(query.status, 0);
            EXPECT_EQ(query.record[J2ME_SEC_PERM_HTTP], P::BLANKET);
            EXPECT_EQ(file("._devdomainHC.txt"), oldDigest) << "the query must not use the change up";
        }

        ASSERT_EQ(init(), 0);
        EXPECT_EQ(file("._devdomainHC.txt"), PolicyTree::sha1(changed));
        // Row 4 starts at 4 * 26 = 104, and skipping group 0's two bytes gives 106. The four bytes
        // there are the Net Access pair, 04 04, and the next group's pair, 00 00.
        EXPECT_EQ(file("._permission.dat").mid(4 * 26 + 2, 4).toHex(), QByteArray("0404").append("0000"));
        const J2ME_SEC_Domain* untrusted = manager->domainList->next;
        ASSERT_NE(untrusted, nullptr);
        EXPECT_EQ(untrusted->permission->record[J2ME_SEC_PERM_HTTP], P::BLANKET);
        EXPECT_EQ(untrusted->permission->record[J2ME_SEC_PERM_PHONE], 0)
            << "groups the section leaves out are not granted";

        // The second init has no tables in memory and an unchanged device file, so the blanket
        // level must come from what was saved.
        ASSERT_EQ(initInNewProcess(), 0);
        ASSERT_NE(manager->domainList->next, nullptr);
        EXPECT_EQ(manager->domainList->next->permission->record[J2ME_SEC_PERM_HTTP], P::BLANKET);
    }
}

TEST_F(PolicyTest, AFailedRebuildIsRetriedAtTheNextInit)
{
    ASSERT_EQ(init(), 0);
    const QByteArray oldDigest = file("._devdomainHC.txt");
    const QByteArray oldSeal = file("._hmac.txt");
    // One more newline changes the digest but not the domains, so the rebuild is caused by the
    // digest alone.
    const QByteArray changed = device + "\n";
    ASSERT_TRUE(tree.writeDevice(changed));

    // The storage refuses the new policy file (a full device).
    J2ME_VEXU_SetReplaceFileHook([](const QString& path) { return path.endsWith("/._policy.txt") ? 1 : 0; });
    LogCapture log;
    // The result is stored and checked only after the hook is removed, so a failed expectation
    // cannot leave the hook in place for later tests.
    const int failed = initInNewProcess();
    J2ME_VEXU_SetReplaceFileHook(nullptr);
    EXPECT_EQ(failed, -1);
    EXPECT_TRUE(log.contains("Error occurs when writing")) << log.text().constData();
    // The device digest is committed only after the policy is written. Since the old one is still
    // there, the next init sees the change again.
    EXPECT_EQ(file("._devdomainHC.txt"), oldDigest);
    EXPECT_EQ(file("._hmac.txt"), oldSeal) << "a policy cut short is not sealed";

    QFile::remove(tree.own("._policy.txt"));
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(file("._devdomainHC.txt"), PolicyTree::sha1(changed));
    EXPECT_EQ(initInNewProcess(), 0);
}

TEST_F(PolicyTest, SavePolicySkipsADomainThatCannotBeWrittenAndKeepsTheOthers)
{
    manager = std::make_unique<J2ME_SEC_DomainManager>();
    // savePolicy is called without init here, so the paths have to be set first.
    ASSERT_EQ(manager->setPaths(), 0);
    manager->domainList = new J2ME_SEC_Domain(2, nullptr);  // a rooted type without its root
    // A type 2 domain needs a root, so this one has the nonzero status 4 and cannot be saved.
    EXPECT_EQ(manager->domainList->status, 4);
    manager->domainList->next = new J2ME_SEC_Domain(4, nullptr);
    ASSERT_EQ(manager->domainList->next->status, 0);

    LogCapture log;
    // Skipping a domain is logged but is not an error: the call returns 0 and the file holds the
    // remaining record with a valid digest.
    ASSERT_EQ(manager->savePolicy(0), 0);
    EXPECT_TRUE(log.contains("skipped")) << log.text().constData();
    EXPECT_EQ(file("._policy.txt"), kUntrustedRecord);
    EXPECT_EQ(manager->verifyPolicy(), 0);

    // Argument 0 starts the file afresh and 1 appends, so the same record now appears twice and
    // the digest has to cover both. Other values such as 2 are refused.
    ASSERT_EQ(manager->savePolicy(1), 0);
    EXPECT_EQ(file("._policy.txt"), kUntrustedRecord + kUntrustedRecord);
    EXPECT_EQ(manager->verifyPolicy(), 0);
    EXPECT_EQ(manager->savePolicy(2), -1);
}

TEST(DevicePolicy, RecordsThatCannotBeBuiltFailInit)
{
    const Root root = makeRoot("Test Root");
    struct Case {
        const char* name;
        QByteArray device;
    };
    // The type must follow the domain line directly: a blank line or a rootcert line between them
    // fails. In the "rooted type without root" case the first domain is good, yet the second one
    // makes the whole init fail.
    const Case cases[] = {
        {"no domain record", "domaintype: 4\nNet Access: oneshot, (oneshot)\n"},
        {"no type line", "domain: Untrusted\n\ntype: 4\n"},
        {"type line out of place", "domain: phone\nrootcert: " + root.cert.base64() + "\ntype: 2\n"},
        {"unknown type", "domain: Other\ntype: 9\n"},
        {"rooted type without root", "domain: Untrusted\ntype: 4\ndomain: phone\ntype: 2\n"},
        {"root that is no certificate", "domain: phone\ntype: 2\nrootcert: AAAA\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolicyTree tree;
        ASSERT_TRUE(tree.writeDevice(c.device));
        J2ME_SEC_DomainManager manager;
        EXPECT_EQ(manager.init(), -1);
        // Neither the device digest nor the seal may exist after a failed build, so the next init
        // starts over and does not take a partial policy as complete.
        EXPECT_FALSE(QFileInfo::exists(tree.own("._devdomainHC.txt")));
        EXPECT_FALSE(QFileInfo::exists(tree.own("._hmac.txt")));
    }
    PolicyTree tree;
    J2ME_SEC_DomainManager manager;
    EXPECT_EQ(manager.init(), -1) << "no device file";
}

// The type is the number that starts the rest of its line; a note after it
// must not turn a phone root into a Manufacturer root.
TEST(DevicePolicy, TypeIsTheNumberThatStartsItsLine)
{
    const Root root = makeRoot("Test Root");
    PolicyTree tree;
    // Both forms must parse: "2 (phone list)" gives 2, and the two spaces before 4 are skipped.
    ASSERT_TRUE(tree.writeDevice("domain: phone\ntype: 2 (phone list)\nrootcert: " + root.cert.base64() +
                                 "\n\ndomain: Untrusted\ntype:  4\n"));
    J2ME_SEC_DomainManager manager;
    ASSERT_EQ(manager.init(), 0);
    ASSERT_EQ(countDomains(manager.domainList), 2);
    EXPECT_EQ(manager.domainList->type, 2);
    EXPECT_EQ(manager.domainList->next->type, 4);
}

TEST(DevicePolicy, AZeroByteInALineDoesNotJoinTheNextLineToIt)
{
    const Root root = makeRoot("Test Root");
    PolicyTree tree;
    // The zero byte is added as a one-byte array because a C string literal would end at it. If it
    // swallowed the line end, the rootcert line would become part of the note and the type 2
    // domain would lack its root.
    ASSERT_TRUE(tree.writeDevice("domain: phone\ntype: 2\nnote: a" + QByteArray(1, '\0') + "b\nrootcert: " +
                                 root.cert.base64() + "\n"));
    J2ME_SEC_DomainManager manager;
    ASSERT_EQ(manager.init(), 0);
    ASSERT_NE(manager.domainList, nullptr);
    EXPECT_NE(manager.domainList->rootCert, nullptr);
}

// Root states from the platform store: phone roots from the phone's list,
// SIM roots (type 3) from the SIM's list only.
TEST(RootStates, FollowThePhoneAndSimListsAtEveryInit)
{
    PolicyTree tree;
    const Root phoneRoot = makeRoot("Phone Root");
    const Root simRoot = makeRoot("SIM Root");
    const Root phoneOnly = makeRoot("Phone Only", true);
    ASSERT_TRUE(tree.writeDevice(deviceRecord("a", 2, &phoneRoot) + deviceRecord("b", 3, &simRoot) +
                                 deviceRecord("c", 3, &phoneOnly) + deviceRecord("Untrusted", 4, nullptr)));
    // Puts one root into the "phone" or "sim" list of the platform store. simRoot is enabled in
    // the phone list but disabled in the SIM list, so its final state tells which list was asked.
    auto set = [&](const char* list, int n, const Root& root, int disabled) {
        const QString prefix = QString("%1/%2/").arg(list).arg(n);
        tree.phone.setState("cmseccert", prefix + "cert", QString::fromLatin1(root.cert.base64()));
        tree.phone.setState("cmseccert", prefix + "disabled", disabled);
    };
    set("phone", 1, phoneOnly, 0);
    set("phone", 2, phoneRoot, 1);
    set("phone", 3, simRoot, 0);
    set("sim", 1, simRoot, 1);

    // The first run builds and the second loads, with the same expectations, because root states
    // come from the platform store at each init and not from the saved record.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "built from the device file" : "loaded from the saved policy");
        J2ME_SEC_DomainManager::clearGroupTables();
        LogCapture log;
        J2ME_SEC_DomainManager manager;
        ASSERT_EQ(manager.init(), 0);
        ASSERT_EQ(countDomains(manager.domainList), 4);
        J2ME_SEC_Domain* d = manager.domainList;
        EXPECT_EQ(d->getStatus(), 0) << "disabled in the phone list";
        EXPECT_EQ(d->next->getStatus(), 0) << "disabled in the SIM list";
        // This type 3 root is missing from the SIM list. Its phone entry does not count, so the
        // lookup fails with a log message and the state stays 1.
        EXPECT_EQ(d->next->next->getStatus(), 1) << "only in the phone list";
        EXPECT_TRUE(log.contains("error! can not find matched cert from card")) << log.text().constData();
        EXPECT_EQ(bytesOf(d->next->next->name), QByteArray("C=FI;L=Espoo;O=Test Org;OU=Unit;CN=Phone Only"));
    }
}

TEST(RootStates, StayEnabledWhenThePhoneListCannotBeHad)
{
    PolicyTree tree;
    const Root root = makeRoot("Phone Root");
    ASSERT_TRUE(tree.writeDevice(deviceRecord("a", 2, &root)));
    tree.phone.setState("cmseccert", "phone/1/cert", QString::fromLatin1(root.cert.base64()));
    tree.phone.setState("cmseccert", "phone/1/disabled", 1);
    // Makes the phone list call fail although the list holds a disabled entry. init still succeeds
    // and leaves the root enabled, while calling setDomainStatus directly reports the failure as
    // -1.
    tree.phone.setState("cmseccert", "phoneResult", 3);
    LogCapture log;
    J2ME_SEC_DomainManager manager;
    ASSERT_EQ(manager.init(), 0);
    EXPECT_EQ(manager.domainList->getStatus(), 1);
    EXPECT_TRUE(log.contains("CM_SEC_GetRootCertsFromPhone() failed")) << log.text().constData();
    EXPECT_EQ(manager.setDomainStatus(), -1);
}

// A platform list built by hand; each entry's text is allocated with exactly
// its own length, so reading past it is caught.
class RootList {
public:
    // Appends in call order, which the first-match case depends on. The text gets no terminating
    // zero, so the code under test must go by length; calloc leaves next null and so ends the
    // list.
    void add(const QByteArray& text, int kind, int disabled)
    {
        auto* entry = static_cast<CM_SEC_ROOT_CERT_T*>(std::calloc(1, sizeof(CM_SEC_ROOT_CERT_T)));
        entry->cert = static_cast<char*>(std::malloc(static_cast<size_t>(text.size())));
        std::memcpy(entry->cert, text.constData(), static_cast<size_t>(text.size()));
        entry->length = static_cast<int>(text.size());
        entry->kind = kind;
        entry->disabled = disabled;
        auto* node = static_cast<CM_SEC_ROOT_CERT_LIST_T*>(std::calloc(1, sizeof(CM_SEC_ROOT_CERT_LIST_T)));
        node->entry = entry;
        *tail_ = node;
        tail_ = &node->next;
    }
    ~RootList() { CM_SEC_FreeRootCertList(head_); }
    CM_SEC_ROOT_CERT_LIST_T* head() { return head_; }

private:
    CM_SEC_ROOT_CERT_LIST_T* head_ = nullptr;
    // Points at the link to fill next: head_ at first, then the next field of the last node. It
    // can point into this object, so a RootList must not be copied; a copy would also release the
    // same nodes twice.
    CM_SEC_ROOT_CERT_LIST_T** tail_ = &head_;
};

TEST(FindMatchedCert, TakesTheFirstPhoneOrSimEntryThatIsExactlyTheRootText)
{
    const QByteArray root = "MIIBroottext==";
    struct Entry {
        QByteArray text;
        int kind;
        int disabled;
    };
    struct Case {
        const char* name;
        QList<Entry> entries;
        int result;
        int status;
    };
    // Kind 2 stands for a phone root and 3 for a SIM root; other kinds never match. A match gives
    // status 0 if disabled is exactly 1, and 1 otherwise. Comparing only the 14 characters of the
    // root would wrongly accept the entry with "tail", so lengths must agree too.
    const Case cases[] = {
        {"enabled phone root", {{root, 2, 0}}, 0, 1},
        {"disabled SIM root", {{root, 3, 1}}, 0, 0},
        {"a flag other than 1 is enabled", {{root, 3, 2}}, 0, 1},
        // Another certificate whose text merely begins with the root's.
        {"longer text that begins with the root", {{root + "tail", 2, 1}}, -1, 7},
        {"a longer entry passed over for the root itself", {{root + "tail", 2, 0}, {root, 2, 1}}, 0, 0},
        {"other kinds are passed over", {{root, 1, 1}, {root, 4, 1}, {root, 2, 0}}, 0, 1},
        {"first match wins", {{"other", 2, 0}, {root, 2, 1}, {root, 3, 0}}, 0, 0},
        {"an entry shorter than the root text", {{root.left(8), 2, 0}}, -1, 7},
        {"no such root", {{"MIIBother==", 2, 0}}, -1, 7},
        {"empty list", {}, -1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RootList list;
        for (const Entry& e : c.entries)
            list.add(e.text, e.kind, e.disabled);
        J2ME_SEC_Base64 text(root.constData(), static_cast<int>(root.size()), J2ME_SEC_Base64::TEXT);
        J2ME_SEC_DomainManager manager;
        // 7 is neither of the states a match can set, so finding it afterwards proves that a
        // failed search leaves status alone.
        int status = 7;
        EXPECT_EQ(manager.findMatchedCert(&text, list.head(), status), c.result);
        EXPECT_EQ(status, c.status);
    }
    RootList list;
    list.add(root, 2, 0);
    J2ME_SEC_DomainManager manager;
    int status = 7;
    J2ME_SEC_Base64 empty;
    // The list does hold the root here, so -1 can only come from the null or empty search text.
    EXPECT_EQ(manager.findMatchedCert(nullptr, list.head(), status), -1);
    EXPECT_EQ(manager.findMatchedCert(&empty, list.head(), status), -1);
}

TEST(DomainAccessors, RootStatusKeyHashAndRootCopies)
{
    PolicyTree tree;
    // A device file without any domaintype section, so the domains built below use the built-in
    // group tables.
    ASSERT_TRUE(tree.writeDevice("\n"));
    const Root root = makeRoot("Test Root");

    J2ME_SEC_Domain untrusted(4, nullptr);
    ASSERT_EQ(untrusted.status, 0);
    LogCapture log;
    // A domain without a root answers 2, apart from 0 for disabled and 1 for enabled, and refuses
    // to have a state set.
    EXPECT_EQ(untrusted.getStatus(), 2);
    EXPECT_EQ(untrusted.setStatus(0), -1);
    EXPECT_TRUE(log.contains("error, root cert not exist!"));
    EXPECT_TRUE(log.contains("root cert of domain is not exist"));
    J2ME_SEC_String* hash = nullptr;
    J2ME_SEC_RootCert* copy = nullptr;
    EXPECT_EQ(untrusted.getKeyHash(hash), -1);
    EXPECT_EQ(untrusted.getRootCert(copy), 4);

    // The test never deletes cert; it is handed to the domain, which exposes it as rootCert.
    auto* cert = new J2ME_SEC_RootCert(root.cert.der.constData(), static_cast<int>(root.cert.der.size()), 0);
    J2ME_SEC_Domain rooted(2, cert);
    ASSERT_EQ(rooted.status, 0);
    EXPECT_EQ(rooted.setStatus(0), 0);
    // The copy carries the state just set as well as the DER bytes. It must be a separate object,
    // because the test deletes it while the domain still holds its own; the same goes for the key
    // hash.
    ASSERT_EQ(rooted.getRootCert(copy), 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, rooted.rootCert);
    EXPECT_EQ(copy->status, 0);
    EXPECT_EQ(bytesOf(copy), root.cert.der);
    ASSERT_EQ(rooted.getKeyHash(hash), 0);
    EXPECT_NE(hash, rooted.keyHash);
    EXPECT_EQ(bytesOf(hash), root.keyHash);
    delete hash;
    delete copy;
}

}  // namespace
