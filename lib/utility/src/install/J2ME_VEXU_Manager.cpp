#include "install/J2ME_VEXU_Manager.h"

#include "install/J2ME_VEXU_Deinstall.h"

#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Faults.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "store/J2ME_VEXU_SuiteIds.h"
#include "store/J2ME_VEXU_SuiteIndex.h"
#include "suite/J2ME_VEXU_JarReader.h"
#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "ZProgressDlg.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace {

const char* const INSTALLING_MARKER = "/.installingid";
const char* const UPDATING_MARKER = "/.updatingid";

QString markerDir()
{
    return J2ME_VEXU_GetMidpHome() + QLatin1String("/JAMInfo");
}

QByteArray fiveDigits(int id)
{
    return QByteArray::number(id).rightJustified(5, '0');
}

// Whether the index names a suite ID of the device's range. The lines are
// taken one by one up to the first that does: on a phone of many suites
// that is the first line.
bool indexListsSuites(const QString& indexPath, int slot)
{
    QFile file(indexPath);
    if (!file.open(QIODevice::ReadOnly))
        return true;  // unreadable: taken as holding suites
    const VEXU_DEVICE_SLOT_T& range = VEXU_DEVICE_SLOTS[slot];
    const QByteArray text = file.readAll();
    for (qsizetype at = 0; at <= text.size();) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = QByteArrayView(text).sliced(at, end - at);
        bool ok = false;
        const int id = line.first(std::min<qsizetype>(line.size(), 5)).toInt(&ok);
        if (ok && line.size() >= 7 && line.sliced(5, 2) == "||" && id >= range.firstSuiteId &&
            id <= range.lastSuiteId)
            return true;
        at = end + 1;
    }
    return false;
}

}  // namespace

J2ME_VEXU_Manager::J2ME_VEXU_Manager(const QString& jar, const QString& jad, const QString& jarUrlIn,
                                     const QString& jadUrlIn, AM_Global::Device target)
    : jadPath(jad), jarPath(jar), device(target), oldDevice(AM_Global::NoDevice)
{
    jarUrl = jarUrlIn;
    jadUrl = jadUrlIn;
    javaHome = J2ME_VEXU_GetJavaHome(device);
    suiteId = 0;
    oldSuiteId = -1;
}

J2ME_VEXU_Manager::~J2ME_VEXU_Manager() = default;

void J2ME_VEXU_Manager::insertProperty(const QString& key, const QString& value, QMap<QString, QString>& map)
{
    if (value.isEmpty())
        return;
    map.insert(key, value);
    VEXU_LOG(VEXU_LOG_DBG, "Inserted %s & %s\n", key.toLatin1().constData(), value.toLatin1().constData());
}

int J2ME_VEXU_Manager::writeInstallMarker()
{
    const QString dir = markerDir();
    if (J2ME_VEXU_MakeDirs(dir) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't create dir %s!\n", QFile::encodeName(dir).constData());
        return J2ME_VEXU_ERR_IO;
    }
    QByteArray content = fiveDigits(suiteId);
    if (isUpdate)
        content = fiveDigits(oldSuiteId) + ',' + content;
    const QString path = dir + QLatin1String(isUpdate ? UPDATING_MARKER : INSTALLING_MARKER);
    // A new install's marker reaches storage before any of the suite's files
    // or lines can: whatever a power cut keeps of them, the recovery finds
    // the marker and removes them. An update's marker reaches storage with
    // the backups, before the old suite is moved aside.
    if (J2ME_VEXU_ReplaceFile(path, content, QString(), VEXU_FILE_MODE, !isUpdate) != 0)
        return J2ME_VEXU_ERR_IO;
    if (!isUpdate && J2ME_VEXU_SyncDir(QFile::encodeName(dir).constData()) != 0)
        return J2ME_VEXU_ERR_IO;
    return 0;
}

