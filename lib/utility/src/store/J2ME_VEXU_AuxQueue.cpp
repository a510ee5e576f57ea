/*
 * Changes the queue of pending reports by reading the whole file, altering the list in memory and
 * writing the whole file back. The item form holds the operation mutex across that cycle: it
 * loads, builds an item from its arguments, looks for a stored match, applies the operation and
 * passes the list to rewrite, which replaces the file by way of a temporary one. The list form
 * only loads and copies fields out. Loading takes a second mutex and walks the bytes item by item,
 * so the decoder's field order must stay that of the encoder.
 */
#include "store/J2ME_VEXU_AuxQueue.h"

#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include "SETUP_SET_Manager.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The settings manager's application value of the Java applications.
constexpr int kJavaApplication = 77;

// A text whose count is this has no bytes and reads as an empty text.
constexpr quint32 kNullTextCount = 0xFFFFFFFFu;

// Held by the item form for its whole call.
QMutex& operationMutex()
{
    // A QMutex is not recursive: code that runs while this one is held must not lock it again, or
    // the thread blocks itself. The item form can call the loader because that locks the other
    // mutex.
    static QMutex mutex;
    return mutex;
}

// Held while the file is read; inside the operation mutex when both are taken.
QMutex& loadMutex()
{
    static QMutex mutex;
    return mutex;
}

// Numbers new items; guarded by the operation mutex.
int g_operationCounter = 0;

// The home must not be empty, or the path would name a file in the root directory; both users test
// it first.
QString auxFilePath(const QString& javaHome)
{
    return javaHome + "/" VEXU_AUX_FILE_NAME;
}

// Sits in the same directory as the queue file. Keep it there: a rename cannot cross file systems.
QString mdFilePath(const QString& javaHome)
{
    return javaHome + "/" VEXU_AUX_MD_FILE_NAME;
}

// Highest byte first, whatever the machine's own order; each cast keeps the low 8 bits. 0x00000104
// becomes 00 00 01 04.
void appendBigEndian32(QByteArray& out, quint32 value)
{
    out.append(static_cast<char>(value >> 24));
    out.append(static_cast<char>(value >> 16));
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value));
}

// The count is in bytes, two for each UTF-16 unit: "AB" is written as 00 00 00 04 00 41 00 42.
void appendText(QByteArray& out, const QString& text)
{
    // An empty text, null or not, is written as the count 0.
    appendBigEndian32(out, static_cast<quint32>(text.size()) * 2u);
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() >> 8));
        out.append(static_cast<char>(c.unicode()));
    }
}

// On failure text and offset keep their values. The test for 4 remaining bytes has to come first:
// it also keeps the remainder used in the range check from going negative, which the unsigned cast
// would turn into a huge limit.
bool readText(const QByteArray& data, qsizetype& offset, QString& text)
{
    if (data.size() - offset < 4)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + offset);
    const quint32 count = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    if (count == kNullTextCount) {
        text = QString();
        offset += 4;
        return true;
    }
    // An odd count or one running past the end is damage; nothing is read
    // beyond the data.
    if ((count & 1u) != 0 || static_cast<quint64>(count) > static_cast<quint64>(data.size() - offset - 4))
        return false;
    // Two bytes make one character, so a count of 6 gives 3 characters and moves the offset on by
    // 10.
    QString result(static_cast<qsizetype>(count / 2), Qt::Uninitialized);
    const uchar* units = p + 4;
    for (qsizetype i = 0; i < result.size(); ++i)
        result[i] = QChar(static_cast<char16_t>((units[2 * i] << 8) | units[2 * i + 1]));
    if (result.isEmpty())
        result = QLatin1String("");
    text = result;
    offset += 4 + static_cast<qsizetype>(count);
    return true;
}

bool readChar(const QByteArray& data, qsizetype& offset, char& c)
{
    if (offset >= data.size())
        return false;
    c = data.at(offset);
    ++offset;
    return true;
}

