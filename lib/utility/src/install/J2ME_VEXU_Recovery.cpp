#include "install/J2ME_VEXU_Recovery.h"

#include "install/J2ME_VEXU_Deinstall.h"
#include "install/J2ME_VEXU_PushClient.h"
#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Faults.h"
#include "platform/J2ME_VEXU_FileStamp.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Process.h"
#include "platform/J2ME_VEXU_Results.h"
#include "store/J2ME_VEXU_SuiteIds.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include "AM_AppObject.h"
#include "AM_AppRegistry.h"
#include "AM_AppRegistryEntry.h"
#include "AM_AppRegistryImpl.h"
#include "AM_Mutex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

const char* const kInstalling = ".installingid";
const char* const kUpdating = ".updatingid";
const char* const kMoving = ".movingid";
// Type of a Java suite's object in the application manager's registry view.
constexpr int kJavaAppObjectType = 2;

QString markerPath(const char* name)
{
    return J2ME_VEXU_GetMidpHome() + QLatin1String("/JAMInfo/") + QLatin1String(name);
}

QByteArray fiveDigits(int id)
{
    return QByteArray::number(id).rightJustified(5, '0');
}

// The ID that the five bytes at `p` spell, when they are five digits.
bool readFiveDigits(const char* p, int& id)
{
    int value = 0;
    for (int i = 0; i < 5; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        value = value * 10 + (p[i] - '0');
    }
    id = value;
    return true;
}

