/*
 * Decides whether a suite is accepted and which permission levels it gets. verify first lets
 * authenticate find out whether the JAD carries a signature and agrees with the manifest. An
 * unsigned suite then gets the levels of the untrusted domain, while a signed one passes through
 * initiate, verifyCertificate, verifySignature and setDomainPermissions. These steps hand their
 * results on in members: the selector, signature and path first, then the domain and signer, at
 * last the permissions. The getters report what the steps left, and verifyJAD checks a descriptor
 * without its JAR.
 */
#include "J2ME_SEC_Suite.h"

#include "J2ME_SEC_Base64.h"
#include "J2ME_SEC_CertPath.h"
#include "J2ME_SEC_Certificate.h"
#include "J2ME_SEC_Domain.h"
#include "J2ME_SEC_DomainManager.h"
#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_Signature.h"
#include "J2ME_SEC_String.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "suite/J2ME_VEXU_JarReader.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>
#include <new>

namespace {

using P = J2ME_SEC_Permission;

// Descriptor text holds one byte per character.
QByteArray bytesOf(const QString& text)
{
    return text.toLatin1();
}

// Copies at most 255 bytes and a terminating 0.
void copyText(char* out, const QByteArray& text)
{
    // `out` must have room for J2ME_SEC_SUITE_TEXT_SIZE bytes; longer text is cut without an
    // error.
    const int n = qMin(static_cast<int>(text.size()), J2ME_SEC_SUITE_TEXT_SIZE - 1);
    std::memcpy(out, text.constData(), static_cast<size_t>(n));
    out[n] = '\0';
}

// The value of a certificate entry "<n>-<m>: <value>": after the first
// blank, further blanks skipped.
QByteArray certificateValue(const QByteArray& entry)
{
    // "1-1:  MIIC" gives "MIIC". An entry without a blank, or with nothing but blanks after the
    // first, gives an empty value.
    int at = entry.indexOf(' ');
    if (at < 0)
        return QByteArray();
    while (at < entry.size() && entry[at] == ' ')
        ++at;
    return entry.mid(at);
}

bool hasFirstCertificate(const J2ME_VEXU_SuiteProperties* jad)
{
    // Looks only at the first entry; the later ones are read by buildCertPath.
    return jad->certificateCount != 0 && !jad->certificateList.isEmpty()
           && !certificateValue(bytesOf(jad->certificateList.first())).isEmpty();
}

// Attributes of the manifest's map that the agreement check leaves alone.
bool notCompared(const QString& key)
{
    return key.startsWith(QLatin1String("MIDlet-Certificate-")) || key.startsWith(QLatin1String("MIDlet-Push-"))
           || key.startsWith(QLatin1String("Qel-"));
}

bool differ(const QString& a, const QString& b)
{
    // An attribute that only one side names is no conflict: "" against "x" passes, "x" against "y"
    // does not.
    return !a.isEmpty() && !b.isEmpty() && a != b;
}

bool differ(int a, int b)
{
    // Here 0 stands for a missing number: 0 against 5 passes, 3 against 5 does not.
    return a != 0 && b != 0 && a != b;
}

// A permission list of the JAD that the signed manifest does not name as it
// stands: the JAD's lines are not signed, so a list only the JAD names would
// grant permissions that nobody signed.
bool permissionsDiffer(const QString& jad, const QString& manifest)
{
    // Works one way and on the plain text: a list that only the manifest names passes, but the
    // same names in another order or with other blanks count as different.
    return !jad.isEmpty() && jad != manifest;
}

}  // namespace

// The property records and the path are kept as pointers, not copied, so they must outlive this
// object.
J2ME_SEC_Suite::J2ME_SEC_Suite(J2ME_VEXU_SuiteProperties* jad, J2ME_VEXU_SuiteProperties* jar, const char* path)
    : jadProps(jad), jarProps(jar), jarPath(path), _isSigned(0)
{
}

