#include "store/J2ME_VEXU_SuiteIndex.h"

#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Field positions of an index line.
enum IndexField {
    FIELD_ID = 0,
    FIELD_NAME = 1,
    FIELD_VENDOR = 2,
    FIELD_VERSION = 3,
    FIELD_DIRECTORY = 4,
    FIELD_SECURE_ID = 5,
    INDEX_FIELD_COUNT = 6,
};
constexpr int INDEX_ID_DIGITS = 5;

const QLatin1String INDEX_SEPARATOR("||");

enum IndexRead {
    INDEX_LINES,       // the file was read
    INDEX_NONE,        // missing or empty: no suites
    INDEX_UNREADABLE,  // exists but cannot be opened
};

// Reads the index, one character per byte, without line ends: the lines
// that `mayMatch` takes, tested on their bytes before any is made a text, so
// that a lookup on a phone of many suites makes only the lines that can be
// the one sought. With `testExistence` a missing or empty file is INDEX_NONE
// without being opened; without it a missing file is INDEX_UNREADABLE.
template <typename Filter>
IndexRead readIndex(const QString& path, bool testExistence, QStringList& lines, Filter mayMatch)
{
    lines.clear();
    if (testExistence) {
        const QFileInfo info(path);
        if (!info.exists() || info.size() == 0)
            return INDEX_NONE;
    }
    const bool read = J2ME_VEXU_ForEachIndexLine(path, [&](QByteArrayView line) {
        if (mayMatch(line))
            lines.append(QString::fromLatin1(line));
    });
    return read ? INDEX_LINES : INDEX_UNREADABLE;
}

// The byte filters of the lookups: tests a line's text would pass too (see
// mayHaveId and mayHaveName), made on the bytes. `id` and `name` are in the
// index's byte form.
struct WithId {
    QByteArray id;
    bool operator()(QByteArrayView line) const
    {
        return line.size() > INDEX_ID_DIGITS + 2 && line.startsWith(id) &&
               line.sliced(INDEX_ID_DIGITS).startsWith(QByteArrayView("||"));
    }
};

struct WithName {
    QByteArray name;
    bool operator()(QByteArrayView line) const
    {
        if (line.size() <= INDEX_ID_DIGITS + 2)
            return false;
        const QByteArrayView rest = line.sliced(INDEX_ID_DIGITS + 2);
        return rest.startsWith(name) && rest.sliced(name.size()).startsWith(QByteArrayView("||"));
    }
};

// The index's byte form of a caller's text: text that cannot be bytes (a
// character above U+00FF) is decoded text and becomes its UTF-8 bytes.
QString indexForm(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return QString::fromLatin1(text.toUtf8());
    }
    return text;
}

QString idField(int suiteId)
{
    return QStringLiteral("%1").arg(suiteId, INDEX_ID_DIGITS, 10, QLatin1Char('0'));
}

// Whether a line can be the one sought, tested before it is split: a lookup
// on a phone of many suites then splits the lines that can match, not all.
// A line whose fields split well has its ID first and its name right after.
bool mayHaveId(const QString& line, const QString& id)
{
    return line.size() > INDEX_ID_DIGITS + 2 && line.startsWith(id) &&
           QStringView(line).mid(INDEX_ID_DIGITS).startsWith(INDEX_SEPARATOR);
}

bool mayHaveName(const QString& line, const QString& name)
{
    const QStringView rest = QStringView(line).mid(INDEX_ID_DIGITS + 2);
    return line.size() > INDEX_ID_DIGITS + 2 && rest.startsWith(name) &&
           rest.mid(name.size()).startsWith(INDEX_SEPARATOR);
}

// A preloaded suite's line: its directory is the line's own SystemApps/MIDlet
// directory (the word elsewhere, in a name or vendor, does not count).
bool isPreloadLine(const QStringList& fields)
{
    return fields[FIELD_DIRECTORY].endsWith(QLatin1String("/SystemApps/MIDlet") + fields[FIELD_ID]);
}

