/*
 * Answers questions about an installed suite from its registry.txt, its index line or its JAD and
 * JAR manifest, and in one case stores a changed profile back. A registry query goes through
 * openRegistry, which finds the suite's home, checks the file, allocates a record and parses it;
 * withRegistry then hands the record to a lambda, and readField copies a single field out.
 * getRealFile is the exception: it parses a record without that check. The record is destroyed
 * before the query returns, so results are copied out, save the MIDlet records, whose ownership
 * moves to the caller's list. This code keeps no state between calls, so a query built on two
 * others reads the registry twice.
 */
#include "store/J2ME_VEXU_RegistryQueries.h"

#include "platform/J2ME_VEXU_ByteText.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "store/J2ME_VEXU_Registry.h"
#include "store/J2ME_VEXU_SuiteIndex.h"
#include "suite/J2ME_VEXU_JarReader.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Room the installer adds to a JAD's space attributes.
constexpr int SPACE_MARGIN = 20480;

// How a query makes sure the suite has a registry file before reading it.
enum RegistryCheck {
    // An empty file passes here and fails only in the parse, for want of "Num-MIDlets", so the
    // caller gets J2ME_VEXU_ERR_NOT_FOUND. Under CHECK_SIZE the same file gives
    // J2ME_VEXU_ERR_NO_SUITE.
    CHECK_EXISTS,          // the file exists
    CHECK_EXISTS_TRUSTED,  // the same, with the trust query's own log line
    CHECK_SIZE,            // the suite has a home and a non-empty file
};

QString registryPathOf(const QString& home)
{
    return home + QLatin1String("/registry.txt");
}

// 0 when the check of the suite's record at `home` passes, else -4 with the
// check's log line. An empty home (an ID that no device owns) always fails:
// "/registry.txt" is no suite's.
int checkRegistry(const QString& home, int suiteId, RegistryCheck check, const char* logTag = nullptr)
{
    const QFileInfo info(registryPathOf(home));
    switch (check) {
    case CHECK_EXISTS:
        if (home.isEmpty() || !info.exists()) {
            VEXU_LOG(VEXU_LOG_ERROR, "Invalid suite id: %d !\n", suiteId);
            return J2ME_VEXU_ERR_NO_SUITE;
        }
        return 0;
    case CHECK_EXISTS_TRUSTED:
        if (home.isEmpty() || !info.exists()) {
            VEXU_LOG(VEXU_LOG_ERROR, " Invalid suite id: %d!\n\n", suiteId);
            return J2ME_VEXU_ERR_NO_SUITE;
        }
        return 0;
    case CHECK_SIZE:
        // An unknown ID fails without a log line here, unlike in the two cases above; only a
        // missing or empty file is logged.
        if (home.isEmpty())
            return J2ME_VEXU_ERR_NO_SUITE;
        if (!info.exists() || info.size() <= 0) {
            // The tag is optional, and "%s" must not be given a null pointer, hence the empty
            // string.
            VEXU_LOG(VEXU_LOG_ERROR, "%s Invalid suite id: %d !\n", logTag != nullptr ? logTag : "", suiteId);
            return J2ME_VEXU_ERR_NO_SUITE;
        }
        return 0;
    }
    // Reached only by a value that is none of the enumerators; it counts as a failed check.
    return J2ME_VEXU_ERR_NO_SUITE;
}

// The registry pattern: check, allocate, parse. 0 with `registry` holding
// the parsed record, else the code to return and no record. The record is
// allocated without throwing: its failure has a result of its own.
int openRegistry(int suiteId, RegistryCheck check, int noRecordCode, std::unique_ptr<J2ME_VEXU_Registry>& registry,
                 const char* logTag = nullptr, const char* parseFailLog = nullptr)
{
    // Drops whatever the caller's pointer held, so that every failing return below leaves it null.
    registry.reset();
    // The record is read where the check found it: the index is read once.
    const QString home = J2ME_VEXU_GetSuiteHome(suiteId);
    const int checked = checkRegistry(home, suiteId, check, logTag);
    if (checked != 0)
        return checked;
    // Has to be a named object: a temporary would be destroyed at the end of this statement,
    // before the record is constructed and parsed below.
    const J2ME_VEXU_KnownSuiteHome known(suiteId, home);
    std::unique_ptr<J2ME_VEXU_Registry> record(new (std::nothrow) J2ME_VEXU_Registry(suiteId));
    if (record == nullptr) {
        // The wording follows the query: with a tag the line carries it, without one the
        // CHECK_EXISTS queries stay silent and the others log a plain line.
        if (logTag != nullptr)
            VEXU_LOG(VEXU_LOG_ERROR, "%s Error while new a registry!\n", logTag);
        else if (check != CHECK_EXISTS)
            VEXU_LOG(VEXU_LOG_ERROR, " Error while new a registry!\n\n");
        return noRecordCode;
    }
    const int parsed = record->parseRegistry();
    if (parsed != 0) {
        if (parseFailLog != nullptr)
            VEXU_LOG(VEXU_LOG_ERROR, "%s", parseFailLog);
        // The half-filled record is deleted on this return, so the caller never sees the fields
        // that were read before the parse failed.
        return parsed;
    }
    registry = std::move(record);
    return 0;
}