// Here, where the parts' types are complete.
J2ME_SEC_Suite::~J2ME_SEC_Suite() = default;

// Gives 0 or the code of the first step that failed. The time object is not used by name again; it
// has to stay a local of this function so that it spans every step below.
int J2ME_SEC_Suite::verify(int skipTime)
{
    // The domains' root checks and the path's checks share one time.
    J2ME_SEC_VerificationTime oneTime;
    int res = authenticate();
    SEC_LOG(VEXU_LOG_DBG, "verify: : authenticate end, res = %d \n", res);
    if (res != 0)
        return res;
    // authenticate has just set this flag. An unsigned suite leaves here with its JAD and manifest
    // uncompared and no certificate read.
    if (_isSigned == 0) {
        res = setUntrustedPermissions();
        SEC_LOG(VEXU_LOG_DBG, "verify: : setUntrustedPermissions end, res = %d \n", res);
        return res;
    }
    // The order matters: verifySignature needs the signer and setDomainPermissions the domain that
    // verifyCertificate finds, and the domain's levels are given only after the signature has
    // matched. The || chain stops at the first failure and leaves its code in `res`.
    if ((res = initiate()) != 0 || (res = verifyCertificate(skipTime)) != 0 || (res = verifySignature()) != 0
        || (res = setDomainPermissions()) != 0) {
        SEC_LOG(VEXU_LOG_DBG, "verify: : signed suite refused, res = %d \n", res);
        return res;
    }
    return J2ME_SEC_SUCCESS;
}

int J2ME_SEC_Suite::authenticate()
{
    if (jarProps == nullptr || jarPath == nullptr || *jarPath == '\0')
        return J2ME_VEXU_ERR_FAILED;
    // The signature counts only from the JAD: a manifest cannot sign itself.
    if (jadProps == nullptr || jadProps->jarRsaSha1.isEmpty()) {
        _isSigned = 0;
        return J2ME_SEC_SUCCESS;
    }
    // From here on a failure refuses the suite: verify returns the error and does not fall back to
    // the untrusted levels.
    _isSigned = 1;
    if (!hasFirstCertificate(jadProps)) {
        SEC_LOG(VEXU_LOG_DBG, "authenticate : return J2ME_SEC_ERR_NOCERT; \n");
        return J2ME_SEC_ERR_NOCERT;
    }
    // A manifest too large to read comes as an empty record, against which
    // the JAD's attributes (its permissions among them) would all pass.
    if (J2ME_VEXU_JarReader(jarPath).manifestTooLarge() == 1) {
        SEC_LOG(VEXU_LOG_DBG, "authenticate : manifest too large, return J2ME_SEC_ERR_ATTR_MISMATCH; \n");
        return J2ME_SEC_ERR_ATTR_MISMATCH;
    }
    return checkSuiteAttr();
}

