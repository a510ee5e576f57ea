/*
 * Exercises the policy paths of J2ME_SEC_DomainManager and its check for a changed device file,
 * working on a PolicyTree. setPaths has to succeed before isDevDomainChanged or
 * commitDevDomainDigest is used. The check answers 1 for changed, 0 for unchanged and -1 for
 * failure, and leaves the digest file as it was; the commit stores the SHA-1 of the device file
 * for later checks to compare. Managers pass this state on through files, so the tests keep
 * looking with fresh ones.
 */
#include "policy_fixture.h"

#include "J2ME_SEC_DomainManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>
#include <utime.h>

namespace {

TEST(DomainManagerPaths, NamesEveryPolicyFileAndCreatesOnlyTheOwnPolicyDirectory)
{
    PolicyTree tree;
    J2ME_SEC_DomainManager manager;
    ASSERT_EQ(manager.setPaths(), 0);
    EXPECT_EQ(QString(manager.devDomainFile), tree.deviceFile());
    EXPECT_EQ(QString(manager.devDomainHCFile), tree.own("._devdomainHC.txt"));
    EXPECT_EQ(QString(manager.policyFile), tree.own("._policy.txt"));
    EXPECT_EQ(QString(manager.hmacFile), tree.own("._hmac.txt"));
    EXPECT_EQ(QString(manager.permissionFile), tree.own("._permission.dat"));
    EXPECT_EQ(QString(manager.perhmacFile), tree.own("._perhmac.dat"));
    EXPECT_EQ(PolicyTree::mode(tree.securityDir()), 0770);
    // Only the directory under the security directory may be created; this second .policy
    // directory must stay absent.
    EXPECT_FALSE(QFileInfo::exists(tree.phone.root() + "/usr/SYSjava/.policy"));
    // A second call finds its directory and keeps its buffers.
    char* before = manager.policyFile;
    EXPECT_EQ(manager.setPaths(), 0);
    EXPECT_EQ(manager.policyFile, before);
}

TEST(DomainManagerPaths, RefusesMissingOrOverlongDirectoriesWithoutCreatingAnything)
{
    // 256 characters is too long by itself; 240 fits alone but not with
    // "/.policy/._devdomainHC.txt", which must not be cut short either.
    struct Case {
        const char* name;
        const char* variable;
        int length;  // 0: unset
    };
    // The suffix "/.policy/._devdomainHC.txt" adds 26 characters, so a security directory of 240
    // gives 266, over the limit of 255.
    const Case cases[] = {
        {"security dir unset", "J2ME_SECURITY_DIR", 0},
        {"policy dir unset", "J2ME_POLICY_DIR", 0},
        {"security dir of 256 characters", "J2ME_SECURITY_DIR", 256},
        {"security paths over 255 characters", "J2ME_SECURITY_DIR", 240},
        {"device path over 255 characters", "J2ME_POLICY_DIR", 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolicyTree tree;
        QString dir;
        if (c.length > 0) {
            // Two characters are added at a time, so the loop can overshoot by one. truncate then
            // cuts off a 'd' and leaves a trailing slash, which the 'e' replaces so that the path
            // keeps its exact length and a real last component.
            dir = tree.phone.root() + "/d";
            while (dir.size() < c.length)
                dir += "/d";
            dir.truncate(c.length);
            if (dir.endsWith('/'))
                dir[dir.size() - 1] = 'e';
            ASSERT_TRUE(QDir().mkpath(dir));
        }
        // For length 0, dir is still the null QString, which stands for an unset variable.
        tree.phone.setEnv(c.variable, dir);
        J2ME_SEC_DomainManager manager;
        EXPECT_EQ(manager.setPaths(), -1);
        EXPECT_FALSE(QFileInfo::exists(tree.securityDir()));
        if (!dir.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(dir + "/.policy"));
        }
    }
}

TEST(DomainManagerPaths, FailsWhenThePolicyDirectoryCannotBeMade)
{
    PolicyTree tree;
    // A regular file holding the directory's name makes creating the directory fail.
    ASSERT_TRUE(PhoneTree::writeFile(tree.securityDir(), "a file in the way"));
    J2ME_SEC_DomainManager manager;
    EXPECT_EQ(manager.setPaths(), -1);
}

class DeviceChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.writeDevice("domain: Untrusted\ntype: 4\n"));
        ASSERT_EQ(manager->setPaths(), 0);
    }
    // Looks with a new manager, so the answer comes from the files and not from what an earlier
    // manager remembered. The manager stays in the member, so a commit that follows acts on the
    // one that just looked.
    int changed()
    {
        manager = std::make_unique<J2ME_SEC_DomainManager>();
        EXPECT_EQ(manager->setPaths(), 0);
        return manager->isDevDomainChanged();
    }
    QByteArray recorded() const { return PhoneTree::readFile(tree.own("._devdomainHC.txt")); }

    PolicyTree tree;
    std::unique_ptr<J2ME_SEC_DomainManager> manager = std::make_unique<J2ME_SEC_DomainManager>();
};

