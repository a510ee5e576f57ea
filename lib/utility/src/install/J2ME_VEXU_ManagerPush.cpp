// The push entries of a suite being installed: each MIDlet-Push-<n> of the JAD
// checked, the charges questions, and one registration per entry with the
// phone's push daemon (install/J2ME_VEXU_PushClient.h).
#include "install/J2ME_VEXU_Manager.h"

#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_Suite.h"
#include "install/J2ME_VEXU_PushClient.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "suite/J2ME_VEXU_MidletInfo.h"
#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "ZMessageDlg.h"

#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <memory>

// SMS ports that belong to the phone's own services; no push entry may take one.
const int J2ME_VEXU_RESTRICTED_SMS_PORTS[16] = {2805, 2923, 2948, 2949, 5502, 5503, 5508, 5511,
                                                 5512, 9200, 9201, 9202, 9203, 9207, 49996, 49999};

namespace {

using P = J2ME_SEC_Permission;

// Permission indexes (J2ME_SEC_Permission::names).
constexpr int kDatagramReceiverPermission = 8;
constexpr int kPushRegistryPermission = 10;
constexpr int kSmsPermission = 11;
constexpr int kCbsPermission = 12;

// In the order they are tested.
struct PushProtocol {
    const char* name;
    int permission;
    bool preload;  // the preload registers it too
};
constexpr PushProtocol kProtocols[] = {
    {"datagram", kDatagramReceiverPermission, true},
    {"cbs", kCbsPermission, false},
    {"sms", kSmsPermission, true},
};

constexpr int kNotAllowed = VEXU_OTA_AUTHORIZATION_FAILURE;     // no push permission, or the user said no
constexpr int kNoDaemon = VEXU_OTA_PUSH_REGISTRATION_FAILURE;   // no memory, or no exchange with the daemon
constexpr int kInvalid = VEXU_INSTALL_PUSH_INVALID_DESCRIPTOR;
constexpr int kBadPort = VEXU_INSTALL_PUSH_INVALID_PORT;
constexpr int kBadProtocol = VEXU_INSTALL_PUSH_PROTOCOL_NOT_SUPPORTED;
constexpr int kRefused = VEXU_INSTALL_PUSH_CONFLICT;             // also a class the JAD does not name

// Why an entry is refused, with the log line and the code of each member.
struct EntryFault {
    const char* log;
    int installCode;
    int preloadCode;
};
constexpr EntryFault kFormat{"VEXU: push entry format error!\n\n", kInvalid, kNoDaemon};
constexpr EntryFault kClassMissing{"VEXU INSTALLING:the push midlet class is not in the suite!\n\n", kRefused, kNoDaemon};
constexpr EntryFault kUrlParts{"VEXU: push entry->connection format error! not 3 parts\n\n", kInvalid, kNoDaemon};
constexpr EntryFault kUrlEmpty{"VEXU: push entry->connection format error! empty items\n\n", kInvalid, kNoDaemon};
constexpr EntryFault kHost{"VEXU: push entry->connection format error! hostname not \"//\"\n\n", kInvalid, kNoDaemon};
constexpr EntryFault kPortParse{"VEXU: push entry->connection error! port parse error\n\n", kBadPort, kNoDaemon};
constexpr EntryFault kPortValue{"VEXU: push entry->connection error! port value error\n\n", kBadPort, kNoDaemon};
constexpr EntryFault kProtocol{"VEXU: push entry->connection error! protocol not supported\n\n", kBadProtocol, kNoDaemon};
constexpr EntryFault kNotPermitted{"VEXU: push entry->connection error! protocol not permitted\n\n", kNotAllowed, kNotAllowed};
constexpr EntryFault kRestricted{"VEXU: push entry->connection error! port restricted!\n\n", kBadPort, kNoDaemon};
// The registration would not fit the length field of the daemon's packet.
constexpr EntryFault kTooLong{"VEXU: push entry too long!\n\n", kInvalid, kNoDaemon};


bool restrictedSmsPort(int port)
{
    for (int p : J2ME_VEXU_RESTRICTED_SMS_PORTS)
        if (p == port)
            return true;
    return false;
}

bool blank(const QString& part)
{
    return part.trimmed().isEmpty();
}

// Checks one entry ("<url>, <class>, <sender>"); on success `text` is what
// the daemon is sent: the class, the URL rebuilt from its trimmed parts and
// the sender, separated by "\n", one byte per character.
const EntryFault* checkEntry(const QString& entry, const QList<J2ME_VEXU_MidletInfo>& midlets,
                             const char* levels, bool preload, QByteArray& text)
{
    const QStringList parts = entry.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return &kFormat;
    for (const QString& part : parts)
        if (blank(part))
            return &kFormat;

    const QString className = parts[1].trimmed();
    bool listed = false;
    for (const J2ME_VEXU_MidletInfo& midlet : midlets)
        if (midlet.className == className) {
            listed = true;
            break;
        }
    if (!listed)
        return &kClassMissing;

    const QStringList url = parts[0].split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (url.size() != 3)
        return &kUrlParts;
    for (const QString& part : url)
        if (blank(part))
            return &kUrlEmpty;
    // Anything between the slashes and the port names a host.
    if (url[1].trimmed() != QLatin1String("//"))
        return &kHost;

    bool number = false;
    const int port = url[2].trimmed().toInt(&number, 10);
    if (!number)
        return &kPortParse;
    if (port < 0 || port > 65535)
        return &kPortValue;

    const QString protocol = url[0].trimmed().toLower();
    const PushProtocol* found = nullptr;
    for (const PushProtocol& p : kProtocols)
        if ((!preload || p.preload) && protocol == QLatin1String(p.name)) {
            found = &p;
            break;
        }
    if (!found)
        return &kProtocol;
    if (levels[found->permission] == 0)
        return &kNotPermitted;
    if (protocol == QLatin1String("sms") && restrictedSmsPort(port))
        return &kRestricted;

    // The protocol keeps the case it was written in.
    const QString rebuilt = url[0].trimmed() + QLatin1Char(':') + url[1].trimmed() + QLatin1Char(':') +
                            url[2].trimmed();
    text = (className + QLatin1Char('\n') + rebuilt + QLatin1Char('\n') + parts[2].trimmed()).toLatin1();
    if (VEXU_PUSH_HEADER_SIZE + 1 + text.size() > VEXU_PUSH_MAX_MESSAGE)
        return &kTooLong;
    return nullptr;
}

// Every entry of the JAD checked before the daemon is told anything: 0 and
// the texts to register, or the first refused entry's code (logged).
int checkEntries(const J2ME_VEXU_SuiteProperties& jad, const char* levels, bool preload,
                 QList<QByteArray>& texts)
{
    const int count = std::min(jad.pushCount, static_cast<int>(jad.pushList.size()));
    for (int i = 0; i < count; ++i) {
        QByteArray text;
        if (const EntryFault* fault = checkEntry(jad.pushList[i], jad.midletList, levels, preload, text)) {
            VEXU_LOG(VEXU_LOG_ERROR, "%s", fault->log);
            return preload ? fault->preloadCode : fault->installCode;
        }
        texts.append(text);
    }
    return 0;
}

// One registration: 0 accepted, kRefused, or kNoDaemon.
int registerEntry(int suiteId, const QByteArray& text)
{
    // Header, "\n", the text and the zero byte that ends it.
    const size_t size = VEXU_PUSH_HEADER_SIZE + 1 + static_cast<size_t>(text.size()) + 1;
    std::unique_ptr<char, decltype(&std::free)> message(static_cast<char*>(std::calloc(size, 1)), &std::free);
    std::unique_ptr<short, decltype(&std::free)> reply(
        static_cast<short*>(std::calloc(VEXU_PUSH_REPLY_SIZE / sizeof(short), sizeof(short))), &std::free);
    if (!message || !reply)
        return kNoDaemon;
    makeimsg(message.get(), suiteId);
    message.get()[1] = 1;
    message.get()[VEXU_PUSH_HEADER_SIZE] = '\n';
    std::memcpy(message.get() + VEXU_PUSH_HEADER_SIZE + 1, text.constData(), static_cast<size_t>(text.size()));
    const int r = sendPushMsg(VEXU_PUSH_MSG_REGISTER, message.get(), reply.get());
    message.reset();
    if (r < 0)
        return kNoDaemon;
    return pushReplyStatus(reply.get()) == 0 ? 0 : kRefused;
}

// Registers every text under `suiteId`: 0, or the code of the first failure.
// A failure part-way unregisters the suite ID again, so that the daemon does
// not keep entries of a suite whose install is being undone (the one whose
// answer did not arrive may have been taken too).
int registerEntries(int suiteId, const QList<QByteArray>& texts, int refusedCode)
{
    for (const QByteArray& text : texts) {
        const int r = registerEntry(suiteId, text);
        if (r != 0) {
            unRegPush(suiteId);
            return r == kRefused ? refusedCode : kNoDaemon;
        }
    }
    return 0;
}

// One charges question with its header; 1 when the user took the left key.
int askCharges(const char* identifier, const char* english)
{
    std::unique_ptr<ZMessageDlg> dialog(new ZMessageDlg(
        ZMessageDlg::tr("TXT_RID_HEADER_ADDITIONAL_CHARGES", "Additional Charges"),
        ZMessageDlg::tr(identifier, english), ZMessageDlg::TypeConfirm, 0, nullptr, nullptr, true, 0));
    return dialog->exec();
}

// The suite's permission levels; all NEVER when the verification has none.
void permissionLevels(J2ME_SEC_Suite& verification, char* levels)
{
    std::memset(levels, 0, P::numPermission);
    verification.getPerm(levels);
}

}  // namespace