// The suite home from an index line is where the suite's files are read and
// what an uninstall removes: only the suite's own MIDlet directory is taken,
// absolute, directly in DownloadApps or SystemApps of the Java home of the
// device that owns the ID (not nested deeper, as inside another suite's
// directory), and without a "." or ".." step that could lead out of it.
bool isOwnSuiteDirectory(const QString& directory, const QString& id, const QString& javaHome)
{
    if (!directory.startsWith(QLatin1Char('/')))
        return false;
    QString home = javaHome;
    while (home.endsWith(QLatin1Char('/')))
        home.chop(1);
    if (home.isEmpty())
        return false;
    // The home as the installer writes it (the Java home as given, then
    // "/DownloadApps/..."), or the same without a trailing separator.
    bool own = false;
    for (const QString& base : {home, javaHome}) {
        own = own || directory == base + QLatin1String("/DownloadApps/MIDlet") + id
              || directory == base + QLatin1String("/SystemApps/MIDlet") + id;
    }
    if (!own)
        return false;
    for (const QString& step : directory.split(QLatin1Char('/'))) {
        if (step == QLatin1String(".") || step == QLatin1String(".."))
            return false;
    }
    return true;
}

// The secure-file identifier names the suite's record files below the Java
// home, and those files are read and rewritten in place: only a path inside
// the suite's own MIDlet directory is taken, without "." or ".." steps.
bool isOwnSecureFileId(const QString& identifier, const QString& id)
{
    if (!identifier.startsWith(QLatin1String("DownloadApps/MIDlet") + id + QLatin1Char('/'))
        && !identifier.startsWith(QLatin1String("SystemApps/MIDlet") + id + QLatin1Char('/')))
        return false;
    for (const QString& step : identifier.split(QLatin1Char('/'))) {
        if (step == QLatin1String(".") || step == QLatin1String(".."))
            return false;
    }
    return true;
}

}  // namespace

QString J2ME_VEXU_GetIndexPath(const QString& javaHome)
{
    return javaHome + QLatin1String("/JAMInfo/index");
}

QString J2ME_VEXU_GetIndexPathOfDevice(AM_Global::Device device)
{
    return J2ME_VEXU_GetIndexPath(J2ME_VEXU_GetJavaHome(device));
}

QString J2ME_VEXU_GetMaxSuiteIdPath(const QString& javaHome)
{
    return javaHome + QLatin1String("/JAMInfo/maxsuiteid");
}

int J2ME_VEXU_GetIndexById(int suiteId, QString& indexPath)
{
    indexPath = QLatin1String("");
    AM_Global::Device device = AM_Global::NoDevice;
    const int result = J2ME_VEXU_GetDeviceById(suiteId, device);
    if (result != 0)
        return result;
    indexPath = J2ME_VEXU_GetIndexPathOfDevice(device);
    return 0;
}

