/*
 * Drives the push step of an install, J2ME_VEXU_Manager::registerPush, and its preload counterpart
 * registerPreloadPush against a test daemon, with a scripted user answering the questions. Each
 * test describes a suite and its permission levels, runs the step, then compares the return code,
 * the dialogs shown and what the daemon holds. The RegisterPushTest fixture shares one manager,
 * one daemon and one progress dialog between the rows of a table, so a row has to put back
 * whatever an earlier one used up. A refusal by registerPush removes the install marker and leaves
 * the dialog pointer null, while a success keeps both.
 */
#include "OutputCapture.h"
#include "PhoneTree.h"
#include "PushDaemon.h"
#include "ScriptedUser.h"

#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_Suite.h"
#include "install/J2ME_VEXU_Manager.h"
#include "install/J2ME_VEXU_PushClient.h"
#include "platform/J2ME_VEXU_Device.h"
#include "suite/J2ME_VEXU_MidletInfo.h"
#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "ZProgressDlg.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMap>

#include <optional>

namespace {

using P = J2ME_SEC_Permission;
using Entries = QMap<int, QList<QByteArray>>;

// Indexes into J2ME_SEC_Permission::record, used as the keys of the level maps given to grant().
// kPush is needed for any push entry, the other three each for one protocol.
constexpr int kDatagram = 8, kPush = 10, kSms = 11, kCbs = 12;

const QString kHeader = "Additional Charges";
const QString kQuestionA =
    "Because this application may automatically receive data, additional charges may apply. "
    "Are you sure you want to continue?";
const QString kQuestionB =
    "Because this application may start automatically to receive information, additional charges "
    "may apply. Are you sure you want to continue?";

// The exact line that describeDialog gives for a push question, so a changed header, text or
// button fails the comparison. Both values go into one arg() call, which does not search the
// inserted text for further place markers.
QString shown(const QString& text)
{
    return QString("ZMessageDlg type 1 [%1] \"%2\" | OK / Cancel").arg(kHeader, text);
}

// Reduces the transcript to plain strings in the order shown, so that one comparison checks the
// number of dialogs, their order and their text.
QStringList transcriptOf(const ScriptedUser& user)
{
    QStringList out;
    for (const ShownDialog& d : user.transcript())
        out << describeDialog(d.info);
    return out;
}

// The suite as the install hands it over: a JAD naming MIDlet classes and push
// entries, and a manifest that may name other classes.
void describeSuite(J2ME_VEXU_MidletSuite& suite, const QStringList& entries,
                   const QStringList& jadClasses = {"a.b.Chat"}, const QStringList& jarClasses = {})
{
    // Each class gets the same name and an empty icon, since only the class matters to the push
    // check. The loop variable is a copy because the elements of the list are const here.
    auto midlets = [](const QStringList& classes) {
        QList<J2ME_VEXU_MidletInfo> list;
        for (QString c : classes) {
            QString name = "Chat", icon;
            J2ME_VEXU_MidletInfo info;
            info.setValue(name, icon, c);
            list.append(info);
        }
        return list;
    };
    // Tables call this repeatedly on one suite, so the properties of the previous row are freed
    // first. A test may have set the pointer to null, which delete accepts. The counts must be set
    // along with the lists they belong to.
    delete suite.jadProps;
    suite.jadProps = new J2ME_VEXU_SuiteProperties();
    suite.jadProps->midletList = midlets(jadClasses);
    suite.jadProps->midletCount = jadClasses.size();
    suite.jadProps->pushList = entries;
    suite.jadProps->pushCount = entries.size();
    delete suite.jarProps;
    suite.jarProps = new J2ME_VEXU_SuiteProperties();
    // The manifest lists the JAD's classes as well as its own. A class given only in jarClasses,
    // such as a.b.Other, is therefore in the manifest but not in the JAD, and an entry naming it
    // must be refused.
    suite.jarProps->midletList = midlets(jarClasses + jadClasses);
    suite.jarProps->midletCount = suite.jarProps->midletList.size();
    // What a manifest says about push is never looked at.
    suite.jarProps->pushList = {"sms://:6000, a.b.Chat, *"};
    // Port 6000 occurs in no expected result, so an entry taken from the manifest would show up as
    // a registration nobody expects.
    suite.jarProps->pushCount = 1;
}

// A verification result holding the given permission levels.
void grant(J2ME_SEC_Suite& verification, const QMap<int, unsigned char>& levels)
{
    // A new object for each call keeps the levels of an earlier row from leaking into the next.
    // Permissions missing from the map keep their initial level, and the rows expecting 910 depend
    // on that level not permitting push.
    verification.perm.reset(new J2ME_SEC_Permission());
    for (auto it = levels.cbegin(); it != levels.cend(); ++it)
        verification.perm->record[it.key()] = it.value();
}

// One install at the push step: suite 512 on the phone, its marker written and
// its progress dialog up.
class RegisterPushTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before the progress dialog is created below.
        ScriptedUser::ensureApplication();
        ASSERT_TRUE(daemon.start());
        manager.suiteId = 512;
        ASSERT_EQ(manager.writeInstallMarker(), 0);
        dialog = new ZProgressDlg("Installing", "Chat", 20);
    }
    // After a refusal the pointer is already null, so the dialog is not deleted a second time.
    void TearDown() override { delete dialog; }

    // Turns the prepared new install into an update of suite oldId. The marker has another file
    // name for an update, so the old one is removed before isUpdate changes and the new one
    // written after it. The null dialogKeep is passed instead of dialog, which keeps the progress
    // dialog up for the test.
    void update(int oldId)
    {
        ASSERT_EQ(manager.removeInstallMarker(dialogKeep), 0);
        manager.isUpdate = true;
        manager.oldSuiteId = oldId;
        ASSERT_EQ(manager.writeInstallMarker(), 0);
    }
    bool markerExists() const
    {
        return QFileInfo::exists(J2ME_VEXU_GetMidpHome() + "/JAMInfo/" +
                                 (manager.isUpdate ? ".updatingid" : ".installingid"));
    }
    // Registrations of another suite that the daemon already holds.
    void registerOld(int id, const QByteArray& text)
    {
        // Builds the message by hand: six header bytes with the ID, a newline, the entry text and
        // a closing zero. m[1] is set after makeimsg so that nothing written there can undo it.
        // The daemon reports the entry without the leading newline and the zero.
        QByteArray m(6, '\0');
        makeimsg(m.data(), id);
        m[1] = 1;
        m += '\n' + text + '\0';
        short reply[4] = {};
        ASSERT_EQ(sendPushMsg(VEXU_PUSH_MSG_REGISTER, m.data(), reply), 0);
    }
    // Passes the fixture's own dialog and pushGrant, both of which the call can change: dialog is
    // null after a refusal, and pushGrant tells whether blanket push was granted.
    int run(bool interactive = true)
    {
        return manager.registerPush(suite, verification, pushGrant, interactive, dialog);
    }

    // Members are built in the order declared, and the manager's initializer calls tree.path(), so
    // tree must stay above it.
    PhoneTree tree;
    PushDaemon daemon;
    J2ME_VEXU_Manager manager{tree.path("/src/Chat.jar"), tree.path("/src/Chat.jad"), QString(), QString(),
                              AM_Global::Device(1)};
    J2ME_VEXU_MidletSuite suite;
    J2ME_SEC_Suite verification{nullptr, nullptr, nullptr};
    ZProgressDlg* dialog = nullptr;
    // Stays null; it only stands in for dialog in update().
    ZProgressDlg* dialogKeep = nullptr;
    int pushGrant = 0;
};