int J2ME_VEXU_Manager::registerPush(J2ME_VEXU_MidletSuite& suite, J2ME_SEC_Suite& verification, int& pushGrant,
                                    bool interactive, ZProgressDlg*& dialog)
{
    J2ME_VEXU_SuiteProperties* jad = suite.jadProps;
    if (jad == nullptr || jad->pushCount < 1) {
        if (isUpdate)
            unRegPush(oldSuiteId);
        return 0;
    }

    char levels[P::numPermission];
    permissionLevels(verification, levels);
    if (levels[kPushRegistryPermission] == 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "VEXU: no push permission!\n\n");
        removeInstallMarker(dialog);
        return kNotAllowed;
    }

    QList<QByteArray> texts;
    if (const int r = checkEntries(*jad, levels, false, texts)) {
        removeInstallMarker(dialog);
        return r;
    }

    // A silent install takes the questions as answered yes.
    if (interactive &&
        askCharges("TXT_RID_INSTRUCTIONALTXT_BECAUSE_THIS_APPLICATION_MAY_AUTOMATICALLY_RECEIVE_DATA_"
                   "ADDITIONAL_CHARGES_MAY_APPLY_ARE_YOU_SURE",
                   "Because this application may automatically receive data, additional charges may "
                   "apply. Are you sure you want to continue?") != 1) {
        removeInstallMarker(dialog);
        return kNotAllowed;
    }

    if (isUpdate)
        unRegPush(oldSuiteId);

    // A "no" here only leaves the push permission as it was; the entries are
    // registered all the same.
    if (static_cast<unsigned char>(levels[kPushRegistryPermission]) == P::BLANKET &&
        (!interactive ||
         askCharges("TXT_RID_INSTRUCTIONALTXT_BECAUSE_THIS_APPLICATION_MAY_START_AUTOMATICALLY_TO_RECEIVE_"
                    "INFORMATION_ADDITIONAL_CHARGES_MAY_APPLY",
                    "Because this application may start automatically to receive information, "
                    "additional charges may apply. Are you sure you want to continue?") == 1))
        pushGrant = P::BLANKET_GRANTED;

    if (const int r = registerEntries(suiteId, texts, kRefused)) {
        removeInstallMarker(dialog);
        return r;
    }
    return 0;
}

int J2ME_VEXU_Manager::registerPreloadPush(J2ME_VEXU_MidletSuite& suite, J2ME_SEC_Suite& verification)
{
    J2ME_VEXU_SuiteProperties* jad = suite.jadProps;
    if (jad == nullptr)
        return 0;
    // An update that keeps its suite ID drops the replaced version's entries.
    if (isUpdate)
        unRegPush(suiteId);
    if (jad->pushCount < 1)
        return 0;

    char levels[P::numPermission];
    permissionLevels(verification, levels);
    if (levels[kPushRegistryPermission] == 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "VEXU: no push permission!\n\n");
        return kNotAllowed;
    }
    QList<QByteArray> texts;
    if (const int r = checkEntries(*jad, levels, true, texts))
        return r;
    return registerEntries(suiteId, texts, kNoDaemon);
}
