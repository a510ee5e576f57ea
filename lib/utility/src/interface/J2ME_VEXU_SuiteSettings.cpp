// What other programs ask about one installed suite and the two settings they
// change. Every function but the last two reads the suite's registry.txt
// through a record made for the one call. Results: 0; -4 the suite has no
// registry.txt; -1 or 999 no record could be made (per function); the
// parser's code when registry.txt cannot be parsed. Out-parameters are
// written only on success unless said otherwise.
#include "interface/J2ME_VEXU_APIs.h"
#include "interface/J2ME_VEXU_Profiles.h"

#include "J2ME_SEC_SecureFile.h"
#include "platform/J2ME_VEXU_ByteText.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include "napi.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int NO_SUITE = J2ME_VEXU_ERR_NO_SUITE;
constexpr int NO_RECORD = VEXU_INSTALL_GENERAL_FAILURE;
// The code of the functions that say nothing of a record they cannot make.
constexpr int NO_RECORD_QUIET = J2ME_VEXU_ERR_FAILED;
constexpr int NO_PROFILE = J2ME_VEXU_ERR_FAILED;

// The suite's registry.txt exists and is read into `record`: 0, else the
// code to return. `noRecordCode` is the function's code for a record that
// cannot be made; the functions that use 999 also log the failures.
int openSuiteRegistry(int suiteId, int noRecordCode, std::unique_ptr<J2ME_VEXU_Registry>& record)
{
    const QString home = J2ME_VEXU_GetSuiteHome(suiteId);
    // An ID that no device owns has no home: "/registry.txt" is no suite's.
    if (home.isEmpty() || !QFileInfo::exists(home + QLatin1String("/registry.txt"))) {
        VEXU_LOG(VEXU_LOG_ERROR, "Invalid suite id: %d !\n", suiteId);
        return NO_SUITE;
    }
    record.reset(new (std::nothrow) J2ME_VEXU_Registry(suiteId));
    if (!record) {
        if (noRecordCode == NO_RECORD)
            VEXU_LOG(VEXU_LOG_ERROR, " Error while new a registry!\n");
        return noRecordCode;
    }
    const int parsed = record->parseRegistry();
    if (parsed != 0) {
        if (noRecordCode == NO_RECORD)
            VEXU_LOG(VEXU_LOG_ERROR, " Error while parsing registry!\n");
        record.reset();
        return parsed;
    }
    return 0;
}

// Runs `use` on the suite's parsed record and returns its result, or the
// code of a failed open.
template <typename Use>
int withRegistry(int suiteId, int noRecordCode, Use use)
{
    std::unique_ptr<J2ME_VEXU_Registry> record;
    const int opened = openSuiteRegistry(suiteId, noRecordCode, record);
    return opened != 0 ? opened : use(*record);
}

// The result of a setter followed by the rewrite: the setter's refusal, or
// -2 when the file could not be rewritten. An unchanged value rewrites
// nothing and counts as done.
int storeSetting(J2ME_VEXU_Registry& record, int set)
{
    if (set != 0)
        return set;
    return record.updateRegistry() == 1 ? 0 : J2ME_VEXU_ERR_IO;
}

// A value handed out as stored; -4 with the value emptied when there is none.
int storedValue(const QString& value, QString& out, const char* emptyLog)
{
    out = value.isNull() ? QLatin1String("") : value;
    if (out.isEmpty()) {
        VEXU_LOG(VEXU_LOG_DBG, "%s\n", emptyLog);
        return NO_SUITE;
    }
    return 0;
}

// The .ii record read as a stream of length-prefixed UTF-16 strings. Every
// length is checked against the bytes the file still holds before anything
// is skipped or allocated, so a damaged record is never read past its end.
class IiStrings {
public:
    explicit IiStrings(QFile& file) : file_(file) {}

    bool skip()
    {
        qint64 bytes = 0;
        return nextBytes(bytes) && file_.seek(file_.pos() + bytes);
    }

    // False when the file ends before the string does.
    bool read(QString& text)
    {
        qint64 bytes = 0;
        if (!nextBytes(bytes))
            return false;
        const QByteArray units = file_.read(bytes);
        if (units.size() != bytes)
            return false;
        text = QString(static_cast<qsizetype>(bytes / 2), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(units.constData() + 2 * i));
        return true;
    }

private:
    // The byte count of the next string's units: 0 for a length below 1;
    // false when the length or the units run past the end of the file.
    bool nextBytes(qint64& bytes)
    {
        char length[4];
        if (file_.read(length, 4) != 4)
            return false;
        const qint32 units = qFromLittleEndian<qint32>(length);
        bytes = units < 1 ? 0 : 2 * static_cast<qint64>(units);
        return bytes <= file_.size() - file_.pos();
    }

    QFile& file_;
};

