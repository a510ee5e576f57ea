// Moving an installed suite to another storage device: the suite's tree is
// copied to a new suite ID on the target, its records there are written for
// the new place and its secure files re-keyed; only then does the target's
// index list it, its main-menu entry and push registrations move, and the old
// suite is removed last (its index line before its tree).
//
// Every change of the target, of the push daemon and of the main menu pushes
// its undo; a failure before the old suite's removal runs them in reverse, so
// that both devices, the daemon and the menu are as they were. The removal
// of the old suite is the point of no return: from there the suite lives in
// its new place whatever happens. A process cut off on the way leaves the
// move marker (J2ME_VEXU_Recovery.h): the recovery finishes the move once
// the target index lists the copy, else removes the copy.
#include "plugin/J2ME_VEXU_PackageManager.h"

#include "install/J2ME_VEXU_Deinstall.h"
#include "install/J2ME_VEXU_PushClient.h"
#include "install/J2ME_VEXU_Recovery.h"
#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Faults.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Process.h"
#include "platform/J2ME_VEXU_Results.h"
#include "plugin/J2ME_VEXU_IdentitySwitch.h"
#include "plugin/J2ME_VEXU_MoveSecureFiles.h"
#include "store/J2ME_VEXU_RegistryQueries.h"
#include "store/J2ME_VEXU_SuiteIds.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include "J2ME_VEXU_Utilities_Tarsivel.h"

#include "AM_AppRegistryEntry.h"
#include "RES_TEXT_Reader.h"
#include "ZProgressDlg.h"
#include "ZSoftKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace {

// What a move needs besides the room of the JAR and the JAD.
constexpr unsigned long kMoveSpaceMargin = 20480;
constexpr int kProgressSteps = 50;
// Every identifier of a suite that can move begins so, followed by the five
// digits of its ID.
const QByteArray kDownloadPrefix = "DownloadApps/MIDlet";
constexpr int kIdDigits = 5;

enum class Variant { AnyDevices, ToCard, ToPhone };

// One text by its identifier, with the English fallback.
struct Text {
    const char* id;
    const char* english;
    QString get() const { return RES_TEXT_Reader::tr(id, english); }
};

// The texts of a move to one device; `one` for a suite of one MIDlet, `many`
// for a suite of several.
struct MoveTexts {
    Text header;
    Text questionOne;
    Text questionMany;
    Text progressHeader;
    Text progressOne;
    Text progressMany;
};

const MoveTexts kToPhone = {
    {"TXT_RID_HEADER_MOVE_TO_PHONE", "Move to phone"},
    {"TXT_RID_INSTRUCTIONALTXT_WOULD_YOU_LIKE_TO_MOVE_THIS_APPLICATION_TO_THE_PHONE",
     "Would you like to move this application to the phone?"},
    {"TXT_RID_INSTRUCTIONALTXT_WOULD_YOU_LIKE_TO_MOVE_THIS_APPLICATION_SUITE_TO_THE_PHONE",
     "Would you like to move this application suite to the phone?"},
    {"TXT_RID_HEADER_MOVING_TO_PHONE", "Moving to phone"},
    {"TXT_RID_INSTRUCTIONALTXT_THE_SELECTED_APPLICATION_IS_BEING_MOVED_TO_THE_PHONE",
     "The selected application is being moved to the phone. Please wait."},
    {"TXT_RID_INSTRUCTIONALTXT_THE_SELECTED_APPLICATION_SUITE_IS_BEING_MOVED_TO_THE_PHONE_PLEASE_WAIT",
     "The selected application suite is being moved to the phone. Please wait."},
};