int J2ME_VEXU_Manager::removeInstallMarker(ZProgressDlg*& dialog)
{
    delete dialog;
    dialog = nullptr;
    const QByteArray path =
        QFile::encodeName(markerDir() + QLatin1String(isUpdate ? UPDATING_MARKER : INSTALLING_MARKER));
    J2ME_VEXU_Step("unlink", QFile::decodeName(path));
    if (::unlink(path.constData()) != 0) {
        if (errno == ENOENT)
            return 0;
        VEXU_LOG(VEXU_LOG_ERROR, "Failed to delete file %s!\n", path.constData());
        return J2ME_VEXU_ERR_IO;
    }
    VEXU_LOG(VEXU_LOG_DBG, "Deleted %s!\n", path.constData());
    return 0;
}

void J2ME_VEXU_Manager::setDevice(int target)
{
    device = static_cast<AM_Global::Device>(target);
}

int J2ME_VEXU_Manager::getDevice()
{
    return device;
}

void J2ME_VEXU_Manager::setFolder(QString folderUid)
{
    folder = folderUid;
}

QString J2ME_VEXU_Manager::getFolder()
{
    return folder;
}

void J2ME_VEXU_Manager::setJavaHome(int target)
{
    javaHome = J2ME_VEXU_GetJavaHome(static_cast<AM_Global::Device>(target));
}

// The installed name of a source file: the part after the last "/", with "|"
// and control characters replaced, since the name goes into the index line
// (fields joined by "||") and registry.txt (one key per line).
QString J2ME_VEXU_Manager::installedFileName(const QString& sourcePath)
{
    QString name = sourcePath.mid(sourcePath.lastIndexOf(QLatin1Char('/')) + 1);
    for (QChar& c : name) {
        if (c == QLatin1Char('|') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    }
    return name;
}

// The record files' base name: the JAR's name without its last four
// characters (".jar"). A name of four characters or fewer is kept whole, so
// that the records never lose their name (".ap") or move out of Files.
QString J2ME_VEXU_Manager::recordBaseName(const QString& jarFileName)
{
    return jarFileName.size() > 4 ? jarFileName.chopped(4) : jarFileName;
}

QString J2ME_VEXU_Manager::iconExtension(const QString& icon)
{
    const qsizetype dot = icon.lastIndexOf(QLatin1Char('.'));
    // A "/" after the last dot makes it no extension: it would name a
    // directory that is not there beside the extracted icon.
    if (dot < 0 || icon.indexOf(QLatin1Char('/'), dot) >= 0)
        return QString();
    return icon.mid(dot);
}

int J2ME_VEXU_Manager::initDirs()
{
    downloadAppsDir = javaHome + QLatin1String("/DownloadApps");
    jamInfoDir = javaHome + QLatin1String("/JAMInfo");
    indexPath = J2ME_VEXU_GetIndexPath(javaHome);
    maxSuiteIdPath = J2ME_VEXU_GetMaxSuiteIdPath(javaHome);
    // Without a Java home the directories would land at the file system's root.
    if (javaHome.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "Java home of device %d is empty!\n", static_cast<int>(device));
        return J2ME_VEXU_ERR_IO;
    }
    // The directories are synced when they are made: syncing a directory that
    // was there already would cost every install a sync and keep nothing new.
    const bool made = !QFileInfo(downloadAppsDir).isDir() || !QFileInfo(jamInfoDir).isDir();
    if (J2ME_VEXU_MakeDirs(downloadAppsDir) != 0 || J2ME_VEXU_MakeDirs(jamInfoDir) != 0)
        return J2ME_VEXU_ERR_IO;
    if (made && J2ME_VEXU_SyncDir(QFile::encodeName(jamInfoDir).constData()) != 0)
        return J2ME_VEXU_ERR_IO;
    keepData = 0;
    return 0;
}

