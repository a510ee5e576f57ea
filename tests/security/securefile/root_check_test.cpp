/*
 * Checks the two root check entries, one taking a UTF-16 suite identifier and one a numeric id,
 * against a device policy, the platform's root lists and installed suites. SetUp writes the policy
 * and lists the roots, signedSuite() installs a suite and stores a root's key hash with it, and
 * check() asks both entries and hands back the code and the domain name. The tests then change one
 * input, such as the hash file, the policy order or a root's switch, and expect the code to
 * follow. A code of 0 comes with a name; the other codes tell which step failed.
 */
#include "InstalledSuite.h"
#include "OutputCapture.h"
#include "suite_policy.h"

#include "J2ME_SEC_RootCheck.h"
#include "platform/J2ME_VEXU_Utf16.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <memory>

namespace {

// Roots made once: key generation is the slow part.
struct Roots {
    TestRoot phone = TestRoot::make("Phone Root");
    TestRoot sim = TestRoot::make("SIM Root");
    TestRoot operatorRoot = TestRoot::make("Operator Root");
    // The negative offset puts notAfter in the past, while make() keeps notBefore at 2020, so this
    // root was valid once and has run out.
    TestRoot expired = TestRoot::make("Old Root", CertFactory::timeFromNow(-86400));
};
const Roots& roots()
{
    // Built on the first call and then shared by the tests of the process, which is why callers
    // get it as const.
    static const Roots r;
    return r;
}

// A phone whose device policy has a phone, a SIM, an operator and an expired
// root domain, then Untrusted; the phone and SIM roots are enabled in the
// platform store.
class RootCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(phone.writeDevice(policy()));
        // Slots are numbered within each list, so phone/1 and sim/1 do not collide. The operator
        // root is put in neither list, and StandingRootsGiveTheirDomainName still expects it to
        // pass.
        phone.listRoot(1, roots().phone, false);
        phone.listRoot(2, roots().expired, false);
        phone.listRoot(1, roots().sim, false, "sim");
    }
    // The place of the Untrusted record matters, because the domain walk ends there: with
    // untrustedFirst the four root domains stand behind it and are out of reach.
    static QByteArray policy(bool untrustedFirst = false)
    {
        const QByteArray untrusted = PolicyPhone::domainRecord("Untrusted", 4);
        QByteArray text = untrustedFirst ? untrusted : QByteArray();
        text += PolicyPhone::domainRecord("a", 2, &roots().phone);
        text += PolicyPhone::domainRecord("b", 3, &roots().sim);
        text += PolicyPhone::domainRecord("c", 1, &roots().operatorRoot);
        text += PolicyPhone::domainRecord("d", 2, &roots().expired);
        return untrustedFirst ? text : text + untrusted;
    }
    // A signed suite whose .rh holds the root's key hash.
    InstalledSuite signedSuite(const TestRoot& root, const char* domain = "Trusted Third Party")
    {
        // Nothing is really signed here: the trust flag and the stored key hash are all that make
        // the suite count as signed. The checks are EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        InstalledSuite suite;
        suite.trusted = true;
        suite.domain = domain;
        EXPECT_TRUE(suite.install());
        EXPECT_TRUE(suite.writeRecord(".rh", root.keyHash));
        return suite;
    }
    static int check(const InstalledSuite& suite, QByteArray& name)
    {
        const QString id = QString::fromLatin1(suite.secureFileId());
        std::unique_ptr<unsigned short[]> units(J2ME_VEXU_ToUtf16(id));
        char buffer[40];
        // The fill leaves no zero byte in the buffer, so a name reads back correctly only if the
        // call wrote its own terminator. After a failure just the first byte is taken, since no
        // terminator can be relied on then.
        std::memset(buffer, 'x', sizeof buffer);
        const int result = J2ME_VEXU_CheckRootCert2(units.get(), static_cast<unsigned int>(id.size()), buffer);
        name = result == 0 ? QByteArray(buffer) : QByteArray(buffer, 1);
        EXPECT_EQ(J2ME_VEXU_CheckRootCert(suite.id), result) << "both entries agree";
        return result;
    }

    PolicyPhone phone;
};

