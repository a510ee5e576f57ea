/*
 * Writes the .ii, .ss and .rh records of one install from the object's fields, and reads a stored
 * .ss back so that an update can carry the user's choices over. Each writer opens a new file
 * through createRecord, fills it and hands it to finish, which alone commits it, so an earlier
 * return puts no record in place. The permission array is shared state:
 * keepUserGrantPermissionWhenUpdate expects the new version's levels in it, lets readSsFile
 * overwrite them and merges the two, so it has to run before writeSsFile for the merge to be
 * stored.
 */
#include "install/J2ME_VEXU_SuiteRecords.h"

#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_SecureFile.h"
#include "platform/J2ME_VEXU_Faults.h"
#include "platform/J2ME_VEXU_NewFile.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Utf16.h"
#include "store/J2ME_VEXU_RegistryQueries.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

using P = J2ME_SEC_Permission;

// A record file, written under a new name and renamed into place, with
// exactly `mode`: no link at its name is written through, and no file-creation
// mask narrows what the phone's other readers rely on.
J2ME_VEXU_NewFile createRecord(const QByteArray& path, mode_t mode)
{
    J2ME_VEXU_Step("record", QFile::decodeName(path));
    return J2ME_VEXU_NewFile(QFile::decodeName(path), mode, J2ME_VEXU_NewFile::ExactMode);
}

bool writeAll(FILE* f, const QByteArray& bytes)
{
    // A full count means only that the stream took the bytes; they may still sit in its buffer, so
    // a full disk can show up as late as finish.
    return std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f) ==
           static_cast<size_t>(bytes.size());
}

// The key text of the suite's .ss and .rh from its identifier, or from its
// index line when the identifier is not given; 0 or -2.
int keyOfSuite(int suiteId, const QString& given, QByteArray& key)
{
    QString javaHome, secureFileId = given;
    // The writers run before the index line is there, so an install has to supply the identifier
    // itself; the lookup serves suites already listed.
    if (secureFileId.isEmpty() && J2ME_VEXU_GetBrintossSuiteId(suiteId, javaHome, secureFileId) != 0)
        return J2ME_VEXU_ERR_IO;
    return J2ME_VEXU_GetSecureFileKey(secureFileId, key);
}

}  // namespace

// The trailing () zeroes the array, which is what makes each level start as NEVER; without it the
// levels would be indeterminate.
J2ME_VEXU_SuiteRecords::J2ME_VEXU_SuiteRecords()
    : permissions(new unsigned char[P::numPermission]())
{
}

J2ME_VEXU_SuiteRecords::~J2ME_VEXU_SuiteRecords()
{
    delete[] permissions;
}

int J2ME_VEXU_SuiteRecords::finish(J2ME_VEXU_NewFile& f, const QString& path) const
{
    const bool sync = path.startsWith(javaHome + QLatin1String("/SystemApps"));
    // The flush comes first because syncing the descriptor covers only what has already left the
    // stream's own buffer.
    if (sync && (std::fflush(f.stream()) != 0 || J2ME_VEXU_SyncFile(f.fd()) != 0)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Preload Sync file %s error\n\n", QFile::encodeName(path).constData());
        return J2ME_VEXU_ERR_IO;
    }
    // A record the storage refused is no record, whatever was buffered.
    if (f.commit(false) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Write File %s error!\n", QFile::encodeName(path).constData());
        return J2ME_VEXU_ERR_IO;
    }
    return 0;
}

int J2ME_VEXU_SuiteRecords::writeIiFile()
{
    const QByteArray path = QFile::encodeName(iiPath);
    VEXU_LOG(VEXU_LOG_DBG, "Writing file %s ...\n", path.constData());
    J2ME_VEXU_NewFile f = createRecord(path, VEXU_FILE_MODE);
    if (f.stream() == nullptr) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to write!\n", path.constData());
        return J2ME_VEXU_ERR_IO;
    }
    // The strings carry no names, so their order is the format: swapping two would still write a
    // well-formed file with the wrong meaning.
    for (const QString* s : {&jarUrl, &jadUrl, &domainCaName, &domainName}) {
        if (J2ME_VEXU_WriteUtf16String(*s, f.stream()) != 0) {
            return J2ME_VEXU_ERR_IO;
        }
    }
    // Normalised to one byte: an isTrusted of 2 is stored as 1.
    const char trusted = isTrusted != 0 ? 1 : 0;
    if (std::fwrite(&trusted, 1, 1, f.stream()) != 1) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error while writting trusted info!\n");
        return J2ME_VEXU_ERR_IO;
    }
    return finish(f, iiPath);
}

