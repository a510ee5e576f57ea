// The factory preload of the plug-in: the firmware's list of suites (the
// JavaDB), installed once into the phone memory, each with a main-menu entry.
//
// JavaDB: UTF-8 text, one suite per line, fields separated by "||" and taken
// from the right end of the line. The last field N gives K = N - 1 pairs
// (none for N of 1 or less); a line with K pairs has 10 + 2K fields:
//
//   1          anything (may hold "||" itself; not used)
//   2          a further text of the main-menu entry
//   3          the entry's svgIcon
//   4, 5       numbers, not used
//   6, 7       the JAR and the JAD
//   8..7+2K    K pairs: first members to the entry's first list, second
//              members to its second list, each list from the last pair to
//              the first
//   8+2K       the entry's folder uid
//   9+2K       the number kept with the folder
//   10+2K      N
//
// result.dat in the marker directory: two signed 32-bit little-endian
// numbers, the lines tried and those that failed.
#include "plugin/J2ME_VEXU_PackageManager.h"

#include "install/J2ME_VEXU_Deinstall.h"
#include "install/J2ME_VEXU_InstallEntry.h"
#include "platform/J2ME_VEXU_ByteText.h"
#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "plugin/J2ME_VEXU_IdentitySwitch.h"

#include "AM_AppRegistryEntry.h"
#include "VexuPlatform.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* kJavaDbPath = "/usr/data_resource/preloadapps/javaapps/JavaDB";
constexpr const char* kDefaultJavaHome = "/kavlocal/download/mystuff/.system/java";
const QString kSeparator = QStringLiteral("||");

// Fields of one line besides the pairs, counted from the right.
constexpr int kFixedFields = 10;

struct PreloadLine {
    QString entryText;   // field 2
    QString svgIcon;     // field 3
    QString jarPath;     // field 6
    QString jadPath;     // field 7
    QList<QString> firstList;
    QList<QString> secondList;
    QString folderUid;   // field 8 + 2K
    int folderValue = 0; // field 9 + 2K
};

// A decimal number as the list writes it; text that is no number reads as 0.
int number(const QString& text)
{
    return static_cast<int>(std::strtol(text.toLatin1().constData(), nullptr, 10));
}

// false when the line has fewer fields than its own count of pairs asks for.
bool parseLine(const QString& line, PreloadLine& out)
{
    const QStringList parts = line.split(kSeparator);
    const int n = number(parts.last());
    const long long pairs = n > 1 ? static_cast<long long>(n) - 1 : 0;
    // Field 1 may hold separators itself: everything left of the fields
    // counted from the right is field 1.
    if (static_cast<long long>(parts.size()) < kFixedFields + 2 * pairs)
        return false;
    const int k = static_cast<int>(pairs);
    const int second = static_cast<int>(parts.size()) - (kFixedFields - 1 + 2 * k);  // index of field 2
    const auto field = [&parts, second](int position) { return parts[second + position - 2]; };
    out.entryText = field(2);
    out.svgIcon = field(3);
    out.jarPath = field(6);
    out.jadPath = field(7);
    out.firstList.clear();
    out.secondList.clear();
    for (int pair = k - 1; pair >= 0; --pair) {
        out.firstList.append(field(8 + 2 * pair));
        out.secondList.append(field(9 + 2 * pair));
    }
    out.folderUid = field(8 + 2 * k);
    out.folderValue = number(field(9 + 2 * k));
    return true;
}

// Writes the two counters over the start of the file (created when missing).
bool writeResult(const QString& path, int tried, int failed)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                          VEXU_FILE_MODE);
    if (fd < 0)
        return false;
    char bytes[8];
    qToLittleEndian<qint32>(tried, bytes);
    qToLittleEndian<qint32>(failed, bytes + 4);
    const bool written = ::write(fd, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes);
    return ::close(fd) == 0 && written;
}

}  // namespace

int J2ME_VEXU_PackageManager::preloadJavaAll()
{
    const QString marker = qEnvironmentVariable("KAV_LOCAL_APP_WRITE_PATH") + QLatin1String("/am/finishPreload");
    int result = 0;
    if (!QFileInfo(marker).isDir()) {
        // Made before anything else: a preload that fails or is cut short is
        // not run again.
        J2ME_VEXU_MakeDirs(marker);
        VEXU_LOG(VEXU_LOG_CRITICAL, "Start to preload java suites !!\n");
        QString javaHome = J2ME_VEXU_GetJavaHome(AM_Global::PhoneMemory);
        if (javaHome.isEmpty()) {
            VEXU_LOG(VEXU_LOG_ERROR, "get Java Home on flash2 error!\n");
            javaHome = VexuPlatform::path(QLatin1String(kDefaultJavaHome));
        }
        for (const char* dir : {"/JAMInfo", "/LandmarkStore", "/SystemApps", "/DownloadApps"})
            J2ME_VEXU_MakeDirs(javaHome + QLatin1String(dir));

        int tried = 0;
        int failed = 0;
        {
            J2ME_VEXU_IdentitySwitch identity;
            if (identity.switchTo()) {
                result = preloadFromJavaDB(tried, failed);
            } else {
                VEXU_LOG(VEXU_LOG_CRITICAL, " Cannot preload as user %d, group %d !\n", static_cast<int>(VEXU_KAV_USER),
                         static_cast<int>(VEXU_KAV_GROUP));
                result = J2ME_VEXU_ERR_FAILED;
            }
        }

        VEXU_LOG(VEXU_LOG_CRITICAL, " Create result.dat...\n");
        if (!writeResult(marker + QLatin1String("/result.dat"), tried, failed))
            VEXU_LOG(VEXU_LOG_CRITICAL, " Create result.dat failed !\n");
    }
    VEXU_LOG(VEXU_LOG_CRITICAL, "Finish preload java suites !!\n");
    return result;
}