const MoveTexts kToCard = {
    {"TXT_RID_HEADER_MOVE_TO_CARD", "Move to card"},
    {"TXT_RID_INSTRUCTIONALTXT_WOULD_YOU_LIKE_TO_MOVE_THIS_APPLICATION_TO_THE_REMOVABLE_MEMORY_CARD",
     "Would you like to move this application to the removable memory card?"},
    {"TXT_RID_INSTRUCTIONALTXT_WOULD_YOU_LIKE_TO_MOVE_THIS_APPLICATION_SUITE_TO_THE_REMOVABLE_MEMORY_CARD",
     "Would you like to move this application suite to removable memory card?"},
    {"TXT_RID_HEADER_MOVING_TO_CARD", "Moving to card"},
    {"TXT_RID_INSTRUCTIONALTXT_SELECTED_APPLICATION_IS_BEING_MOVED_TO_THE_REMOVABLE_MEMORY_CARD",
     "The selected application is being moved to the removable memory card. Please wait."},
    {"TXT_RID_INSTRUCTIONALTXT_SELECTED_APPLICATION_SUITE_IS_BEING_MOVED_TO_THE_REMOVABLE_MEMORY_CARD",
     "The selected application suite is being moved to the removable memory card. Please wait."},
};

const MoveTexts kToMegaSim = {
    {"TXT_RID_HEADER_MOVE_TO_MEGASIM", "Move to megasim"},
    {"TXT_RID_INSTRUCTIONALTXT_WOULD_YOU_LIKE_TO_MOVE_THIS_APPLICATION_TO_THE_MEGASIM",
     "Would you like to move this application to megasim?"},
    {"TXT_RID_INSTRUCTIONALTXT_WOULD_YOU_LIKE_TO_MOVE_THIS_APPLICATION_SUITE_TO_THE_MEGASIM",
     "Would you like to move this application suite to megasim?"},
    {"TXT_RID_HEADER_MOVING_TO_MEGASIM", "Moving to megasim"},
    {"TXT_RID_INSTRUCTIONALTXT_THE_SELECTED_APPLICATION_IS_BEING_MOVED_TO_THE_MEGASIM",
     "The selected application is being moved to the megasim. Please wait."},
    {"TXT_RID_INSTRUCTIONALTXT_THE_SELECTED_APPLICATION_SUITE_IS_BEING_MOVED_TO_THE_MEGASIM",
     "The selected application suite is being moved to the megasim. Please wait."},
};

// The variants' own fallbacks (the identifiers are those of their device).
const MoveTexts kMoveToCard = {
    {"TXT_RID_HEADER_MOVE_TO_CARD", "Move to Card"},
    kToCard.questionOne,
    {"TXT_RID_INSTRUCTIONALTXT_WOULD_YOU_LIKE_TO_MOVE_THIS_APPLICATION_SUITE_TO_THE_REMOVABLE_MEMORY_CARD",
     "Would you like to move this application suite to the removable memory card?"},
    {"TXT_RID_HEADER_MOVING_TO_CARD", "Moving to Card"},
    kToCard.progressOne,
    kToCard.progressMany,
};

const MoveTexts kMoveToPhone = {
    {"TXT_RID_HEADER_MOVE_TO_PHONE", "Move to Phone"},
    kToPhone.questionOne,
    kToPhone.questionMany,
    {"TXT_RID_HEADER_MOVING_TO_PHONE", "Moving to Phone"},
    kToPhone.progressOne,
    kToPhone.progressMany,
};

// How the three operations differ.
struct MoveKind {
    Variant variant;
    const char* name;             // in the log lines: moveJavaApp, moveToCard, moveTophone
    const char* entryGetFailed;   // the log lines of the main-menu step
    const char* entryModifyFailed;
    const char* newDeviceLine;    // logged when the target holds no suite yet
    const char* environment;      // must be set for the variants
};

const MoveKind kMoveJavaApp = {Variant::AnyDevices, "moveJavaApp", "movoJavaApp, failed to get old registry!\n",
                               "movoJavaApp, updateAppRegistry failed!\n", nullptr, nullptr};
const MoveKind kMoveToCardKind = {Variant::ToCard, "moveToCard", "movoToCard, failed to get old registry!\n",
                                  "movoToCard, updateAppRegistry failed!\n", "am_javapackage: moveToCard:: new card !\n",
                                  "JAVA_HOME_CARD1"};
const MoveKind kMoveToPhoneKind = {Variant::ToPhone, "moveTophone", "movoToPhone, getAppRegistryEntry failed!\n",
                                   "movoToPhone, updateAppRegistry failed!\n",
                                   "am_javapackage: moveToPhone:: new flash !\n", "JAVA_HOME_FLASH"};