bool J2ME_VEXU_ForEachIndexLine(const QString& indexPath, const std::function<void(QByteArrayView)>& visit)
{
    // One operation reads the index of a phone of many suites several times:
    // its bytes go to a buffer that the thread keeps, not to fresh memory at
    // each read. A walk started by a visit takes a buffer of its own.
    thread_local std::vector<char> kept;
    thread_local bool keptInUse = false;
    std::vector<char> own;
    const bool useKept = !keptInUse;
    std::vector<char>& buffer = useKept ? kept : own;
    const int fd = ::open(QFile::encodeName(indexPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Room for one byte more than the file holds: the read that finds the
    // end needs no larger buffer.
    buffer.resize(std::max(buffer.size(), static_cast<size_t>(std::max<off_t>(st.st_size, 0)) + 1));
    size_t size = 0;
    for (;;) {
        if (size == buffer.size())
            buffer.resize(buffer.size() * 2);
        const ssize_t n = ::read(fd, buffer.data() + size, buffer.size() - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // an error ends the file where it was cut, as a short read would
        size += static_cast<size_t>(n);
    }
    ::close(fd);
    struct Release {
        bool& inUse;
        bool held;
        ~Release()
        {
            if (held)
                inUse = false;
        }
    } release{keptInUse, useKept};
    keptInUse = true;
    const char* p = buffer.data();
    const char* const end = p + size;
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (eol == nullptr)
            eol = end;
        visit(QByteArrayView(p, eol - p));
        p = eol + 1;
    }
    return true;
}

bool J2ME_VEXU_SplitIndexLine(const QString& line, QStringList& fields)
{
    // A NUL or another control character has no place in a name, a version
    // or a path, and a NUL would cut a path where the system hands it on.
    for (const QChar c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            fields.clear();
            return false;
        }
    }
    fields = line.split(INDEX_SEPARATOR);
    bool good = fields.size() == INDEX_FIELD_COUNT && fields[FIELD_ID].size() == INDEX_ID_DIGITS;
    for (qsizetype i = 0; good && i < INDEX_ID_DIGITS; ++i) {
        const QChar c = fields[FIELD_ID].at(i);
        good = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }
    if (!good)
        fields.clear();
    return good;
}

namespace {
thread_local const J2ME_VEXU_KnownSuiteHome* t_knownHomes = nullptr;
}  // namespace

J2ME_VEXU_KnownSuiteHome::J2ME_VEXU_KnownSuiteHome(int suiteId, const QString& home)
    : outer_(t_knownHomes), suiteId_(suiteId), home_(home)
{
    t_knownHomes = this;
}

J2ME_VEXU_KnownSuiteHome::~J2ME_VEXU_KnownSuiteHome()
{
    t_knownHomes = outer_;
}

const QString* J2ME_VEXU_KnownSuiteHome::of(int suiteId)
{
    for (const J2ME_VEXU_KnownSuiteHome* known = t_knownHomes; known != nullptr; known = known->outer_)
        if (known->suiteId_ == suiteId)
            return &known->home_;
    return nullptr;
}

QString J2ME_VEXU_GetSuiteHome(int suiteId)
{
    if (const QString* known = J2ME_VEXU_KnownSuiteHome::of(suiteId))
        return *known;
    QString home;
    AM_Global::Device device = AM_Global::NoDevice;
    if (J2ME_VEXU_GetDeviceById(suiteId, device) != 0)
        return home;
    const QString javaHome = J2ME_VEXU_GetJavaHome(device);
    const QString indexPath = J2ME_VEXU_GetIndexPath(javaHome);
    QStringList lines;
    switch (readIndex(indexPath, true, lines, WithId{idField(suiteId).toLatin1()})) {
    case INDEX_NONE:
        VEXU_LOG(VEXU_LOG_ERROR, " Index file %s doesn't exist or empty!\n", qPrintable(indexPath));
        break;
    case INDEX_UNREADABLE:
        VEXU_LOG(VEXU_LOG_ERROR, " Can't open %s to read!\n", qPrintable(indexPath));
        break;
    case INDEX_LINES: {
        const QString id = idField(suiteId);
        QStringList fields;
        for (const QString& line : lines) {
            if (mayHaveId(line, id) && J2ME_VEXU_SplitIndexLine(line, fields) && fields[FIELD_ID] == id) {
                if (isOwnSuiteDirectory(fields[FIELD_DIRECTORY], id, javaHome))
                    home = fields[FIELD_DIRECTORY];
                else
                    VEXU_LOG(VEXU_LOG_ERROR, " Suite directory %s of suite %s in %s refused!\n",
                             fields[FIELD_DIRECTORY].toLatin1().constData(), qPrintable(id),
                             qPrintable(indexPath));
                break;
            }
        }
        break;
    }
    }
    if (home.isEmpty())
        home = javaHome + QLatin1String("/DownloadApps/MIDlet") + idField(suiteId);
    return home;
}

int J2ME_VEXU_GetSuiteNameFromIndexByJavaID(int suiteId, QString& name)
{
    QString indexPath;
    int result = J2ME_VEXU_GetIndexById(suiteId, indexPath);
    if (result != 0 || indexPath.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, " Error while GetIndexById!\n\n");
        return result != 0 ? result : J2ME_VEXU_ERR_NOT_FOUND;
    }
    QStringList lines;
    if (readIndex(indexPath, false, lines, WithId{idField(suiteId).toLatin1()}) != INDEX_LINES) {
        VEXU_LOG(VEXU_LOG_ERROR, " Can't open %s to read!\n", qPrintable(indexPath));
        VEXU_LOG(VEXU_LOG_ERROR, " Error while GetIndexById!\n\n");
        return J2ME_VEXU_ERR_IO;
    }
    const QString id = idField(suiteId);
    QString found;
    QStringList fields;
    // A damaged index may hold two lines of one ID: the last one wins.
    for (const QString& line : lines) {
        if (mayHaveId(line, id) && J2ME_VEXU_SplitIndexLine(line, fields) && fields[FIELD_ID] == id)
            found = fields[FIELD_NAME];
    }
    if (found.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, " Error while GetIndexById!\n\n");
        return 0;
    }
    VEXU_LOG(VEXU_LOG_INFO, "suiteName is %s\n", found.toLatin1().constData());
    name = QString::fromUtf8(found.toLatin1());
    return 0;
}