int J2ME_VEXU_PackageManager::preloadFromJavaDB(int& tried, int& failed)
{
    tried = 0;
    failed = 0;
    const QString path = VexuPlatform::path(QLatin1String(kJavaDbPath));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        VEXU_LOG(VEXU_LOG_CRITICAL, " Could not open index file: %s\n", QFile::encodeName(path).constData());
        return J2ME_VEXU_ERR_FAILED;
    }
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        if (bytes.isEmpty()) {
            VEXU_LOG(VEXU_LOG_DBG, " read preload javadb line: null !\n");
            continue;
        }
        ++tried;
        PreloadLine line;
        if (!parseLine(QString::fromUtf8(bytes), line)) {
            VEXU_LOG(VEXU_LOG_CRITICAL, " preload javadb line %d: too few fields!\n", tried);
            ++failed;
            continue;
        }
        if (preload(line.jarPath, line.jadPath, AM_Global::PhoneMemory, line.folderUid, line.folderValue,
                    line.svgIcon, line.entryText, line.firstList, line.secondList) == 0)
            ++failed;
    }
    file.close();
    VEXU_LOG(VEXU_LOG_CRITICAL, "Total preloaded app number: %d, Failed installation number: %d \n", tried, failed);
    return 0;
}

int J2ME_VEXU_PackageManager::preload(const QString& jarPath, const QString& jadPath, AM_Global::Device device,
                                      const QString& parentFolderUid, int folderValue, const QString& svgIcon,
                                      const QString& entryText, const QList<QString>& firstList,
                                      const QList<QString>& secondList)
{
    int suiteId = -1;
    int size = -1;
    QString name;
    QString directory;
    QString icon;
    const int r = J2ME_VEXU_Install_Preload(jarPath, jadPath, device, suiteId, size, name, directory, icon);
    if (r != 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "J2ME_VEXU_PackageManager::preload : call vexu preload error,code =%d!\n", r);
        // Still -1 unless the suite was installed before its push entries were refused.
        J2ME_VEXU_Deinstall(suiteId, 0);
        return 0;
    }

    AM_JavaAppRegistryEntry entry;
    entry.bigIcon = icon;
    entry.smallIcon = icon;
    entry.aniIcon = QString();
    entry.svgIcon = svgIcon;
    entry.directory = directory;
    entry.name = J2ME_VEXU_FromUtf8Bytes(name);
    entry.extraText = entryText;
    entry.isLockEnabled = false;
    entry.isShared = false;
    entry.isErasable = true;
    entry.parentFolderUid = parentFolderUid;
    entry.folderValue = folderValue;
    entry.firstList = firstList;
    entry.secondList = secondList;
    entry.isPreloaded = true;
    entry.device = device;
    entry.javaID = suiteId;
    entry.size = size;
    VEXU_LOG(VEXU_LOG_DBG,
             "J2ME_VEXU_PackageManager::preload, BEFORE update AM Registry. data for AM registry: \n\n");
    VEXU_LOG(VEXU_LOG_DBG, "  icon: %s\n", icon.toUtf8().constData());
    VEXU_LOG(VEXU_LOG_DBG, "  svgIcon: %s\n", svgIcon.toUtf8().constData());
    VEXU_LOG(VEXU_LOG_DBG, "  directory: %s\n", directory.toUtf8().constData());
    VEXU_LOG(VEXU_LOG_DBG, "  name: %s\n", entry.name.toUtf8().constData());
    VEXU_LOG(VEXU_LOG_DBG, "  folder: %s (%d)\n", parentFolderUid.toUtf8().constData(), folderValue);
    VEXU_LOG(VEXU_LOG_DBG, "  javaID: %d size: %d\n", suiteId, size);

    const int added = updateAppRegistry(ADD_APPLICATION_ENTRY, entry);
    VEXU_LOG(VEXU_LOG_DBG, "  uid: %s appId: %s\n", entry.uid.toUtf8().constData(),
             entry.appId.toString().toUtf8().constData());
    if (added != 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "J2ME_VEXU_PackageManager::preload(), update AM Registry not success!\n");
        J2ME_VEXU_Deinstall(suiteId, 0);
        ::sync();
        return 0;
    }
    VEXU_LOG(VEXU_LOG_DBG, "J2ME_VEXU_PackageManager::preload : preload success!\n");
    return 1;
}
