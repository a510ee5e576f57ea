#include "install/J2ME_VEXU_Deinstall.h"

#include "J2ME_VEXU_Utilities_Tarsivel.h"
#include "install/J2ME_VEXU_PushClient.h"
#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Faults.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Process.h"
#include "platform/J2ME_VEXU_Results.h"
#include "store/J2ME_VEXU_AuxQueue.h"
#include "store/J2ME_VEXU_AuxSuiteInfo.h"
#include "store/J2ME_VEXU_RegistryQueries.h"
#include "store/J2ME_VEXU_SuiteIds.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include "RES_TEXT_Reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

QString fiveDigits(int id)
{
    return QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0'));
}

// Exists and holds at least one byte.
bool usable(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// The index as lines, one character per byte, without their line ends.
enum IndexState { INDEX_READ, INDEX_MISSING, INDEX_UNREADABLE };

IndexState readLines(const QString& path, QStringList& lines)
{
    lines.clear();
    QFile file(path);
    if (!file.exists())
        return INDEX_MISSING;
    if (!file.open(QIODevice::ReadOnly))
        return INDEX_UNREADABLE;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return INDEX_UNREADABLE;
    if (data.isEmpty())
        return INDEX_READ;
    lines = QString::fromLatin1(data).split(QLatin1Char('\n'));
    // The line end of the last line leaves an empty piece behind.
    if (lines.last().isEmpty())
        lines.removeLast();
    return INDEX_READ;
}

// Every line that does not belong to the suite, each with its line end.
QByteArray keptLines(const QStringList& lines, int suiteId)
{
    const QString prefix = fiveDigits(suiteId) + QLatin1String("||");
    QByteArray kept;
    for (const QString& line : lines) {
        if (!line.startsWith(prefix))
            kept += line.toLatin1() + '\n';
    }
    return kept;
}

// The suite's own directory under its device's Java home, in `home`. The index
// only chooses between DownloadApps and SystemApps: a line of the ID naming
// any other directory (a forged or damaged line) gives -1, so that a removal
// can never take away a directory that is not the suite's.
int ownSuiteHome(int suiteId, const QString& javaHome, const QStringList& lines, QString& home)
{
    const QString id = fiveDigits(suiteId);
    const QString downloaded = javaHome + QLatin1String("/DownloadApps/MIDlet") + id;
    const QString preloaded = javaHome + QLatin1String("/SystemApps/MIDlet") + id;
    // The index holds the directory as bytes, one character each.
    const auto names = [](const QString& dir, const QString& field) {
        return field == dir || field == QString::fromLatin1(dir.toUtf8());
    };
    home = downloaded;
    bool chosen = false;
    QStringList fields;
    for (const QString& line : lines) {
        // Only the ID's lines are split (a phone may list many suites).
        if (!line.startsWith(id) || !J2ME_VEXU_SplitIndexLine(line, fields) || fields[0] != id)
            continue;
        const QString& directory = fields[4];
        if (names(downloaded, directory) || names(preloaded, directory)) {
            if (!chosen)
                home = names(downloaded, directory) ? downloaded : preloaded;
            chosen = true;
            continue;
        }
        VEXU_LOG(VEXU_LOG_ERROR, "Suite directory %s of suite %s is not its own, nothing removed!\n",
                 directory.toLatin1().constData(), qPrintable(id));
        home.clear();
        return J2ME_VEXU_ERR_FAILED;
    }
    return 0;
}

// The highest suite ID of the device's range among the lines; -1 when none.
int highestSuiteId(const QStringList& lines, AM_Global::Device device)
{
    const int slot = J2ME_VEXU_GetDeviceIndex(device);
    if (slot < 0)
        return -1;
    int highest = -1;
    for (const QString& line : lines) {
        if (line.size() < 7 || line.mid(5, 2) != QLatin1String("||"))
            continue;
        bool ok = false;
        const QString digits = line.left(5);
        const int id = digits.toInt(&ok);
        bool allDigits = ok;
        for (const QChar c : digits)
            allDigits = allDigits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!allDigits || id < VEXU_DEVICE_SLOTS[slot].firstSuiteId || id > VEXU_DEVICE_SLOTS[slot].lastSuiteId)
            continue;
        if (id > highest)
            highest = id;
    }
    return highest;
}

// maxsuiteid of a device whose file is missing or empty, from its index: the
// highest ID still installed there (not the last line's, which may be lower).
// `atLeast` (or -1) is a value the file must not go below. False when the
// index names no ID.
bool repairFromIndex(const QString& indexPath, const QString& maxPath, AM_Global::Device device, int atLeast)
{
    QStringList lines;
    readLines(indexPath, lines);
    int highest = highestSuiteId(lines, device);
    if (highest < 0 && atLeast < 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "The content of index file seems incorrect!\n");
        return false;
    }
    if (atLeast > highest)
        highest = atLeast;
    if (J2ME_VEXU_ReplaceFile(maxPath, fiveDigits(highest).toLatin1()) != 0)
        VEXU_LOG(VEXU_LOG_ERROR, "Write File %s error!\n", QFile::encodeName(maxPath).constData());
    return true;
}

