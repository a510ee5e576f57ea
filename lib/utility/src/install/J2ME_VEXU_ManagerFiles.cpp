// Placing the suite's files during an interactive install, and the two
// rollback steps that put them back.
#include "install/J2ME_VEXU_Manager.h"

#include "install/J2ME_VEXU_CancelQuestions.h"
#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Faults.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Process.h"
#include "platform/J2ME_VEXU_Results.h"
#include "suite/J2ME_VEXU_JarReader.h"
#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "RES_TEXT_Reader.h"
#include "ZProgressDlg.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <vector>

namespace {

// Progress values of the checkpoints, out of the dialog's 20 steps.
enum { STEP_HOME = 5, STEP_JAR = 9, STEP_JAD = 12, STEP_ICON_SOURCES = 13, STEP_SUITE_ICON = 14 };

// Moving and copying run the system's tools on two paths, each its own
// argument after "--" and no shell between, so that no character of a name
// (quotes, "$(...)", ";", a leading "-", a line break) changes what runs.
QStringList moveCommand(const QString& from, const QString& to)
{
    return QStringList{"mv", "-f", "--", from, to};
}

QStringList copyCommand(const QString& from, const QString& to)
{
    return QStringList{"cp", "--", from, to};
}

// 0, or -2 for a non-zero status.
int moveFile(const QString& from, const QString& to)
{
    return J2ME_VEXU_StatusSystem(moveCommand(from, to)) == 0 ? 0 : J2ME_VEXU_ERR_IO;
}

int copyFile(const QString& from, const QString& to)
{
    return J2ME_VEXU_StatusSystem(copyCommand(from, to)) == 0 ? 0 : J2ME_VEXU_ERR_IO;
}

struct CancelQuestion {
    QString header;
    QString text;
};

// One checkpoint of the placement: progress advanced when asked for, then the
// user's cancel, if any, confirmed or taken back. 902 when confirmed.
int checkpoint(ZProgressDlg* dialog, int progressFlag, int value, const CancelQuestion& question)
{
    if (!J2ME_VEXU_ProgressCancelled(dialog, progressFlag == 1, value))
        return 0;
    return J2ME_VEXU_ConfirmProgressCancel(dialog, question.header, question.text) == 1 ? VEXU_OTA_USER_CANCELLED
                                                                                         : 0;
}

}  // namespace

void J2ME_VEXU_Manager::iconSources(J2ME_VEXU_MidletSuite& suite, QString& icon,
                                    QList<J2ME_VEXU_MidletInfo>& midlets) const
{
    const J2ME_VEXU_SuiteProperties* jad = suite.getJadProps();
    const J2ME_VEXU_SuiteProperties* jar = suite.getJarProps();
    icon = jad != nullptr ? jad->midletIcon : QString();
    if (icon.isEmpty() && jar != nullptr)
        icon = jar->midletIcon;
    if (jad != nullptr && !jad->midletList.isEmpty())
        midlets = jad->midletList;
    else
        midlets = jar != nullptr ? jar->midletList : QList<J2ME_VEXU_MidletInfo>();
}

int J2ME_VEXU_Manager::extractIcon(J2ME_VEXU_JarReader& reader, QString entry, const QString& target)
{
    if (entry.startsWith(QLatin1Char('/')))
        entry.remove(0, 1);
    J2ME_VEXU_Step("extract", target);
    // Descriptor text is kept as its bytes, one character each.
    return reader.writeEntryToFile(entry.toLatin1().constData(), QFile::encodeName(target).constData());
}