// The form a new item's texts are stored in: characters outside Latin-1 do
// not survive.
QString latin1Form(const QString& text)
{
    // Names and vendors being looked up pass through here as well as those being stored, so the
    // same name still compares equal after the loss. Comparing an unconverted name with a stored
    // one could miss.
    return QString::fromLatin1(text.toLatin1());
}

// Sponsors '1' and '2' count as the same: a stored '1' matches a wanted '2', while '0' matches
// only '0'. Name and vendor must be equal to the letter. URLs, size and result code are not
// compared, so a report with a new notify URL still matches the old one.
bool matches(const auxDataItem& stored, const auxDataItem& wanted)
{
    auto inSponsorPair = [](char s) { return s == '1' || s == '2'; };
    if (stored.type != wanted.type)
        return false;
    if (stored.sponsor != wanted.sponsor && !(inSponsorPair(stored.sponsor) && inSponsorPair(wanted.sponsor)))
        return false;
    return stored.name == wanted.name && stored.vendor == wanted.vendor;
}

// Replaces the file with the items of `list`; 1, or 2 with the old file left
// as it was.
int rewrite(const QList<auxDataItem>& list)
{
    const QString javaHome = J2ME_VEXU_GetJavaHome(AM_Global::PhoneMemory);
    if (javaHome.isEmpty())
        return VEXU_AUX_FAILED;
    const QString auxPath = auxFilePath(javaHome);
    const QString mdPath = mdFilePath(javaHome);

    // The result of the removal is not looked at; the test that follows decides. A leftover that
    // cannot be removed stops the rewrite before the queue file is touched.
    QFile::remove(mdPath);
    if (QFile::exists(mdPath)) {
        VEXU_LOG(VEXU_LOG_ERROR, "J2ME_VEXU_AUX: aux storage file refresh fail ! md exist !\n");
        return VEXU_AUX_FAILED;
    }

    // The whole queue is encoded in memory first, so its size is known before anything replaces
    // the file on disk. 10239 bytes is the largest size that passes, the same bound the loader
    // applies.
    QByteArray bytes;
    for (const auxDataItem& item : list)
        bytes.append(J2ME_VEXU_Aux_EncodeItem(item));
    // A file this large is thrown away, with every report in it, by the next
    // load: refuse the change and keep the queue as it is.
    if (bytes.size() >= VEXU_AUX_FILE_LIMIT) {
        VEXU_LOG(VEXU_LOG_ERROR, "J2ME_VEXU_AUX: aux storage file would reach %lld bytes, refused !\n",
                 static_cast<long long>(bytes.size()));
        return VEXU_AUX_FAILED;
    }

    // The replacement creates the temporary file itself (never through a link
    // planted at its name) and gives it the queue file's mode.
    if (J2ME_VEXU_ReplaceFile(auxPath, bytes, mdPath) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "J2ME_VEXU_AUX: aux storage file rename fail !\n");
        return VEXU_AUX_FAILED;
    }
    return VEXU_AUX_DONE;
}

}  // namespace

// Writes 13 texts and 4 single bytes, so an item takes at least 13 * 4 + 4 = 56 bytes even with
// every text empty. A field added or moved here needs the same change in the decoder, and files
// already written would no longer read correctly.
QByteArray J2ME_VEXU_Aux_EncodeItem(const auxDataItem& item)
{
    QByteArray out;
    appendText(out, item.index);
    out.append(item.type);
    out.append(item.sponsor);
    out.append(item.obsolet);
    out.append(item.aux);
    appendText(out, item.name);
    appendText(out, item.vendor);
    appendText(out, item.jadPath);
    appendText(out, item.jadUrl);
    appendText(out, item.jarUrl);
    appendText(out, item.jarSize);
    appendText(out, item.notifyInstallUrl);
    appendText(out, item.notifyDeleteUrl);
    appendText(out, item.resultCode);
    appendText(out, item.timesRetained);
    appendText(out, item.auxString);
    appendText(out, item.endString);
    return out;
}