// Opens the suite's record and hands it to `read`, whose result is the
// query's; else the code of the step that failed, `read` not called.
template <typename Read>
int withRegistry(int suiteId, RegistryCheck check, int noRecordCode, Read read, const char* logTag = nullptr)
{
    // The record lives only until `read` returns, so `read` must copy or take over what it wants
    // to keep. It is passed as a non-const lvalue, which lets a lambda that changes settings take
    // it by plain reference.
    std::unique_ptr<J2ME_VEXU_Registry> registry;
    const int opened = openRegistry(suiteId, check, noRecordCode, registry, logTag);
    return opened != 0 ? opened : read(*registry);
}

// The common query: one field of the record into `out`.
template <typename Field>
int readField(int suiteId, RegistryCheck check, int noRecordCode, Field J2ME_VEXU_Registry::*field, Field& out,
              const char* logTag = nullptr)
{
    // `Field` is deduced from both the member pointer and `out`, so the two must have exactly the
    // same type: QString for the profiles, int for dataSize. `out` is written only after a
    // successful parse, and keeps the caller's value otherwise.
    return withRegistry(
        suiteId, check, noRecordCode,
        [&](const J2ME_VEXU_Registry& registry) {
            out = registry.*field;
            return 0;
        },
        logTag);
}

// Takes a path in the registry's form, one character per byte, and decodes it before asking the
// file system. An empty path, a missing file and a directory all count as 0 bytes, so a suite
// without a JAD is measured by its JAR alone.
qint64 fileSize(const QString& bytesPath)
{
    if (bytesPath.isEmpty())
        return 0;
    const QFileInfo info(J2ME_VEXU_FromUtf8Bytes(bytesPath));
    return info.isFile() ? info.size() : 0;
}

// Saturates instead of letting the cast change the value: 3000000000 becomes 2147483647, where a
// plain cast to a 32-bit int would typically give a negative size.
int clampToInt(qint64 value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

using MidletField = QString J2ME_VEXU_MidletInfo::*;

// Fetches all the suite's MIDlet records and copies one member of each into `out`; the records
// themselves die with the local list. The count returned is the record's numMidlets, not the
// number of strings appended. An error code is turned into 0, so callers cannot tell why nothing
// came back.
int appendMidletFields(int suiteId, QList<QString>& out, MidletField field, const char* failLog,
                       const char* countLog)
{
    QString jarPath, jadPath, permPath, suiteIcon;
    int count = 0;
    J2ME_VEXU_OwningList<J2ME_VEXU_MidletInfo> midlets;
    const int result = J2ME_VEXU_GetRegistry_New(suiteId, jarPath, jadPath, permPath, suiteIcon, count, midlets);
    if (result != 0 || count <= 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "%s\n", failLog);
        return result != 0 ? 0 : count;
    }
    for (const J2ME_VEXU_MidletInfo* info : midlets)
        out.append(info->*field);
    VEXU_LOG(VEXU_LOG_ERROR, "%s%d\n", countLog, count);
    return count;
}

}  // namespace

int J2ME_VEXU_GetConnectionProfileFromReg(int suiteId, QString& profile)
{
    return readField(suiteId, CHECK_EXISTS, J2ME_VEXU_ERR_FAILED, &J2ME_VEXU_Registry::connectionProfile, profile);
}

int J2ME_VEXU_GetJadConnectionProfileFromReg(int suiteId, QString& profile)
{
    return readField(suiteId, CHECK_EXISTS, J2ME_VEXU_ERR_FAILED, &J2ME_VEXU_Registry::webSession, profile);
}