int J2ME_VEXU_Manager::allocateID(J2ME_VEXU_MidletSuite& suite, bool& found, QString& installedVersion)
{
    const int slot = J2ME_VEXU_GetDeviceIndex(device);
    const J2ME_VEXU_SuiteProperties* manifest = suite.getJarProps();
    if (manifest == nullptr) {
        VEXU_LOG(VEXU_LOG_ERROR, "JAR Props Can not be NULL\n");
        return J2ME_VEXU_ERR_IO;
    }
    AM_Global::Device foundOn = AM_Global::NoDevice;
    const int lookup = J2ME_VEXU_CheckExist(*manifest, found, oldSuiteId, installedVersion, foundOn);
    if (lookup != 0)
        return lookup;

    if (found) {
        VEXU_LOG(VEXU_LOG_ERROR, "<J2ME_VEXU_Manager::allocateID> Found existing app on device=%d, ID: %d\n",
                 static_cast<int>(foundOn), oldSuiteId);
        if (oldSuiteId == -1 || J2ME_VEXU_GetDeviceById(oldSuiteId, oldDevice) != 0) {
            VEXU_LOG(VEXU_LOG_ERROR, "Invaid old suite ID, will do new install.\n");
            found = false;
        } else {
            const QFileInfo registry(J2ME_VEXU_GetSuiteHome(oldSuiteId) + QLatin1String("/registry.txt"));
            if (!registry.exists() || registry.size() == 0) {
                // A suite without its registry cannot be updated: it goes, and
                // this one installs as new whatever the removal gives.
                J2ME_VEXU_Deinstall(oldSuiteId, 0);
                found = false;
            }
        }
    } else if (oldSuiteId == -1) {
        VEXU_LOG(VEXU_LOG_ERROR, "Invaid old suite ID, will do new install.\n");
        found = false;
    }

    if (found && device == oldDevice) {
        suiteId = oldSuiteId;
    } else {
        const int max = J2ME_VEXU_GetMaxSuiteId(device);
        const bool hasIndex = QFileInfo::exists(indexPath);
        // A device that holds no suite may have one of its two ID files
        // without the other (an install cut off between them): the IDs go on
        // from maxsuiteid, or start again without it. Only a device whose
        // index lists suites and whose last ID is lost is damaged.
        const bool noSuite = !hasIndex || (slot >= 0 && !indexListsSuites(indexPath, slot));
        int candidate = 0;
        if (max >= 0 && (hasIndex || noSuite)) {
            if (!hasIndex)
                VEXU_LOG(VEXU_LOG_INFO, "No suite on device %d: maxsuiteid without index, IDs go on from it\n",
                         static_cast<int>(device));
            candidate = max + 1;
        } else if (max == -1 && noSuite) {
            if (slot < 0) {
                VEXU_LOG(VEXU_LOG_ERROR, "Target device not found in avaiable devices!\n");
                return J2ME_VEXU_ERR_NO_DEVICE;
            }
            if (hasIndex)
                VEXU_LOG(VEXU_LOG_INFO, "No suite on device %d: index without maxsuiteid, IDs start again\n",
                         static_cast<int>(device));
            candidate = VEXU_DEVICE_SLOTS[slot].firstSuiteId;
        } else {
            VEXU_LOG(VEXU_LOG_ERROR, "Registry damaged, maxsuiteid or index file lost!\n");
            return J2ME_VEXU_ERR_IO;
        }
        suiteId = candidate;
        if (slot < 0) {
            VEXU_LOG(VEXU_LOG_ERROR, "Target device not found in avaiable devices!\n");
            return J2ME_VEXU_ERR_NO_DEVICE;
        }
        // IDs only grow: a device whose last ID was the top of its range
        // takes no more suites.
        if (candidate > VEXU_DEVICE_SLOTS[slot].lastSuiteId) {
            VEXU_LOG(VEXU_LOG_ERROR, "Suite ID exceed limit!\n");
            return J2ME_VEXU_ERR_NO_DEVICE;
        }
    }
    VEXU_LOG(VEXU_LOG_ERROR, "Allocated suite id is: %d\n", suiteId);
    return 0;
}