int J2ME_VEXU_GetBrintossSuiteId(int suiteId, QString& javaHome, QString& secureFileId)
{
    javaHome = QString();
    secureFileId = QString();
    AM_Global::Device device = AM_Global::NoDevice;
    const int result = J2ME_VEXU_GetDeviceById(suiteId, device);
    if (result != 0)
        return result;
    const QString home = J2ME_VEXU_GetJavaHome(device);
    if (home.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error: Java Home is empty!\n");
        return J2ME_VEXU_ERR_NOT_FOUND;
    }
    const QString indexPath = J2ME_VEXU_GetIndexPath(home);
    QStringList lines;
    if (readIndex(indexPath, false, lines, WithId{idField(suiteId).toLatin1()}) != INDEX_LINES) {
        VEXU_LOG(VEXU_LOG_ERROR, "<J2ME_VEXU_GetBrintossSuiteId> Can't open %s to read!\n", qPrintable(indexPath));
        return J2ME_VEXU_ERR_IO;
    }
    const QString id = idField(suiteId);
    QString identifier;
    QStringList fields;
    for (const QString& line : lines) {
        if (mayHaveId(line, id) && J2ME_VEXU_SplitIndexLine(line, fields) && fields[FIELD_ID] == id)
            identifier = fields[FIELD_SECURE_ID];
    }
    if (identifier.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error: Brintoss suite ID is empty!\n");
        return J2ME_VEXU_ERR_NOT_FOUND;
    }
    if (!isOwnSecureFileId(identifier, id)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error: Brintoss suite ID %s of suite %s refused!\n",
                 identifier.toLatin1().constData(), qPrintable(id));
        return J2ME_VEXU_ERR_NOT_FOUND;
    }
    javaHome = home;
    secureFileId = identifier;
    return 0;
}

int J2ME_VEXU_FindSuiteInIndex(const QString& indexPath, const QString& name, const QString& vendor,
                               bool& found, int& suiteId, QString& version)
{
    const QString wantName = indexForm(name);
    const QString wantVendor = indexForm(vendor);
    QStringList lines;
    const IndexRead read = readIndex(indexPath, true, lines, WithName{wantName.toLatin1()});
    if (read == INDEX_UNREADABLE) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to read!\n", qPrintable(indexPath));
        return J2ME_VEXU_ERR_IO;
    }
    found = false;
    suiteId = -1;
    version = QLatin1String("");
    QStringList fields;
    for (const QString& line : lines) {
        if (!mayHaveName(line, wantName) || !J2ME_VEXU_SplitIndexLine(line, fields))
            continue;
        if (fields[FIELD_NAME] == wantName && fields[FIELD_VENDOR] == wantVendor) {
            found = true;
            suiteId = fields[FIELD_ID].toInt();
            version = fields[FIELD_VERSION];
            break;
        }
    }
    return 0;
}

int J2ME_VEXU_FindSuiteOnDevices(const QString& name, const QString& vendor, bool& found, int& suiteId,
                                 QString& version, AM_Global::Device& device)
{
    found = false;
    for (const VEXU_DEVICE_SLOT_T& slot : VEXU_DEVICE_SLOTS) {
        device = slot.device;
        const int result =
            J2ME_VEXU_FindSuiteInIndex(J2ME_VEXU_GetIndexPathOfDevice(device), name, vendor, found, suiteId, version);
        if (result != 0)
            return result;
        if (found)
            return 0;
    }
    return 0;
}