TEST_F(DeviceChangeTest, OnlyLooksUntilTheDigestIsCommitted)
{
    EXPECT_EQ(changed(), 1);
    EXPECT_FALSE(QFileInfo::exists(tree.own("._devdomainHC.txt")));
    EXPECT_EQ(changed(), 1) << "looking must not use the change up";

    ASSERT_EQ(manager->commitDevDomainDigest(), 0);
    EXPECT_EQ(recorded(), PolicyTree::sha1(PhoneTree::readFile(tree.deviceFile())));
    // Without a saved policy the device file still counts as changed.
    EXPECT_EQ(changed(), 1);
    // The content is arbitrary: the check needs a saved policy to be there, not to be valid.
    ASSERT_TRUE(PhoneTree::writeFile(tree.own("._policy.txt"), "saved"));
    EXPECT_EQ(changed(), 0);
}

TEST_F(DeviceChangeTest, SameBytesAreUnchangedAndOneChangedByteIsAChange)
{
    ASSERT_EQ(changed(), 1);
    ASSERT_EQ(manager->commitDevDomainDigest(), 0);
    ASSERT_TRUE(PhoneTree::writeFile(tree.own("._policy.txt"), "saved"));

    ASSERT_TRUE(tree.writeDevice("domain: Untrusted\ntype: 4\n"));  // touched, same bytes
    EXPECT_EQ(changed(), 0);

    const QByteArray old = recorded();
    ASSERT_TRUE(tree.writeDevice("domain: Untrusted\ntype: 5\n"));
    EXPECT_EQ(changed(), 1);
    EXPECT_EQ(recorded(), old);
    ASSERT_EQ(manager->commitDevDomainDigest(), 0);
    EXPECT_EQ(recorded(), PolicyTree::sha1("domain: Untrusted\ntype: 5\n"));
    EXPECT_EQ(changed(), 0);
}

TEST_F(DeviceChangeTest, AMissingSavedPolicyIsAChangeThatLeavesTheDigestFileAlone)
{
    ASSERT_EQ(changed(), 1);
    ASSERT_EQ(manager->commitDevDomainDigest(), 0);
    const QByteArray hcPath = QFile::encodeName(tree.own("._devdomainHC.txt"));
    // An old modification time makes a write visible: committing the digest that is already stored
    // must succeed without touching the file.
    struct utimbuf past {1000000000, 1000000000};
    ASSERT_EQ(::utime(hcPath.constData(), &past), 0);

    EXPECT_EQ(changed(), 1);
    EXPECT_EQ(manager->commitDevDomainDigest(), 0);
    EXPECT_EQ(QFileInfo(tree.own("._devdomainHC.txt")).lastModified().toSecsSinceEpoch(), 1000000000);
}

TEST_F(DeviceChangeTest, FailsWithoutADeviceFileOrWithAShortDigestFile)
{
    // A SHA-1 digest has 20 bytes, so 19 are one short, which is a failure and not a change.
    ASSERT_TRUE(PhoneTree::writeFile(tree.own("._devdomainHC.txt"), QByteArray(19, 'x')));
    EXPECT_EQ(changed(), -1);
    QFile::remove(tree.deviceFile());
    EXPECT_EQ(changed(), -1);
    EXPECT_EQ(manager->commitDevDomainDigest(), -1);
}

}  // namespace