TEST_F(RootCheckTest, StandingRootsGiveTheirDomainName)
{
    struct Case {
        const char* name;
        const TestRoot& root;
        const char* domain;
    };
    const Case cases[] = {
        {"phone root", roots().phone, "Trusted Third Party"},
        {"SIM root", roots().sim, "Trusted Third Party"},
        {"operator root", roots().operatorRoot, "Operator"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the suite index left by the previous case, so the next install starts without
        // it.
        QFile::remove(J2ME_VEXU_GetIndexPath(InstalledSuite().javaHome()));
        const InstalledSuite suite = signedSuite(c.root);
        QByteArray name;
        EXPECT_EQ(check(suite, name), 0);
        // The operator suite is installed with the default domain "Trusted Third Party" and
        // matches the policy record named "c", yet "Operator" is expected. The name therefore
        // follows the record's type (1), not the suite's own domain or the record's name.
        EXPECT_EQ(name, QByteArray(c.domain));
    }
}

TEST_F(RootCheckTest, AnUnsignedSuiteIsUntrustedWithoutARootHashFile)
{
    // The trust flag stays at its default and no .rh is written, so the answer cannot come from a
    // root hash.
    InstalledSuite suite;
    ASSERT_TRUE(suite.install());
    QByteArray name;
    EXPECT_EQ(check(suite, name), 0);
    EXPECT_EQ(name, QByteArray("Untrusted"));
}

TEST_F(RootCheckTest, AMissingOrDamagedRootHashFile)
{
    const InstalledSuite suite = signedSuite(roots().phone);
    const QByteArray good = PhoneTree::readFile(suite.recordPath(".rh"));
    QByteArray changed = good;
    // Flips one bit of the file as stored, after enciphering, so its checksum no longer fits.
    changed[7] = static_cast<char>(changed[7] ^ 0x20);
    struct Case {
        const char* name;
        QByteArray file;  // null: no file
    };
    const Case cases[] = {
        {"no file", QByteArray()},
        {"one changed byte", changed},
        {"empty file", ""},
        {"checksum byte alone", good.right(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(suite.recordPath(".rh"));
        // An array made from "" is empty but not null, so that case writes a file of zero length,
        // while the null one leaves the file removed.
        if (!c.file.isNull()) {
            ASSERT_TRUE(PhoneTree::writeFile(suite.recordPath(".rh"), c.file));
        }
        QByteArray name;
        EXPECT_EQ(check(suite, name), -2);
    }
    // Whole in its cipher but too short for a hash.
    ASSERT_TRUE(suite.writeRecord(".rh", roots().phone.keyHash.left(10)));
    QByteArray name;
    EXPECT_EQ(check(suite, name), -2);
}

TEST_F(RootCheckTest, ARootNoLongerInThePolicyIsNotFound)
{
    const InstalledSuite suite = signedSuite(roots().sim);
    QByteArray name;
    // Passing first shows that the suite is in order, so the 1801 below comes from the changed
    // policy alone.
    ASSERT_EQ(check(suite, name), 0);

    ASSERT_TRUE(phone.writeDevice(PolicyPhone::domainRecord("a", 2, &roots().phone) +
                                  PolicyPhone::domainRecord("Untrusted", 4)));
    EXPECT_EQ(check(suite, name), 1801);

    // A hash that matches no root at all.
    ASSERT_TRUE(phone.writeDevice(policy()));
    ASSERT_TRUE(suite.writeRecord(".rh", QByteArray(20, '\0')));
    // Twenty bytes is a full SHA-1 length, so the record is readable and the lookup is what fails:
    // 1801, not the -2 of a damaged file.
    EXPECT_EQ(check(suite, name), 1801);
}

TEST_F(RootCheckTest, ASavedPolicyThatFailsItsDigestFindsNoDomain)
{
    const InstalledSuite suite = signedSuite(roots().phone);
    QByteArray name;
    // The fixture writes only the device policy; the saved copy damaged below is made by the code
    // under test, so a check has to run first.
    ASSERT_EQ(check(suite, name), 0);
    const QString saved = phone.ownPolicyFile("._policy.txt");
    QByteArray bytes = PhoneTree::readFile(saved);
    ASSERT_FALSE(bytes.isEmpty());
    bytes[10] = static_cast<char>(bytes[10] ^ 1);
    ASSERT_TRUE(PhoneTree::writeFile(saved, bytes));
    // The device policy is still intact, but the check does not fall back to it.
    EXPECT_EQ(check(suite, name), 1801);
}

TEST_F(RootCheckTest, DisabledAndExpiredRoots)
{
    QByteArray name;
    {
        SCOPED_TRACE("expired");
        const InstalledSuite suite = signedSuite(roots().expired);
        EXPECT_EQ(check(suite, name), 1802);
    }
    {
        SCOPED_TRACE("expired and disabled: disabled counts first");
        // Writes the same slot as SetUp, so the root stays listed and only its switch changes.
        phone.listRoot(2, roots().expired, true);
        const InstalledSuite suite = signedSuite(roots().expired);
        EXPECT_EQ(check(suite, name), 1803);
    }
    QFile::remove(J2ME_VEXU_GetIndexPath(InstalledSuite().javaHome()));
    {
        SCOPED_TRACE("phone root switched off");
        phone.listRoot(1, roots().phone, true);
        const InstalledSuite suite = signedSuite(roots().phone);
        EXPECT_EQ(check(suite, name), 1803);
    }
}

TEST_F(RootCheckTest, TheWalkStopsAtTheUntrustedDomain)
{
    const InstalledSuite suite = signedSuite(roots().operatorRoot, "Operator");
    QByteArray name;
    ASSERT_TRUE(phone.writeDevice(policy(true)));
    // The operator record now follows Untrusted and is not reached. The same suite passes once the
    // order is restored, so only the order made the difference.
    EXPECT_EQ(check(suite, name), 1801);
    ASSERT_TRUE(phone.writeDevice(policy(false)));
    EXPECT_EQ(check(suite, name), 0);
    EXPECT_EQ(name, QByteArray("Operator"));
}

TEST_F(RootCheckTest, UnknownSuitesAndBadArguments)
{
    const InstalledSuite suite = signedSuite(roots().phone);
    const QString id = QString::fromLatin1(suite.secureFileId());
    std::unique_ptr<unsigned short[]> units(J2ME_VEXU_ToUtf16(id));
    char name[40] = {};
    const auto length = static_cast<unsigned int>(id.size());
    LogCapture log;
    EXPECT_EQ(J2ME_VEXU_CheckRootCert2(units.get(), length - 1, name), -1) << "a cut identifier is no suite's";
    // The logged identifier ends at the given length, although the buffer still holds the last
    // unit.
    EXPECT_TRUE(log.text().contains(":jCritical>return error, qSuiteID=" + id.left(id.size() - 1).toLatin1() + "\n"))
        << log.text().constData();
    EXPECT_EQ(J2ME_VEXU_CheckRootCert2(units.get(), 0, name), -1);
    EXPECT_EQ(J2ME_VEXU_CheckRootCert2(nullptr, length, name), -1);
    EXPECT_EQ(J2ME_VEXU_CheckRootCert2(units.get(), length, nullptr), -1);
    // The refused calls must leave the caller's name buffer as it was.
    EXPECT_EQ(name[0], '\0');

    QString home, secureId;
    // For an id without a suite the numeric entry hands on the lookup's own error code.
    EXPECT_EQ(J2ME_VEXU_CheckRootCert(513), J2ME_VEXU_GetBrintossSuiteId(513, home, secureId));
    EXPECT_EQ(J2ME_VEXU_CheckRootCert(100), -4);

    // No registry: the trust flag cannot be had.
    QFile::remove(suite.home() + "/registry.txt");
    // Clears the earlier messages, so the texts looked for below can only come from the next call.
    log.clear();
    EXPECT_EQ(J2ME_VEXU_CheckRootCert2(units.get(), length, name), -1);
    EXPECT_TRUE(log.text().contains("kvm:native:java_genernal:<J2ME_SEC_RootCheck.cpp:"));
    EXPECT_TRUE(log.text().contains(":jCritical>J2ME_VEXU_IsTrusted() failed\n")) << log.text().constData();
    EXPECT_EQ(J2ME_VEXU_CheckRootCert(suite.id), -1);
}

}  // namespace