int J2ME_SEC_Suite::checkSuiteAttr()
{
    if (jadProps == nullptr || jarProps == nullptr)
        return J2ME_SEC_SUCCESS;
    const J2ME_VEXU_SuiteProperties& jad = *jadProps;
    const J2ME_VEXU_SuiteProperties& jar = *jarProps;
    // Compared first and by the stricter rule, so a permission conflict is reported with its own
    // code even when other attributes differ as well.
    if (permissionsDiffer(jad.permissions, jar.permissions)
        || permissionsDiffer(jad.permissionsOpt, jar.permissionsOpt)) {
        SEC_LOG(VEXU_LOG_DBG, "checkSuiteAttr : return J2ME_SEC_ERR_PERMISSION_NOT_IDENTICAL; \n");
        return J2ME_SEC_ERR_PERMISSION_NOT_IDENTICAL;
    }
    const bool mismatch = differ(jad.microEditionProfile, jar.microEditionProfile)
                          || differ(jad.microEditionConfiguration, jar.microEditionConfiguration)
                          || differ(jad.midletDescription, jar.midletDescription)
                          || differ(jad.midletIcon, jar.midletIcon) || differ(jad.midletInfoUrl, jar.midletInfoUrl)
                          || differ(jad.dataSize, jar.dataSize) || differ(jad.installNotify, jar.installNotify)
                          || differ(jad.deleteNotify, jar.deleteNotify)
                          || differ(jad.deleteConfirm, jar.deleteConfirm);
    if (mismatch) {
        SEC_LOG(VEXU_LOG_DBG, "checkSuiteAttr : return J2ME_SEC_ERR_ATTR_MISMATCH; \n");
        return J2ME_SEC_ERR_ATTR_MISMATCH;
    }
    // MIDlet-<n> as far as both sides go; a different count is not checked here.
    for (int n = 0; n < jad.midletList.size() && n < jar.midletList.size(); ++n) {
        // Unlike `differ`, this takes empty fields at their word: an icon that only one side gives
        // is a mismatch. Index n holds MIDlet-<n + 1>.
        const J2ME_VEXU_MidletInfo& a = jad.midletList[n];
        const J2ME_VEXU_MidletInfo& b = jar.midletList[n];
        if (a.name != b.name || a.icon != b.icon || a.className != b.className) {
            SEC_LOG(VEXU_LOG_DBG, "checkSuiteAttr : MIDlet-%d differs\n", n + 1);
            return J2ME_SEC_ERR_ATTR_MISMATCH;
        }
    }
    for (auto it = jad.otherAttributes.cbegin(); it != jad.otherAttributes.cend(); ++it) {
        if (notCompared(it.key()))
            continue;
        // An attribute that the manifest lacks passes; one that both sides name must have the same
        // value, even if one of them is empty.
        const auto other = jar.otherAttributes.constFind(it.key());
        if (other != jar.otherAttributes.cend() && other.value() != it.value()) {
            SEC_LOG(VEXU_LOG_DBG, "checkSuiteAttr : %s differs\n", bytesOf(it.key()).constData());
            return J2ME_SEC_ERR_ATTR_MISMATCH;
        }
    }
    return J2ME_SEC_SUCCESS;
}

// Prepares what the later steps check: the signature, still as text, then the selector, then the
// certificate path. Nothing is verified yet.
int J2ME_SEC_Suite::initiate()
{
    if (jadProps == nullptr || jarProps == nullptr)
        return J2ME_VEXU_ERR_FAILED;
    const QByteArray text = jadProps->jarRsaSha1.toUtf8();
    std::unique_ptr<J2ME_SEC_Signature> made(new (std::nothrow) J2ME_SEC_Signature(
        text.constData(), static_cast<int>(text.size()), J2ME_SEC_Base64::TEXT, J2ME_SEC_Signature::ALG_RSA_SHA1));
    if (made == nullptr)
        return J2ME_SEC_ERR_SIGNATURE;
    signature = std::move(made);

    // The manifest's lists win; the JAD's stand in for a list it lacks (which
    // checkSuiteAttr allows only when the JAD names none either).
    const QString& required = !jarProps->permissions.isEmpty() ? jarProps->permissions : jadProps->permissions;
    const QString& optional = !jarProps->permissionsOpt.isEmpty() ? jarProps->permissionsOpt
                                                                    : jadProps->permissionsOpt;
    // An unknown required permission ends the work here, before any certificate is read.
    const int res = genPermSelector(required, optional);
    if (res != 0)
        return res;
    return buildCertPath();
}

