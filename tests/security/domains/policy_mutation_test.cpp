/*
 * Feeds randomly damaged policy files to the domain reader and the domain manager, and checks that
 * they end in a known status with lists that can still be walked. The first test damages the
 * device file, which carries no digest here and may be read in part. The second lets a manager
 * create the saved policy and tables, then damages one of them per round and expects init to
 * refuse it. Loaded tables are shared by the whole process, so each round clears them before a new
 * manager reads the files.
 */
#include "CertFactory.h"
#include "Mutator.h"
#include "policy_fixture.h"

#include "J2ME_SEC_Domain.h"
#include "J2ME_SEC_DomainManager.h"
#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_RootCert.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Holds both kinds of content, domain records and "domaintype" sections, because the first test
// reads the same file once as a domain list and once as group tables.
QByteArray deviceText(const CertFactory::Cert& root)
{
    return "domain: phone root\ntype: 2\nrootcert: " + root.base64() + "\n\n"
           "domain: Untrusted\ntype: 4\n\n"
           "domaintype: 2\n"
           "Phone Call: oneshot, session, (oneshot)\n"
           "Net Access: no, oneshot, session, blanket, (session)\n"
           "domaintype: 4\n"
           "Messaging: oneshot, (oneshot)\n";
}

// Every node of a list read from damaged text can be walked; a device
// record always has its permission set (a saved one cut short may not, and
// is read only after its digest held).
int checkList(const J2ME_SEC_Domain& list, bool device)
{
    int count = 0;
    // A list with a nonzero status is not walked at all and counts as 0 nodes.
    for (const J2ME_SEC_Domain* d = &list; d != nullptr && list.status == 0; d = d->next) {
        if (device) {
            EXPECT_NE(d->permission, nullptr);
        }
        if (d->name != nullptr) {
            EXPECT_GE(d->name->length, 0);
        }
        ++count;
    }
    return count;
}

// Keeps the intact device text beside the file on disk, so each round damages the original and not
// the result of an earlier round.
class PolicyMutation : public ::testing::Test {
protected:
    void SetUp() override
    {
        CertFactory::Params params;
        params.subject = {{"C", "FI"}, {"O", "Test Org"}, {"CN", "Test Root"}};
        params.ca = true;
        root = CertFactory::selfSigned(params);
        device = deviceText(root);
        ASSERT_TRUE(tree.writeDevice(device));
    }
    PolicyTree tree;
    CertFactory::Cert root;
    QByteArray device;
};

TEST_F(PolicyMutation, DamagedDeviceFilesGiveWholeDomainsOrAFailure)
{
    const QByteArray path = QFile::encodeName(tree.deviceFile());
    // The seed is fixed and each round's bytes go into the trace as hex, so a failing input can be
    // rebuilt from the log.
    Mutator mutator(0x5eed0005);
    for (int round = 0; round < 400; ++round) {
        const QByteArray damaged = mutator.mutate(device);
        SCOPED_TRACE(damaged.toHex().constData());
        ASSERT_TRUE(tree.writeDevice(damaged));
        J2ME_SEC_Domain list(path.constData(), 0);
        EXPECT_TRUE(list.status == 0 || list.status == -1 || list.status == 2 || list.status == 4) << list.status;
        checkList(list, true);

        J2ME_SEC_DomainManager::clearGroupTables();
        J2ME_SEC_DomainManager manager;
        ASSERT_EQ(manager.setPaths(), 0);
        // Parsing must succeed whatever the damage, since unreadable lines or sections merely
        // leave tables as they are. That is why all the types below must still answer.
        EXPECT_EQ(manager.parseDevDomainGroups(), 0);
        char table[J2ME_SEC_GROUP_COUNT][2];
        for (int type = 0; type < J2ME_SEC_DOMAIN_TYPE_COUNT; ++type) {
            EXPECT_EQ(manager.getDomainPermissions(table, type), 0);
        }
        if (HasFailure())
            break;
    }
}

// The saved policy and tables are sealed by their digests: any changed byte
// is refused as a whole, and the saved-record reader survives the bytes.
TEST_F(PolicyMutation, DamagedSavedPolicyAndTablesAreRefused)
{
    {
        // This first init reads the intact device file and leaves the saved policy and tables that
        // the rounds below start from.
        J2ME_SEC_DomainManager first;
        ASSERT_EQ(first.init(), 0);
    }
    const QString policyPath = tree.own("._policy.txt");
    const QString tablesPath = tree.own("._permission.dat");
    const QByteArray policy = PhoneTree::readFile(policyPath);
    const QByteArray tables = PhoneTree::readFile(tablesPath);
    ASSERT_FALSE(policy.isEmpty());
    ASSERT_EQ(tables.size(), 182);

    Mutator mutator(0x5eed0006);
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        // One file damaged at a time, so that each refusal is its own.
        const bool policyRound = round % 2 == 0;
        const QByteArray damagedPolicy = policyRound ? mutator.mutate(policy) : policy;
        const QByteArray damagedTables = policyRound ? tables : mutator.mutate(tables);
        SCOPED_TRACE((policyRound ? damagedPolicy : damagedTables).toHex().constData());
        // Both files are rewritten each round, which undoes the damage of the round before. The
        // digest files are not touched here, so they still belong to the intact bytes.
        ASSERT_TRUE(PhoneTree::writeFile(policyPath, damagedPolicy));
        ASSERT_TRUE(PhoneTree::writeFile(tablesPath, damagedTables));

        // Reads the damaged policy directly, without the manager's digest check, so the reader
        // itself has to cope with any bytes.
        J2ME_SEC_Domain saved(QFile::encodeName(policyPath).constData(), 2);
        EXPECT_TRUE(saved.status == 0 || saved.status == -1 || saved.status == 2) << saved.status;
        checkList(saved, false);

        J2ME_SEC_DomainManager::clearGroupTables();
        J2ME_SEC_DomainManager manager;
        const int init = manager.init();
        // The copies are compared with the originals because a mutation may leave the bytes
        // unchanged, and then init must succeed. The two refusals differ: 1 for the policy, -1 for
        // the tables.
        if (damagedPolicy != policy) {
            EXPECT_EQ(init, 1) << "a changed policy must not load";
            ++refused;
        } else if (damagedTables != tables) {
            EXPECT_EQ(init, -1) << "changed tables must not load";
            ++refused;
        } else {
            EXPECT_EQ(init, 0);
        }
        // Init may have loaded tables already, so they are cleared to make the next call depend on
        // the file alone. It must also succeed after a refused policy, whose round left the tables
        // intact.
        J2ME_SEC_DomainManager::clearGroupTables();
        EXPECT_EQ(manager.loadPermissionTables(), damagedTables == tables ? 0 : 1);
        if (HasFailure())
            break;
    }
    // Guards against a run in which no mutation changed anything and the loop proved nothing.
    EXPECT_GT(refused, 0);
}

}  // namespace