TEST_F(RegisterPushTest, EntriesAreCheckedAskedAboutAndRegistered)
{
    // ONE_SHOT for push leads to question A alone. The BLANKET level, which adds question B, has a
    // test of its own.
    const QMap<int, unsigned char> pushAndSms{{kPush, P::ONE_SHOT}, {kSms, P::ALLOW}};
    const QMap<int, unsigned char> all{
        {kPush, P::ONE_SHOT}, {kSms, P::ALLOW}, {kDatagram, P::ALLOW}, {kCbs, P::ALLOW}};
    struct Case {
        const char* name;
        QStringList entries;
        QMap<int, unsigned char> levels;
        int code;
        QList<QByteArray> registered;  // under suite 512
        const char* logLine;           // of a refused entry
        bool asked;                    // question A shown
    };
    const Case cases[] = {
        {"good sms entry", {"sms://:5000, a.b.Chat, *"}, pushAndSms, 0, {"a.b.Chat\nsms://:5000\n*"}, nullptr, true},
        {"blanks and case", {" SMS : // : 05000 ,  a.b.Chat\t, * "}, pushAndSms, 0, {"a.b.Chat\nSMS://:05000\n*"},
         nullptr, true},
        {"sender kept as written", {"sms://:5000,a.b.Chat,+3581234*"}, pushAndSms, 0,
         {"a.b.Chat\nsms://:5000\n+3581234*"}, nullptr, true},
        {"several entries in order", {"sms://:5000, a.b.Chat, *", "datagram://:7000, a.b.Chat, 10.0.0.1"}, all, 0,
         {"a.b.Chat\nsms://:5000\n*", "a.b.Chat\ndatagram://:7000\n10.0.0.1"}, nullptr, true},
        {"URL with a host", {"sms://host:5000, a.b.Chat, *"}, pushAndSms, 970, {},
         "VEXU: push entry->connection format error! hostname not \"//\"", false},
        {"restricted sms port", {"sms://:2948, a.b.Chat, *"}, pushAndSms, 971, {},
         "VEXU: push entry->connection error! port restricted!", false},
        {"the same port for datagram", {"datagram://:2948, a.b.Chat, *"}, all, 0, {"a.b.Chat\ndatagram://:2948\n*"},
         nullptr, true},
        {"cbs", {"cbs://:50, a.b.Chat, *"}, all, 0, {"a.b.Chat\ncbs://:50\n*"}, nullptr, true},
        {"port 65535", {"sms://:65535, a.b.Chat, *"}, pushAndSms, 0, {"a.b.Chat\nsms://:65535\n*"}, nullptr, true},
        {"port 0", {"sms://:0, a.b.Chat, *"}, pushAndSms, 0, {"a.b.Chat\nsms://:0\n*"}, nullptr, true},
        {"port 65536", {"sms://:65536, a.b.Chat, *"}, pushAndSms, 971, {},
         "VEXU: push entry->connection error! port value error", false},
        {"port -1", {"sms://:-1, a.b.Chat, *"}, pushAndSms, 971, {},
         "VEXU: push entry->connection error! port value error", false},
        {"port 5x", {"sms://:5x, a.b.Chat, *"}, pushAndSms, 971, {},
         "VEXU: push entry->connection error! port parse error", false},
        {"unknown protocol", {"socket://:80, a.b.Chat, *"}, all, 972, {},
         "VEXU: push entry->connection error! protocol not supported", false},
        {"class only in the manifest", {"sms://:5000, a.b.Other, *"}, pushAndSms, 973, {},
         "VEXU INSTALLING:the push midlet class is not in the suite!", false},
        {"class differs in case", {"sms://:5000, a.b.chat, *"}, pushAndSms, 973, {},
         "VEXU INSTALLING:the push midlet class is not in the suite!", false},
        {"no push permission", {"sms://:5000, a.b.Chat, *"}, {{kSms, P::ALLOW}}, 910, {},
         "VEXU: no push permission!", false},
        {"no permission for the protocol", {"sms://:5000, a.b.Chat, *"}, {{kPush, P::ONE_SHOT}}, 910, {},
         "VEXU: push entry->connection error! protocol not permitted", false},
        {"two parts", {"sms://:5000, a.b.Chat"}, pushAndSms, 970, {}, "VEXU: push entry format error!", false},
        {"four parts", {"sms://:5000, a.b.Chat, *, x"}, pushAndSms, 970, {}, "VEXU: push entry format error!", false},
        {"empty class", {"sms://:5000, , *"}, pushAndSms, 970, {}, "VEXU: push entry format error!", false},
        {"empty sender", {"sms://:5000, a.b.Chat,"}, pushAndSms, 970, {}, "VEXU: push entry format error!", false},
        {"URL without a port", {"sms://, a.b.Chat, *"}, pushAndSms, 970, {},
         "VEXU: push entry->connection format error! not 3 parts", false},
        {"URL with an empty port", {"sms://: , a.b.Chat, *"}, pushAndSms, 970, {},
         "VEXU: push entry->connection format error! empty items", false},
        {"second entry refused: nothing sent", {"sms://:5000, a.b.Chat, *", "sms://:5001, a.b.Gone, *"}, pushAndSms,
         973, {}, "VEXU INSTALLING:the push midlet class is not in the suite!", false},
        {"entry too long for the daemon", {"sms://:5000, a.b.Chat, " + QString(0xFFFF, 'x')}, pushAndSms, 970, {},
         "VEXU: push entry too long!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        daemon.clear();
        // A refused row before this one has left the pointer null, and the checks below need a
        // dialog that can be seen to go or stay.
        if (!dialog)
            dialog = new ZProgressDlg("Installing", "Chat", 20);
        // A refusal also removed the marker, so it is written again for each row.
        ASSERT_EQ(manager.writeInstallMarker(), 0);
        describeSuite(suite, c.entries, {"a.b.Chat", "a.b.Editor"}, {"a.b.Other"});
        grant(verification, c.levels);
        pushGrant = 0;
        ScriptedUser user;
        // The answer 1 means yes. Rows refused by the checks get no answer, because they must end
        // before the user is asked.
        if (c.asked)
            user.answer(1);
        // Made anew for each row, so the first line it holds comes from this row's run.
        LogCapture log;

        EXPECT_EQ(run(), c.code);
        EXPECT_EQ(transcriptOf(user), c.asked ? QStringList{shown(kQuestionA)} : QStringList{});
        // value() gives an empty list for an ID without registrations, which is what the refused
        // rows expect.
        EXPECT_EQ(daemon.entries().value(512), c.registered);
        if (c.code == 0) {
            // Each entry goes over a connection of its own, so the row with two entries expects
            // two.
            EXPECT_EQ(daemon.connections(), c.registered.size());
            EXPECT_TRUE(markerExists());
            EXPECT_NE(dialog, nullptr) << "the dialog stays up after a success";
        } else {
            EXPECT_EQ(daemon.connections(), 0) << "the daemon hears nothing of a refused suite";
            EXPECT_FALSE(markerExists());
            EXPECT_EQ(dialog, nullptr);
            // Only the first line is compared. value(0) gives an empty string if nothing was
            // logged, so the row fails instead of reading past the end.
            EXPECT_EQ(stripLogPrefixes(log.lines()).value(0), QString("[jError_port]") + c.logLine);
        }
        // Holds for accepted rows too, since a ONE_SHOT level never yields the blanket grant.
        EXPECT_EQ(pushGrant, 0);
    }
}

// At the BLANKET level, the answer to question A decides whether the suite is registered, and the
// answer to question B only whether pushGrant becomes BLANKET_GRANTED. A silent install gets the
// grant without either question.
TEST_F(RegisterPushTest, BlanketPushLevelAsksTheSecondQuestion)
{
    struct Case {
        const char* name;
        bool interactive;
        QList<int> answers;
        QStringList transcript;
        int pushGrant;
    };
    const Case cases[] = {
        {"both yes", true, {1, 1}, {shown(kQuestionA), shown(kQuestionB)}, P::BLANKET_GRANTED},
        {"second no: registered all the same", true, {1, 0}, {shown(kQuestionA), shown(kQuestionB)}, 0},
        {"silent install", false, {}, {}, P::BLANKET_GRANTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        daemon.clear();
        describeSuite(suite, {"sms://:5000, a.b.Chat, *"});
        grant(verification, {{kPush, P::BLANKET}, {kSms, P::ALLOW}});
        pushGrant = 0;
        // Answers are queued before the run and used in order: {1, 0} agrees to question A and
        // declines question B.
        ScriptedUser user;
        for (int a : c.answers)
            user.answer(a);
        EXPECT_EQ(run(c.interactive), 0);
        EXPECT_EQ(transcriptOf(user), c.transcript);
        EXPECT_EQ(pushGrant, c.pushGrant);
        EXPECT_EQ(daemon.entries().value(512), QList<QByteArray>{"a.b.Chat\nsms://:5000\n*"});
        EXPECT_TRUE(markerExists());
    }
}

// Together with the silent row above this shows that leaving out the questions does not itself
// give the blanket grant: at SESSION level pushGrant stays 0, though the entry is registered.
TEST_F(RegisterPushTest, SilentInstallAsksNothingForOtherLevels)
{
    describeSuite(suite, {"sms://:5000, a.b.Chat, *"});
    grant(verification, {{kPush, P::SESSION}, {kSms, P::ALLOW}});
    ScriptedUser user;
    EXPECT_EQ(run(false), 0);
    EXPECT_TRUE(user.transcript().isEmpty());
    EXPECT_EQ(pushGrant, 0);
    EXPECT_EQ(daemon.entries().value(512), QList<QByteArray>{"a.b.Chat\nsms://:5000\n*"});
}

TEST_F(RegisterPushTest, UpdateDropsTheOldEntriesOnlyOnceTheUserAgreed)
{
    update(600);
    registerOld(600, "a.b.Chat\nsms://:4000\n*");
    describeSuite(suite, {"sms://:5000, a.b.Chat, *"});
    grant(verification, {{kPush, P::ONE_SHOT}, {kSms, P::ALLOW}});
    {
        // The block ends the first script before the second ScriptedUser is created.
        ScriptedUser user;
        user.answer(0);
        EXPECT_EQ(run(), 910);
        EXPECT_EQ(transcriptOf(user), QStringList{shown(kQuestionA)});
    }
    // Declining must leave the old suite's registration working, so nothing may be unregistered
    // before the answer is known.
    EXPECT_EQ(daemon.entries(), (Entries{{600, {"a.b.Chat\nsms://:4000\n*"}}}));
    EXPECT_FALSE(markerExists());
    EXPECT_EQ(dialog, nullptr);

    // Only the marker is restored after the refusal. dialog is still null, so the second run also
    // covers registering without a progress dialog.
    ASSERT_EQ(manager.writeInstallMarker(), 0);
    ScriptedUser user;
    user.answer(1);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(daemon.entries(), (Entries{{512, {"a.b.Chat\nsms://:5000\n*"}}}));
    // The unregistration comes between the question and the registration.
    const QList<PushDaemon::Packet> packets = daemon.packets();
    // The first packet is the one from registerOld. The declined run sent none, and the agreed run
    // sent two: code 8 drops the entries of suite 600, then code 5 registers the new one.
    ASSERT_EQ(packets.size(), 3);
    EXPECT_EQ(packets[1].code, 8);
    EXPECT_EQ(packets[1].suiteId, 600);
    EXPECT_EQ(packets[2].code, 5);
}

TEST_F(RegisterPushTest, UpdateWithoutEntriesDropsTheOldOnes)
{
    struct Case {
        const char* name;
        bool jad;
    };
    for (const Case& c : {Case{"JAD without entries", true}, Case{"no JAD", false}}) {
        SCOPED_TRACE(c.name);
        daemon.clear();
        // Needed in each turn, because the end of the loop body sets isUpdate back to false.
        update(600);
        registerOld(600, "a.b.Chat\nsms://:4000\n*");
        describeSuite(suite, {});
        if (!c.jad) {
            delete suite.jadProps;
            suite.jadProps = nullptr;
        }
        // No permission is given at all: with nothing to register, the missing push permission
        // must not lead to 910.
        grant(verification, {});
        ScriptedUser user;
        EXPECT_EQ(run(), 0);
        // The two packets are registerOld's and the unregistration. The wait lets the daemon take
        // in the second before its entries are read.
        ASSERT_TRUE(daemon.waitForPackets(2));
        EXPECT_EQ(daemon.entries(), Entries{});
        EXPECT_TRUE(markerExists());

        // A new install without entries tells the daemon nothing.
        daemon.clear();
        manager.isUpdate = false;
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(daemon.connections(), 0);
    }
}

// Registration is all or nothing. With statuses {0, 1} the daemon accepts port 5000 and refuses
// port 5001, and the first entry must be gone again afterwards. A refusal by the daemon gives 973,
// whatever the nonzero status, while a daemon that cannot be talked to gives 911.
TEST_F(RegisterPushTest, DaemonFailurePartWayLeavesNothingRegistered)
{
    struct Case {
        const char* name;
        QList<int> statuses;
        PushDaemon::Mode mode;
        int code;
    };
    const Case cases[] = {
        {"second entry refused", {0, 1}, PushDaemon::Mode::Answer, 973},
        {"first entry refused", {7}, PushDaemon::Mode::Answer, 973},
        {"daemon closes at once", {}, PushDaemon::Mode::CloseAtOnce, 911},
        {"no daemon", {}, PushDaemon::Mode::NotListening, 911},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The daemon already runs from SetUp or the previous row, so it is stopped before it
        // starts in this row's mode.
        daemon.stop();
        daemon.clear();
        ASSERT_TRUE(daemon.start(c.mode));
        daemon.setStatuses(c.statuses);
        if (!dialog)
            dialog = new ZProgressDlg("Installing", "Chat", 20);
        ASSERT_EQ(manager.writeInstallMarker(), 0);
        describeSuite(suite, {"sms://:5000, a.b.Chat, *", "sms://:5001, a.b.Chat, *"});
        grant(verification, {{kPush, P::ONE_SHOT}, {kSms, P::ALLOW}});
        ScriptedUser user;
        user.answer(1);
        EXPECT_EQ(run(), c.code);
        // Messages that undo a partial registration may still be on their way when run() returns,
        // so the entries are read only once the daemon is idle.
        ASSERT_TRUE(daemon.waitUntilIdle());
        EXPECT_EQ(daemon.entries(), Entries{});
        EXPECT_FALSE(markerExists());
        EXPECT_EQ(dialog, nullptr);
    }
}

// The preload's member: no questions, no marker, fewer protocols and codes.
TEST_F(RegisterPushTest, PreloadRegistersWithoutQuestions)
{
    // Push is at BLANKET, the level at which registerPush would ask both questions, yet the
    // transcript must stay empty here.
    const QMap<int, unsigned char> all{
        {kPush, P::BLANKET}, {kSms, P::ALLOW}, {kDatagram, P::ALLOW}, {kCbs, P::ALLOW}};
    struct Case {
        const char* name;
        QStringList entries;
        QMap<int, unsigned char> levels;
        PushDaemon::Mode mode;
        QList<int> statuses;
        int code;
        QList<QByteArray> registered;
    };
    // Only permission failures keep their own code, 910. A bad URL, port or class, a refusing
    // daemon and an unreachable one all give 911. The cbs row is refused although its permission
    // is granted, so it is the protocol that is not taken.
    const Case cases[] = {
        {"sms and datagram", {"sms://:5000, a.b.Chat, *", "datagram://:2948, a.b.Chat, *"}, all,
         PushDaemon::Mode::Answer, {}, 0, {"a.b.Chat\nsms://:5000\n*", "a.b.Chat\ndatagram://:2948\n*"}},
        {"cbs is not taken", {"cbs://:50, a.b.Chat, *"}, all, PushDaemon::Mode::Answer, {}, 911, {}},
        {"no push permission", {"sms://:5000, a.b.Chat, *"}, {{kSms, P::ALLOW}}, PushDaemon::Mode::Answer, {},
         910, {}},
        {"no sms permission", {"sms://:5000, a.b.Chat, *"}, {{kPush, P::ALLOW}}, PushDaemon::Mode::Answer, {}, 910,
         {}},
        {"URL with a host", {"sms://host:5000, a.b.Chat, *"}, all, PushDaemon::Mode::Answer, {}, 911, {}},
        {"restricted port", {"sms://:2948, a.b.Chat, *"}, all, PushDaemon::Mode::Answer, {}, 911, {}},
        {"class not in the JAD", {"sms://:5000, a.b.Other, *"}, all, PushDaemon::Mode::Answer, {}, 911, {}},
        {"daemon refuses the second", {"sms://:5000, a.b.Chat, *", "sms://:5001, a.b.Chat, *"}, all,
         PushDaemon::Mode::Answer, {0, 1}, 911, {}},
        {"no daemon", {"sms://:5000, a.b.Chat, *"}, all, PushDaemon::Mode::NotListening, {}, 911, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        daemon.stop();
        daemon.clear();
        ASSERT_TRUE(daemon.start(c.mode));
        daemon.setStatuses(c.statuses);
        describeSuite(suite, c.entries, {"a.b.Chat"}, {"a.b.Other"});
        grant(verification, c.levels);
        ScriptedUser user;
        EXPECT_EQ(manager.registerPreloadPush(suite, verification), c.code);
        ASSERT_TRUE(daemon.waitUntilIdle());
        EXPECT_TRUE(user.transcript().isEmpty());
        EXPECT_EQ(daemon.entries().value(512), c.registered);
        // SetUp wrote this marker and no row writes it again, so it must survive the failing rows
        // as well.
        EXPECT_TRUE(markerExists()) << "the preload cleans up for itself";
    }
}

// Unlike registerPush, the preload drops the entries under suiteId, 512, and not those under
// oldSuiteId, 600. Suite 600 is registered beforehand to show that it is left alone.
TEST_F(RegisterPushTest, PreloadUpdateDropsTheEntriesOfItsOwnIdFirst)
{
    struct Case {
        const char* name;
        QStringList entries;
        bool jad;
        int packets;  // with the two registrations made here first
        Entries after;
    };
    // Counting from the two registrations made first, the unregistration makes three packets and a
    // new entry four. The refused entry still gives three, because the old entries are dropped
    // even if the new one is not accepted. Without a JAD the count stays at two and the old entry
    // remains, whereas registerPush drops old entries in that case too.
    const Case cases[] = {
        {"with entries", {"sms://:5000, a.b.Chat, *"}, true, 4,
         {{512, {"a.b.Chat\nsms://:5000\n*"}}, {600, {"x"}}}},
        {"without entries", {}, true, 3, {{600, {"x"}}}},
        {"refused entry: still dropped", {"socket://:80, a.b.Chat, *"}, true, 3, {{600, {"x"}}}},
        {"no JAD: nothing sent", {}, false, 2, {{512, {"old"}}, {600, {"x"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        daemon.clear();
        registerOld(512, "old");
        registerOld(600, "x");
        manager.isUpdate = true;
        manager.oldSuiteId = 600;
        describeSuite(suite, c.entries);
        if (!c.jad) {
            delete suite.jadProps;
            suite.jadProps = nullptr;
        }
        grant(verification, {{kPush, P::ALLOW}, {kSms, P::ALLOW}});
        // The return code is left aside, as the rows differ in what reaches the daemon.
        manager.registerPreloadPush(suite, verification);
        // The wait covers packets still arriving, and the exact count after it catches one too
        // many.
        EXPECT_TRUE(daemon.waitForPackets(c.packets));
        EXPECT_EQ(daemon.packets().size(), c.packets);
        EXPECT_EQ(daemon.entries(), c.after);
    }
}

}  // namespace