// Reads the JAD's certificate entries in list order into a new path. The result is 0 in every
// case; a missing or incomplete path shows only in verifyCertificate.
int J2ME_SEC_Suite::buildCertPath()
{
    // Out of memory leaves no path, which the certificate check reports.
    certPath.reset(new (std::nothrow) J2ME_SEC_CertPath(0));
    if (certPath == nullptr || jadProps == nullptr)
        return 0;
    for (const QString& entry : jadProps->certificateList) {
        const QByteArray bytes = bytesOf(entry);
        int n = 0;
        int m = 0;
        // Both numbers count from 1 in the entry and from 0 in the certificate, so "1-2: ..."
        // becomes 0 and 1. The first entry without two such numbers ends the loop, and the
        // certificates before it stay in the path.
        if (std::sscanf(bytes.constData(), "%d-%d: ", &n, &m) != 2 || n - 1 < 0 || m - 1 < 0)
            break;
        const QByteArray value = certificateValue(bytes);
        J2ME_SEC_Certificate cert(value.constData(), static_cast<int>(value.size()), J2ME_SEC_Base64::TEXT, n - 1,
                                  m - 1);
        certPath->insert(&cert);
    }
    return 0;
}

// Builds the selector anew, one byte for each permission index: 0 not asked for, 1 required, 2
// optional. With "a,b" required and "b" optional, a gets 1 and b gets 2, because the second pass
// overwrites the first.
int J2ME_SEC_Suite::genPermSelector(const QString& required, const QString& optional)
{
    std::unique_ptr<char[]> made(new (std::nothrow) char[P::numPermission]);
    if (made == nullptr)
        return 1;
    std::memset(made.get(), 0, P::numPermission);
    selector = std::move(made);
    // Any result but 0 refuses the suite here, be it a count of unknown names or the failure code.
    if (parsePermissionList(required, 1) != 0) {
        SEC_LOG(VEXU_LOG_DBG, " genPermSelector : return J2ME_SEC_ERR_UNKNOWN_PERMISSION; \n");
        return J2ME_SEC_ERR_UNKNOWN_PERMISSION;
    }
    // A permission in both lists counts as optional; unknown optional names
    // are only passed over.
    if (parsePermissionList(optional, 2) < 0) {
        SEC_LOG(VEXU_LOG_DBG, " genPermSelector : return J2ME_SEC_ERR_PERMISSION; \n");
        return J2ME_SEC_ERR_PERMISSION;
    }
    return J2ME_SEC_SUCCESS;
}

// Marks the named permissions in the selector and gives the number of unknown names, or a negative
// code when there is no selector. The callers judge that number differently for required and
// optional names.
int J2ME_SEC_Suite::parsePermissionList(const QString& list, char mark)
{
    if (list.isEmpty())
        return 0;
    if (selector == nullptr)
        return J2ME_VEXU_ERR_FAILED;
    QByteArray text = bytesOf(list);
    // With the blanks gone, "a, b ,,c" splits into a, b, an empty item and c; the empty one is
    // passed over. Names must then match exactly, upper and lower case included.
    text.replace(' ', QByteArray()).replace('\t', QByteArray());
    int unknown = 0;
    for (const QByteArray& item : text.split(',')) {
        if (item.isEmpty())
            continue;
        int found = -1;
        for (int i = 0; i < P::numPermission && found < 0; ++i) {
            if (item == P::names[i])
                found = i;
        }
        if (found < 0)
            ++unknown;
        else
            selector[found] = mark;
    }
    return unknown;
}

