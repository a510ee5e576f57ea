#include "J2ME_SEC_RootCheck.h"

#include "J2ME_SEC_Domain.h"
#include "J2ME_SEC_DomainManager.h"
#include "J2ME_SEC_PolicyFile.h"
#include "J2ME_SEC_RootCert.h"
#include "J2ME_SEC_SecureFile.h"
#include "J2ME_SEC_String.h"
#include "platform/J2ME_VEXU_Log.h"
#include "store/J2ME_VEXU_RegistryQueries.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr int kMaxRhBytes = 128;

void copyName(const char* name, char* out)
{
    std::memcpy(out, name, std::strlen(name) + 1);
}

// The deciphered .rh of a suite: 0 with at least the hash's 20 bytes, or -2.
int readRootHash(const QString& javaHome, const QString& secureFileId, QByteArray& hash)
{
    QByteArray data;
    if (J2ME_SEC_ReadSmallFile(J2ME_VEXU_GetSecureFilePath(javaHome, secureFileId, ".rh").constData(), kMaxRhBytes,
                               data) != 0)
        return J2ME_VEXU_ERR_IO;
    QByteArray key, plain;
    if (J2ME_VEXU_GetSecureFileKey(secureFileId, key) != 0 || J2ME_VEXU_DecryptBuffer(key, data, plain) < 0)
        return J2ME_VEXU_ERR_IO;
    // A record too short for the hash is as damaged as one that fails its checksum.
    if (plain.size() < J2ME_VEXU_RH_RECORD_SIZE)
        return J2ME_VEXU_ERR_IO;
    hash = plain.left(J2ME_VEXU_RH_RECORD_SIZE);
    return 0;
}

bool hashEquals(J2ME_SEC_Domain* domain, const QByteArray& hash, bool& hasHash)
{
    J2ME_SEC_String* keyHash = nullptr;
    hasHash = domain->getKeyHash(keyHash) == 0 && keyHash != nullptr;
    const bool equal = hasHash && keyHash->data != nullptr && keyHash->length == hash.size() &&
                       std::memcmp(keyHash->data, hash.constData(), static_cast<size_t>(hash.size())) == 0;
    delete keyHash;
    return equal;
}

// The walk over the phone's domains for a stored hash.
int checkDomains(const QByteArray& hash, char* domainName)
{
    J2ME_SEC_DomainManager manager;
    if (manager.init() != 0)
        return J2ME_VEXU_ROOT_NOT_FOUND;
    J2ME_SEC_Domain* match = nullptr;
    for (J2ME_SEC_Domain* d = manager.domainList; d != nullptr; d = d->next) {
        bool hasHash = false;
        if (hashEquals(d, hash, hasHash)) {
            match = d;
            break;
        }
        // The domains after Untrusted do not count.
        if (!hasHash)
            return J2ME_VEXU_ROOT_NOT_FOUND;
    }
    if (match == nullptr)
        return J2ME_VEXU_ROOT_NOT_FOUND;
    if (match->getStatus() == 0)
        return J2ME_VEXU_ROOT_DISABLED;
    J2ME_SEC_RootCert* root = nullptr;
    if (match->getRootCert(root) != 0 || root == nullptr) {
        delete root;
        return J2ME_VEXU_ROOT_NOT_FOUND;
    }
    const int valid = root->isValid(0);
    delete root;
    if (valid != 0)
        return J2ME_VEXU_ROOT_EXPIRED;
    const int type = match->getType();
    const char* name = type >= 0 && type < J2ME_SEC_DOMAIN_TYPE_COUNT ? J2ME_SEC_Domain::typeNames[type] : nullptr;
    if (name == nullptr)
        return J2ME_VEXU_ROOT_NOT_FOUND;
    copyName(name, domainName);
    SEC_LOG(VEXU_LOG_DBG, "sDomain=%s\n", domainName);
    return 0;
}

}  // namespace

int J2ME_VEXU_CheckRootCert2(const unsigned short* secureFileId, unsigned int length, char* domainName)
{
    if (secureFileId == nullptr || domainName == nullptr || length > 0x7fffffffu) {
        SEC_LOG(VEXU_LOG_CRITICAL, "return error, qSuiteID=%s\n", "");
        return J2ME_VEXU_ERR_NOT_FOUND;
    }
    const QString id = QString::fromUtf16(reinterpret_cast<const char16_t*>(secureFileId),
                                          static_cast<qsizetype>(length));
    const int suiteId = J2ME_VEXU_GetSuiteIDByBrintossID(id);
    if (suiteId < 1) {
        SEC_LOG(VEXU_LOG_CRITICAL, "return error, qSuiteID=%s\n", id.toUtf8().constData());
        return J2ME_VEXU_ERR_NOT_FOUND;
    }
    bool trusted = false;
    if (J2ME_VEXU_IsTrusted(suiteId, trusted) != 0) {
        SEC_LOG(VEXU_LOG_CRITICAL, "J2ME_VEXU_IsTrusted() failed\n");
        return J2ME_VEXU_ERR_NOT_FOUND;
    }
    if (!trusted) {
        copyName(J2ME_SEC_Domain::typeNames[J2ME_SEC_DOMAIN_UNTRUSTED], domainName);
        SEC_LOG(VEXU_LOG_DBG, "sDomain=%s\n", domainName);
        return 0;
    }
    QString javaHome, secureId;
    if (J2ME_VEXU_GetBrintossSuiteId(suiteId, javaHome, secureId) != 0) {
        SEC_LOG(VEXU_LOG_CRITICAL, "J2ME_VEXU_GetBrintosSuiteId() failed\n");
        return J2ME_VEXU_ERR_NOT_FOUND;
    }
    QByteArray hash;
    if (readRootHash(javaHome, secureId, hash) != 0)
        return J2ME_VEXU_ERR_IO;
    return checkDomains(hash, domainName);
}

int J2ME_VEXU_CheckRootCert(int suiteId)
{
    QString javaHome, secureFileId;
    const int found = J2ME_VEXU_GetBrintossSuiteId(suiteId, javaHome, secureFileId);
    if (found != 0)
        return found;
    const qsizetype n = secureFileId.size();
    auto* units = new (std::nothrow) unsigned short[static_cast<size_t>(n) + 1];
    if (units == nullptr) {
        SEC_LOG(VEXU_LOG_CRITICAL, "out of memory\n");
        return J2ME_VEXU_ERR_NOT_FOUND;
    }
    for (qsizetype i = 0; i < n; ++i)
        units[i] = secureFileId.at(i).unicode();
    units[n] = 0;
    char name[40] = {};
    const int result = J2ME_VEXU_CheckRootCert2(units, static_cast<unsigned int>(n), name);
    delete[] units;
    return result;
}
