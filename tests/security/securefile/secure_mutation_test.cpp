/*
 * Feeds damaged bytes to the record cipher and to the code that reads and changes a suite's .ss
 * and .rh records. The first test works on buffers alone; the fixture's tests pass each damaged
 * record through damage(), which stores it in an installed suite, and then call the public
 * functions on that suite. Since damage may happen to be harmless, the tests accept a small set of
 * results and check what must hold for each. The mutators start from constant seeds, and the loops
 * stop at the first failing round, whose bytes the trace shows.
 */
#include "InstalledSuite.h"
#include "Mutator.h"
#include "suite_policy.h"

#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_PermissionQueries.h"
#include "J2ME_SEC_RootCheck.h"
#include "J2ME_SEC_SecureFile.h"
#include "install/J2ME_VEXU_SuiteRecords.h"

#include <gtest/gtest.h>

namespace {

using P = J2ME_SEC_Permission;

TEST(SecureFileMutation, DamagedCipherTextFailsItsChecksumWithAZeroedOutput)
{
    PhoneTree tree;
    const QByteArray key = "00512/Files/Game";
    QByteArray plain = InstalledSuite::ssRecord(InstalledSuite::levels(P::SESSION), 53, 0x04);
    QByteArray enciphered;
    // The enciphered form is one byte longer than the plain one, for the checksum.
    ASSERT_EQ(J2ME_VEXU_EncryptBuffer(key, plain, enciphered), plain.size() + 1);

    Mutator mutator(0x5eed0007);
    for (int round = 0; round < 4000; ++round) {
        const QByteArray damaged = mutator.mutate(enciphered);
        SCOPED_TRACE(damaged.toHex().constData());
        // The output has one byte more than the input and is filled with 0x77, so bytes that the
        // call left alone can be told from the zeros it wrote.
        QByteArray out(damaged.size() + 1, '\x77');
        int size = static_cast<int>(out.size());
        const int r = J2ME_VEXU_Decrypt(key.constData(), static_cast<int>(key.size()),
                                        reinterpret_cast<const unsigned char*>(damaged.constData()),
                                        static_cast<int>(damaged.size()), reinterpret_cast<unsigned char*>(out.data()),
                                        &size);
        if (damaged.isEmpty()) {
            EXPECT_EQ(r, J2ME_VEXU_ERR_BAD_ARGUMENT);
        } else if (r == J2ME_VEXU_ENCRYPT_ERR_CHECKSUM) {
            // The failed call still sets size, and that many bytes must be zero, so no
            // half-deciphered text is left for the caller.
            EXPECT_EQ(out.left(size), QByteArray(size, '\0'));
        } else {
            // Damage can leave a checksum that still fits, so success is allowed. An input of 20
            // bytes must then return 19, and out.at(19) must be zero instead of the 0x77 fill.
            ASSERT_EQ(r, damaged.size() - 1);
            EXPECT_EQ(out.at(r), '\0') << "nothing written past the plain bytes";
        }
        if (HasFailure())
            break;
    }
}

// A suite's records damaged before and after the cipher: readers give their
// failure values or levels, setters refuse without touching a file they
// cannot read, and a root hash that is not the root's never passes.
class SuiteRecordMutation : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TestRoot::make("Phone Root");
        ASSERT_TRUE(phone.writeDevice(PolicyPhone::domainRecord("a", 2, &root)
                                      + PolicyPhone::domainRecord("Untrusted", 4)));
        phone.listRoot(1, root, false);
        suite.trusted = true;
        suite.domain = "Trusted Third Party";
        ASSERT_TRUE(suite.install());
    }
    // The record damaged either in its plain form (then enciphered, so that
    // its checksum holds) or as stored.
    QByteArray damage(Mutator& mutator, const QByteArray& plain, bool beforeCipher, const char* extension)
    {
        // Damage before the cipher gets past the checksum and tests how the record's contents are
        // parsed; damage after it mostly tests the checksum itself.
        if (beforeCipher) {
            const QByteArray damaged = mutator.mutate(plain);
            // An empty plain text does not go through the cipher; it becomes a file of zero
            // length.
            if (damaged.isEmpty()) {
                EXPECT_TRUE(PhoneTree::writeFile(suite.recordPath(extension), QByteArray()));
            } else {
                EXPECT_TRUE(suite.writeRecord(extension, damaged));
            }
        } else {
            // Writes a good record first, so damage from earlier rounds does not pile up.
            EXPECT_TRUE(suite.writeRecord(extension, plain));
            EXPECT_TRUE(PhoneTree::writeFile(suite.recordPath(extension),
                                             mutator.mutate(PhoneTree::readFile(suite.recordPath(extension)))));
        }
        // Returns the bytes as they lie on disk, which lets a caller see whether a later setter
        // touched them.
        return PhoneTree::readFile(suite.recordPath(extension));
    }

    PolicyPhone phone;
    TestRoot root;
    InstalledSuite suite;
};

