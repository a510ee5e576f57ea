// The rules of an update: whether the new version may replace the installed
// one, and whether the old version's data survives.

#include "install/J2ME_VEXU_Manager.h"

#include "install/J2ME_VEXU_PushClient.h"
#include "platform/J2ME_VEXU_ByteText.h"
#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Process.h"
#include "platform/J2ME_VEXU_Results.h"
#include "store/J2ME_VEXU_RegistryQueries.h"
#include "store/J2ME_VEXU_SuiteIndex.h"
#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "RES_TEXT_Reader.h"
#include "ZMessageDlg.h"
#include "ZProgressDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <new>
#include <sys/stat.h>

namespace {

// A yes/no question of the update; 1 without asking when not interactive.
int askUpdateQuestion(const QString& header, const QString& text, bool interactive)
{
    std::unique_ptr<ZMessageDlg> question(
        new (std::nothrow) ZMessageDlg(header, text, ZMessageDlg::TypeConfirm, 0, nullptr, nullptr, true, 0));
    if (!interactive)
        return 1;
    return question ? question->exec() : 0;
}

// The old version's record files are the user's data; whatever else stands
// among them (a link to a file outside the suite, a pipe, a device) is not,
// and no byte is read through it: it is left out with an Error line.
bool isCarried(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return true;
    VEXU_LOG(VEXU_LOG_ERROR, "Not a record file, not carried over: %s\n", QFile::encodeName(path).constData());
    return false;
}

// One record file of the old version into the new suite; false when it was
// left out or its copy failed.
bool carryRecordFile(const QString& from, const QString& to)
{
    return isCarried(from) && J2ME_VEXU_CopyFile(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(),
                                                 J2ME_VEXU_SourceLink::Refuse) == 0;
}

// The old version's record-store tree `from` merged into `to`: directories
// made (at most VEXU_DIR_MODE), regular files copied, links and other entries
// left out. false when anything was left out or failed; the rest is copied.
bool carryRecordTree(const QString& from, const QString& to)
{
    if (J2ME_VEXU_MakeOwnDir(to) != 0)
        return false;
    bool whole = true;
    const QStringList entries = QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        const QString source = from + QLatin1Char('/') + name;
        const QString target = to + QLatin1Char('/') + name;
        if (!isCarried(source)) {
            whole = false;
            continue;
        }
        const QFileInfo info(source);
        if (info.isDir() ? !carryRecordTree(source, target) : !carryRecordFile(source, target))
            whole = false;
    }
    return whole;
}

}  // namespace

int J2ME_VEXU_Manager::suiteDataSize(J2ME_VEXU_MidletSuite& suite)
{
    const J2ME_VEXU_SuiteProperties* jad = suite.getJadProps();
    const J2ME_VEXU_SuiteProperties* manifest = suite.getJarProps();
    if (jad != nullptr && jad->dataSize != 0)
        return jad->dataSize;
    return manifest != nullptr ? manifest->dataSize : 0;
}

int J2ME_VEXU_Manager::checkUpdateRules(J2ME_VEXU_MidletSuite& suite, ZProgressDlg*& dialog, bool interactive)
{
    int oldTrusted = 0;
    QString oldSigner, oldJarUrl;
    if (J2ME_VEXU_GetSecurityInfo(oldSuiteId, oldTrusted, oldSigner, oldJarUrl) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error while getting security info of old suite!\n");
        removeInstallMarker(dialog);
        return J2ME_VEXU_ERR_FAILED;
    }
    int oldDataSize = 0;
    if (J2ME_VEXU_GetMIDletDataSize(oldSuiteId, oldDataSize) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error while getting midlet data size info of old suite!\n");
        removeInstallMarker(dialog);
        return J2ME_VEXU_ERR_FAILED;
    }
    const int dataSize = suiteDataSize(suite);
    const bool dataFits = dataSize <= 0 || oldDataSize <= 0 || dataSize >= oldDataSize;

    if (isTrusted == 0 && oldTrusted == 1) {
        VEXU_LOG(VEXU_LOG_DBG, "Don't allow to update a trusted MIDlet suite with a untrusted version!\n");
        removeInstallMarker(dialog);
        return VEXU_OTA_AUTHORIZATION_FAILURE;
    }

    // The signer text ends in a blank (the serial number's form) and the
    // registry gives its values back trimmed: the two compare trimmed.
    const bool sameSigner = J2ME_VEXU_TrimAscii(signerName) == J2ME_VEXU_TrimAscii(oldSigner);
    bool sameOrigin = false;
    if (!registryJarUrl.isEmpty() && registryJarUrl == oldJarUrl) {
        VEXU_LOG(VEXU_LOG_DBG, "Same Jar URL, will keep data of previous version!\n");
        sameOrigin = true;
    } else if (isTrusted == 1 && oldTrusted == 1 && sameSigner) {
        VEXU_LOG(VEXU_LOG_DBG, "Same signer, will keep data of previous version!\n");
        sameOrigin = true;
    }

    keepData = 0;
    if (sameOrigin && dataFits) {
        if (askUpdateQuestion(RES_TEXT_Reader::tr("TXT_RID_HEADER_KEEP_DATA", "Keep Data"),
                              RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_DO_YOU_WANT_TO_KEEP_DATA_FROM_PREVIOUS_VERSION",
                                                  "Do you want to keep data from previous version?"),
                              interactive) == 1) {
            keepData = 1;
            VEXU_LOG(VEXU_LOG_DBG, "User want to keep data of previous version!\n");
            return 0;
        }
        VEXU_LOG(VEXU_LOG_DBG, "User want to remove data of previous version!\n");
    }
    if (askUpdateQuestion(
            RES_TEXT_Reader::tr("TXT_RID_HEADER_WARNING", "Warning"),
            RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_DATA_FROM_A_PREVIOUS_VERSION_CANNOT_BE_SAVED_WOULD_YOU_LIKE_TO_PROCEED",
                                "Data from previous version cannot be saved. Would you like to proceed?"),
            interactive) == 1) {
        VEXU_LOG(VEXU_LOG_DBG, "User want to proceed even if the data cannot be saved!\n");
        return 0;
    }
    VEXU_LOG(VEXU_LOG_DBG, "User want to cancel!\n");
    removeInstallMarker(dialog);
    return VEXU_OTA_USER_CANCELLED;
}