const MoveTexts& textsFor(const MoveKind& kind, AM_Global::Device target)
{
    if (kind.variant == Variant::ToCard)
        return kMoveToCard;
    if (kind.variant == Variant::ToPhone)
        return kMoveToPhone;
    if (target == AM_Global::PhoneMemory)
        return kToPhone;
    return target == AM_Global::MemoryCard1 ? kToCard : kToMegaSim;
}

// A suite ID as the records write it: five digits.
QByteArray digits(int suiteId)
{
    return QString::asprintf("%05d", suiteId).toLatin1();
}

// A file's bytes, and whether it was there to be read.
struct FileState {
    bool existed = false;
    QByteArray bytes;
};

bool readState(const QString& path, FileState& state)
{
    QFile f(path);
    state.existed = f.exists();
    state.bytes.clear();
    if (!state.existed)
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    state.bytes = f.readAll();
    return true;
}

// Puts a file back as it was: its old bytes, or no file.
void restoreState(const QString& path, const FileState& state)
{
    if (state.existed)
        J2ME_VEXU_ReplaceFile(path, state.bytes);
    else
        J2ME_VEXU_RemoveFile(path);
}

// A missing file created empty, as the first suite of a device needs it;
// true when it was created now.
bool createEmpty(const QString& path)
{
    if (QFileInfo::exists(path))
        return false;
    J2ME_VEXU_Step("create", path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, VEXU_FILE_MODE);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The bytes with the last occurrence of `from` replaced by `to`; false when
// there is none.
bool replaceLast(QByteArray& text, const QByteArray& from, const QByteArray& to)
{
    const int at = static_cast<int>(text.lastIndexOf(from));
    if (from.isEmpty() || at < 0)
        return false;
    text.replace(at, from.size(), to);
    return true;
}

bool isDigits(const QByteArray& text)
{
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return !text.isEmpty();
}

// The secure-file identifier a suite has after a move to `newId`:
// "DownloadApps/MIDlet<old digits>/..." with the new digits. Empty for an
// identifier that does not begin with the download directory and an ID.
QByteArray movedIdentifier(const QByteArray& oldId, int newId)
{
    const int digitsEnd = kDownloadPrefix.size() + kIdDigits;
    if (!oldId.startsWith(kDownloadPrefix) || oldId.size() <= digitsEnd || oldId[digitsEnd] != '/' ||
        !isDigits(oldId.mid(kDownloadPrefix.size(), kIdDigits)))
        return QByteArray();
    return kDownloadPrefix + digits(newId) + oldId.mid(digitsEnd);
}

// The suite's line in the source index, as bytes without its line end.
bool findIndexLine(const QString& indexPath, int suiteId, QByteArray& line)
{
    QFile f(indexPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray prefix = (digits(suiteId) + "||");
    while (!f.atEnd()) {
        QByteArray l = f.readLine();
        while (l.endsWith('\n') || l.endsWith('\r'))
            l.chop(1);
        if (l.startsWith(prefix)) {
            line = l;
            return true;
        }
    }
    return false;
}

// The new suite's index line: the old one with its directory, the digits of
// its identifier and its ID changed. Name, vendor and version stay.
// "ID||name||vendor||version||directory||identifier": the fifth field, or
// empty for a line of another shape.
QByteArray directoryField(const QByteArray& line)
{
    QList<QByteArray> fields;
    int from = 0;
    for (int at = static_cast<int>(line.indexOf("||")); at >= 0; at = static_cast<int>(line.indexOf("||", from))) {
        fields.append(line.mid(from, at - from));
        from = at + 2;
    }
    fields.append(line.mid(from));
    return fields.size() == 6 ? fields[4] : QByteArray();
}

bool buildIndexLine(const QByteArray& oldLine, const QByteArray& oldSecureId, const QString& newSuiteDir, int newId,
                    QByteArray& newLine)
{
    const QByteArray oldDir = directoryField(oldLine);
    const QByteArray newSecureId = movedIdentifier(oldSecureId, newId);
    newLine = oldLine;
    if (newSecureId.isEmpty() || !replaceLast(newLine, oldDir, QFile::encodeName(newSuiteDir)) ||
        !replaceLast(newLine, oldSecureId, newSecureId))
        return false;
    newLine.replace(0, kIdDigits, digits(newId));
    return true;
}

// registry.txt with the last occurrence of the old directory in each line
// replaced by the new one.
QByteArray movedRegistry(const QByteArray& text, const QByteArray& oldDir, const QByteArray& newDir)
{
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QByteArray out;
    for (QByteArray line : lines) {
        replaceLast(line, oldDir, newDir);
        out += line + '\n';
    }
    return out;
}

// The progress dialog of a move and the events it lets through: repaints,
// never the user's keys, so that nothing else starts while the trees change.
class MoveProgress {
public:
    MoveProgress(const QString& title, const QString& text)
        : dialog_(new ZProgressDlg(QString(), QString(), kProgressSteps, -1, nullptr, nullptr, true, 0))
    {
        dialog_->setAutoReset(false);
        dialog_->setMMAlign(4);
        dialog_->setAutoPercentFlag(true);
        if (ZSoftKey* keys = dialog_->getSoftKey()) {
            keys->setText(ZSoftKey::LEFT, QString());
            keys->setKeyEnabled(ZSoftKey::LEFT, false);
        }
        dialog_->setTitle(title);
        dialog_->setInstructText(text);
        dialog_->setProgress(0);
        dialog_->show();
        processEvents();
    }

    void set(int value)
    {
        dialog_->setProgress(value);
        processEvents();
    }
    bool cancelled() const { return dialog_->wasCancelled(); }
    ZProgressDlg& dialog() { return *dialog_; }

private:
    static void processEvents()
    {
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    std::unique_ptr<ZProgressDlg> dialog_;
};

// One move from its question to its notice.
class Move {
public:
    Move(J2ME_VEXU_PackageManager& plugin, const MoveKind& kind, int suiteId, AM_Global::Device source,
         AM_Global::Device target)
        : plugin_(plugin), kind_(kind), oldId_(suiteId), source_(source), target_(target)
    {
    }

    int run();
    // run(), with no exception let out: one thrown mid-move (memory run out)
    // ends the move as a failed step does, undone.
    int runSafely() noexcept;

private:
    bool variant() const { return kind_.variant != Variant::AnyDevices; }
    // The failure endings: the undo in reverse, then the notice.
    int fail();
    int failBeforeDialog()
    {
        J2ME_VEXU_Error_Message(VEXU_INSTALL_MOVE_FAILED, QString());
        return 0;
    }
    void logError(const QString& what) const
    {
        VEXU_LOG(VEXU_LOG_ERROR, "am_javapackage: %s:: %s !\n", kind_.name, what.toUtf8().constData());
    }
    // What stopped the move, said before its failure ending.
    int failWith(const QString& what)
    {
        logError(what);
        return fail();
    }
    bool switchIdentity();
    bool mounted(AM_Global::Device device);

    bool newSuiteId();
    bool prepareTarget();
    bool copyTree();
    void setPhoneOwner();
    bool recordNewId();
    bool appendIndexLine();
    bool rewriteRegistry();
    bool moveMenuEntry();
    bool rekey();

    J2ME_VEXU_PackageManager& plugin_;
    const MoveKind& kind_;
    const int oldId_;
    const AM_Global::Device source_;
    const AM_Global::Device target_;

    std::unique_ptr<MoveProgress> progress_;
    J2ME_VEXU_IdentitySwitch identity_;
    // Run in reverse by a failure before the point of no return.
    std::vector<std::function<void()>> undo_;

    int targetSlot_ = -1;
    QString targetHome_;
    int newId_ = -1;
    QString oldSuiteDir_;
    QString newSuiteDir_;
    QByteArray oldLine_;
    QByteArray oldSecureId_;
    bool firstOnDevice_ = false;
    bool marked_ = false;  // the move marker is written
};

int Move::fail()
{
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
        (*it)();
    undo_.clear();
    if (marked_)
        J2ME_VEXU_RemoveMoveMarker();
    marked_ = false;
    if (variant())
        J2ME_VEXU_SyncAll();
    identity_.restore();
    progress_.reset();
    J2ME_VEXU_Error_Message(VEXU_INSTALL_MOVE_FAILED, QString());
    return 0;
}

bool Move::newSuiteId()
{
    const VEXU_DEVICE_SLOT_T& slot = VEXU_DEVICE_SLOTS[targetSlot_];
    // The variants stop one short of the range's end.
    const int lastAllowed = variant() ? slot.lastSuiteId - 1 : slot.lastSuiteId;
    const int last = J2ME_VEXU_GetMaxSuiteId(target_);
    const QString maxPath = J2ME_VEXU_GetMaxSuiteIdPath(targetHome_);
    const QString indexPath = J2ME_VEXU_GetIndexPath(targetHome_);
    firstOnDevice_ = false;
    if (last >= 0) {
        newId_ = last + 1;
        if (newId_ <= lastAllowed)
            return true;
        logError("no suite ID left on the target device");
        return false;
    }
    // An empty maxsuiteid and index, or one without the other, are what a
    // cut-off first move or install leaves on a device that holds no suite.
    FileState index;
    if (!readState(indexPath, index) || !index.bytes.trimmed().isEmpty()) {
        logError(QString("no usable maxsuiteid beside %1").arg(indexPath));
        return false;
    }
    firstOnDevice_ = !QFileInfo::exists(maxPath) && !QFileInfo::exists(indexPath);
    newId_ = slot.firstSuiteId;
    return true;
}

bool Move::prepareTarget()
{
    const QString maxPath = J2ME_VEXU_GetMaxSuiteIdPath(targetHome_);
    const QString indexPath = J2ME_VEXU_GetIndexPath(targetHome_);
    if (!firstOnDevice_)
        return true;
    // The device's first suite: its directories and empty records first.
    if (kind_.newDeviceLine != nullptr)
        VEXU_LOG(VEXU_LOG_CRITICAL, "%s", kind_.newDeviceLine);
    if (kind_.variant != Variant::ToPhone) {
        for (const char* dir : {"/DownloadApps", "/JAMInfo"}) {
            if (J2ME_VEXU_MakeDirs(targetHome_ + QLatin1String(dir)) != 0) {
                logError(QString("cannot create %1").arg(targetHome_ + QLatin1String(dir)));
                return false;
            }
        }
    }
    QStringList created{indexPath, maxPath};
    if (kind_.variant != Variant::ToPhone)
        created << targetHome_ + QLatin1String("/CardRegistry");
    for (const QString& path : created) {
        if (createEmpty(path))
            undo_.push_back([path] { J2ME_VEXU_RemoveFile(path); });
    }
    return true;
}

bool Move::copyTree()
{
    // Entries whose names begin with a dot stay behind.
    const QStringList entries =
        QDir(oldSuiteDir_).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (entries.isEmpty())
        return true;
    QStringList args{QStringLiteral("cp"), QStringLiteral("-R"), QStringLiteral("-f"), QStringLiteral("--")};
    for (const QString& entry : entries)
        args << oldSuiteDir_ + QLatin1Char('/') + entry;
    args << newSuiteDir_ + QLatin1Char('/');
    return J2ME_VEXU_StatusSystem(args) == 0;
}

void Move::setPhoneOwner()
{
    const QByteArray dir = QFile::encodeName(newSuiteDir_);
    if (variant())
        VEXU_LOG(VEXU_LOG_CRITICAL, "move to PHONE, changing mode and owner of [%s]\n", dir.constData());
    else
        std::fprintf(stderr, "{%d} %s:%d\tmove to PHONE, changing mode and owner of [%s]\n", 1,
                     J2ME_VEXU_LogBaseName(__FILE__), __LINE__, dir.constData());
    const QString owner = QString::asprintf("%d:%d", static_cast<int>(VEXU_KAV_USER), static_cast<int>(VEXU_KAV_GROUP));
    if (J2ME_VEXU_StatusSystem(QStringList{"chown", "-R", owner, "--", newSuiteDir_}) != 0 && variant())
        VEXU_LOG(VEXU_LOG_ERROR, "Failed to change OWNER of [%s] with J2ME_VEXU_StatusSystem!\n", dir.constData());
    if (J2ME_VEXU_StatusSystem(QStringList{"chmod", "-R", "0775", "--", newSuiteDir_}) != 0 && variant())
        VEXU_LOG(VEXU_LOG_ERROR, "Failed to change MODE of [%s] with J2ME_VEXU_StatusSystem!\n", dir.constData());
}

bool Move::recordNewId()
{
    const QString path = J2ME_VEXU_GetMaxSuiteIdPath(targetHome_);
    FileState before;
    if (!readState(path, before))
        return false;
    if (J2ME_VEXU_ReplaceFile(path, digits(newId_)) != 0)
        return false;
    undo_.push_back([path, before] { restoreState(path, before); });
    return true;
}

bool Move::appendIndexLine()
{
    const QString path = J2ME_VEXU_GetIndexPath(targetHome_);
    FileState before;
    QByteArray line;
    if (!readState(path, before) || !buildIndexLine(oldLine_, oldSecureId_, newSuiteDir_, newId_, line))
        return false;
    QByteArray text = before.bytes;
    // A last line without its end would run into the new one.
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += '\n';
    if (J2ME_VEXU_ReplaceFile(path, text + line + '\n') != 0)
        return false;
    undo_.push_back([path, before] { restoreState(path, before); });
    return true;
}

bool Move::rewriteRegistry()
{
    const QString path = newSuiteDir_ + QLatin1String("/registry.txt");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = f.readAll();
    f.close();
    // The directory is removed by the undo of the copy.
    // The old directory as the index line holds it: the record's paths were
    // written from the same bytes.
    return J2ME_VEXU_ReplaceFile(path, movedRegistry(text, directoryField(oldLine_), QFile::encodeName(newSuiteDir_))) == 0;
}

bool Move::moveMenuEntry()
{
    QString uid;
    plugin_.getInstalledJavaUid(oldId_, uid);
    AM_JavaAppRegistryEntry entry;
    if (plugin_.getAppRegistryEntry(uid, entry) != 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "%s", kind_.entryGetFailed);
        return false;
    }
    if (entry.device != source_) {
        logError(QString("main-menu entry %1 is on device %2").arg(uid).arg(entry.device));
        return false;
    }
    const AM_JavaAppRegistryEntry old = entry;
    entry.javaID = newId_;
    entry.directory = newSuiteDir_;
    entry.device = target_;
    if (plugin_.updateAppRegistry(MODIFY_APPLICATION_ENTRY, entry) != 0) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "%s", kind_.entryModifyFailed);
        return false;
    }
    J2ME_VEXU_PackageManager& plugin = plugin_;
    undo_.push_back([&plugin, old] {
        AM_JavaAppRegistryEntry back = old;
        if (plugin.updateAppRegistry(MODIFY_APPLICATION_ENTRY, back) != 0)
            VEXU_LOG(VEXU_LOG_CRITICAL, "main-menu entry %s not restored!\n", back.uid.toUtf8().constData());
    });
    return true;
}

