// The commit of an interactive install: everything that changes the phone for
// good, as one ordered table of steps. Each step names the rollback row that
// its failure or confirmed cancel runs; a row lists undo actions, which always
// run in one fixed order (the Undo enum), so that what is put back first is
// what was changed last.
#include "install/J2ME_VEXU_Manager.h"

#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_PermissionQueries.h"
#include "J2ME_SEC_String.h"
#include "J2ME_SEC_Suite.h"
#include "install/J2ME_VEXU_CancelQuestions.h"
#include "install/J2ME_VEXU_PushClient.h"
#include "platform/J2ME_VEXU_Faults.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Process.h"
#include "platform/J2ME_VEXU_Results.h"
#include "store/J2ME_VEXU_SuiteIndex.h"
#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "RES_TEXT_Reader.h"
#include "ZProgressDlg.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// Undo actions of the rollback rows, in the order in which a row runs them.
enum Undo : unsigned {
    MB = 1u << 0,  // moved source JAR and JAD back (moveBackJarJad)
    RH = 1u << 1,  // the new suite home removed with its tree
    RB = 1u << 2,  // the new suite home removed, the replaced suite's directory put back
    UP = 1u << 3,  // this install's push entries unregistered
    RO = 1u << 4,  // the old device's index put back (update onto another device)
    RT = 1u << 5,  // the target device's maxsuiteid and index put back
    RM = 1u << 6,  // marker removed and the progress dialog deleted
};

constexpr int kCancelled = VEXU_OTA_USER_CANCELLED;
constexpr int kOwnCode = 0;  // the row returns the failing step's code

struct Row {
    const char* name;
    unsigned newSuite;
    unsigned update;
    int result;
};

// The rollback rows. Rows after the push registration also carry UP when
// entries were registered, so that a failed install never leaves the daemon
// holding entries for a suite ID that was not installed.
const Row kRowA{"A checkpoint 2 cancel", RM, RM, kCancelled};
const Row kRowB{"B granted permissions not kept", RM, RM, J2ME_VEXU_ERR_FAILED};
const Row kRowC{"C checkpoint 3 cancel", UP | RM, UP | RM, kCancelled};
const Row kRowBackupMove{"old suite not moved aside", 0, UP | RM, J2ME_VEXU_ERR_IO};
const Row kRowD{"D files not placed", MB | RH | UP | RM, MB | RB | UP | RM, kOwnCode};
const Row kRowE{"E checkpoint 15-17 cancel", MB | RH | UP | RM, MB | RB | UP | RM, kCancelled};
const Row kRowF{"F old-device index backup", 0, RM, J2ME_VEXU_ERR_IO};
const Row kRowG{"G target backups", RM, RM, J2ME_VEXU_ERR_IO};
const Row kRowH{"H records not written", MB | RH | RT | RM, MB | RB | RO | RT | RM, kOwnCode};
const Row kRowI{"I push permission not stored", MB | RH | RB | RT | RM, MB | RH | RB | RO | RT | RM,
                VEXU_OTA_AUTHORIZATION_FAILURE};
const Row kRowJ{"J checkpoint 20 cancel", MB | RB | UP | RT | RM, MB | RB | UP | RO | RT | RM, kCancelled};

}  // namespace

int J2ME_VEXU_Manager::progressCheckpoint(ZProgressDlg* dialog, int value, bool interactive, const QString& name)
{
    if (!J2ME_VEXU_ProgressCancelled(dialog, interactive, value))
        return 0;
    const QString header = isUpdate ? RES_TEXT_Reader::tr("TXT_RID_HEADER_UPDATE_CANCEL", "Update Cancel")
                                    : RES_TEXT_Reader::tr("TXT_RID_HEADER_INSTALL_CANCEL", "Install Cancel");
    const QString text =
        isUpdate ? RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_CANCELING_WILL_DELETE_ALL_UPDATE_FILES_FOR_1_ARE_"
                                       "YOU_SURE_YOU_WANT_TO_CONTINUE",
                                       "Canceling will delete all update files for : %1. Are you sure you want "
                                       "to continue?")
                       .arg(name)
                 : RES_TEXT_Reader::tr("FMT_RID_INSTRUCTIONALTXT_CANCELING_INSTALLATION_WILL_DELETE_ALL_"
                                       "INSTALLATION_FILES_FOR_1_CONTINUE",
                                       "Canceling this installation will delete all installation files for: %1. "
                                       "Are you sure you want to continue?")
                       .arg(name);
    return J2ME_VEXU_ConfirmProgressCancel(dialog, header, text);
}

int J2ME_VEXU_Manager::backUp(const QString& path, bool& existed, bool& backedUp)
{
    existed = QFileInfo::exists(path);
    backedUp = false;
    if (!existed)
        return 0;
    // The index and the maximum-ID file are the device's own: neither is
    // read through a link, and the backup replaces whatever stands at its name.
    if (J2ME_VEXU_CopyFile(QFile::encodeName(path).constData(), QFile::encodeName(path + QLatin1String("_bak")).constData(),
                           J2ME_VEXU_SourceLink::Refuse) != 0)
        return J2ME_VEXU_ERR_IO;
    backedUp = true;
    return 0;
}