bool J2ME_VEXU_Aux_DecodeItem(const QByteArray& data, qsizetype& offset, auxDataItem& item)
{
    // Works on a copy of the offset and a local item, which are handed over only after all fields
    // were read. The chain of && stops at the first field that fails.
    qsizetype at = offset;
    auxDataItem read;
    const bool ok = readText(data, at, read.index) && readChar(data, at, read.type)
        && readChar(data, at, read.sponsor) && readChar(data, at, read.obsolet)
        && readChar(data, at, read.aux) && readText(data, at, read.name)
        && readText(data, at, read.vendor) && readText(data, at, read.jadPath)
        && readText(data, at, read.jadUrl) && readText(data, at, read.jarUrl)
        && readText(data, at, read.jarSize) && readText(data, at, read.notifyInstallUrl)
        && readText(data, at, read.notifyDeleteUrl) && readText(data, at, read.resultCode)
        && readText(data, at, read.timesRetained) && readText(data, at, read.auxString)
        && readText(data, at, read.endString);
    if (!ok)
        return false;
    item = read;
    offset = at;
    return true;
}

// Adds to the list without clearing it. The operation matters only when the file is missing: a
// remove then fails, while the others get a new empty file and go on with no items.
int J2ME_VEXU_Aux_Load(QList<auxDataItem>& list, int op)
{
    QMutexLocker lock(&loadMutex());
    const QString javaHome = J2ME_VEXU_GetJavaHome(AM_Global::PhoneMemory);
    if (javaHome.isEmpty())
        return J2ME_VEXU_ERR_FAILED;
    const QString path = auxFilePath(javaHome);

    QFile file(path);
    struct stat st {};
    // lstat looks at the name itself, so a dangling link counts as present and goes to the
    // read-only open below, which creates nothing.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        // Created here and nowhere else: a dangling link at the name is not
        // followed. The mode is set on the descriptor, whatever the mask.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, VEXU_FILE_MODE);
        if (fd < 0 || ::fchmod(fd, VEXU_FILE_MODE) != 0 || !file.open(fd, QIODevice::ReadOnly,
                                                                     QFileDevice::AutoCloseHandle)) {
            // After a successful open the QFile owns the descriptor and closes it; on this path it
            // has to be closed by hand.
            if (fd >= 0)
                ::close(fd);
            VEXU_LOG(VEXU_LOG_ERROR, "J2ME_VEXU_AUX: open create new aux storage file: fatal fail !\n");
            return J2ME_VEXU_ERR_FAILED;
        }
        // The item form turns this into result 2. The new empty file stays, so a second remove
        // finds it and returns 4.
        if (op == VEXU_AUX_OP_REMOVE) {
            // Nothing to remove from a queue that did not exist.
            file.close();
            return J2ME_VEXU_ERR_FAILED;
        }
    } else if (!file.open(QIODevice::ReadOnly)) {
        return J2ME_VEXU_ERR_FAILED;
    }

    if (file.size() >= VEXU_AUX_FILE_LIMIT) {
        file.close();
        file.remove();
        VEXU_LOG(VEXU_LOG_DBG, "J2ME_VEXU_AUX: aux storage file overflow, fail !\n");
        return J2ME_VEXU_ERR_FAILED;
    }

    // Never more than the limit, even if the file grew since its size was read.
    const QByteArray data = file.read(VEXU_AUX_FILE_LIMIT);
    file.close();
    qsizetype offset = 0;
    // Each decoded item moves the offset on by at least 56 bytes, so the loop ends. On failure the
    // offset still marks the start of the broken item, which is the position logged. Items after
    // it are not in the list, so the next rewrite leaves them out of the file.
    while (offset < data.size()) {
        auxDataItem item;
        if (!J2ME_VEXU_Aux_DecodeItem(data, offset, item)) {
            VEXU_LOG(VEXU_LOG_WARNING, "J2ME_VEXU_AUX: aux storage file damaged at byte %lld, rest ignored\n",
                     static_cast<long long>(offset));
            break;
        }
        list.append(item);
    }
    return 0;
}

