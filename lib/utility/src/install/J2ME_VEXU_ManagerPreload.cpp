// The preload of one factory suite into <javaHome>/SystemApps: no dialog, the
// JAR and JAD left where the firmware keeps them, every file synced.
#include "install/J2ME_VEXU_Manager.h"

#include "J2ME_SEC_String.h"
#include "J2ME_SEC_Suite.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Process.h"
#include "platform/J2ME_VEXU_Results.h"
#include "store/J2ME_VEXU_SuiteIndex.h"
#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Each byte becomes one Latin-1 character up to the first zero byte, so the buffer must be
// zero-terminated.
QString textOf(const char* buffer)
{
    return QString::fromLatin1(buffer);
}

}  // namespace

// Returns 0 or a result code. The output parameters are written only once the registry write has
// succeeded, so an earlier return leaves the caller's values as they were.
int J2ME_VEXU_Manager::preload(int& suiteIdOut, int& size, QString& name, QString& directory, QString& icon)
{
    J2ME_VEXU_MidletSuite suite(jarPath, jadPath);
    J2ME_VEXU_SuiteProperties* jad = suite.getJadProps();
    J2ME_VEXU_SuiteProperties* manifest = suite.getJarProps();
    if (manifest == nullptr) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "JAR Props Can not be NULL\n");
        return VEXU_OTA_INVALID_JAR;
    }
    if (manifest->isEmpty()) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "JAR Props Can not be empty\n");
        return VEXU_OTA_INVALID_JAR;
    }
    // A factory suite that is already installed stays as it is: preloading it
    // again would give the index a second line for one ID.
    {
        // The answer goes into a local, not into the member isUpdate, which install() fills
        // through the same lookup.
        bool found = false;
        int foundId = -1;
        QString version;
        AM_Global::Device foundOn = AM_Global::NoDevice;
        const int lookup = J2ME_VEXU_CheckExist(*manifest, found, foundId, version, foundOn);
        if (lookup != 0)
            return lookup;
        if (found) {
            VEXU_LOG(VEXU_LOG_ERROR, "Suite %d is installed already, not preloaded again\n", foundId);
            return VEXU_INSTALL_ALREADY_EXISTS;
        }
    }

    int r = initDirs();
    if (r != 0)
        return r;
    QString version;
    r = allocateID(suite, isUpdate, version);
    if (r != 0)
        return r;

    // The verification keeps the path's pointer for its whole life.
    const QByteArray jarBytes = QFile::encodeName(jarPath);
    // jarBytes is a named local declared before verification, so it is destroyed after it. A
    // temporary passed here would be gone at the end of this statement, while its pointer was
    // still kept.
    J2ME_SEC_Suite verification(jad, manifest, jarBytes.constData());
    const int verified = verification.verify(1);
    // Set before the result is examined, so isTrusted also reflects this suite when one of the
    // returns below is taken.
    isTrusted = verification.isSigned();
    VEXU_LOG(VEXU_LOG_DBG, "It's or not a trusted MIDlet ! %d\n", isTrusted);
    if (verified == 2) {
        VEXU_LOG(VEXU_LOG_ERROR, "Attribute Mismatch for signed MIDlet suite: %d\n", verified);
        return VEXU_OTA_ATTRIBUTE_MISMATCH;
    }
    if (verified == 11) {
        VEXU_LOG(VEXU_LOG_ERROR, "Push registration failure: %d\n", verified);
        return VEXU_OTA_PUSH_REGISTRATION_FAILURE;
    }
    if (verified == 7) {
        VEXU_LOG(VEXU_LOG_ERROR, "Application authorization failure: %d\n", verified);
        return VEXU_OTA_AUTHORIZATION_FAILURE;
    }
    // The catch-all has to stay behind the specific tests: 7 has already returned as an
    // authorization failure, while a 3 ends up here as an authentication failure.
    if (verified != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Application authentication failure: %d\n", verified);
        return VEXU_OTA_AUTHENTICATION_FAILURE;
    }

    // A JAD without a description does not blank the text; the manifest's is used then.
    description = jad != nullptr && !jad->midletDescription.isEmpty() ? jad->midletDescription
                                                                     : manifest->midletDescription;
    VEXU_LOG(VEXU_LOG_DBG, "Description: %s\n", description.toLatin1().constData());
    takeDomain(verification);
    VEXU_LOG(VEXU_LOG_DBG, "Domain name: %s\n", domainName.toLatin1().constData());
    // Zero-filled, so that textOf reads an empty string if nothing is written into the buffer.
    char signer[J2ME_SEC_SUITE_TEXT_SIZE] = {};
    verification.getSignerInfo(signer);
    signerName = textOf(signer);
    VEXU_LOG(VEXU_LOG_DBG, "Signer name: %s\n", signerName.toLatin1().constData());
    // The URL and the heap size have no manifest fallback: without a JAD they are empty and 0.
    registryJarUrl = jad != nullptr ? jad->jarUrl : QString();
    VEXU_LOG(VEXU_LOG_DBG, "Jar URL: %s\n", registryJarUrl.toLatin1().constData());
    heapSize = jad != nullptr ? jad->heapSize : 0;
    VEXU_LOG(VEXU_LOG_DBG, "Java VM Heap Size: %d\n", heapSize);

    const QString systemApps = javaHome + QLatin1String("/SystemApps");
    if (J2ME_VEXU_MakeDirs(systemApps) != 0 || J2ME_VEXU_SyncDir(QFile::encodeName(systemApps).constData()) != 0)
        return J2ME_VEXU_ERR_IO;
    // The ID is padded to at least five digits: 42 gives MIDlet00042, 123456 gives MIDlet123456.
    // arg() applies to the literal alone, so a percent sign in javaHome is not taken for a
    // placeholder.
    suiteHome = systemApps + QStringLiteral("/MIDlet%1").arg(suiteId, 5, 10, QLatin1Char('0'));

    // No backups exist yet, so a failure here undoes suiteHome alone.
    r = copyPreloadIcons(suite);
    if (r != 0) {
        J2ME_VEXU_RmRf(suiteHome);
        return r;
    }

    // Each of maxsuiteid and the index is backed up on its own, so that a
    // failure can put back exactly what was there: a file that did not exist
    // before this suite is removed again.
    maxSuiteIdBackupPath = maxSuiteIdPath + QLatin1String("_bak");
    indexBackupPath = indexPath + QLatin1String("_bak");
    // Clears flags left by an earlier run on this object, which would otherwise describe other
    // files.
    backups = CommitBackups();
    // Both backups are attempted before either result is tested. A failure needs no restore, as
    // the registry write comes later.
    const int a = backUp(maxSuiteIdPath, backups.maxIdExisted, backups.maxIdSaved);
    const int b = backUp(indexPath, backups.indexExisted, backups.indexSaved);
    if (a != 0 || b != 0) {
        J2ME_VEXU_RmRf(suiteHome);
        dropBackups();
        return J2ME_VEXU_ERR_IO;
    }

    if (isTrusted != 0) {
        J2ME_SEC_String* hash = nullptr;
        // The bytes are copied with their explicit length, so zero bytes inside the hash survive
        // and the source can be deleted afterwards.
        if (verification.getRootKeyHash(hash) == 0 && hash != nullptr)
            rootKeyHash = QByteArray(reinterpret_cast<const char*>(hash->data), hash->length);
        // Outside the test on purpose: it also frees a hash that was set by a call reporting
        // failure, and deleting null does nothing.
        delete hash;
    }

    r = writePreloadRegistry(suite);
    if (r != 0) {
        J2ME_VEXU_RmRf(suiteHome);
        // Both restores run even if the first fails. A failed restore is only logged, and the
        // caller gets the registry's own error. The backups may be dropped only after this.
        const int ra = restore(maxSuiteIdPath, backups.maxIdExisted, backups.maxIdSaved);
        const int rb = restore(indexPath, backups.indexExisted, backups.indexSaved);
        if (ra != 0 || rb != 0)
            VEXU_LOG(VEXU_LOG_ERROR, "Failed to restore old maxsuiteid and index file!\n");
        dropBackups();
        return r;
    }

    suiteIdOut = suiteId;
    size = static_cast<int>(J2ME_VEXU_GetFileTreeSize(suiteHome));
    name = manifest->midletName;
    directory = suiteHome;
    // Cuts suiteHome and the slash after it: with suiteHome /a/MIDlet00042 (14 characters),
    // /a/MIDlet00042/i.png becomes i.png. This relies on a non-empty suiteIconPath lying under
    // suiteHome.
    icon = suiteIconPath.isEmpty() ? QString() : suiteIconPath.mid(suiteHome.size() + 1);
    VEXU_LOG(VEXU_LOG_DBG, "Returned suite icon is %s\n", icon.toUtf8().constData());
    dropBackups();

    r = registerPreloadPush(suite, verification);
    if (r != 0)
        return r;
    VEXU_LOG(VEXU_LOG_ERROR, "Successfully preloaded MIDlet suite!\n");
    return 0;
}