int J2ME_VEXU_Manager::restore(const QString& path, bool existed, bool backedUp)
{
    if (backedUp)
        return J2ME_VEXU_CopyFile(QFile::encodeName(path + QLatin1String("_bak")).constData(), QFile::encodeName(path).constData(),
                                  J2ME_VEXU_SourceLink::Refuse) == 0
                   ? 0
                   : J2ME_VEXU_ERR_IO;
    // A file that the install created goes again, so that a failed first
    // install on a device leaves no half records.
    if (!existed && J2ME_VEXU_RemoveFile(path) != 0)
        return J2ME_VEXU_ERR_IO;
    return 0;
}

void J2ME_VEXU_Manager::dropBackups()
{
    const auto drop = [](const QString& path, bool& saved) {
        if (!saved)
            return true;
        saved = false;
        return J2ME_VEXU_RemoveFile(path + QLatin1String("_bak")) == 0;
    };
    if (!drop(backups.oldIndexPath, backups.oldIndexSaved))
        VEXU_LOG(VEXU_LOG_ERROR, "Failed to delete backup index file!\n");
    const bool maxIdDropped = drop(maxSuiteIdPath, backups.maxIdSaved);
    const bool indexDropped = drop(indexPath, backups.indexSaved);
    if (!maxIdDropped || !indexDropped)
        VEXU_LOG(VEXU_LOG_ERROR, "Failed to delete backup maxsuiteid and index file!\n");
}