// Finds the domain and signer the certificates lead to and turns the path's result into one of the
// suite's codes.
int J2ME_SEC_Suite::verifyCertificate(int skipTime)
{
    // Made once and kept for later calls. It is stored only after init has succeeded, so a failed
    // start is tried again next time.
    if (dm == nullptr) {
        std::unique_ptr<J2ME_SEC_DomainManager> made(new (std::nothrow) J2ME_SEC_DomainManager());
        if (made == nullptr || made->init() != 0) {
            SEC_LOG(VEXU_LOG_DBG, "verifyCertificate : return J2ME_SEC_ERR_DOMAIN; \n");
            return J2ME_SEC_ERR_DOMAIN;
        }
        dm = std::move(made);
    }
    if (certPath == nullptr)
        return J2ME_SEC_ERR_CERTPATH;
    // The path check replaces (and frees) the domain and signer it is given.
    J2ME_SEC_Domain* foundDomain = domain.release();
    // Ownership is given up before the call and taken back right after it, whatever the result. No
    // return may come between, or the objects would leak; without the release, the smart pointers
    // would later free objects that the path check had already freed.
    J2ME_SEC_Certificate* foundSigner = signer.release();
    const int res = certPath->GetTrustCert(dm->domainList, foundDomain, foundSigner, skipTime);
    domain.reset(foundDomain);
    signer.reset(foundSigner);
    SEC_LOG(VEXU_LOG_DBG, "verifyCertificate : GetTrustCert res = %d \n", res);
    switch (res) {
    case J2ME_SEC_CERTPATH_SUCCESS:
        return J2ME_SEC_SUCCESS;
    case J2ME_SEC_CERTPATH_ERR_EXPIRED:
        return J2ME_SEC_ERR_CERT_EXPIRED;
    case J2ME_SEC_CERTPATH_ERR_ROOT:
        return J2ME_SEC_ERR_CERT_ROOT;
    case J2ME_SEC_CERTPATH_ERR_CHAIN:
        return J2ME_SEC_ERR_CERT_CHAIN;
    // Takes in the remaining path results, so a caller sees one general path error for them.
    default:
        return J2ME_SEC_ERR_CERTPATH;
    }
}

int J2ME_SEC_Suite::verifySignature()
{
    if (signature == nullptr || signer == nullptr)
        return J2ME_SEC_ERR_SIGNATURE;
    // The signature gets a copy of its own, so `signer` stays here for getSignerInfo.
    signature->setSigner(signer.get());
    const int res = signature->verifyFile(jarPath);
    // The different SIG_* reasons become one code for the caller; which one it was shows only in
    // the log.
    if (res != 0) {
        SEC_LOG(VEXU_LOG_DBG, "verifySignature : verifyFile res = %d \n", res);
        return J2ME_SEC_ERR_SIGNATURE;
    }
    return J2ME_SEC_SUCCESS;
}

int J2ME_SEC_Suite::setDomainPermissions()
{
    // The selector comes from initiate and the domain from verifyCertificate, so a call before
    // these steps ends with an error.
    if (selector == nullptr || domain == nullptr || domain->permission == nullptr)
        return J2ME_SEC_ERR_PERMISSION;
    std::unique_ptr<J2ME_SEC_Permission> made(new (std::nothrow) J2ME_SEC_Permission(*domain->permission,
                                                                                      selector.get()));
    if (made == nullptr)
        return J2ME_SEC_ERR_PERMISSION;
    perm = std::move(made);
    // The constructor has no return value, so a failure in joining the domain's levels with the
    // selector is read from `status`.
    if (perm->status != 0) {
        SEC_LOG(VEXU_LOG_DBG, "setDomainPermissions : return J2ME_SEC_ERR_PERMISSION; \n");
        return J2ME_SEC_ERR_PERMISSION;
    }
    return J2ME_SEC_SUCCESS;
}

int J2ME_SEC_Suite::setUntrustedPermissions()
{
    std::unique_ptr<J2ME_SEC_Permission> made(new (std::nothrow) J2ME_SEC_Permission());
    if (made == nullptr || made->record == nullptr)
        return J2ME_SEC_ERR_PERMISSION;
    perm = std::move(made);
    // Covers three tables of numPermission bytes in one go, so that a permission no group names
    // stays at NEVER.
    std::memset(perm->record, P::NEVER, 3 * P::numPermission);

    // A manager of its own, used without init: only the table of group levels is asked of it, and
    // `dm` stays as it was.
    J2ME_SEC_DomainManager manager;
    char table[P::numPermGroup][2];
    if (manager.getDomainPermissions(table, J2ME_SEC_DOMAIN_UNTRUSTED) != 0) {
        SEC_LOG(VEXU_LOG_DBG, "setUntrustedPermissions : return J2ME_SEC_ERR_DOMAIN; \n");
        return J2ME_SEC_ERR_DOMAIN;
    }
    // Every grouped permission, requested or not: an unsigned suite asks the
    // user at run time within its group's levels.
    for (int g = 0; g < P::numPermGroup; ++g) {
        // A group is a list of permission indexes ended by 0, so index 0 cannot be a member and
        // keeps NEVER.
        for (const unsigned char* member = P::functionGroups[g]; *member != 0; ++member) {
            // Column 0 of the table goes into `record`; column 1 is both the default and the level
            // the suite starts with.
            perm->record[*member] = static_cast<unsigned char>(table[g][0]);
            perm->dflt[*member] = static_cast<unsigned char>(table[g][1]);
            perm->curr[*member] = static_cast<unsigned char>(table[g][1]);
        }
    }
    return J2ME_SEC_SUCCESS;
}