// The first field of an index line as an ID of the device's range.
bool indexLineId(const QByteArray& field, const VEXU_DEVICE_SLOT_T& slot, int& suiteId)
{
    if (field.isEmpty() || field.size() > 5)
        return false;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return false;
    }
    suiteId = field.toInt();
    return suiteId >= slot.firstSuiteId && suiteId <= slot.lastSuiteId;
}

}  // namespace

// The platform's data-connection profile names in its order, each UTF-8 up
// to its first zero byte within its 64-byte entry; false when the listing
// fails or no buffer can be had.
bool J2ME_VEXU_ListPlatformProfiles(int count, QStringList& names)
{
    const size_t bytes = static_cast<size_t>(count) * NAPI_PROFILE_NAME_SIZE;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[bytes]);
    if (!buffer)
        return false;
    std::memset(buffer.get(), 0, bytes);
    int filled = count;
    if (NAPI_ListAllProfile(buffer.get(), &filled) != 0)
        return false;
    // Never more entries than the buffer holds.
    filled = qBound(0, filled, count);
    for (int i = 0; i < filled; ++i) {
        const char* entry = buffer.get() + static_cast<size_t>(i) * NAPI_PROFILE_NAME_SIZE;
        names.append(QString::fromUtf8(entry, static_cast<qsizetype>(strnlen(entry, NAPI_PROFILE_NAME_SIZE))));
    }
    return true;
}

int J2ME_VEXU_GetAutoLaunchMode(int suiteId, bool& autoLaunch)
{
    return withRegistry(suiteId, NO_RECORD_QUIET, [&](J2ME_VEXU_Registry& record) {
        autoLaunch = record.autoLaunch;
        return 0;
    });
}

int J2ME_VEXU_GetProtectMode(int suiteId, bool& protect)
{
    return withRegistry(suiteId, NO_RECORD_QUIET, [&](J2ME_VEXU_Registry& record) {
        protect = record.protectMode;
        return 0;
    });
}

int J2ME_VEXU_IsProtected(int suiteId, bool& protect)
{
    return withRegistry(suiteId, NO_RECORD, [&](J2ME_VEXU_Registry& record) {
        protect = record.protectMode;
        return 0;
    });
}

// The setters store the value in registry.txt; an unchanged value writes
// nothing and gives 0. -2 when the rewrite fails; -13 for a profile holding
// CR, LF or NUL, nothing written.
int J2ME_VEXU_SetProtected(int suiteId, bool protect)
{
    return withRegistry(suiteId, NO_RECORD, [&](J2ME_VEXU_Registry& record) {
        return storeSetting(record, record.setProtectMode(protect));
    });
}

int J2ME_VEXU_SetConnectionProfile(int suiteId, const QString& profile)
{
    QString copy = profile;
    return withRegistry(suiteId, NO_RECORD, [&](J2ME_VEXU_Registry& record) {
        return storeSetting(record, record.setConnectionProfile(copy));
    });
}

// The JAD URL and the JAR path as stored, a byte a character; an empty value
// gives -4 with the out-parameter emptied.
int J2ME_VEXU_GetMidletJadUrl(int suiteId, QString& jadUrl)
{
    return withRegistry(suiteId, NO_RECORD_QUIET, [&](J2ME_VEXU_Registry& record) {
        return storedValue(record.midletUrl, jadUrl, "the jad url is empty");
    });
}

int J2ME_VEXU_GetMidletJarPath(int suiteId, QString& jarPath)
{
    return withRegistry(suiteId, NO_RECORD_QUIET, [&](J2ME_VEXU_Registry& record) {
        return storedValue(record.jarPath, jarPath, "the jar path is empty");
    });
}

// The third string of the suite's .ii record. The codes of
// J2ME_VEXU_GetBrintossSuiteId; -2 when the record cannot be opened; a record
// too short to hold the name gives an empty name and 0.
int J2ME_VEXU_GetDomainCA(int suiteId, QString& domainCA)
{
    QString javaHome, secureFileId;
    const int found = J2ME_VEXU_GetBrintossSuiteId(suiteId, javaHome, secureFileId);
    if (found != 0)
        return found;
    const QByteArray path = J2ME_VEXU_GetSecureFilePath(javaHome, secureFileId, ".ii");
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to read!\n", path.constData());
        return J2ME_VEXU_ERR_IO;
    }
    // The JAR URL and the JAD URL come first.
    IiStrings strings(file);
    QString name;
    if (!strings.skip() || !strings.skip() || !strings.read(name))
        name = QLatin1String("");
    domainCA = name;
    return 0;
}

// Domain and signer stay filled when the domain CA lookup fails.
int J2ME_VEXU_GetCAInfo(int suiteId, QString& domain, QString& signer, QString& domainCA)
{
    const int read = withRegistry(suiteId, NO_RECORD, [&](J2ME_VEXU_Registry& record) {
        domain = J2ME_VEXU_FromUtf8Bytes(record.domain);
        signer = J2ME_VEXU_FromUtf8Bytes(record.signerName);
        return 0;
    });
    return read != 0 ? read : J2ME_VEXU_GetDomainCA(suiteId, domainCA);
}