void removeFile(const QString& path)
{
    J2ME_VEXU_RemoveFile(path);
}

// The ID written in a usable maxsuiteid backup when it lies in the device's
// range; -1 otherwise.
int backupMaxSuiteId(const QString& backupPath, AM_Global::Device device)
{
    QFile file(backupPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const int id = QString::fromLatin1(file.read(5)).toInt(&ok);
    const int slot = J2ME_VEXU_GetDeviceIndex(device);
    if (!ok || slot < 0 || id < VEXU_DEVICE_SLOTS[slot].firstSuiteId || id > VEXU_DEVICE_SLOTS[slot].lastSuiteId)
        return -1;
    return id;
}

// The path as a file or directory name of the local file system.
QString decodedPath(const QString& bytes)
{
    return QString::fromUtf8(bytes.toLatin1());
}

// Where a suite to be removed lies: its device, the device's Java home and
// index (read as it is now) and the suite's own directory.
struct SuitePlace {
    AM_Global::Device device = AM_Global::NoDevice;
    QString javaHome;
    QString indexPath;
    QStringList lines;
    IndexState indexState = INDEX_MISSING;
    QString suiteHome;
};

// 0, or the result the removal gives up with before anything changed.
int placeSuite(int suiteId, SuitePlace& place)
{
    const int byId = J2ME_VEXU_GetDeviceById(suiteId, place.device);
    if (byId != 0)
        return byId;
    place.javaHome = J2ME_VEXU_GetJavaHome(place.device);
    if (place.javaHome.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "javaHome is Empty!\n");
        return J2ME_VEXU_ERR_FAILED;
    }
    place.indexPath = J2ME_VEXU_GetIndexPath(place.javaHome);
    place.indexState = readLines(place.indexPath, place.lines);
    if (ownSuiteHome(suiteId, place.javaHome, place.lines, place.suiteHome) != 0)
        return J2ME_VEXU_ERR_FAILED;
    return 0;
}

// The suite leaves its device in the order that keeps a cut-off removal
// recoverable: its index line first (from then on nothing finds it), then
// what the caller drops with it (its main-menu entry), then its tree, which
// is now a directory that no line names. 0, or -2 when the index cannot be
// rewritten (nothing changed) or the tree cannot be removed.
int dropSuite(int suiteId, const SuitePlace& place, const std::function<void()>& beforeTree)
{
    if (J2ME_VEXU_ReplaceFile(place.indexPath, keptLines(place.lines, suiteId)) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Write File %s error!\n", QFile::encodeName(place.indexPath).constData());
        return J2ME_VEXU_ERR_IO;
    }
    if (beforeTree)
        beforeTree();
    if (!QFileInfo(place.suiteHome).isDir()) {
        VEXU_LOG(VEXU_LOG_ERROR, "Suite dir doesn't exist!\n");
        return 0;
    }
    const int removed = J2ME_VEXU_RmRf(place.suiteHome);
    if (removed != 0)
        VEXU_LOG(VEXU_LOG_ERROR, "Failed to remove %s\n", QFile::encodeName(place.suiteHome).constData());
    return removed;
}

// The device's maxsuiteid after a removal, when it is missing or empty: the
// highest ID still in the index (never below a usable `backupPath`'s), else
// the backup itself, else, with no suite left, no ID store at all. The
// backup goes once it has served.
void repairMaxSuiteId(const SuitePlace& place, const QString& backupPath)
{
    const QString maxPath = J2ME_VEXU_GetMaxSuiteIdPath(place.javaHome);
    const bool withBackup = !backupPath.isEmpty();
    if (usable(maxPath)) {
        if (withBackup)
            removeFile(backupPath);
    } else if (usable(place.indexPath)) {
        repairFromIndex(place.indexPath, maxPath, place.device,
                        withBackup ? backupMaxSuiteId(backupPath, place.device) : -1);
        if (withBackup)
            removeFile(backupPath);
    } else if (withBackup && usable(backupPath)) {
        J2ME_VEXU_RenameFile(backupPath, maxPath);
    } else {
        // No suite is left on the device: its ID store starts again.
        removeFile(place.indexPath);
        removeFile(maxPath);
        if (withBackup)
            removeFile(backupPath);
    }
}

}  // namespace

QString J2ME_VEXU_GetDeleteNotifyListPath()
{
    return J2ME_VEXU_GetJavaHome(AM_Global::PhoneMemory) + QLatin1String("/JAMInfo/deletenotifylist");
}