int J2ME_VEXU_GetPreferConnectionProfileFromReg(int suiteId, QString& profile)
{
    return readField(suiteId, CHECK_EXISTS, J2ME_VEXU_ERR_FAILED, &J2ME_VEXU_Registry::preferConnectionProfile,
                     profile);
}

// The setter must run first, since it marks the record as modified and updateRegistry writes only
// then. A refused value skips the rewrite and its code is returned. Note that updateRegistry
// reports success as 1, not 0: an equal value leaves nothing to write, gives 1 and so ends as 0
// here.
int J2ME_VEXU_SetPreferConnectionProfileFromReg(int suiteId, QString& profile)
{
    return withRegistry(suiteId, CHECK_EXISTS, J2ME_VEXU_ERR_FAILED, [&](J2ME_VEXU_Registry& registry) {
        const int result = registry.setPreferConnectionProfile(profile);
        return result == 0 && registry.updateRegistry() != 1 ? int(J2ME_VEXU_ERR_IO) : result;
    });
}

int J2ME_VEXU_GetDeleteNotifyUrl(int suiteId, QString& url)
{
    return readField(suiteId, CHECK_EXISTS, J2ME_VEXU_ERR_FAILED, &J2ME_VEXU_Registry::deleteNotify, url);
}

int J2ME_VEXU_GetSecurityInfo(int suiteId, int& trusted, QString& signer, QString& jarUrl)
{
    return withRegistry(suiteId, CHECK_EXISTS, J2ME_VEXU_ERR_FAILED, [&](const J2ME_VEXU_Registry& registry) {
        // An untrusted suite has no signer, whatever the file says.
        if (registry.isTrusted == QLatin1String("1")) {
            trusted = 1;
            signer = registry.signerName;
        } else {
            trusted = 0;
            signer = QLatin1String("");
        }
        // isEmpty holds for a null string too, so a key that the file lacks also comes out as an
        // empty, non-null string.
        jarUrl = registry.jarUrl.isEmpty() ? QLatin1String("") : registry.jarUrl;
        return 0;
    });
}

// After a nonzero result `trusted` still holds the caller's own value, so test the result before
// using it.
int J2ME_VEXU_IsTrusted(int suiteId, bool& trusted)
{
    return withRegistry(suiteId, CHECK_EXISTS_TRUSTED, VEXU_INSTALL_GENERAL_FAILURE,
                        [&](const J2ME_VEXU_Registry& registry) {
                            trusted = registry.isTrusted == QLatin1String("1");
                            return 0;
                        });
}

int J2ME_VEXU_GetDeleteConfirm(int suiteId, QString& text)
{
    return readField(suiteId, CHECK_SIZE, VEXU_INSTALL_GENERAL_FAILURE, &J2ME_VEXU_Registry::deleteConfirm, text);
}

int J2ME_VEXU_GetMIDletDataSize(int suiteId, int& dataSize)
{
    return readField(suiteId, CHECK_SIZE, VEXU_INSTALL_GENERAL_FAILURE, &J2ME_VEXU_Registry::dataSize, dataSize,
                     "<J2ME_VEXU_GetMIDletDataSize>");
}

// When the JAR path is empty, both paths have already been overwritten and only heapSize keeps the
// caller's value.
int J2ME_VEXU_GetSimpleRegistry(int suiteId, QString& jarPath, QString& jadPath, int& heapSize)
{
    return withRegistry(suiteId, CHECK_SIZE, VEXU_INSTALL_GENERAL_FAILURE, [&](const J2ME_VEXU_Registry& registry) {
        jadPath = registry.jadPath;
        jarPath = registry.jarPath;
        if (jarPath.isEmpty()) {
            VEXU_LOG(VEXU_LOG_ERROR, " Jar path is empty!\n");
            // A lambda without a declared return type needs the same type from each return; the
            // cast matches this one to the int of the final return 0.
            return int(J2ME_VEXU_ERR_NOT_FOUND);
        }
        heapSize = registry.heapSize;
        return 0;
    });
}