int J2ME_VEXU_Aux_Item_Operation(int op, int type, int sponsor, const QString& jadPath,
                                 const QString& jadUrl, const QString& jarUrl, const int& jarSize,
                                 const QString& name, const QString& vendor, const QString& notifyUrl,
                                 int& resultCode, int& timesRetained)
{
    // Taken before the load and kept until the rewrite is over. Otherwise two threads could start
    // from the same list, and the later write would undo the earlier change.
    QMutexLocker lock(&operationMutex());

    if (op != VEXU_AUX_OP_ADD && op != VEXU_AUX_OP_REMOVE && op != VEXU_AUX_OP_QUERY
        && op != VEXU_AUX_OP_DECREASE)
        return VEXU_AUX_FAILED;
    if (name.isEmpty() || vendor.isEmpty() || notifyUrl.isEmpty())
        return VEXU_AUX_FAILED;

    QList<auxDataItem> list;
    if (J2ME_VEXU_Aux_Load(list, op) != 0)
        return VEXU_AUX_FAILED;

    auxDataItem item;
    item.index = QString::number(g_operationCounter);
    // One character holds the number: 1 is stored as '1'. Only 0 to 9 give a digit.
    item.type = static_cast<char>('0' + type);
    item.sponsor = static_cast<char>('0' + sponsor);
    item.obsolet = '0';
    item.aux = '0';
    item.name = latin1Form(name);
    item.vendor = latin1Form(vendor);
    item.jadPath = latin1Form(jadPath);
    item.jadUrl = latin1Form(jadUrl);
    item.jarUrl = latin1Form(jarUrl);
    item.jarSize = QString::number(jarSize);
    if (type == VEXU_AUX_TYPE_INSTALL)
        item.notifyInstallUrl = latin1Form(notifyUrl);
    else
        item.notifyDeleteUrl = latin1Form(notifyUrl);
    // The caller's numbers are copied before the match below overwrites them. A query leaves both
    // texts null, which the log shows as "null".
    if (op != VEXU_AUX_OP_QUERY) {
        item.resultCode = QString::number(resultCode);
        item.timesRetained = QString::number(timesRetained);
    }
    item.endString = QStringLiteral("\n");
    J2ME_VEXU_Aux_Item_Display(item);

    qsizetype match = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (matches(list.at(i), item)) {
            match = i;
            break;
        }
    }
    // An add stores the caller's new numbers but hands back the old ones: with 20 passed in and 7
    // stored, the file gets 20 and the caller gets 7. With no match the caller's values stay as
    // they were. A stored text that is not a number reads as 0.
    if (match >= 0) {
        timesRetained = list.at(match).timesRetained.toInt();
        resultCode = list.at(match).resultCode.toInt();
    }

    if (op == VEXU_AUX_OP_QUERY)
        return match >= 0 ? VEXU_AUX_FOUND : VEXU_AUX_QUERY_MISSING;

    // Counts removes and decreases too, even those that find no match, so the stored indexes can
    // have gaps. Queries return before this.
    ++g_operationCounter;

    switch (op) {
    case VEXU_AUX_OP_ADD:
        // The replacement goes to the end instead of the old place: adding A again to A, B gives
        // B, A.
        if (match >= 0)
            list.removeAt(match);
        list.append(item);
        break;
    case VEXU_AUX_OP_REMOVE:
        if (match < 0)
            return VEXU_AUX_NOT_FOUND;
        list.removeAt(match);
        break;
    case VEXU_AUX_OP_DECREASE: {
        if (match < 0)
            return VEXU_AUX_FAILED;
        // Stored 3 becomes 2, while the caller has already received 3. Stored 1, 0 or an
        // unreadable count removes the item.
        const int count = list.at(match).timesRetained.toInt();
        if (count > 1)
            list[match].timesRetained = QString::number(count - 1);
        else
            list.removeAt(match);
        break;
    }
    default:
        return VEXU_AUX_FAILED;
    }
    return rewrite(list);
}