int J2ME_VEXU_Deinstall(int suiteId, int flags, const std::function<void()>& beforeTree)
{
    // A running suite is refused before anything changes.
    if ((flags & 1) == 0 && suiteId > 0 && suiteId == J2ME_VEXU_GetRunningId()) {
        J2ME_VEXU_MessageBox(RES_TEXT_Reader::tr("TXT_RID_HEADER_ERROR", "Error"),
                             RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_CANNOT_UNINSTALL_WHILE_APPLICATION_IS_RUNNING",
                                                 "Cannot uninstall while the application is running."));
        return J2ME_VEXU_ERR_SUITE_RUNNING;
    }

    SuitePlace place;
    const int placed = placeSuite(suiteId, place);
    if (placed != 0)
        return placed;

    // What the delete report needs, read while the suite's files are there.
    QString jadPath;
    QString jarPath;
    QString jarUrl;
    int jarSize = 0;
    QString name;
    QString vendor;
    QString installNotify;
    QString deleteNotify;
    if (getRealFile(suiteId, jadPath, jarPath))
        parseJadJarFile(decodedPath(jadPath), decodedPath(jarPath), jarUrl, jarSize, name, vendor, installNotify,
                        deleteNotify);
    QString notifyListUrl;
    if (QFileInfo(place.suiteHome).isDir() && J2ME_VEXU_GetDeleteNotifyUrl(suiteId, notifyListUrl) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error while getting delete notify url from registry\n");
        notifyListUrl.clear();
    }
    if (place.indexState != INDEX_READ) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to read!\n", QFile::encodeName(place.indexPath).constData());
        return J2ME_VEXU_ERR_IO;
    }

    const int dropped = dropSuite(suiteId, place, beforeTree);
    if (dropped != 0)
        return dropped;

    if (!notifyListUrl.isEmpty()) {
        const QString listPath = J2ME_VEXU_GetDeleteNotifyListPath();
        QFile list(listPath);
        J2ME_VEXU_Step("append", listPath);
        if (list.open(QIODevice::ReadWrite)) {
            const QByteArray line = notifyListUrl.toLatin1() + '\n';
            if (!list.seek(list.size()) || list.write(line) != line.size() || !list.flush()) {
                VEXU_LOG(VEXU_LOG_ERROR, "Write File %s error!\n", QFile::encodeName(listPath).constData());
                return J2ME_VEXU_ERR_IO;
            }
        }
    }

    repairMaxSuiteId(place, QString());
    unRegPush(suiteId);

    if (!name.isEmpty() && !vendor.isEmpty() && !deleteNotify.isEmpty()) {
        int times = 0;
        J2ME_VEXU_GetOtaPostTimes(times);
        if (times <= 0)
            times = VEXU_AUX_DEFAULT_POST_TIMES;
        int code = VEXU_OTA_DELETION_NOTIFICATION;
        const QString placeholder = QStringLiteral("AES");
        const int added = J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_ADD, VEXU_AUX_TYPE_DELETE, 2, placeholder,
                                                       placeholder, placeholder, 0, name, vendor, deleteNotify, code,
                                                       times);
        if (added != VEXU_AUX_DONE)
            VEXU_LOG(VEXU_LOG_DBG, "Delete report of suite %d not queued (%d)\n", suiteId, added);
    }
    return 0;
}

int J2ME_VEXU_Remove(int suiteId)
{
    SuitePlace place;
    const int placed = placeSuite(suiteId, place);
    if (placed != 0)
        return placed;
    const QString indexBackupPath = place.indexPath + QLatin1String("_bak");
    // Its line goes before its tree: with the tree gone, so is the line.
    if (!QFileInfo(place.suiteHome).isDir())
        return 0;
    // An index whose lines cannot be read must not be rewritten without them.
    if (place.indexState == INDEX_UNREADABLE) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to read!\n", QFile::encodeName(place.indexPath).constData());
        return J2ME_VEXU_ERR_FAILED;
    }
    // The current index is the truth; the install's backup may be older than
    // installs made since, so it stands in only for an index that is gone.
    if (place.lines.isEmpty() && usable(indexBackupPath) && readLines(indexBackupPath, place.lines) != INDEX_READ)
        place.lines.clear();
    if (dropSuite(suiteId, place, nullptr) != 0)
        return J2ME_VEXU_ERR_FAILED;
    if (usable(indexBackupPath))
        removeFile(indexBackupPath);
    repairMaxSuiteId(place, J2ME_VEXU_GetMaxSuiteIdPath(place.javaHome) + QLatin1String("_bak"));
    return 0;
}

int J2ME_VEXU_RemoveDeleteNotifyList()
{
    const QString path = J2ME_VEXU_GetDeleteNotifyListPath();
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error: Can't delete file %s!\n", QFile::encodeName(path).constData());
        return J2ME_VEXU_ERR_IO;
    }
    return 0;
}

int J2ME_VEXU_CleanMidpSys()
{
    const QString dir = J2ME_VEXU_GetMidpSysDir();
    // A setting gone wrong must not make this a removal of the file system
    // or of a directory relative to wherever the caller runs.
    if (dir.isEmpty() || !dir.startsWith(QLatin1Char('/')) || QDir::cleanPath(dir) == QLatin1String("/")) {
        VEXU_LOG(VEXU_LOG_ERROR, " Error while deleting MIDP_SYSDIR!\n");
        return J2ME_VEXU_ERR_IO;
    }
    const int result = J2ME_VEXU_RmRf(dir);
    if (result != 0)
        VEXU_LOG(VEXU_LOG_ERROR, " Error while deleting MIDP_SYSDIR!\n");
    return result;
}