int J2ME_VEXU_Manager::moveSuiteFiles(J2ME_VEXU_MidletSuite& suite, ZProgressDlg* dialog, int progressFlag,
                                      int updateWording)
{
    jarMoved = false;
    jadMoved = false;
    if (makeSuiteHome() != 0)
        return J2ME_VEXU_ERR_IO;

    const J2ME_VEXU_SuiteProperties* manifest = suite.getJarProps();
    const QString name = manifest != nullptr ? QString::fromUtf8(manifest->midletName.toLatin1()) : QString();
    CancelQuestion question;
    if (updateWording == 1) {
        question.header = RES_TEXT_Reader::tr("TXT_RID_HEADER_UPDATE_CANCEL", "Update Cancel");
        question.text = RES_TEXT_Reader::tr(
                            "TXT_RID_INSTRUCTIONALTXT_CANCELING_WILL_DELETE_ALL_UPDATE_FILES_FOR_1_ARE_YOU_SURE_YOU_WANT_TO_CONTINUE",
                            "Canceling will delete all update files for: %1. Are you sure you want to continue?")
                            .arg(name);
    } else {
        question.header = RES_TEXT_Reader::tr("TXT_RID_HEADER_INSTALL_CANCEL", "Install Cancel");
        question.text = RES_TEXT_Reader::tr(
                            "FMT_RID_INSTRUCTIONALTXT_CANCELING_INSTALLATION_WILL_DELETE_ALL_INSTALLATION_FILES_FOR_1_CONTINUE",
                            "Canceling this installation will delete all installation files for: %1. Are you sure you "
                            "want to continue?")
                            .arg(name);
    }

    int result = checkpoint(dialog, progressFlag, STEP_HOME, question);
    if (result != 0)
        return result;

    // A file already on the target device is moved; any other is copied, so
    // that the user's file on another device stays where it is. The JAR and
    // the JAD are placed by two tools that run at once: starting a tool costs
    // more than copying a JAD.
    const QString root = J2ME_VEXU_GetDeviceRoot(device);
    const auto onTarget = [&root](const QString& from) { return !root.isEmpty() && from.startsWith(root); };
    const auto tool = [&onTarget](const QString& from, const QString& to) {
        return onTarget(from) ? moveCommand(from, to) : copyCommand(from, to);
    };
    const bool withJad = !jadPath.isEmpty() && !installedJadPath.isEmpty();
    const std::vector<int> status = J2ME_VEXU_StatusSystemTogether(
        {tool(jarPath, installedJarPath), withJad ? tool(jadPath, installedJadPath) : QStringList()});
    // A moved file is recorded whatever became of the other, so that the
    // rollback puts it back.
    jarMoved = status[0] == 0 && onTarget(jarPath);
    jadMoved = withJad && status[1] == 0 && onTarget(jadPath);
    const auto placed = [](int st, const QString& from, const QString& to) {
        if (st == 0)
            return true;
        VEXU_LOG(VEXU_LOG_ERROR, "Error while moving or copying %s to %s!\n", from.toUtf8().constData(),
                 to.toUtf8().constData());
        return false;
    };
    if (!placed(status[0], jarPath, installedJarPath))
        return J2ME_VEXU_ERR_IO;
    // The icons come out of the copy, which holds the bytes already read.
    if (!jarMoved)
        J2ME_VEXU_SharedJarReads::copied(jarPath, installedJarPath);
    result = checkpoint(dialog, progressFlag, STEP_JAR, question);
    if (result != 0)
        return result;

    if (withJad && !placed(status[1], jadPath, installedJadPath))
        return J2ME_VEXU_ERR_IO;
    result = checkpoint(dialog, progressFlag, STEP_JAD, question);
    if (result != 0)
        return result;

    QString icon;
    QList<J2ME_VEXU_MidletInfo> midlets;
    iconSources(suite, icon, midlets);
    result = checkpoint(dialog, progressFlag, STEP_ICON_SOURCES, question);
    if (result != 0)
        return result;

    J2ME_VEXU_JarReader reader(installedJarPath.toUtf8().constData());
    result = extractSuiteIcon(reader, icon);
    if (result != 0)
        return result;
    result = checkpoint(dialog, progressFlag, STEP_SUITE_ICON, question);
    if (result != 0)
        return result;
    return extractMidletIcons(reader, midlets);
}

int J2ME_VEXU_Manager::extractSuiteIcon(J2ME_VEXU_JarReader& reader, const QString& icon)
{
    if (icon.isEmpty())
        return 0;
    suiteIconPath = suiteHome + QLatin1String("/Files/suiteicon") + iconExtension(icon);
    return extractIcon(reader, icon, suiteIconPath);
}

int J2ME_VEXU_Manager::extractMidletIcons(J2ME_VEXU_JarReader& reader,
                                          const QList<J2ME_VEXU_MidletInfo>& midlets) const
{
    for (qsizetype i = 0; i < midlets.size(); ++i) {
        const QString& midletIcon = midlets.at(i).icon;
        if (midletIcon.isEmpty())
            continue;
        const int result = extractIcon(reader, midletIcon, midletIconPath(static_cast<int>(i) + 1, midletIcon));
        if (result != 0)
            return result;
    }
    return 0;
}

// One moved file back to its source. When the move fails the file is copied
// back; when that fails too it is put beside the suite home, in
// "<suite home>_kept", so that the rollback's removal of the suite home does
// not take the user's only copy with it. 0, or -2 with the flag still set.
int J2ME_VEXU_Manager::moveBackFile(QString& installed, const QString& source, bool& moved, const char* failure)
{
    if (!moved)
        return 0;
    if (moveFile(installed, source) == 0 || copyFile(installed, source) == 0) {
        moved = false;
        return 0;
    }
    VEXU_LOG(VEXU_LOG_ERROR, "%s", failure);
    const QString keptDir = suiteHome + QLatin1String("_kept");
    const QString kept = keptDir + QLatin1Char('/') + QFileInfo(installed).fileName();
    if (!suiteHome.isEmpty() && installed.startsWith(suiteHome + QLatin1Char('/')) && J2ME_VEXU_MakeDirs(keptDir) == 0
        && J2ME_VEXU_RenameFile(installed, kept) == 0)
        installed = kept;
    VEXU_LOG(VEXU_LOG_ERROR, "The file of %s is kept at %s!\n", source.toUtf8().constData(),
             installed.toUtf8().constData());
    return J2ME_VEXU_ERR_IO;
}

int J2ME_VEXU_Manager::moveBackJarJad()
{
    // The JAD is tried even when the JAR failed: left in the suite home, it
    // would go with the rollback's removal.
    const int jar = moveBackFile(installedJarPath, jarPath, jarMoved, "Error while move back jar file!\n");
    const int jad = moveBackFile(installedJadPath, jadPath, jadMoved, "Error while move back jad file!\n");
    return jar != 0 || jad != 0 ? J2ME_VEXU_ERR_IO : 0;
}

int J2ME_VEXU_Manager::restoreBackupDir()
{
    J2ME_VEXU_RmRf(suiteHome);
    const QLatin1String suffix("_bak");
    const QString target = backupDir.endsWith(suffix) ? backupDir.chopped(suffix.size()) : QString();
    // mv onto a directory that is still there would put the backup inside it.
    if (target.isEmpty() || QFileInfo::exists(target) || !QFileInfo(backupDir).isDir()
        || moveFile(backupDir, target) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error while restoring backup dir!\n");
        return J2ME_VEXU_ERR_IO;
    }
    return 0;
}