int J2ME_VEXU_GetRegistry_New(int suiteId, QString& jarPath, QString& jadPath, QString& permPath,
                              QString& suiteIcon, int& numMidlets,
                              J2ME_VEXU_OwningList<J2ME_VEXU_MidletInfo>& midlets)
{
    return withRegistry(suiteId, CHECK_SIZE, VEXU_INSTALL_GENERAL_FAILURE, [&](J2ME_VEXU_Registry& registry) {
        // The three required values are tested before the hand-over, so a failure never touches
        // the caller's list. jadPath and suiteIcon are assigned last and change only on success.
        jarPath = registry.jarPath;
        if (jarPath.isEmpty()) {
            VEXU_LOG(VEXU_LOG_ERROR, " Jar path is empty!\n");
            return int(J2ME_VEXU_ERR_NOT_FOUND);
        }
        permPath = registry.permPath;
        if (permPath.isEmpty()) {
            VEXU_LOG(VEXU_LOG_ERROR, " Perm path is empty!\n");
            return int(J2ME_VEXU_ERR_NOT_FOUND);
        }
        numMidlets = registry.numMidlets;
        if (numMidlets <= 0) {
            VEXU_LOG(VEXU_LOG_DBG, " MIDlet number is 0!\n");
            return int(J2ME_VEXU_ERR_NOT_FOUND);
        }
        // The caller's list becomes the records' only owner.
        registry.midlets.setAutoDelete(false);
        // Auto-delete must already be off on the registry's list at this point. Otherwise clearing
        // that list below, or destroying the record when the query ends, would delete the objects
        // the caller's list now holds.
        midlets.clear();
        for (J2ME_VEXU_MidletInfo* info : registry.midlets)
            midlets.append(info);
        registry.midlets.clear();
        jadPath = registry.jadPath;
        suiteIcon = registry.suiteIcon;
        return 0;
    });
}

int J2ME_VEXU_GetSimpleRegistry(int suiteId, QString& jarPath, QString& jadPath, int& flag, int& heapSize)
{
    // Set before the query runs, so it is 0 after a failure as well. The call below picks the
    // other overload by its number of arguments.
    flag = 0;
    return J2ME_VEXU_GetSimpleRegistry(suiteId, jarPath, jadPath, heapSize);
}

int J2ME_VEXU_GetRegistry_New(int suiteId, QString& jarPath, QString& jadPath, QString& permPath,
                              QString& suiteIcon, int& flag, int& numMidlets, QList<J2ME_VEXU_MidletInfo>& midlets)
{
    flag = 0;
    // Owns the records for the length of this call; the caller receives copies, so nothing in
    // `midlets` points into this list once it is destroyed.
    J2ME_VEXU_OwningList<J2ME_VEXU_MidletInfo> records;
    const int result = J2ME_VEXU_GetRegistry_New(suiteId, jarPath, jadPath, permPath, suiteIcon, numMidlets, records);
    if (result == 0) {
        midlets.clear();
        for (const J2ME_VEXU_MidletInfo* info : records)
            midlets.append(*info);
    }
    return result;
}

// Each failure, from allocation to parse, becomes false with both paths unchanged. The paths keep
// the registry's byte form and need decoding before they are used as file names. jadPath comes
// first here, while J2ME_VEXU_GetSimpleRegistry takes jarPath first; both are QString&, so swapped
// arguments would still compile.
bool getRealFile(int suiteId, QString& jadPath, QString& jarPath)
{
    std::unique_ptr<J2ME_VEXU_Registry> registry(new (std::nothrow) J2ME_VEXU_Registry(suiteId));
    if (registry == nullptr || registry->parseRegistry() != 0)
        return false;
    jadPath = registry->jadPath;
    jarPath = registry->jarPath;
    return true;
}

int J2ME_VEXU_GetMIDlets(int suiteId, QList<QString>& names)
{
    return appendMidletFields(suiteId, names, &J2ME_VEXU_MidletInfo::name, "J2ME_VEXU_GetMIDlets: fail !",
                              "J2ME_VEXU_GetMIDlets: get midlet num = ");
}

// Walks the records in the same order as J2ME_VEXU_GetMIDlets, so equal positions in two lists
// that started empty belong to one MIDlet, provided the registry did not change between the calls.
int J2ME_VEXU_GetMIDletClass(int suiteId, QList<QString>& classes)
{
    return appendMidletFields(suiteId, classes, &J2ME_VEXU_MidletInfo::className,
                              "J2ME_VEXU_GetMIDletClass: fail !",
                              "J2ME_VEXU_GetMIDletClass: get midlet/class num = ");
}