TEST_F(SuiteRecordMutation, DamagedSsGivesLevelsOrFailuresAndSettersKeepWhatTheyRefuse)
{
    const QByteArray plain = InstalledSuite::ssRecord(InstalledSuite::levels(P::SESSION), 53, 0x04);
    Mutator mutator(0x5eed0008);
    for (int round = 0; round < 200; ++round) {
        const QByteArray stored = damage(mutator, plain, round % 2 == 0, ".ss");
        SCOPED_TRACE(stored.toHex().constData());
        char levels[P::numPermission];
        // This reader reports 0 whatever the damage, so its result does not tell a caller that the
        // record was unreadable; the readers below can fail.
        EXPECT_EQ(J2ME_VEXU_GetPermissionArray(suite.id, levels), 0);
        J2ME_VEXU_SuiteRecords records;
        const int read = records.readSsFile(suite.id);
        EXPECT_TRUE(read == 0 || read == -2) << read;
        char policies[J2ME_SEC_GROUP_COUNT];
        const int got = J2ME_VEXU_GetPermPolicies(suite.id, policies);
        EXPECT_TRUE(got == 0 || got == -1) << got;

        const int set = J2ME_VEXU_SetPermPolicy(suite.id, J2ME_SEC_GROUP_NET_ACCESS, VEXU_PERM_POLICY_ASK_ALWAYS);
        EXPECT_TRUE(set == 0 || set == -1) << set;
        const QByteArray after = PhoneTree::readFile(suite.recordPath(".ss"));
        // The comparison is with the enciphered file, so even rewriting the same settings in
        // another form would show.
        if (set != 0) {
            EXPECT_EQ(after, stored) << "a refused change leaves the file as it was";
        } else {
            EXPECT_EQ(after.size(), stored.size()) << "a change keeps the file's length";
        }
        if (HasFailure())
            break;
    }
}

TEST_F(SuiteRecordMutation, DamagedRootHashNeverPassesTheRootCheck)
{
    Mutator mutator(0x5eed0009);
    int refused = 0;
    for (int round = 0; round < 200; ++round) {
        damage(mutator, root.keyHash, round % 2 == 0, ".rh");
        // Reads the record back through the cipher, because the comparison below needs the hash
        // and not the stored bytes.
        const QByteArray stored = suite.readRecord(".rh");
        SCOPED_TRACE(stored.toHex().constData());
        const int r = J2ME_VEXU_CheckRootCert(suite.id);
        EXPECT_TRUE(r == 0 || r == J2ME_VEXU_ROOT_NOT_FOUND || r == -2) << r;
        // Only the first J2ME_VEXU_RH_RECORD_SIZE bytes decide. A record with the right hash and
        // extra bytes behind it may pass, so it is not counted as refused.
        if (stored.left(J2ME_VEXU_RH_RECORD_SIZE) != root.keyHash) {
            EXPECT_NE(r, 0) << "a hash that is not the root's";
            ++refused;
        }
        if (HasFailure())
            break;
    }
    // Without at least one wrong hash the loop would have proved nothing.
    EXPECT_GT(refused, 0);
}

}  // namespace