int J2ME_VEXU_Manager::backupOldSuite(ZProgressDlg*& dialog)
{
    const QString oldHome = J2ME_VEXU_GetSuiteHome(oldSuiteId);
    backupDir = oldHome + QLatin1String("_bak");
    const QString parent = oldHome.left(oldHome.lastIndexOf(QLatin1Char('/')));
    const QString kind = parent.mid(parent.lastIndexOf(QLatin1Char('/')));
    VEXU_LOG(VEXU_LOG_ERROR, "oldSuiteHome after truncate: [%s]\n", QFile::encodeName(parent).constData());
    const QString targetHome = downloadAppsDir.left(downloadAppsDir.lastIndexOf(QLatin1Char('/')));
    suiteHome = targetHome + kind + QStringLiteral("/MIDlet%1").arg(suiteId, 5, 10, QLatin1Char('0'));
    VEXU_LOG(VEXU_LOG_ERROR, "updateVexuHome: [%s]\n", QFile::encodeName(targetHome).constData());

    if (QFileInfo(backupDir).isDir()) {
        VEXU_LOG(VEXU_LOG_DBG, "Removing garbage backup suite: %s\n", QFile::encodeName(backupDir).constData());
        J2ME_VEXU_RmRf(backupDir);
    }
    // Every path one quoted word after "--": no name can change the command.
    const QByteArray command =
        "mv -- " + J2ME_VEXU_ShellQuote(oldHome) + ' ' + J2ME_VEXU_ShellQuote(backupDir);
    VEXU_LOG(VEXU_LOG_DBG, "System command is: %s\n", command.constData());
    if (oldHome.isEmpty() || J2ME_VEXU_StatusSystem(command.constData()) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error while backing up existing MIDlet suite!\n");
        removeInstallMarker(dialog);
        return J2ME_VEXU_ERR_IO;
    }
    return 0;
}

void J2ME_VEXU_Manager::carryOldData()
{
    // The kind backupOldSuite gave the new home: that of the old suite.
    const QString kind = QFileInfo(suiteHome).dir().dirName();
    const qsizetype slash = brintossSuiteId.indexOf(QLatin1Char('/'));
    if (slash >= 0 && !kind.isEmpty())
        brintossSuiteId = kind + brintossSuiteId.mid(slash);
    VEXU_LOG(VEXU_LOG_ERROR, "brintossSuiteId: [%s]\n", brintossSuiteId.toLatin1().constData());
    if (keepData != 1)
        return;

    const QString rms = backupDir + QLatin1String("/rms");
    if (QFileInfo(rms).isDir()) {
        VEXU_LOG(VEXU_LOG_DBG, "Copying previous RMS data ...\n");
        // Into the suite home's rms, merging with what is there.
        const QString newRms = suiteHome + QLatin1String("/rms");
        const QByteArray what = "copy of " + QFile::encodeName(rms) + " into " + QFile::encodeName(newRms);
        if (isCarried(rms) && carryRecordTree(rms, newRms)) {
            VEXU_LOG(VEXU_LOG_DBG, "Successfully executed %s!\n", what.constData());
        } else {
            VEXU_LOG(VEXU_LOG_ERROR, "Error while executing %s!\n", what.constData());
            VEXU_LOG(VEXU_LOG_ERROR, "Can't copy previous rms, but we will continue to install.\n");
        }
    } else {
        VEXU_LOG(VEXU_LOG_DBG, "Backup rms dir doesn't exist, don't need to copy.\n");
    }

    const QDir files(backupDir + QLatin1String("/Files"));
    if (!files.exists())
        return;
    VEXU_LOG(VEXU_LOG_DBG, "Copying RMS data under Files dir ...\n");
    for (const QString& name : files.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.isEmpty() || !(name.endsWith(QLatin1String(".db")) || name.endsWith(QLatin1String(".idx"))))
            continue;
        carryRecordFile(files.absolutePath() + QLatin1Char('/') + name, suiteHome + QLatin1String("/Files/") + name);
    }
}

int J2ME_VEXU_Manager::placeUpdate(J2ME_VEXU_MidletSuite& suite, ZProgressDlg*& dialog, bool interactive)
{
    int result = backupOldSuite(dialog);
    if (result != 0)
        return result;
    if (interactive && dialog != nullptr)
        dialog->setProgress(4);
    result = moveSuiteFiles(suite, dialog, interactive ? 1 : 0, 1);
    if (result != 0) {
        moveBackJarJad();
        if (restoreBackupDir() != 0)
            VEXU_LOG(VEXU_LOG_ERROR, "Failed to restore old suite!\n");
        unRegPush(suiteId);
        removeInstallMarker(dialog);
        return result;
    }
    carryOldData();
    return 0;
}