int J2ME_VEXU_GetSuiteNameFromFiles(const QString& jarPath, const QString& jadPath, QString& name)
{
    QString jadName;
    QString jarName;
    if (!jadPath.isEmpty()) {
        J2ME_VEXU_SuiteProperties jad;
        jad.parse(jadPath);
        jadName = jad.midletName;
    }
    if (!jarPath.isEmpty()) {
        // One byte more than the reader fills, so that the text always ends.
        // A JAR whose buffer cannot be had is skipped.
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[J2ME_VEXU_MANIFEST_BUFFER_SIZE + 1]);
        if (buffer != nullptr) {
            // The zero fill supplies the terminator: fromLatin1 below is given no length and reads
            // up to the first NUL.
            std::memset(buffer.get(), 0, J2ME_VEXU_MANIFEST_BUFFER_SIZE + 1);
            // Named so that the bytes behind constData outlive the reader, which is declared after
            // it and so destroyed first.
            const QByteArray path = jarPath.toUtf8();
            J2ME_VEXU_JarReader reader(path.constData());
            if (reader.getManifest(buffer.get()) == 0) {
                QString text = QString::fromLatin1(buffer.get());
                J2ME_VEXU_SuiteProperties manifest;
                manifest.parseManifest(text);
                jarName = manifest.midletName;
            }
        }
    }
    // The comparison is exact, including case: "Game" in the JAD and "game" in the manifest give
    // J2ME_VEXU_ERR_FAILED and leave `name` unchanged.
    if (!jadName.isEmpty() && !jarName.isEmpty()) {
        if (jadName != jarName)
            return J2ME_VEXU_ERR_FAILED;
        name = jadName;
        return 0;
    }
    if (!jadName.isEmpty()) {
        name = jadName;
        return 0;
    }
    if (!jarName.isEmpty()) {
        name = jarName;
        return 0;
    }
    return J2ME_VEXU_ERR_NOT_FOUND;
}

// Uses only the two paths, yet depends on everything J2ME_VEXU_GetRegistry_New demands: a suite
// with no permission path or no MIDlets has no name here. All its failures are folded into
// J2ME_VEXU_ERR_NOT_FOUND.
int J2ME_VEXU_GetSuiteNameBySuiteID(int suiteId, QString& name)
{
    QString jarPath, jadPath, permPath, suiteIcon;
    int count = 0;
    J2ME_VEXU_OwningList<J2ME_VEXU_MidletInfo> midlets;
    if (J2ME_VEXU_GetRegistry_New(suiteId, jarPath, jadPath, permPath, suiteIcon, count, midlets) != 0)
        return J2ME_VEXU_ERR_NOT_FOUND;
    // The registry holds the paths' UTF-8 bytes.
    return J2ME_VEXU_GetSuiteNameFromFiles(J2ME_VEXU_FromUtf8Bytes(jarPath), J2ME_VEXU_FromUtf8Bytes(jadPath), name);
}

int J2ME_VEXU_GetInstalledSuiteInformation(int suiteId, int& size, QString& jadPath, QString& jarPath,
                                           QString& name)
{
    VEXU_LOG(VEXU_LOG_ERROR, "J2ME_VEXU_GetInstalledSuiteInformation: javaid=%d\n", suiteId);
    // Reads the registry once for the name; the call below reads it again for the paths. `name` is
    // therefore already set if the second read fails.
    if (J2ME_VEXU_GetSuiteNameBySuiteID(suiteId, name) != 0 || name.isEmpty())
        return J2ME_VEXU_ERR_NOT_FOUND;
    size = 0;
    QString permPath, suiteIcon;
    int count = 0;
    J2ME_VEXU_OwningList<J2ME_VEXU_MidletInfo> midlets;
    if (J2ME_VEXU_GetRegistry_New(suiteId, jarPath, jadPath, permPath, suiteIcon, count, midlets) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "J2ME_VEXU_GetInstalledSuiteInformation: return -1, get registry fail !\n");
        return J2ME_VEXU_ERR_NOT_FOUND;
    }
    // Added as 64-bit values and clamped afterwards, so two large files cannot overflow the sum.
    size = clampToInt(fileSize(jarPath) + fileSize(jadPath));
    VEXU_LOG(VEXU_LOG_INFO,
             "J2ME_VEXU_GetInstalledSuiteInformation: return: javaid=%d, size=%d,jad=%s,jar=%s,name=%s\n",
             suiteId, size, jadPath.toLatin1().constData(), jarPath.toLatin1().constData(),
             name.toLatin1().constData());
    return 0;
}