int J2ME_VEXU_Manager::commit(J2ME_VEXU_MidletSuite& suite, J2ME_SEC_Suite& verification, ZProgressDlg*& dialog,
                              bool interactive, const QString& name)
{
    const J2ME_VEXU_SuiteProperties* jad = suite.getJadProps();
    const bool pushEntries = jad != nullptr && jad->pushCount > 0;
    const bool otherDevice = isUpdate && device != oldDevice;
    int pushGrant = 0;
    bool registered = false;  // a registration packet may have gone out
    backups = CommitBackups();

    const auto cancelAt = [&](int value) { return progressCheckpoint(dialog, value, interactive, name) == 1 ? kCancelled : 0; };

    // The commit in its fixed order. A step returns 0 to go on, or the code
    // that its row hands back unless the row has its own.
    struct Step {
        const char* action;
        const Row* row;
        std::function<int()> run;
    };
    std::vector<Step> steps;
    steps.push_back({"register push entries", nullptr, [&] {
                         registered = pushEntries;
                         // Removes the marker and the dialog itself on a failure.
                         return registerPush(suite, verification, pushGrant, interactive, dialog);
                     }});
    steps.push_back({"keep granted permissions", &kRowB, [&] {
                         if (keepUserGrantPermissionWhenUpdate(oldSuiteId) == 0)
                             return 0;
                         VEXU_LOG(VEXU_LOG_CRITICAL, "Keep user grant permission failed\n");
                         return int(J2ME_VEXU_ERR_FAILED);
                     }});
    steps.push_back({"checkpoint 3", &kRowC, [&] { return cancelAt(3); }});
    // The backups come before anything of the suites changes: while an
    // update's old suite is moved aside, the index backup tells the recovery
    // of a cut-off update that the index still lists the old version.
    if (otherDevice)
        steps.push_back({"back up the old device's index", &kRowF, [&] {
                             J2ME_VEXU_GetIndexById(oldSuiteId, backups.oldIndexPath);
                             return backUp(backups.oldIndexPath, backups.oldIndexExisted, backups.oldIndexSaved);
                         }});
    steps.push_back({"back up maxsuiteid and index", &kRowG, [&] {
                         maxSuiteIdBackupPath = maxSuiteIdPath + QLatin1String("_bak");
                         indexBackupPath = indexPath + QLatin1String("_bak");
                         // Both are attempted, each on its own.
                         const int a = backUp(maxSuiteIdPath, backups.maxIdExisted, backups.maxIdSaved);
                         const int b = backUp(indexPath, backups.indexExisted, backups.indexSaved);
                         return a != 0 ? a : b;
                     }});
    if (isUpdate) {
        // The backups reach storage before the old suite is moved aside.
        steps.push_back({"sync the backups", nullptr, [] {
                             J2ME_VEXU_SyncAll();
                             return 0;
                         }});
        // Removes the marker itself when the move fails.
        steps.push_back({"move the old suite aside", &kRowBackupMove, [&] { return backupOldSuite(dialog); }});
        steps.push_back({"progress 4", nullptr, [&] {
                             if (interactive && dialog != nullptr) {
                                 dialog->setMMAlign(4);
                                 dialog->setAutoPercentFlag(true);
                                 dialog->setProgress(4);
                             }
                             return 0;
                         }});
        steps.push_back({"place the files", &kRowD, [&] { return moveSuiteFiles(suite, dialog, interactive, 1); }});
        steps.push_back({"carry the old data", nullptr, [&] {
                             carryOldData();
                             return 0;
                         }});
    } else {
        steps.push_back({"place the files", &kRowD, [&] {
                             suiteHome = downloadAppsDir +
                                         QStringLiteral("/MIDlet%1").arg(suiteId, 5, 10, QLatin1Char('0'));
                             return moveSuiteFiles(suite, dialog, interactive, 0);
                         }});
    }
    steps.push_back({"checkpoint 15", &kRowE, [&] { return cancelAt(15); }});
    if (isUpdate)
        steps.push_back({"checkpoint 16", &kRowE, [&] { return cancelAt(16); }});
    steps.push_back({"checkpoint 17", &kRowE, [&] { return cancelAt(17); }});
    steps.push_back({"root-key hash", nullptr, [&] {
                         if (isTrusted == 0)
                             return 0;
                         J2ME_SEC_String* hash = nullptr;
                         if (verification.getRootKeyHash(hash) == 0 && hash != nullptr)
                             rootKeyHash = QByteArray(reinterpret_cast<const char*>(hash->data), hash->length);
                         delete hash;
                         return 0;
                     }});
    steps.push_back({"write the records", &kRowH, [&] { return writeRegistry(suite); }});
    steps.push_back({"store the push permission", &kRowI, [&] {
                         if (!pushEntries || permFilePath.isEmpty() || pushGrant != J2ME_SEC_Permission::BLANKET_GRANTED)
                             return 0;
                         const int r = J2ME_VEXU_FaultAt(VEXU_FAULT_PERMISSION, QString::number(suiteId))
                                           ? int(J2ME_VEXU_ERR_IO)
                                           : J2ME_VEXU_SetPermission(suiteId, 10, J2ME_SEC_Permission::BLANKET_GRANTED);
                         if (r != 0)
                             VEXU_LOG(VEXU_LOG_ERROR, "Application authorization failure: res=%d\n\n", r);
                         return r;
                     }});
    steps.push_back({"checkpoint 20", &kRowJ, [&] {
                         if (interactive && dialog != nullptr)
                             dialog->setAutoReset(false);
                         return cancelAt(20);
                     }});

    for (const Step& step : steps) {
        const int r = step.run();
        if (r == 0)
            continue;
        VEXU_LOG(VEXU_LOG_ERROR, "Install step \"%s\" failed: %d\n", step.action, r);
        if (step.row == nullptr)
            return r;  // the step undid its own
        unsigned undo = isUpdate ? step.row->update : step.row->newSuite;
        if (registered)
            undo |= UP;
        if (undo & MB)
            moveBackJarJad();
        if ((undo & RH) && !suiteHome.isEmpty())
            J2ME_VEXU_RmRf(suiteHome);
        if ((undo & RB) && restoreBackupDir() != 0 && isUpdate)
            VEXU_LOG(VEXU_LOG_ERROR, "Failed to restore old suite!\n");
        if (undo & UP)
            unRegPush(suiteId);
        if ((undo & RO) && otherDevice &&
            restore(backups.oldIndexPath, backups.oldIndexExisted, backups.oldIndexSaved) != 0)
            VEXU_LOG(VEXU_LOG_ERROR, "Failed to restore index file on old device!\n");
        if (undo & RT) {
            // Both are attempted.
            const int a = restore(maxSuiteIdPath, backups.maxIdExisted, backups.maxIdSaved);
            const int b = restore(indexPath, backups.indexExisted, backups.indexSaved);
            if (a != 0 || b != 0)
                VEXU_LOG(VEXU_LOG_ERROR, "Failed to restore maxsuiteid and index file on target device!\n");
        }
        // This run's backups have served: left behind, a later install or
        // removal could take one for the device's current file.
        dropBackups();
        if (undo & RM)
            removeInstallMarker(dialog);
        VEXU_LOG(VEXU_LOG_ERROR, "Rolled back: row %s\n", step.row->name);
        return step.row->result == kOwnCode ? r : step.row->result;
    }

    // The point of no return: the suite is installed; only backups go. An
    // update's new index line reaches storage before its backup goes: the
    // recovery takes an old suite moved aside without an index backup for an
    // update whose index was written.
    delete dialog;
    dialog = nullptr;
    if (isUpdate)
        J2ME_VEXU_SyncAll();
    dropBackups();
    if (isUpdate && J2ME_VEXU_RmRf(backupDir) != 0)
        VEXU_LOG(VEXU_LOG_ERROR, "Failed to delete backup suite!\n");
    VEXU_LOG(VEXU_LOG_DBG, "Successfully installed MIDlet suite!\n");
    return 0;
}
