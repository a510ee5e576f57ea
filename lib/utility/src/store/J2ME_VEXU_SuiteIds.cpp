/*
 * Reads suite IDs from the first line of small text files and rejects values outside their allowed
 * range. One helper sorts a file into read, absent, unopenable or unreadable, and the callers turn
 * that into log lines and result codes. An ID and a negative error code share the same return
 * value in the single-ID readers, so callers must test for errors first. No value is kept between
 * calls.
 */
#include "store/J2ME_VEXU_SuiteIds.h"

#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include "VexuPlatform.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int SUITE_ID_DIGITS = 5;
constexpr int LARGEST_SUITE_ID = 99999;
// "%05d,%05d": the replaced suite, a comma, the new suite.
constexpr int UPDATING_ID_LENGTH = 11;
// Digits take positions 0 to 4 and the comma position 5: in "00012,00034" the new suite starts at
// 6.
constexpr int UPDATING_NEW_ID_AT = 6;

enum IdFileRead {
    ID_FILE_READ,
    ID_FILE_NONE,        // missing or empty
    ID_FILE_UNOPENABLE,
    ID_FILE_UNREADABLE,  // opened, but no first line could be read
};

// At most `length` characters of the file's first line, one per byte, without
// its line end.
IdFileRead readFirstLine(const QString& path, int length, QString& text)
{
    const QFileInfo info(path);
    if (!info.exists() || info.size() == 0)
        return ID_FILE_NONE;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ID_FILE_UNOPENABLE;
    QByteArray line = file.readLine();
    if (line.isEmpty())
        return ID_FILE_UNREADABLE;
    // A line holding just a line end becomes empty text yet still counts as read; the number
    // conversion in the callers then rejects it.
    if (line.endsWith('\n'))
        line.chop(1);
    text = QString::fromLatin1(line.left(length));
    return ID_FILE_READ;
}

// The number in the first five characters of an ID file: -1 when the file is
// missing or empty, -2 when it cannot be read or holds no number.
int readSuiteIdFile(const QString& path, int& id)
{
    QString text;
    switch (readFirstLine(path, SUITE_ID_DIGITS, text)) {
    case ID_FILE_NONE:
        return J2ME_VEXU_ERR_NOT_FOUND;
    case ID_FILE_UNOPENABLE:
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to read!\n", qPrintable(path));
        return J2ME_VEXU_ERR_IO;
    case ID_FILE_UNREADABLE:
        VEXU_LOG(VEXU_LOG_ERROR, "Read file %s error!\n", qPrintable(path));
        return J2ME_VEXU_ERR_IO;
    case ID_FILE_READ:
        break;
    }
    bool ok = false;
    // Five characters can still hold a sign: "-0001" converts to -1 with success, so the callers
    // check the range themselves.
    id = text.trimmed().toInt(&ok);
    return ok ? 0 : J2ME_VEXU_ERR_IO;
}

}  // namespace

int J2ME_VEXU_GetMaxSuiteId(AM_Global::Device device)
{
    const QString path = J2ME_VEXU_GetMaxSuiteIdPath(J2ME_VEXU_GetJavaHome(device));
    int id = 0;
    const int read = readSuiteIdFile(path, id);
    if (read != 0)
        return read;
    // A negative slot must be caught before it indexes the device table.
    const int slot = J2ME_VEXU_GetDeviceIndex(device);
    if (slot < 0)
        return J2ME_VEXU_ERR_IO;
    const VEXU_DEVICE_SLOT_T& range = VEXU_DEVICE_SLOTS[slot];
    if (id < range.firstSuiteId || id > range.lastSuiteId) {
        VEXU_LOG(VEXU_LOG_ERROR, "Max suite id(%d) is out of limitation [%d,%d]\n", id, range.firstSuiteId,
                 range.lastSuiteId);
        return J2ME_VEXU_ERR_IO;
    }
    return id;
}

int J2ME_VEXU_GetUpdatingIds(int& oldSuiteId, int& newSuiteId)
{
    // Set before the file is read, so that every failure return leaves both at -1.
    oldSuiteId = -1;
    newSuiteId = -1;
    const QString path = J2ME_VEXU_GetMidpHome() + QLatin1String("/JAMInfo/.updatingid");
    QString text;
    switch (readFirstLine(path, UPDATING_ID_LENGTH, text)) {
    case ID_FILE_NONE:
        VEXU_LOG(VEXU_LOG_ERROR, "File %s doesn't exist or empty!\n", qPrintable(path));
        return J2ME_VEXU_ERR_NOT_FOUND;
    case ID_FILE_UNOPENABLE:
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to read!\n", qPrintable(path));
        return J2ME_VEXU_ERR_NOT_FOUND;
    case ID_FILE_UNREADABLE:
        VEXU_LOG(VEXU_LOG_ERROR, "Read file %s error!\n", qPrintable(path));
        return J2ME_VEXU_ERR_NOT_FOUND;
    case ID_FILE_READ:
        break;
    }
    bool oldOk = false;
    bool newOk = false;
    const int oldId = text.mid(0, SUITE_ID_DIGITS).trimmed().toInt(&oldOk);
    // In a line cut short, such as "00012", this part is empty and fails to convert, so the whole
    // pair is refused.
    const int newId = text.mid(UPDATING_NEW_ID_AT, SUITE_ID_DIGITS).trimmed().toInt(&newOk);
    if (!oldOk || !newOk || oldId < 0 || oldId > LARGEST_SUITE_ID || newId < 0 || newId > LARGEST_SUITE_ID) {
        VEXU_LOG(VEXU_LOG_ERROR, "Invalid suite ids:  %d  %d\n", oldId, newId);
        return J2ME_VEXU_ERR_NOT_FOUND;
    }
    // Assigned once both numbers have passed, so a caller never gets half a pair.
    oldSuiteId = oldId;
    newSuiteId = newId;
    return 0;
}

int J2ME_VEXU_GetRunningId()
{
    const QString path = VexuPlatform::path(QStringLiteral("/tmp/.javarunningid"));
    int id = 0;
    const int read = readSuiteIdFile(path, id);
    if (read != 0)
        return read;
    // Without this check "-0001" would return -1, which callers take as no suite running.
    if (id < 0 || id > LARGEST_SUITE_ID)
        return J2ME_VEXU_ERR_IO;
    return id;
}

int J2ME_VEXU_CheckRunningUpdate(int suiteId)
{
    // With no suite running the reader below also gives -1, and the final comparison would then
    // report a match.
    if (suiteId == -1)
        return 0;
    const int running = J2ME_VEXU_GetRunningId();
    // A missing or empty file is no error here: its -1 goes on to the comparison, differs from the
    // suite asked for and gives 0.
    if (running == J2ME_VEXU_ERR_IO) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error while reading running id!\n");
        return J2ME_VEXU_ERR_IO;
    }
    return running == suiteId ? VEXU_INSTALL_SUITE_RUNNING : 0;
}