int J2ME_VEXU_GetNeedSpaceInformation(int descriptorExists, const QString& jadPath, int& programSpace,
                                      int& dataSpace)
{
    if (descriptorExists != 1 || jadPath.isEmpty())
        return J2ME_VEXU_ERR_FAILED;
    std::unique_ptr<J2ME_VEXU_SuiteProperties> jad(new (std::nothrow) J2ME_VEXU_SuiteProperties());
    if (jad == nullptr)
        return J2ME_VEXU_ERR_FAILED;
    // A JAD that does not parse, or a space figure that is not a size an
    // int can hold (too large, or not a number), has no need to state: the
    // attributes after a failing line would count as 0, and an overflowing
    // one is never a small need.
    if (jad->parse(jadPath) != 0 || jad->programSpace < 0 || jad->dataSpace < 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Invalid space requirement in %s!\n", QFile::encodeName(jadPath).constData());
        return J2ME_VEXU_ERR_FAILED;
    }
    // Assigned only after both figures have passed. With 300000 and 100000 the result is 420480;
    // with both at 2147483647 the 64-bit sum is 4294987774 and is clamped to 2147483647. The cast
    // has to stay on an operand, since casting the finished sum would come after an int overflow.
    programSpace = jad->programSpace;
    dataSpace = jad->dataSpace;
    // Each attribute may be as large as an int; their sum may not be.
    return clampToInt(static_cast<qint64>(programSpace) + dataSpace + SPACE_MARGIN);
}

int J2ME_VEXU_GetIndexVendorVersion(int suiteId, QString& vendor, QString& version)
{
    QString indexPath;
    const int indexed = J2ME_VEXU_GetIndexById(suiteId, indexPath);
    if (indexed != 0 || indexPath.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, " Error while GetIndexById!\n\n");
        return indexed;
    }
    QFile index(indexPath);
    if (!index.open(QIODevice::ReadOnly)) {
        VEXU_LOG(VEXU_LOG_ERROR, " Can't open %s to read!\n", QFile::encodeName(indexPath).constData());
        return J2ME_VEXU_ERR_IO;
    }
    const QStringList lines = QString::fromLatin1(index.readAll()).split(QLatin1Char('\n'));
    index.close();
    // The ID is padded with zeros to five digits, so 42 looks for "00042||". The bars belong to
    // the prefix: without them 12345 would also match a line for 123456.
    const QString prefix = QStringLiteral("%1||").arg(suiteId, 5, 10, QLatin1Char('0'));
    for (const QString& line : lines) {
        QStringList fields;
        // The later of two lines for one ID counts.
        if (line.startsWith(prefix) && J2ME_VEXU_SplitIndexLine(line, fields)) {
            // The line holds one character per byte, so toLatin1 restores the original bytes and
            // fromUtf8 decodes them: the bytes C3 A9, read as two characters, become a single "é".
            // Reading fields 2 and 3 relies on a successful split giving at least four fields.
            vendor = QString::fromUtf8(fields.at(2).toLatin1());
            version = fields.at(3);
        }
    }
    return 0;
}

int J2ME_VEXU_GetJavaProperties(int suiteId, QString& description, QString& vendor, QString& version,
                                QString& domain, QString& signer, QString& jarPath)
{
    // Clears the caller's old values before anything can fail. It also makes vendor and version
    // empty when the index has no line for this ID, since the query below then leaves them as they
    // are.
    description = vendor = version = domain = signer = jarPath = QLatin1String("");

    const int indexed = J2ME_VEXU_GetIndexVendorVersion(suiteId, vendor, version);
    if (indexed != 0)
        return indexed;

    if (J2ME_VEXU_GetSuiteHome(suiteId).isEmpty())
        return J2ME_VEXU_ERR_NO_SUITE;
    std::unique_ptr<J2ME_VEXU_Registry> registry;
    // Called directly because withRegistry has no parameter for the log line of a failed parse.
    const int opened = openRegistry(suiteId, CHECK_SIZE, VEXU_INSTALL_GENERAL_FAILURE, registry, nullptr,
                                    " Error while parsing registry!\n\n");
    // On this return vendor and version are already filled from the index while the other four are
    // empty, so callers must go by the result and not by whether a field has text.
    if (opened != 0)
        return opened;
    description = J2ME_VEXU_FromUtf8Bytes(registry->description);
    domain = J2ME_VEXU_FromUtf8Bytes(registry->domain);
    signer = J2ME_VEXU_FromUtf8Bytes(registry->signerName);
    jarPath = J2ME_VEXU_FromUtf8Bytes(registry->jarPath);
    return 0;
}
