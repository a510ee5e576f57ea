/*
 * Verifies a suite against the device policy and prints the outcome, then the domain, the signer
 * and the permission levels. A descriptor, when given, has to parse first; the suite object then
 * supplies both records to the security check, whose getters are asked only after verification
 * succeeded. Each failure ends the command with exit code 1 before those details are printed.
 */
#include "HostCommand.h"

#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_String.h"
#include "J2ME_SEC_Suite.h"
#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <QFile>

namespace {

using P = J2ME_SEC_Permission;

// Gives words for the number printed beside it; a code without a case becomes "?", so the number
// remains the thing to go by.
QString codeName(int code)
{
    switch (code) {
    case -1: return "no manifest or JAR";
    case J2ME_SEC_SUCCESS: return "success";
    case J2ME_SEC_ERR_ATTR_MISMATCH: return "attribute mismatch";
    case J2ME_SEC_ERR_DOMAIN: return "domain";
    case J2ME_SEC_ERR_CERTPATH: return "certificate path";
    case J2ME_SEC_ERR_SIGNATURE: return "signature";
    case J2ME_SEC_ERR_PERMISSION: return "permission";
    case J2ME_SEC_ERR_NOCERT: return "no certificate";
    case J2ME_SEC_ERR_CERT_EXPIRED: return "certificate expired";
    case J2ME_SEC_ERR_CERT_CHAIN: return "certificate chain";
    case J2ME_SEC_ERR_CERT_ROOT: return "root certificate";
    case J2ME_SEC_ERR_PERMISSION_NOT_IDENTICAL: return "permissions differ";
    case J2ME_SEC_ERR_UNKNOWN_PERMISSION: return "unknown permission";
    default: return "?";
    }
}

// The interaction levels of a mask, in the words of the policy files.
QString levelWords(unsigned char mask)
{
    // The order of this table is the order of the output: a mask with ONE_SHOT and SESSION set
    // gives those two words joined by a bar. A mask with none of the four bits gives the word for
    // no.
    const struct {
        unsigned char bit;
        const char* word;
    } words[] = {{P::ONE_SHOT, P::oneshot}, {P::SESSION, P::session}, {P::BLANKET, P::blanket}, {P::ALLOW, P::allow}};
    QStringList out;
    for (const auto& w : words)
        if ((mask & w.bit) != 0)
            out << w.word;
    return out.isEmpty() ? QString(P::no) : out.join('|');
}

int verifySuite(const QStringList& args)
{
    if (args.isEmpty() || args.size() > 2)
        return 2;
    // A descriptor that does not parse is not verified, as an install would
    // not: the attributes after the refused line, the signature among them,
    // were never read, and what was read would pass for an unsigned suite.
    if (!args.value(1).isEmpty()) {
        J2ME_VEXU_SuiteProperties descriptor;
        const int parsed = descriptor.parse(args[1]);
        hostPrint(QString("descriptor: %1").arg(parsed));
        if (parsed != 0)
            return 1;
    }
    J2ME_VEXU_MidletSuite suite(args[0], args.value(1));
    // Kept in a named variable so that the pointer passed to check stays valid through verify()
    // and the getters. For the same reason suite is declared before check and so is destroyed
    // after it.
    const QByteArray jarPath = QFile::encodeName(args[0]);
    J2ME_SEC_Suite check(suite.getJadProps(), suite.getJarProps(), jarPath.constData());
    const int result = check.verify(0);
    hostPrint(QString("verify: %1 (%2)").arg(result).arg(codeName(result)));
    if (result != J2ME_SEC_SUCCESS)
        return 1;

    // One buffer serves all the texts, so each has to be printed before the next call overwrites
    // it.
    char text[J2ME_SEC_SUITE_TEXT_SIZE];
    check.getDomainName(text);
    hostPrint(QString("domain: %1").arg(QString::fromUtf8(text)));
    if (check.isSigned() != 0) {
        check.getDomainCAName(text);
        hostPrint(QString("domain root: %1").arg(QString::fromUtf8(text)));
        check.getSignerInfo(text);
        hostPrint(QString("signer: %1").arg(QString::fromUtf8(text)));
        // Starts as null because it is deleted below whether or not the call succeeded; deleting
        // null does nothing. The bytes are binary and are therefore printed as hex.
        J2ME_SEC_String* hash = nullptr;
        if (check.getRootKeyHash(hash) == 0 && hash != nullptr)
            hostPrint(QString("root key hash: %1")
                          .arg(QString::fromLatin1(
                              QByteArray(reinterpret_cast<const char*>(hash->data), hash->length).toHex())));
        delete hash;
    } else {
        hostPrint("signer: none (unsigned)");
    }

    // Both arrays are indexed by permission number, the same number that the group lists hold and
    // that selects the name.
    char perm[P::numPermission];
    char current[P::numPermission];
    check.getPerm(perm);
    check.getDefault(current);
    hostPrint("permissions (allowed; current):");
    bool any = false;
    for (int g = 0; g < P::numPermGroup; ++g) {
        // Each group is a list of permission numbers closed by 0, so 0 itself cannot be a member.
        for (const unsigned char* m = P::functionGroups[g]; *m != 0; ++m) {
            // Plain char may be signed, in which case a mask of 0x80 would be compared as -128;
            // the cast makes it 128.
            const auto allowed = static_cast<unsigned char>(perm[*m]);
            // Permissions that are never allowed are left out, and if nothing else remains the
            // list ends with "none".
            if (allowed == P::NEVER)
                continue;
            any = true;
            hostPrint(QString("    %1 / %2: %3; %4")
                          .arg(P::functionGroupNames[g], P::names[*m], levelWords(allowed),
                               levelWords(static_cast<unsigned char>(current[*m]))));
        }
    }
    if (!any)
        hostPrint("    none");
    return 0;
}

}  // namespace

VEXU_HOST_COMMAND("verify-suite", "JAR [JAD]",
                  "verification of a suite against the sandbox's device policy: the result, domain, signer and "
                  "permission levels",
                  verifySuite);