// The IDs of a marker: one ("%05d") or two ("%05d,%05d"). False when there is
// no marker or it holds neither form (then it is no evidence and goes).
bool readMarker(const char* name, int& first, int& second)
{
    first = second = -1;
    QFile file(markerPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> ids = file.read(64).trimmed().split(',');
    bool ok = ids.size() <= 2;
    first = ok ? ids.at(0).toInt(&ok) : -1;
    if (ok && ids.size() == 2)
        second = ids.at(1).toInt(&ok);
    if (!ok || first < 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Recovery: marker %s unreadable, removed\n", name);
        J2ME_VEXU_RemoveFile(markerPath(name));
        return false;
    }
    return true;
}

// A suite's device when it is mounted, with its Java home.
struct Place {
    AM_Global::Device device = AM_Global::NoDevice;
    QString javaHome;
    QString indexPath() const { return J2ME_VEXU_GetIndexPath(javaHome); }
    QString maxPath() const { return J2ME_VEXU_GetMaxSuiteIdPath(javaHome); }
};

bool placeOf(int id, Place& place)
{
    if (J2ME_VEXU_GetDeviceById(id, place.device) != 0 || !J2ME_VEXU_IsDeviceMounted(place.device))
        return false;
    place.javaHome = J2ME_VEXU_GetJavaHome(place.device);
    return !place.javaHome.isEmpty();
}

QList<QByteArray> indexLines(const QString& indexPath)
{
    QFile file(indexPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool lists(const QList<QByteArray>& lines, int id)
{
    const QByteArray prefix = fiveDigits(id) + "||";
    for (const QByteArray& line : lines)
        if (line.startsWith(prefix))
            return true;
    return false;
}

// The IDs an index lists ("%05d||" at a line's start), for the scans that ask
// of every suite on a device: one walk of the file's bytes, not a line made
// or a search per suite.
bool readListedIds(const QString& indexPath, QSet<int>& ids)
{
    return J2ME_VEXU_ForEachIndexLine(indexPath, [&ids](QByteArrayView line) {
        int id = 0;
        if (line.size() >= 7 && line[5] == '|' && line[6] == '|' && readFiveDigits(line.data(), id))
            ids.insert(id);
    });
}

// Readings of a device's index and its directory of suites, each read again
// only once its file or directory changed: an install recovers twice (when
// the plug-in is made and once it holds the busy flag), and each recovery
// asks for an index's IDs twice. A device of many suites would cost its
// listings each time. `read(path, value)` says whether its reading depends
// on that file or directory alone and may be kept.
template <typename T>
class KeptReadings {
public:
    template <typename Read>
    T get(const QString& path, Read read)
    {
        const J2ME_VEXU_FileStamp stamp = J2ME_VEXU_FileStamp::of(path);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto it = kept_.find(path);
            if (it != kept_.end() && it->first == stamp)
                return it->second;
        }
        // Read after the stamp was taken: a change in between gives the next
        // stamp other times, and the reading is then taken again.
        T value;
        const bool keepable = read(path, value);
        std::lock_guard<std::mutex> lock(mutex_);
        if (keepable && stamp.settled())
            kept_.insert(path, {stamp, value});
        else
            kept_.remove(path);
        return value;
    }

private:
    std::mutex mutex_;
    QHash<QString, std::pair<J2ME_VEXU_FileStamp, T>> kept_;
};

QSet<int> listedIds(const QString& indexPath)
{
    static KeptReadings<QSet<int>> kept;
    return kept.get(indexPath, readListedIds);
}

// The index without the ID's lines; nothing written when it has none.
void dropLine(const QString& indexPath, int id)
{
    const QList<QByteArray> lines = indexLines(indexPath);
    if (!lists(lines, id))
        return;
    const QByteArray prefix = fiveDigits(id) + "||";
    QByteArray kept;
    for (const QByteArray& line : lines)
        if (!line.startsWith(prefix))
            kept += line + '\n';
    J2ME_VEXU_ReplaceFile(indexPath, kept);
}

// The suite's own directory: under SystemApps when that is where it (or its
// moved-aside copy) is, else under DownloadApps.
QString homeOf(const Place& place, int id)
{
    const QString name = QLatin1String("/MIDlet") + QString::fromLatin1(fiveDigits(id));
    const QString system = place.javaHome + QLatin1String("/SystemApps") + name;
    if (QFileInfo(system).isDir() || QFileInfo(system + QLatin1String("_bak")).isDir())
        return system;
    return place.javaHome + QLatin1String("/DownloadApps") + name;
}

// A marker of two IDs whose devices are both mounted; false also while a
// device is out (the marker waits for it).
struct Pair {
    int oldId = -1, newId = -1;
    Place from, to;
};

bool readPair(const char* marker, Pair& pair)
{
    return readMarker(marker, pair.oldId, pair.newId) && pair.newId >= 0 && placeOf(pair.oldId, pair.from) &&
           placeOf(pair.newId, pair.to);
}

// The main menu's Java objects as (uid, suite ID).
QList<QPair<QString, int>> javaEntries()
{
    QList<QPair<QString, int>> found;
    AM_AppRegistry view(nullptr, nullptr);
    if (view.init() != 0)
        return found;
    QList<AM_AppObject*> objects;
    if (view.getAllAppObjects(objects) != 0)
        return found;
    for (const AM_AppObject* object : objects)
        if (object->getType() == kJavaAppObjectType)
            found.append({object->getUid(), object->getJavaID()});
    return found;
}

// Applies `change` to the stored entry with `uid`: true to modify it, false
// to remove it.
void changeEntry(const QString& uid, bool modify, AM_Global::Device device = AM_Global::NoDevice, int javaID = 0,
                 const QString& directory = QString())
{
    AM_AppRegistryImpl* registry = AM_AppRegistryImpl::getInstance();
    if (registry == nullptr)
        return;
    AM_JavaAppRegistryEntry entry;
    if (registry->init() == 0 && registry->getAppRegistryEntry(uid, entry) == 0) {
        J2ME_VEXU_Step("main menu", uid);
        if (modify) {
            entry.javaID = javaID;
            entry.device = device;
            entry.directory = directory;
            registry->modifyApplicationEntry(entry);
        } else {
            registry->removeApplicationEntry(entry);
        }
    }
    AM_AppRegistryImpl::deleteInstance();
}

void removeEntriesOf(int id)
{
    for (const auto& entry : javaEntries())
        if (entry.second == id)
            changeEntry(entry.first, false);
}

// The entry of a suite that now lives under another ID, device and directory.
void moveEntry(int oldId, int newId, const Place& target, const QString& newHome)
{
    for (const auto& entry : javaEntries())
        if (entry.second == oldId)
            changeEntry(entry.first, true, target.device, newId, newHome);
}

// A move cut off: finished once the target index lists the copy (the copy is
// whole then), else the copy goes and the suite stays where it was.
int recoverMove()
{
    Pair pair;
    if (!readPair(kMoving, pair))
        return 0;
    const int oldId = pair.oldId, newId = pair.newId;
    const Place& target = pair.to;
    const QString newHome = homeOf(target, newId);
    if (lists(indexLines(target.indexPath()), newId)) {
        moveEntry(oldId, newId, target, newHome);
        movePushRegistry(newId, oldId);
        J2ME_VEXU_Remove(oldId);
        VEXU_LOG(VEXU_LOG_INFO, "Recovery: interrupted move of suite %05d to %05d finished\n", oldId, newId);
    } else {
        if (QFileInfo(newHome).isDir())
            J2ME_VEXU_RmRf(newHome);
        VEXU_LOG(VEXU_LOG_INFO, "Recovery: interrupted move of suite %05d undone, its copy %05d removed\n", oldId,
                 newId);
    }
    J2ME_VEXU_RemoveMoveMarker();
    return 1;
}

// An update cut off. While the old suite is moved aside and the index backup
// that the commit takes before it is there, the index still lists the old
// version (or lists the new one only since a moment before the backup would
// have gone): the new files go and the old suite comes back with its data.
// The old suite moved aside without the backup: the index lists the new
// version, which is whole, and only the old copy goes.
int recoverUpdate()
{
    Pair pair;
    if (!readPair(kUpdating, pair))
        return 0;
    const int oldId = pair.oldId, newId = pair.newId;
    const Place& oldPlace = pair.from;
    const Place& newPlace = pair.to;
    const bool sameId = oldId == newId;
    const QString oldHome = homeOf(oldPlace, oldId);
    const QString backupDir = oldHome + QLatin1String("_bak");
    const QString newHome = sameId ? oldHome : homeOf(newPlace, newId);
    // The commit backs up the index of the device the old suite leaves.
    const QString decidingBackup = oldPlace.indexPath() + QLatin1String("_bak");
    // A backup is copied back, not renamed: until the old suite is back in
    // its place the backups must stay, so that a recovery cut off in turn
    // decides the same way the next time. They go with the other leftovers.
    const auto putBack = [](const QString& path) {
        QFile backup(path + QLatin1String("_bak"));
        if (backup.open(QIODevice::ReadOnly))
            J2ME_VEXU_ReplaceFile(path, backup.readAll());
    };
    if (QFileInfo(backupDir).isDir()) {
        if (QFileInfo(decidingBackup).isFile()) {
            if (!sameId && !QFileInfo(newPlace.indexPath() + QLatin1String("_bak")).isFile())
                dropLine(newPlace.indexPath(), newId);  // the target had no index before
            putBack(newPlace.indexPath());
            putBack(newPlace.maxPath());
            if (oldPlace.javaHome != newPlace.javaHome)
                putBack(oldPlace.indexPath());
            if (QFileInfo(newHome).exists())
                J2ME_VEXU_RmRf(newHome);
            J2ME_VEXU_RenameFile(backupDir, oldHome);
            VEXU_LOG(VEXU_LOG_INFO, "Recovery: interrupted update of suite %05d undone, the old version kept\n",
                     oldId);
        } else {
            J2ME_VEXU_RmRf(backupDir);
            if (!sameId)
                moveEntry(oldId, newId, newPlace, newHome);
            VEXU_LOG(VEXU_LOG_INFO, "Recovery: interrupted update of suite %05d to %05d completed\n", oldId, newId);
        }
    } else if (!sameId && QFileInfo(newHome).isDir() && !lists(indexLines(newPlace.indexPath()), newId)) {
        // Cut off before the old suite was moved aside: only new files exist.
        J2ME_VEXU_RmRf(newHome);
        VEXU_LOG(VEXU_LOG_INFO, "Recovery: interrupted update of suite %05d undone, %05d removed\n", oldId, newId);
    } else {
        VEXU_LOG(VEXU_LOG_INFO, "Recovery: interrupted update of suite %05d closed\n", oldId);
    }
    J2ME_VEXU_RemoveFile(markerPath(kUpdating));
    return 1;
}

// A new install cut off before the plug-in removed its marker goes whole:
// its index line, its main-menu entry, its tree.
int recoverInstall()
{
    int newId = -1, unused = -1;
    if (!readMarker(kInstalling, newId, unused))
        return 0;
    Place place;
    if (!placeOf(newId, place))
        return 0;
    dropLine(place.indexPath(), newId);
    removeEntriesOf(newId);
    const QString home = place.javaHome + QLatin1String("/DownloadApps/MIDlet") + QString::fromLatin1(fiveDigits(newId));
    if (QFileInfo(home).isDir())
        J2ME_VEXU_RmRf(home);
    J2ME_VEXU_RemoveFile(markerPath(kInstalling));
    VEXU_LOG(VEXU_LOG_INFO, "Recovery: interrupted install of suite %05d removed\n", newId);
    return 1;
}

// A directory named "MIDlet" (in any case, as a name filter takes it) and
// five more characters, with the ID those five give as QString::toInt reads
// them, when they give one.
struct SuiteTree {
    char name[12];
    int id = 0;
    bool hasId = false;
};

// Five digits are read at once; anything else (a sign, a blank) as toInt
// reads it, so that a device of many suites costs no text per suite.
bool treeId(const char* five, int& id)
{
    if (readFiveDigits(five, id))
        return true;
    bool ok = false;
    id = QFile::decodeName(QByteArray(five, 5)).toInt(&ok);
    return ok;
}

// The suite trees in `dir`, in name order. Read with readdir: the entry's
// type says whether it is a directory, so that a device of many suites costs
// no stat per suite. True when no link was followed: what a link names may
// change while `dir` stays as it was.
bool readSuiteTrees(const QString& dir, std::vector<SuiteTree>& trees)
{
    DIR* stream = ::opendir(QFile::encodeName(dir).constData());
    if (stream == nullptr)
        return false;
    bool followed = false;
    const QByteArray base = QFile::encodeName(dir) + '/';
    while (const dirent* entry = ::readdir(stream)) {
        if (std::strlen(entry->d_name) != 11 || strncasecmp(entry->d_name, "MIDlet", 6) != 0)
            continue;
        bool isDir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            followed = true;
            struct stat st {};
            isDir = ::stat((base + entry->d_name).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (!isDir)
            continue;
        SuiteTree tree;
        std::memcpy(tree.name, entry->d_name, sizeof tree.name);
        tree.hasId = treeId(tree.name + 6, tree.id);
        trees.push_back(tree);
    }
    ::closedir(stream);
    std::sort(trees.begin(), trees.end(),
              [](const SuiteTree& a, const SuiteTree& b) { return std::strcmp(a.name, b.name) < 0; });
    return !followed;
}

std::vector<SuiteTree> suiteTrees(const QString& dir)
{
    static KeptReadings<std::vector<SuiteTree>> kept;
    return kept.get(dir, readSuiteTrees);
}

// What is left on each mounted device once the markers are dealt with: the
// install's backups, and the trees of IDs the device gave out that no index
// line names. Trees above maxsuiteid were never given by this system and
// stay.
int cleanDevices()
{
    int repairs = 0;
    for (const VEXU_DEVICE_SLOT_T& slot : VEXU_DEVICE_SLOTS) {
        const AM_Global::Device device =
            slot.device == AM_Global::MegaSim ? J2ME_VEXU_GetMegaSimDevice() : slot.device;
        if (!J2ME_VEXU_IsDeviceMounted(device))
            continue;
        Place place;
        place.device = device;
        place.javaHome = J2ME_VEXU_GetJavaHome(device);
        if (place.javaHome.isEmpty() || !QFileInfo(place.javaHome).isDir())
            continue;
        for (const QString& path : {place.indexPath(), place.maxPath()}) {
            const QString backup = path + QLatin1String("_bak");
            if (QFileInfo(backup).isFile() && J2ME_VEXU_RemoveFile(backup) == 0) {
                VEXU_LOG(VEXU_LOG_INFO, "Recovery: leftover backup %s removed\n", QFile::encodeName(backup).constData());
                ++repairs;
            }
        }
        const int max = J2ME_VEXU_GetMaxSuiteId(device);
        const QDir apps(place.javaHome + QLatin1String("/DownloadApps"));
        if (max < 0 || !apps.exists())
            continue;
        const QSet<int> listed = listedIds(place.indexPath());
        const std::vector<SuiteTree> trees = suiteTrees(apps.path());
        for (const SuiteTree& tree : trees) {
            if (!tree.hasId || tree.id < slot.firstSuiteId || tree.id > max || listed.contains(tree.id))
                continue;
            const QString name = QFile::decodeName(tree.name);
            J2ME_VEXU_RmRf(apps.filePath(name));
            VEXU_LOG(VEXU_LOG_INFO, "Recovery: directory %s of no listed suite removed\n",
                     QFile::encodeName(apps.filePath(name)).constData());
            ++repairs;
        }
    }
    return repairs;
}

// Java main-menu entries agree with the indexes of the mounted devices: an
// entry of an ID that its device gave out and that no index line names goes.
int cleanEntries()
{
    // What each device gives for its entries, read once: its place (none when
    // it is out), its maxsuiteid and the IDs its index lists.
    struct Known {
        bool mounted = false;
        int max = -1;
        QSet<int> listed;
    };
    QHash<int, Known> devices;
    int repairs = 0;
    for (const auto& entry : javaEntries()) {
        AM_Global::Device device = AM_Global::NoDevice;
        if (J2ME_VEXU_GetDeviceById(entry.second, device) != 0)
            continue;
        auto known = devices.find(static_cast<int>(device));
        if (known == devices.end()) {
            Known k;
            Place place;
            k.mounted = placeOf(entry.second, place);
            if (k.mounted) {
                k.max = J2ME_VEXU_GetMaxSuiteId(place.device);
                k.listed = listedIds(place.indexPath());
            }
            known = devices.insert(static_cast<int>(device), k);
        }
        if (!known->mounted || entry.second > known->max || known->listed.contains(entry.second))
            continue;
        changeEntry(entry.first, false);
        VEXU_LOG(VEXU_LOG_INFO, "Recovery: main-menu entry %s of suite %05d, which no index lists, removed\n",
                 entry.first.toUtf8().constData(), entry.second);
        ++repairs;
    }
    return repairs;
}

}  // namespace

int J2ME_VEXU_WriteMoveMarker(int oldId, int newId)
{
    const QString path = markerPath(kMoving);
    if (J2ME_VEXU_MakeDirs(QFileInfo(path).absolutePath()) != 0)
        return J2ME_VEXU_ERR_IO;
    return J2ME_VEXU_ReplaceFile(path, fiveDigits(oldId) + ',' + fiveDigits(newId), QString(), VEXU_FILE_MODE, false) ==
                   0
               ? 0
               : J2ME_VEXU_ERR_IO;
}

int J2ME_VEXU_RemoveMoveMarker()
{
    return J2ME_VEXU_RemoveFile(markerPath(kMoving));
}

int J2ME_VEXU_Recover(bool flagHeld)
{
    if (!flagHeld && !AM_Mutex::setBusy())
        return 0;
    int repairs = recoverMove();
    repairs += recoverUpdate();
    repairs += recoverInstall();
    repairs += cleanDevices();
    repairs += cleanEntries();
    if (!flagHeld)
        AM_Mutex::setNotBusy();
    return repairs;
}