// In this order of preference: the descriptor's profile when the platform
// has it (`descriptorProfile` true), the stored one when the platform has it,
// the platform's "Java Session", the platform's only profile (only when the
// suite names a profile at all); else -1. Both outputs are emptied first.
int J2ME_VEXU_GetConnectionProfile(int suiteId, QString& profile, bool& descriptorProfile)
{
    profile = QLatin1String("");
    descriptorProfile = false;
    QString web, stored, javaSession;
    const int read = withRegistry(suiteId, NO_RECORD_QUIET, [&](J2ME_VEXU_Registry& record) {
        web = record.webSession;
        stored = record.connectionProfile;
        javaSession = record.defaultSession;
        return 0;
    });
    if (read != 0)
        return read;

    int count = 0;
    NAPI_ListAllProfile(nullptr, &count);
    bool webFound = false;
    bool storedFound = false;
    bool onlyProfile = false;
    QStringList names;
    if (count >= 1 && (!web.isEmpty() || !stored.isEmpty()) && J2ME_VEXU_ListPlatformProfiles(count, names)) {
        if (names.size() == 1 && !names.first().isEmpty()) {
            profile = names.first();
            onlyProfile = true;
        }
        for (const QString& name : names) {
            if (name.isEmpty())
                continue;
            if (name == web) {
                webFound = true;
                break;
            }
            // The stored choice; the descriptor's may still come later.
            if (name == stored) {
                storedFound = true;
                if (web.isEmpty())
                    break;
            }
        }
    }
    if (webFound) {
        profile = web;
        descriptorProfile = true;
        return 0;
    }
    if (storedFound) {
        profile = stored;
        return 0;
    }
    if (!javaSession.isEmpty()) {
        profile = javaSession;
        return 0;
    }
    if (onlyProfile)
        return 0;
    profile = QLatin1String("");
    return NO_PROFILE;
}

int J2ME_VEXU_GetJavaProperties(int suiteId, J2ME_VEXU_PROP& prop)
{
    VEXU_LOG(VEXU_LOG_DBG, " Suite ID: %d\n", suiteId);
    prop.description = prop.vendor = prop.version = prop.infoUrl = prop.jarPath = QLatin1String("");
    prop.numMidlets = 0;
    const int indexed = J2ME_VEXU_GetIndexVendorVersion(suiteId, prop.vendor, prop.version);
    if (indexed != 0)
        return indexed;
    const QString home = J2ME_VEXU_GetSuiteHome(suiteId);
    if (home.isEmpty())
        return NO_SUITE;
    const QFileInfo registry(home + QLatin1String("/registry.txt"));
    if (!registry.exists() || registry.size() <= 0) {
        VEXU_LOG(VEXU_LOG_ERROR, " Invalid suite id: %d !\n\n", suiteId);
        return NO_SUITE;
    }
    return withRegistry(suiteId, NO_RECORD, [&](J2ME_VEXU_Registry& record) {
        prop.description = J2ME_VEXU_FromUtf8Bytes(record.description);
        prop.numMidlets = record.numMidlets;
        prop.infoUrl = J2ME_VEXU_FromUtf8Bytes(record.infoUrl);
        prop.jarPath = J2ME_VEXU_FromUtf8Bytes(record.jarPath);
        return 0;
    });
}

// Phone memory, memory card, MegaSIM in that order; a line whose first field
// is not a decimal ID of its device's range is skipped.
int J2ME_VEXU_GetSuitesInformation(QList<int>& suiteIds)
{
    int added = 0;
    for (const VEXU_DEVICE_SLOT_T& slot : VEXU_DEVICE_SLOTS) {
        QFile index(J2ME_VEXU_GetIndexPathOfDevice(slot.device));
        if (!index.exists() || index.size() <= 0 || !index.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = index.readAll().split('\n');
        index.close();
        for (const QByteArray& line : lines) {
            const qsizetype separator = line.indexOf("||");
            if (separator < 0)
                continue;
            int suiteId = 0;
            if (!indexLineId(line.left(separator), slot, suiteId)) {
                VEXU_LOG(VEXU_LOG_WARNING, "Index line of %s skipped: no suite ID of the device!\n", slot.name);
                continue;
            }
            suiteIds.append(suiteId);
            ++added;
        }
    }
    for (const int suiteId : suiteIds)
        VEXU_LOG(VEXU_LOG_DBG, "suite ID: %d\n", suiteId);
    VEXU_LOG(VEXU_LOG_CRITICAL, "Get all suites ID num = %d.\n", added);
    return added;
}