int J2ME_VEXU_SuiteRecords::writeSsFile()
{
    const QByteArray path = QFile::encodeName(ssPath);
    VEXU_LOG(VEXU_LOG_DBG, "Writing file %s ...\n", path.constData());
    // The user's permission levels: not for other users.
    J2ME_VEXU_NewFile f = createRecord(path, VEXU_SECRET_MODE);
    if (f.stream() == nullptr) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to write!\n", path.constData());
        return J2ME_VEXU_ERR_IO;
    }
    QByteArray key;
    if (keyOfSuite(suiteId, secureFileId, key) != 0) {
        return J2ME_VEXU_ERR_IO;
    }
    // The layout adds up as 1 byte pushLevel at 0, 4 bytes count at 1, 53 levels at 5 and 4
    // reserved bytes at 58, 62 in all.
    QByteArray plain(J2ME_VEXU_SS_RECORD_SIZE, '\0');
    plain[0] = static_cast<char>(pushLevel);
    // The count lands on an odd offset, which qToLittleEndian accepts since it needs no aligned
    // target; 53 becomes the bytes 35 00 00 00 in hexadecimal.
    qToLittleEndian<qint32>(P::numPermission, plain.data() + J2ME_VEXU_SS_COUNT_OFFSET);
    std::memcpy(plain.data() + J2ME_VEXU_SS_LEVELS_OFFSET, permissions, P::numPermission);
    qToLittleEndian<quint32>(ssReserved, plain.data() + J2ME_VEXU_SS_LEVELS_OFFSET + P::numPermission);
    QByteArray enciphered;
    if (J2ME_VEXU_EncryptBuffer(key, plain, enciphered) < 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Encrypt %s Fail!\n", path.constData());
        return J2ME_VEXU_ERR_IO;
    }
    if (!writeAll(f.stream(), enciphered)) {
        return J2ME_VEXU_ERR_IO;
    }
    return finish(f, ssPath);
}

int J2ME_VEXU_SuiteRecords::writeRhFile()
{
    const QByteArray path = QFile::encodeName(rhPath);
    VEXU_LOG(VEXU_LOG_DBG, "Writing file %s ...\n", path.constData());
    // Checked before the file is created, so a suite without a hash leaves nothing behind; the
    // caller has to skip this writer for it, as -1 would fail the install.
    if (rootKeyHash.size() != J2ME_VEXU_RH_RECORD_SIZE)
        return J2ME_VEXU_ERR_FAILED;
    J2ME_VEXU_NewFile f = createRecord(path, VEXU_SECRET_MODE);
    if (f.stream() == nullptr)
        return J2ME_VEXU_ERR_IO;
    QByteArray key, enciphered;
    // The order matters: each step uses the output of the one before, and the first failure stops
    // the chain.
    if (keyOfSuite(suiteId, secureFileId, key) != 0 || J2ME_VEXU_EncryptBuffer(key, rootKeyHash, enciphered) < 0 ||
        !writeAll(f.stream(), enciphered)) {
        return J2ME_VEXU_ERR_IO;
    }
    return finish(f, rhPath);
}