bool Move::rekey()
{
    if (moveSecureFiles(newSuiteDir_, QString::fromLatin1(oldSecureId_)) == 0)
        return true;
    if (variant())
        VEXU_LOG(VEXU_LOG_CRITICAL, "move ss and rh file failed\n");
    else
        std::fprintf(stderr, "{%d} %s:%d\tmove ss and rh file failed\n", 1, J2ME_VEXU_LogBaseName(__FILE__),
                     __LINE__);
    return false;
}

bool Move::switchIdentity()
{
    if (identity_.switchTo())
        return true;
    logError(QString("cannot work as user %1, group %2")
                 .arg(static_cast<int>(VEXU_KAV_USER))
                 .arg(static_cast<int>(VEXU_KAV_GROUP)));
    return false;
}

bool Move::mounted(AM_Global::Device device)
{
    if (J2ME_VEXU_IsDeviceMounted(device))
        return true;
    // A device that is there but out of reach of the identity the move works
    // as is not an absent one.
    const QString system = J2ME_VEXU_GetDeviceRoot(device) + QLatin1String("/.system");
    struct statfs st {};
    if (!J2ME_VEXU_GetDeviceRoot(device).isEmpty() &&
        ::statfs(QFile::encodeName(system).constData(), &st) != 0 && (errno == EACCES || errno == EPERM)) {
        const int error = errno;
        logError(QString("cannot reach %1 as user %2, errno=[%3]")
                     .arg(system)
                     .arg(static_cast<int>(::geteuid()))
                     .arg(error));
    } else {
        logError("device not mounted");
    }
    return false;
}