// Checks what the descriptor alone can show: an unknown required permission, or a signature
// without a first certificate. It replaces the selector, which a later initiate builds again from
// the manifest, and leaves _isSigned alone.
int J2ME_SEC_Suite::verifyJAD()
{
    if (jadProps == nullptr)
        return J2ME_VEXU_ERR_FAILED;
    const int res = genPermSelector(jadProps->permissions, jadProps->permissionsOpt);
    if (res != 0)
        return res;
    if (!jadProps->jarRsaSha1.isEmpty() && !hasFirstCertificate(jadProps))
        return J2ME_SEC_ERR_NOCERT;
    return J2ME_SEC_SUCCESS;
}

// Writes the subject, ";SN=" and the serial number. Without a signer the text is empty and the
// result still 0.
int J2ME_SEC_Suite::getSignerInfo(char* out)
{
    if (signer == nullptr) {
        out[0] = '\0';
        return 0;
    }
    QByteArray text = signer->getSubjectSummary();
    J2ME_SEC_String* serial = nullptr;
    signer->getSerialNumber(serial);
    text += ";SN=";
    // A serial that is still null adds nothing, so the text then ends in ";SN=". copyText may cut
    // the serial off when the subject is long.
    text += J2ME_SEC_StringBytes(serial);
    delete serial;
    copyText(out, text);
    return 0;
}

// Without a domain the suite counts as untrusted and gets that name with result 0. A domain type
// outside the table gives an empty text and J2ME_SEC_ERR_DOMAIN; the range test must come before
// typeNames is indexed.
int J2ME_SEC_Suite::getDomainName(char* out)
{
    QByteArray name = J2ME_SEC_Domain::typeNames[J2ME_SEC_DOMAIN_UNTRUSTED];
    if (domain != nullptr)
        name = domain->type >= 0 && domain->type < J2ME_SEC_DOMAIN_TYPE_COUNT
                   ? QByteArray(J2ME_SEC_Domain::typeNames[domain->type])
                   : QByteArray();
    copyText(out, name);
    return name.isEmpty() ? J2ME_SEC_ERR_DOMAIN : 0;
}

// A missing domain gives an empty text with result 0, while getRootKeyHash treats the same case as
// an error.
int J2ME_SEC_Suite::getDomainCAName(char* out)
{
    copyText(out, domain != nullptr ? J2ME_SEC_StringBytes(domain->name) : QByteArray());
    return 0;
}

// There is nothing to report until a permission step of verify has stored `perm`; `out` is not
// written in that case.
int J2ME_SEC_Suite::getPerm(char* out)
{
    if (perm == nullptr || perm->record == nullptr)
        return J2ME_SEC_ERR_PERMISSION;
    return perm->getPerm(out);
}

int J2ME_SEC_Suite::getDefault(char* out)
{
    if (perm == nullptr || perm->record == nullptr)
        return J2ME_SEC_ERR_PERMISSION;
    return perm->getDefault(out);
}

// Without a domain `out` keeps the object it held, which stays the caller's to delete.
int J2ME_SEC_Suite::getRootKeyHash(J2ME_SEC_String*& out)
{
    if (domain == nullptr || domain->getKeyHash(out) != 0)
        return J2ME_SEC_ERR_DOMAIN;
    return 0;
}