// Appends four texts per report, so the caller reads the result in steps of four. A missing file
// is created empty by the load, which gives result 1 with nothing appended.
int J2ME_VEXU_Aux_Item_Operation(int op, int type, int sponsor, QList<QString>& out)
{
    Q_UNUSED(sponsor);
    if (op != VEXU_AUX_OP_LIST)
        return VEXU_AUX_FAILED;
    QList<auxDataItem> list;
    if (J2ME_VEXU_Aux_Load(list, op) != 0)
        return VEXU_AUX_FAILED;
    const bool install = type == VEXU_AUX_TYPE_INSTALL;
    const char wanted = install ? '1' : '2';
    for (const auxDataItem& item : list) {
        if (item.type != wanted)
            continue;
        out.append(install ? item.notifyInstallUrl : item.notifyDeleteUrl);
        out.append(item.name);
        out.append(item.vendor);
        out.append(item.resultCode);
    }
    return VEXU_AUX_DONE;
}

void J2ME_VEXU_GetOtaPostTimes(int& times)
{
    // Set before the call, so the default remains if the lookup leaves the variable untouched.
    int value = VEXU_AUX_DEFAULT_POST_TIMES;
    SETUP_SET_Manager(kJavaApplication).getSettingInfo("SYS_JAVA", "Ota-Post-Times", value);
    times = value;
}

void J2ME_VEXU_Aux_Item_Display(const auxDataItem& item)
{
    // Returns a temporary byte array. The pointer from constData() is valid only within the same
    // log statement and must not be kept.
    auto text = [](const QString& s) { return s.isNull() ? QByteArray("null") : s.toUtf8(); };
    VEXU_LOG(VEXU_LOG_DBG, "J2ME_VEXU_AUX: display: begin\n");
    VEXU_LOG(VEXU_LOG_DBG, "index: %s\n", text(item.index).constData());
    VEXU_LOG(VEXU_LOG_DBG, "type: %c\n", item.type);
    VEXU_LOG(VEXU_LOG_DBG, "sponsor: %c\n", item.sponsor);
    VEXU_LOG(VEXU_LOG_DBG, "obsolet: %c\n", item.obsolet);
    VEXU_LOG(VEXU_LOG_DBG, "aux: %c\n", item.aux);
    VEXU_LOG(VEXU_LOG_DBG, "name: %s\n", text(item.name).constData());
    VEXU_LOG(VEXU_LOG_DBG, "vendor: %s\n", text(item.vendor).constData());
    VEXU_LOG(VEXU_LOG_DBG, "jadPath: %s\n", text(item.jadPath).constData());
    VEXU_LOG(VEXU_LOG_DBG, "jadUrl: %s\n", text(item.jadUrl).constData());
    VEXU_LOG(VEXU_LOG_DBG, "jarUrl: %s\n", text(item.jarUrl).constData());
    VEXU_LOG(VEXU_LOG_DBG, "jarSize: %s\n", text(item.jarSize).constData());
    VEXU_LOG(VEXU_LOG_DBG, "notifyInstallUrl: %s\n", text(item.notifyInstallUrl).constData());
    VEXU_LOG(VEXU_LOG_DBG, "notifyDeleteUrl: %s\n", text(item.notifyDeleteUrl).constData());
    VEXU_LOG(VEXU_LOG_DBG, "resultCode: %s\n", text(item.resultCode).constData());
    VEXU_LOG(VEXU_LOG_DBG, "timesRetained: %s\n", text(item.timesRetained).constData());
    VEXU_LOG(VEXU_LOG_DBG, "auxString: %s\n", text(item.auxString).constData());
    VEXU_LOG(VEXU_LOG_DBG, "endString: %s\n", text(item.endString).constData());
    VEXU_LOG(VEXU_LOG_DBG, "J2ME_VEXU_AUX: display: end\n");
}

void J2ME_VEXU_Aux_SetOperationCounter(int value)
{
    // The item form reads and advances the counter under this mutex, so setting it cannot fall in
    // the middle of an operation.
    QMutexLocker lock(&operationMutex());
    g_operationCounter = value;
}