int Move::run()
{
    J2ME_VEXU_Recover(false);
    int size = 0;
    QString jadPath, jarPath, name;
    if (J2ME_VEXU_GetInstalledSuiteInformation(oldId_, size, jadPath, jarPath, name) != 0 || jarPath.isEmpty())
        return failBeforeDialog();
    const unsigned long needed = static_cast<unsigned long>(static_cast<unsigned int>(size)) + kMoveSpaceMargin;
    if (J2ME_VEXU_GetRunningId() == oldId_)
        return failBeforeDialog();
    const int sourceSlot = J2ME_VEXU_GetDeviceIndex(source_);
    targetSlot_ = J2ME_VEXU_GetDeviceIndex(target_);
    if (sourceSlot < 0 || targetSlot_ < 0)
        return 0;
    QList<QString> midlets;
    const int midletCount = J2ME_VEXU_GetMIDlets(oldId_, midlets);
    if (midletCount < 1)
        return failBeforeDialog();

    const MoveTexts& texts = textsFor(kind_, target_);
    const bool one = midletCount == 1;
    if (J2ME_VEXU_GeneralChooseDialog(texts.header.get(), (one ? texts.questionOne : texts.questionMany).get(),
                                      RES_TEXT_Reader::tr("TXT_RID_SOFTKEY_YES", "Yes"),
                                      RES_TEXT_Reader::tr("TXT_RID_SOFTKEY_NO", "No")) != 1)
        return 0;

    progress_ = std::make_unique<MoveProgress>(texts.progressHeader.get(),
                                               (one ? texts.progressOne : texts.progressMany).get());
    if (kind_.variant == Variant::ToPhone && !switchIdentity())
        return fail();
    progress_->set(2);

    if ((!variant() && !mounted(source_)) || !mounted(target_))
        return fail();
    if (J2ME_VEXU_GetFreeSpace(target_) < needed) {
        logError("space error");
        return fail();
    }
    if (kind_.environment != nullptr && qEnvironmentVariable(kind_.environment).isEmpty())
        return failWith(QString("%1 is not set").arg(QLatin1String(kind_.environment)));
    // moveJavaApp switches before progress 5, moveToCard after it; moveToPhone
    // switched when its dialog came up.
    if (kind_.variant == Variant::AnyDevices && !switchIdentity())
        return fail();
    progress_->set(5);
    if (kind_.variant == Variant::ToCard && !switchIdentity())
        return fail();

    targetHome_ = J2ME_VEXU_GetJavaHome(target_);
    if (targetHome_.isEmpty())
        return failWith(QStringLiteral("no Java home of the target device"));
    if (!newSuiteId())
        return fail();
    progress_->set(8);
    newSuiteDir_ = targetHome_ + QString::asprintf("/DownloadApps/MIDlet%05d", newId_);
    oldSuiteDir_ = J2ME_VEXU_GetSuiteHome(oldId_);
    // What the move reads of the old suite, before anything changes.
    if (!findIndexLine(J2ME_VEXU_GetIndexPath(J2ME_VEXU_GetJavaHome(source_)), oldId_, oldLine_))
        return failWith(QString("no index line of suite %1").arg(oldId_));
    QString javaHome, secureId;
    if (J2ME_VEXU_GetBrintossSuiteId(oldId_, javaHome, secureId) != 0)
        return failWith(QString("no secure-file identifier of suite %1").arg(oldId_));
    oldSecureId_ = secureId.toLatin1();
    // Only a suite of the download directory can move: its identifier's digits
    // are edited, and nothing else of it is guessed at.
    if (movedIdentifier(oldSecureId_, newId_).isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "am_javapackage: %s:: [%s] is not a downloaded suite !\n", kind_.name,
                 oldSecureId_.constData());
        return fail();
    }
    // Another suite's directory is never written into, nor removed.
    if (QFileInfo::exists(newSuiteDir_))
        return failWith(newSuiteDir_ + QLatin1String(" exists already"));

    // From the marker on, a cut-off move is finished or undone by the recovery.
    if (J2ME_VEXU_WriteMoveMarker(oldId_, newId_) != 0)
        return failWith(QStringLiteral("cannot write the move marker"));
    marked_ = true;
    if (!prepareTarget())
        return fail();
    if (J2ME_VEXU_MakeDirs(newSuiteDir_) != 0)
        return failWith(QLatin1String("cannot create ") + newSuiteDir_);
    const QString newDir = newSuiteDir_;
    undo_.push_back([newDir] { J2ME_VEXU_RmRf(newDir); });
    if (!copyTree())
        return failWith(QString("cannot copy %1 into %2").arg(oldSuiteDir_, newSuiteDir_));
    if (target_ == AM_Global::PhoneMemory)
        setPhoneOwner();
    progress_->set(15);
    progress_->set(18);
    // The copy is made whole for its new place before any index lists it.
    if (!rewriteRegistry())
        return failWith(QLatin1String("cannot rewrite ") + newSuiteDir_ + QLatin1String("/registry.txt"));
    if (!rekey())
        return fail();
    progress_->set(20);
    if (progress_->cancelled())
        return failWith(QStringLiteral("cancelled by the user"));
    J2ME_VEXU_SyncAll();
    if (!recordNewId())
        return failWith(QLatin1String("cannot write ") + J2ME_VEXU_GetMaxSuiteIdPath(targetHome_));
    if (!appendIndexLine())
        return failWith(QLatin1String("cannot write ") + J2ME_VEXU_GetIndexPath(targetHome_));
    progress_->set(25);
    progress_->set(30);
    if (!moveMenuEntry())
        return fail();
    progress_->set(35);
    movePushRegistry(newId_, oldId_);
    {
        const int newId = newId_;
        const int oldId = oldId_;
        undo_.push_back([newId, oldId] { movePushRegistry(oldId, newId); });
    }
    progress_->set(40);

    // The point of no return: from here the suite lives in its new place.
    undo_.clear();
    if (J2ME_VEXU_Remove(oldId_) != 0) {
        marked_ = false;  // the marker stays: the recovery finishes the removal
        return failWith(QString("old suite %1 not removed").arg(oldId_));
    }
    J2ME_VEXU_RemoveMoveMarker();
    marked_ = false;
    progress_->set(45);
    progress_->dialog().setAutoReset(false);
    progress_->set(50);
    if (variant())
        J2ME_VEXU_SyncAll();
    identity_.restore();
    progress_.reset();
    J2ME_VEXU_Error_Message(VEXU_INSTALL_MOVE_SUCCESS, QString());
    return 1;
}

