/*
 * Builds the list of protection domains, either from the device policy file when its digest has
 * changed or from the sealed saved copy when it has not. init runs the sequence: paths, change
 * test, group tables, domains, root states. The change test leaves its digest in devDomainDigest
 * and devDigestDiffers, which ensureGroupTables and commitDevDomainDigest then use. On a change,
 * that digest is recorded only after the tables and the policy are saved, so a run that stops
 * earlier is repeated by the next init.
 */
#include "J2ME_SEC_DomainManager.h"

#include "J2ME_SEC_Base64.h"
#include "J2ME_SEC_RootCert.h"
#include "J2ME_SEC_PolicyFile.h"
#include "cmseccert.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kPolicyDirName = "/.policy";

// Copies `text` into a path buffer; false when it would not fit with its 0.
bool fillPath(char* buffer, const QByteArray& text)
{
    // The comparison keeps one byte for the 0: 255 bytes fit, 256 are refused.
    if (text.size() >= J2ME_SEC_POLICY_PATH_SIZE)
        return false;
    std::memcpy(buffer, text.constData(), static_cast<size_t>(text.size()));
    buffer[text.size()] = '\0';
    return true;
}

// Every stat failure counts as "not there", a directory that may not be searched included.
bool fileExists(const char* path)
{
    struct stat st {};
    return ::stat(path, &st) == 0;
}

}  // namespace

J2ME_SEC_DomainManager::J2ME_SEC_DomainManager()
    : domainList(nullptr),
      devDomainFile(nullptr),
      devDomainHCFile(nullptr),
      policyFile(nullptr),
      hmacFile(nullptr),
      permissionFile(nullptr),
      perhmacFile(nullptr)
{
}

J2ME_SEC_DomainManager::~J2ME_SEC_DomainManager()
{
    delete domainList;
    delete[] devDomainFile;
    delete[] devDomainHCFile;
    delete[] policyFile;
    delete[] hmacFile;
    delete[] permissionFile;
    delete[] perhmacFile;
}