void J2ME_VEXU_Manager::setRecordPaths(const QString& area)
{
    const QString base = recordBaseName(installedFileName(jarPath));
    // One name for both: the identifier is the record files' path below the
    // Java home without the extension, as UTF-8 bytes one character each.
    const QString records = suiteHome + QLatin1String("/Files/") + base;
    apFilePath = records + QLatin1String(".ap");
    iiPath = records + QLatin1String(".ii");
    ssPath = records + QLatin1String(".ss");
    rhPath = records + QLatin1String(".rh");
    brintossSuiteId = QString::fromLatin1(
        (area + QStringLiteral("/MIDlet%1/Files/").arg(suiteId, 5, 10, QLatin1Char('0')) + base).toUtf8());
}

int J2ME_VEXU_Manager::makeSuiteHome()
{
    // The suite's files are written there: a link planted at one of these
    // names would take them, and the removal would unlink the link only.
    if (J2ME_VEXU_MakeOwnDir(suiteHome) != 0)
        return J2ME_VEXU_ERR_IO;
    registryPath = suiteHome + QLatin1String("/registry.txt");
    permFilePath = suiteHome + QLatin1String("/permfile.txt");
    rmsDir = suiteHome + QLatin1String("/rms");
    if (J2ME_VEXU_MakeOwnDir(rmsDir) != 0)
        return J2ME_VEXU_ERR_IO;
    installedJarPath = suiteHome + QLatin1String("/Files/") + installedFileName(jarPath);
    if (J2ME_VEXU_MakeOwnDir(suiteHome + QLatin1String("/Files")) != 0)
        return J2ME_VEXU_ERR_IO;
    installedJadPath =
        jadPath.isEmpty() ? QString() : suiteHome + QLatin1String("/Files/") + installedFileName(jadPath);
    // An update of a preloaded suite stays in its SystemApps tree; the
    // identifier must name where the records really lie.
    const bool systemApps = QFileInfo(suiteHome).absolutePath().endsWith(QLatin1String("/SystemApps"));
    setRecordPaths(QLatin1String(systemApps ? "SystemApps" : "DownloadApps"));
    return 0;
}

int J2ME_VEXU_Manager::makePreloadSuiteHome()
{
    const auto makeSynced = [](const QString& dir) {
        return J2ME_VEXU_MakeOwnDir(dir) == 0 && J2ME_VEXU_SyncDir(QFile::encodeName(dir).constData()) == 0;
    };
    if (!makeSynced(suiteHome))
        return J2ME_VEXU_ERR_IO;
    registryPath = suiteHome + QLatin1String("/registry.txt");
    permFilePath = suiteHome + QLatin1String("/permfile.txt");
    rmsDir = suiteHome + QLatin1String("/rms");
    if (!makeSynced(rmsDir) || !makeSynced(suiteHome + QLatin1String("/Files")))
        return J2ME_VEXU_ERR_IO;
    // The firmware's files stay where they are.
    installedJarPath = jarPath;
    installedJadPath = jadPath;
    setRecordPaths(QLatin1String("SystemApps"));
    return 0;
}

int J2ME_VEXU_Manager::copyPreloadIcons(J2ME_VEXU_MidletSuite& suite)
{
    if (makePreloadSuiteHome() != 0)
        return J2ME_VEXU_ERR_IO;
    QString icon;
    QList<J2ME_VEXU_MidletInfo> midlets;
    iconSources(suite, icon, midlets);
    J2ME_VEXU_JarReader reader(installedJarPath.toUtf8().constData());
    int result = extractSuiteIcon(reader, icon);
    if (result != 0)
        return result;
    result = extractMidletIcons(reader, midlets);
    if (result != 0)
        VEXU_LOG(VEXU_LOG_ERROR, "Error in copy suite icon files\n");
    return result;
}

QString J2ME_VEXU_Manager::midletIconPath(int n, const QString& icon) const
{
    return suiteHome + QStringLiteral("/Files/MIDlet-%1").arg(n) + iconExtension(icon);
}