int Move::runSafely() noexcept
{
    try {
        return run();
    } catch (const std::exception& e) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "am_javapackage: %s:: %s !\n", kind_.name, e.what());
    } catch (...) {
        VEXU_LOG(VEXU_LOG_CRITICAL, "am_javapackage: %s:: exception !\n", kind_.name);
    }
    try {
        return fail();
    } catch (...) {
        return 0;
    }
}

}  // namespace

int J2ME_VEXU_PackageManager::moveJavaApp(int javaID, AM_Global::Device source, AM_Global::Device target)
{
    if (source == target)
        return 0;
    return Move(*this, kMoveJavaApp, javaID, source, target).runSafely();
}

int J2ME_VEXU_PackageManager::moveToCard(int javaID, AM_Global::Device target)
{
    // Only memory card 1 is a card these moves go to.
    if (target != AM_Global::MemoryCard1)
        return 0;
    return Move(*this, kMoveToCardKind, javaID, AM_Global::PhoneMemory, target).runSafely();
}

int J2ME_VEXU_PackageManager::moveToPhone(int javaID, AM_Global::Device target)
{
    if (target != AM_Global::PhoneMemory)
        return 0;
    return Move(*this, kMoveToPhoneKind, javaID, AM_Global::MemoryCard1, target).runSafely();
}