int J2ME_VEXU_CheckExist(const J2ME_VEXU_SuiteProperties& props, bool& found, int& suiteId, QString& version,
                         AM_Global::Device& device)
{
    return J2ME_VEXU_FindSuiteOnDevices(props.midletName, props.midletVendor, found, suiteId, version, device);
}

int J2ME_VEXU_GetSuiteID_Index(QString indexPath, QString name, QString vendor, int& suiteId)
{
    const QString wantName = indexForm(name);
    const QString wantVendor = indexForm(vendor);
    QStringList lines;
    const IndexRead read = readIndex(indexPath, true, lines, WithName{wantName.toLatin1()});
    if (read == INDEX_UNREADABLE) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to read!\n", qPrintable(indexPath));
        return J2ME_VEXU_ERR_IO;
    }
    suiteId = -1;
    QStringList fields;
    for (const QString& line : lines) {
        if (!mayHaveName(line, wantName) || !J2ME_VEXU_SplitIndexLine(line, fields) ||
            fields[FIELD_NAME] != wantName)
            continue;
        // A preloaded suite is known by its name alone.
        if (isPreloadLine(fields) || fields[FIELD_VENDOR] == wantVendor) {
            suiteId = fields[FIELD_ID].toInt();
            break;
        }
    }
    return 0;
}

int J2ME_VEXU_GetSuiteID(QString name, QString vendor, int& suiteId)
{
    suiteId = -1;
    for (const VEXU_DEVICE_SLOT_T& slot : VEXU_DEVICE_SLOTS) {
        const int result = J2ME_VEXU_GetSuiteID_Index(J2ME_VEXU_GetIndexPathOfDevice(slot.device), name, vendor, suiteId);
        if (result != 0)
            return result;
        if (suiteId != -1)
            break;
    }
    return 0;
}

extern "C" char* J2ME_VEXU_GetSuiteIDExtern(const char* vendor, const char* name)
{
    if (name == nullptr)
        return nullptr;
    int suiteId = -1;
    if (J2ME_VEXU_GetSuiteID(QString::fromLatin1(name), QString::fromLatin1(vendor ? vendor : ""), suiteId) != 0 ||
        suiteId == -1)
        return nullptr;
    QString javaHome;
    QString identifier;
    if (J2ME_VEXU_GetBrintossSuiteId(suiteId, javaHome, identifier) != 0)
        return nullptr;
    const QByteArray bytes = identifier.toLatin1();
    char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(bytes.size()) + 1));
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, bytes.constData(), static_cast<size_t>(bytes.size()));
    copy[bytes.size()] = '\0';
    return copy;
}

extern "C" int J2ME_VEXU_GetSuiteIDByBrintossID(const QString& secureFileId)
{
    const QString wanted = indexForm(secureFileId);
    VEXU_LOG(VEXU_LOG_INFO, "brintossid = [%s]\n", wanted.toLatin1().constData());
    // An empty identifier names no suite.
    if (wanted.isEmpty())
        return 0;
    for (const VEXU_DEVICE_SLOT_T& slot : VEXU_DEVICE_SLOTS) {
        const QString indexPath = J2ME_VEXU_GetIndexPathOfDevice(slot.device);
        QStringList lines;
        const QByteArray wantedBytes = wanted.toLatin1();
        if (readIndex(indexPath, false, lines, [&](QByteArrayView line) { return line.endsWith(wantedBytes); }) !=
            INDEX_LINES) {
            VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to read!\n", qPrintable(indexPath));
            continue;
        }
        VEXU_LOG(VEXU_LOG_INFO, "match = [%s]\n", (INDEX_SEPARATOR + wanted).toLatin1().constData());
        QStringList fields;
        for (const QString& line : lines) {
            // The whole last field: an identifier that merely begins with the
            // given one belongs to another suite.
            if (line.endsWith(wanted) && J2ME_VEXU_SplitIndexLine(line, fields) && fields[FIELD_SECURE_ID] == wanted) {
                const int id = fields[FIELD_ID].toInt();
                if (id > 0)
                    return id;
                break;
            }
        }
    }
    return 0;
}