// Replaces the permission array but not pushLevel, which the caller has to refresh. The array is
// written as the last step, so on a failure it keeps its former levels.
int J2ME_VEXU_SuiteRecords::readSsFile(int id)
{
    VEXU_LOG(VEXU_LOG_DBG, "<J2ME_VEXU_Manager::readSsFile(%d)> invoked...\n\n\n", id);
    if (id < 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Invalid suiteid! suiteid=[%d]\n\n\n", id);
        return J2ME_VEXU_ERR_NO_SUITE;
    }
    // This local identifier hides the member of the same name on purpose of scope: the member
    // belongs to the suite being installed, while the path and key here must be those of `id`.
    QString home, secureFileId;
    if (J2ME_VEXU_GetBrintossSuiteId(id, home, secureFileId) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "J2ME_VEXU_GetBrintossSuiteId() ERROR: suiteid=[%d]\n\n\n", id);
        return J2ME_VEXU_ERR_IO;
    }
    VEXU_LOG(VEXU_LOG_DBG, "<J2ME_VEXU_Manager::readSsFile()>: brintossMidpHome=[%s], brintossSuiteId=[%s]\n\n\n",
             QFile::encodeName(home).constData(), secureFileId.toLatin1().constData());
    const QByteArray path = J2ME_VEXU_GetSecureFilePath(home, secureFileId, ".ss");
    VEXU_LOG(VEXU_LOG_DBG, "Reading file %s ...\n", path.constData());

    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to read!\n", path.constData());
        return J2ME_VEXU_ERR_IO;
    }
    const QByteArray data = file.readAll();
    // readAll returns whatever it got even when reading broke off, so the error state is the sign
    // of a short read; it is taken before close, which may reset it.
    const bool read = file.error() == QFileDevice::NoError;
    file.close();
    QByteArray key, plain;
    if (!read || J2ME_VEXU_GetSecureFileKey(secureFileId, key) != 0)
        return J2ME_VEXU_ERR_IO;
    if (J2ME_VEXU_DecryptBuffer(key, data, plain) < 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Decrypt %s Fail!\n", path.constData());
        return J2ME_VEXU_ERR_IO;
    }
    int count = 0;
    if (!J2ME_VEXU_GetSsCount(plain, count)) {
        VEXU_LOG(VEXU_LOG_ERROR, "File %s is damaged!\n", path.constData());
        return J2ME_VEXU_ERR_IO;
    }
    // A record with another number of levels cannot be matched by index. It still counts as
    // success, and in an update the merge then compares the new levels with themselves and changes
    // nothing.
    if (count == P::numPermission)
        std::memcpy(permissions, plain.constData() + J2ME_VEXU_SS_LEVELS_OFFSET, P::numPermission);
    return 0;
}

int J2ME_VEXU_SuiteRecords::keepUserGrantPermissionWhenUpdate(int oldId)
{
    VEXU_LOG(VEXU_LOG_DBG, "enter keepUserGrantPermissionWhenUpdate()\n");
    if (!isUpdate) {
        VEXU_LOG(VEXU_LOG_DBG, "Not update, return directly\n");
        return 0;
    }
    QString description, vendor, version, oldDomain, signer, jarPath;
    if (J2ME_VEXU_GetJavaProperties(oldId, description, vendor, version, oldDomain, signer, jarPath) != 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "Can not read MIDlet domainName\n");
        return J2ME_VEXU_ERR_IO;
    }
    // Choices made under one domain are not carried into another: the new version's levels stand,
    // and 0 lets the install go on.
    if (oldDomain != domainName) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "domain Name not equal, return \n");
        return 0;
    }
    unsigned char* fresh = new (std::nothrow) unsigned char[P::numPermission];
    if (fresh == nullptr) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "allocate memory failed\n");
        return J2ME_VEXU_ERR_FAILED;
    }
    // The copy has to be taken before readSsFile, which overwrites the same array with the old
    // version's levels.
    std::memcpy(fresh, permissions, P::numPermission);
    if (readSsFile(oldId) != 0) {
        delete[] fresh;
        SEC_LOG(VEXU_LOG_CRITICAL, "Can not read permission config file \n");
        return J2ME_VEXU_ERR_IO;
    }
    // For example, old NEVER and new ALLOW give ALLOW, and an old user-chosen level with new NEVER
    // gives NEVER, but the old choice stays when the new level is anything else.
    for (int i = 0; i < P::numPermission; ++i) {
        // What the domain fixed comes from the new version; what the new
        // version does not request is not granted by an old choice.
        if (permissions[i] == P::NEVER || permissions[i] == P::ALLOW || fresh[i] == P::NEVER)
            permissions[i] = fresh[i];
    }
    delete[] fresh;
    // pushLevel is stored as the record's first byte, apart from the array, so without this the
    // two would disagree after a merge.
    pushLevel = permissions[J2ME_SEC_PERM_PUSH_REGISTRY];
    VEXU_LOG(VEXU_LOG_DBG, " leave keepUserGrantPermissionWhenUpdate\n");
    return 0;
}