int J2ME_SEC_DomainManager::setPaths()
{
    // Paired by index with paths[] below, so both must keep the same order.
    char** const buffers[] = {&devDomainFile, &devDomainHCFile, &policyFile,
                              &hmacFile,      &permissionFile,  &perhmacFile};
    // Buffers are allocated once and reused by later calls. Emptying them first means that an
    // early return leaves empty paths, which isDevDomainChanged refuses.
    for (char** buffer : buffers) {
        if (*buffer == nullptr) {
            *buffer = new char[J2ME_SEC_POLICY_PATH_SIZE];
        }
        (*buffer)[0] = '\0';
    }

    const char* policyDir = std::getenv("J2ME_POLICY_DIR");
    const char* securityDir = std::getenv("J2ME_SECURITY_DIR");
    if (policyDir == nullptr || securityDir == nullptr || *policyDir == '\0' || *securityDir == '\0')
        return J2ME_VEXU_ERR_FAILED;
    const QByteArray device = QByteArray(policyDir) + kPolicyDirName;
    const QByteArray own = QByteArray(securityDir) + kPolicyDirName;
    if (qstrlen(policyDir) >= J2ME_SEC_POLICY_PATH_SIZE || qstrlen(securityDir) >= J2ME_SEC_POLICY_PATH_SIZE)
        return J2ME_VEXU_ERR_FAILED;

    // Every path is checked before anything is created: a path cut short
    // would name some other file.
    const QByteArray paths[] = {device + "/_devdomain.txt",    own + "/._devdomainHC.txt",
                                own + "/._policy.txt",         own + "/._hmac.txt",
                                own + "/._permission.dat",     own + "/._perhmac.dat"};
    // The longest suffix under the security directory is 8 + 18 bytes ("/.policy" and
    // "/._devdomainHC.txt"): a J2ME_SECURITY_DIR of 229 bytes gives 255 and fits, one of 230 gives
    // 256 and fails.
    for (int i = 0; i < 6; ++i) {
        if (!fillPath(*buffers[i], paths[i])) {
            // Paths already copied are emptied too, so a failure never leaves some of the six set.
            for (char** buffer : buffers)
                (*buffer)[0] = '\0';
            return J2ME_VEXU_ERR_FAILED;
        }
    }

    if (::mkdir(own.constData(), 0770) == 0) {
        // The full mode whatever the mask, set on the directory just made.
        const int fd = ::open(own.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            ::fchmod(fd, 0770);
            ::close(fd);
        }
    } else {
        struct stat st {};
        // errno is tested first because stat may overwrite it. EEXIST is also what mkdir reports
        // for a plain file of that name, hence the S_ISDIR test. A directory that already exists
        // keeps its mode.
        if (errno != EEXIST || ::stat(own.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return J2ME_VEXU_ERR_FAILED;
    }
    return 0;
}

int J2ME_SEC_DomainManager::isDevDomainChanged()
{
    // Reset before anything can fail, so that after an error commitDevDomainDigest finds no digest
    // and refuses to record one.
    devDomainDigest.clear();
    devDigestDiffers = false;
    if (devDomainFile == nullptr || devDomainFile[0] == '\0')
        return J2ME_VEXU_ERR_FAILED;
    // Opened only to find out whether the file can be read; the digest below goes by its name.
    FILE* device = std::fopen(devDomainFile, "rb");
    if (device == nullptr)
        return J2ME_VEXU_ERR_FAILED;
    std::fclose(device);

    const QByteArray digest = J2ME_SEC_PlainDigest(devDomainFile);
    if (digest.isEmpty())
        return J2ME_VEXU_ERR_FAILED;
    // With no recorded digest there is nothing to compare, so the device file counts as changed.
    if (!fileExists(devDomainHCFile)) {
        devDomainDigest = digest;
        devDigestDiffers = true;
        return 1;
    }
    QByteArray recorded;
    if (J2ME_SEC_ReadDigestFile(devDomainHCFile, recorded) != 0)
        return J2ME_VEXU_ERR_FAILED;
    // Set only once the recorded digest has been read. If that read fails the member stays empty,
    // and ensureGroupTables does not take an empty digest as a match for the tables in memory.
    devDomainDigest = digest;
    if (recorded != digest) {
        devDigestDiffers = true;
        return 1;
    }
    // A missing policy asks for a rebuild although the digests agree. devDigestDiffers stays false
    // then, so the later commit returns 0 without writing.
    return fileExists(policyFile) ? 0 : 1;
}

int J2ME_SEC_DomainManager::commitDevDomainDigest()
{
    if (devDomainDigest.isEmpty())
        return J2ME_VEXU_ERR_FAILED;
    if (!devDigestDiffers)
        return 0;
    // Replaced whole so that a crash never leaves a short digest behind.
    if (J2ME_VEXU_ReplaceFile(QString::fromLocal8Bit(devDomainHCFile), devDomainDigest, QString(), VEXU_SECRET_MODE) != 0)
        return J2ME_VEXU_ERR_FAILED;
    devDigestDiffers = false;
    return 0;
}

int J2ME_SEC_DomainManager::init()
{
    if (setPaths() != 0)
        return J2ME_VEXU_ERR_FAILED;
    const int changed = isDevDomainChanged();
    if (changed < 0)
        return J2ME_VEXU_ERR_FAILED;
    // The group tables come first: the domains' permission sets are built
    // from them.
    if (ensureGroupTables(changed) != 0)
        return J2ME_VEXU_ERR_FAILED;

    if (changed == 1) {
        if (loadDevDomain() != 0)
            return J2ME_VEXU_ERR_FAILED;
        // savePolicy reports write trouble as 1, which is turned into -1 here because 1 from init
        // means that the saved policy failed its digest.
        if (savePolicy(0) != 0)
            return J2ME_VEXU_ERR_FAILED;
        setDomainStatus();
        // Only now are both copies rebuilt and sealed; until then every
        // manager keeps seeing the change and rebuilds again.
        return commitDevDomainDigest() == 0 ? 0 : J2ME_VEXU_ERR_FAILED;
    }

    // The digest is checked before the file is parsed, so a policy that does not match its seal
    // never becomes the domain list.
    if (verifyPolicy() != 0)
        return 1;
    delete domainList;
    domainList = new J2ME_SEC_Domain(policyFile, 2);
    if (domainList->status != 0)
        return J2ME_VEXU_ERR_FAILED;
    setDomainStatus();
    return 0;
}

int J2ME_SEC_DomainManager::loadDevDomain()
{
    auto* list = new J2ME_SEC_Domain(devDomainFile, 0);
    if (domainList == nullptr) {
        domainList = list;
    } else {
        J2ME_SEC_Domain* last = domainList;
        while (last->next != nullptr)
            last = last->next;
        // Linked in before its status is looked at, so a list that failed to load is still
        // reachable from domainList.
        last->next = list;
    }
    return domainList->status == 0 && list->status == 0 ? 0 : J2ME_VEXU_ERR_FAILED;
}

int J2ME_SEC_DomainManager::savePolicy(int mode)
{
    if (mode != 0 && mode != 1)
        return J2ME_VEXU_ERR_FAILED;
    // In mode 0 the stream belongs to `fresh`; in mode 1 it belongs to this method, which is why
    // only that branch calls fclose.
    FILE* f = nullptr;
    // Mode 0 writes a new file renamed over the policy at the end; mode 1
    // appends in place, and refuses a link at the policy's name.
    std::optional<J2ME_VEXU_NewFile> fresh;
    if (mode == 0) {
        fresh.emplace(J2ME_SEC_CreatePolicyFile(policyFile));
        f = fresh->stream();
    } else {
        const int fd = ::open(policyFile, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0660);
        f = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
        // A failed fdopen does not take over the descriptor, so it is closed by hand.
        if (f == nullptr && fd >= 0)
            ::close(fd);
    }
    if (f == nullptr)
        return 1;

    bool written = true;
    for (J2ME_SEC_Domain* d = domainList; d != nullptr; d = d->next) {
        const int result = d->writeRecord(f);
        // Result 1 gives up the whole save. Any other non-zero result drops that domain alone, and
        // the remaining ones are still written and sealed.
        if (result == 1) {
            written = false;
            break;
        }
        if (result != 0) {
            SEC_LOG(VEXU_LOG_ERROR, "Fail to save domain %s (%d), skipped!\n",
                    d->name != nullptr && d->name->data != nullptr
                        ? reinterpret_cast<const char*>(d->name->data) : "", result);
        }
    }
    if (fresh) {
        // After a failed write commit is not called, so the new file does not replace the policy.
        written = written && fresh->commit() == 0;
    } else {
        // Each call stands left of && so that it runs even after an earlier failure; otherwise the
        // stream could stay open. The flush comes before fsync, which only covers data already
        // handed to the kernel.
        written = (std::fflush(f) == 0) && written;
        written = (::fsync(::fileno(f)) == 0) && written;
        written = (std::fclose(f) == 0) && written;
    }
    if (!written) {
        // A policy cut short must not be sealed: the next init sees the
        // change again and rebuilds it.
        SEC_LOG(VEXU_LOG_ERROR, "Error occurs when writing %s!\n", policyFile);
        return 1;
    }
    // The digest is read back from the file by name, so it must follow the commit or close. In
    // mode 1 it covers the old records as well as the appended ones.
    return saveHmac() == 0 ? 0 : 1;
}

int J2ME_SEC_DomainManager::saveHmac()
{
    const QByteArray digest = J2ME_SEC_PolicyDigest(policyFile);
    // An empty digest means that the policy could not be digested, and it must not be stored as a
    // seal.
    if (digest.isEmpty())
        return 1;
    return J2ME_SEC_WriteDigestFile(hmacFile, digest) == 0 ? 0 : 1;
}

// A policy that cannot be digested, a seal that cannot be read and a mismatch all give 1, so
// callers cannot tell them apart.
int J2ME_SEC_DomainManager::verifyPolicy()
{
    const QByteArray digest = J2ME_SEC_PolicyDigest(policyFile);
    if (digest.isEmpty())
        return 1;
    QByteArray stored;
    if (J2ME_SEC_ReadDigestFile(hmacFile, stored) != 0)
        return 1;
    return stored == digest ? 0 : 1;
}

// init ignores the result: without the phone's list no status is set here, and init still
// succeeds.
int J2ME_SEC_DomainManager::setDomainStatus()
{
    CM_SEC_ROOT_CERT_LIST_T* phone = nullptr;
    if (CM_SEC_GetRootCertsFromPhone(&phone, 0) != 0 || phone == nullptr) {
        SEC_LOG(VEXU_LOG_ERROR, "error, CM_SEC_GetRootCertsFromPhone() failed, exit! \n\n");
        CM_SEC_FreeRootCertList(phone);
        return J2ME_VEXU_ERR_FAILED;
    }
    // An empty or missing SIM list only means that no SIM root matches.
    CM_SEC_ROOT_CERT_LIST_T* sim = nullptr;
    CM_SEC_GetRootCertsFromSIM(&sim);

    for (J2ME_SEC_Domain* d = domainList; d != nullptr; d = d->next) {
        if (d->rootCert == nullptr)
            continue;
        if (d->type != J2ME_SEC_DOMAIN_TRUSTED_PHONE && d->type != J2ME_SEC_DOMAIN_TRUSTED_SIM)
            continue;
        J2ME_SEC_Base64 text(*d->rootCert);
        // Matching compares encoded text byte for byte, so a root in mode 0 is encoded first.
        if (text.mode == 0)
            text.encode();
        int status = 1;
        const bool fromPhone = d->type == J2ME_SEC_DOMAIN_TRUSTED_PHONE;
        if (findMatchedCert(&text, fromPhone ? phone : sim, status) == 0) {
            // Set only on a match; a domain whose root is not found keeps the status it had.
            d->setStatus(status);
        } else if (fromPhone) {
            SEC_LOG(VEXU_LOG_ERROR, "error!can not find match cert from phone.\n");
        } else {
            SEC_LOG(VEXU_LOG_ERROR, " error! can not find matched cert from card\n");
        }
    }
    // Freed only after the loop, since each search walks these lists; the domains receive just a
    // number from them.
    CM_SEC_FreeRootCertList(phone);
    CM_SEC_FreeRootCertList(sim);
    return 0;
}

int J2ME_SEC_DomainManager::findMatchedCert(J2ME_SEC_Base64* rootText, CM_SEC_ROOT_CERT_LIST_T* list,
                                            int& status)
{
    // A length of 0 must be refused: memcmp over no bytes reports equality, so an empty entry
    // would match.
    if (rootText == nullptr || rootText->data == nullptr || rootText->length <= 0)
        return J2ME_VEXU_ERR_FAILED;
    const size_t rootLength = static_cast<size_t>(rootText->length);
    for (CM_SEC_ROOT_CERT_LIST_T* node = list; node != nullptr; node = node->next) {
        const CM_SEC_ROOT_CERT_T* entry = node->entry;
        if (entry == nullptr || (entry->kind != 2 && entry->kind != 3))
            continue;
        // The whole entry must be the root: a phone root that merely begins
        // with the domain's root text is another certificate.
        if (entry->cert == nullptr || entry->length < 0 || static_cast<size_t>(entry->length) != rootLength)
            continue;
        if (std::memcmp(entry->cert, rootText->data, rootLength) == 0) {
            // The platform's flag is turned round: disabled == 1 gives status 0, any other value
            // gives 1. The first match ends the search, so a later duplicate with another flag has
            // no effect.
            status = entry->disabled == 1 ? 0 : 1;
            return 0;
        }
    }
    return J2ME_VEXU_ERR_FAILED;
}
