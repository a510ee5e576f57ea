// A suite's records beside its JAR: the input is the plain bytes of a record.
// Deciphered, a stored form either fails its checksum with a zeroed output or
// gives its terminated plain bytes, which encipher back to the same bytes. As the .ss record (enciphered, so that
// its checksum holds, and as stored) the permission readers give their codes
// and a refused change leaves the file as it was; as the .rh record no root
// check of the trusted suite passes (the phone has no domains); as the .ii record the domain name
// is read or refused.
#include "FuzzTarget.h"

#include "InstalledSuite.h"
#include "PhoneTree.h"

#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_PermissionQueries.h"
#include "J2ME_SEC_RootCheck.h"
#include "J2ME_SEC_SecureFile.h"
#include "install/J2ME_VEXU_SuiteRecords.h"
#include "interface/J2ME_VEXU_APIs.h"
#include "platform/J2ME_VEXU_Results.h"

#include <vector>

namespace {

const InstalledSuite& suite()
{
    static const InstalledSuite installed = [] {
        vexuFuzzTree();
        InstalledSuite s;
        s.trusted = true;
        s.domain = "Trusted Third Party";
        if (!s.install())
            vexuFuzzFail("the suite's files cannot be made", __FILE__, __LINE__);
        return s;
    }();
    return installed;
}

void cipher(const QByteArray& key, const QByteArray& stored)
{
    std::vector<unsigned char> out(static_cast<size_t>(stored.size()) + 1, 0x77);
    int outSize = static_cast<int>(out.size());
    const int r = J2ME_VEXU_Decrypt(key.constData(), static_cast<int>(key.size()),
                                    reinterpret_cast<const unsigned char*>(stored.constData()),
                                    static_cast<int>(stored.size()), out.data(), &outSize);
    if (stored.isEmpty()) {
        VEXU_FUZZ_CHECK(r == J2ME_VEXU_ERR_BAD_ARGUMENT);
        return;
    }
    if (r == J2ME_VEXU_ENCRYPT_ERR_CHECKSUM) {
        for (unsigned char c : out)
            VEXU_FUZZ_CHECK(c == 0);
        return;
    }
    VEXU_FUZZ_CHECK(r == stored.size() - 1);
    if (r != stored.size() - 1)
        return;
    // The rest of the caller's buffer is zeroed: the plain bytes are terminated.
    for (size_t i = static_cast<size_t>(r); i < out.size(); ++i)
        VEXU_FUZZ_CHECK(out[i] == 0);
    QByteArray again;
    const QByteArray plain(reinterpret_cast<const char*>(out.data()), r);
    if (plain.isEmpty())
        return;
    VEXU_FUZZ_CHECK(J2ME_VEXU_EncryptBuffer(key, plain, again) == r + 1);
    VEXU_FUZZ_CHECK(again == stored);
}

}  // namespace

VEXU_FUZZ_TARGET(securefile)
{
    const InstalledSuite& s = suite();
    const QByteArray input = vexuFuzzBytes(data, size);
    QByteArray key;
    VEXU_FUZZ_CHECK(J2ME_VEXU_GetSecureFileKey(QString::fromLatin1(s.secureFileId()), key) == 0);
    cipher(key, input);

    for (bool enciphered : {true, false}) {
        if (enciphered && !input.isEmpty())
            VEXU_FUZZ_CHECK(s.writeRecord(".ss", input));
        else
            vexuFuzzWrite(s.recordPath(".ss"), input);
        const QByteArray stored = PhoneTree::readFile(s.recordPath(".ss"));
        char levels[J2ME_SEC_Permission::numPermission];
        VEXU_FUZZ_CHECK(J2ME_VEXU_GetPermissionArray(s.id, levels) == 0);
        J2ME_VEXU_SuiteRecords records;
        const int read = records.readSsFile(s.id);
        VEXU_FUZZ_CHECK(read == 0 || read == -2);
        char policies[13];
        const int got = J2ME_VEXU_GetPermPolicies(s.id, policies);
        VEXU_FUZZ_CHECK(got == 0 || got == -1);
        const int set = J2ME_VEXU_SetPermPolicy(s.id, 1, VEXU_PERM_POLICY_ASK_ALWAYS);
        VEXU_FUZZ_CHECK(set == 0 || set == -1);
        const QByteArray after = PhoneTree::readFile(s.recordPath(".ss"));
        if (set != 0) {
            VEXU_FUZZ_CHECK(after == stored);
        } else {
            VEXU_FUZZ_CHECK(after.size() == stored.size());
        }

        if (enciphered && !input.isEmpty())
            VEXU_FUZZ_CHECK(s.writeRecord(".rh", input));
        else
            vexuFuzzWrite(s.recordPath(".rh"), input);
        const int root = J2ME_VEXU_CheckRootCert(s.id);
        VEXU_FUZZ_CHECK(root == J2ME_VEXU_ROOT_NOT_FOUND || root == J2ME_VEXU_ERR_IO);
    }

    vexuFuzzWrite(s.recordPath(".ii"), input);
    QString domainCA = QStringLiteral("kept");
    const int ca = J2ME_VEXU_GetDomainCA(s.id, domainCA);
    VEXU_FUZZ_CHECK(ca == 0 || ca == J2ME_VEXU_ERR_IO);
    if (ca == 0) {
        VEXU_FUZZ_CHECK(domainCA.size() <= input.size() / 2);
    }
}
