// Every operation of an install that changes the phone is made to fail in
// turn, and every checkpoint is cancelled in turn, for a new install, an
// update on the same device and an update onto the memory card. After each,
// the source files, both device trees, the index and maxsuiteid bytes, the
// markers and the push daemon's registrations must be as they were before.
#include "InstallScenario.h"
#include "PhoneTree.h"
#include "PushDaemon.h"
#include "ScriptedUser.h"

#include "platform/J2ME_VEXU_Faults.h"

#include "ZPopup.h"
#include "ZProgressDlg.h"
#include "ZResponder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QPair>

#include <functional>

namespace {

using Entries = QMap<int, QList<QByteArray>>;

struct Call {
    J2ME_VEXU_FAULT_T kind;
    QString what;
};

// Sets the fault hook for one scope.
class FaultHook {
public:
    explicit FaultHook(J2ME_VEXU_FaultHook hook) { J2ME_VEXU_SetFaultHook(std::move(hook)); }
    ~FaultHook() { J2ME_VEXU_SetFaultHook(nullptr); }
};

enum class Scenario { NewInstall, SameDeviceUpdate, CardUpdate };

const char* nameOf(Scenario s)
{
    switch (s) {
    case Scenario::NewInstall: return "new install";
    case Scenario::SameDeviceUpdate: return "update on the phone";
    case Scenario::CardUpdate: return "update onto the card";
    }
    return "?";
}

// One phone with the daemon running and, for an update, version 1.0 of the
// suite installed on the phone with a push entry and a record store.
struct World {
    ScriptedUser user;
    PhoneTree tree;
    PushDaemon daemon;
    SampleSuite next;
    AM_Global::Device target = AM_Global::PhoneMemory;

    explicit World(Scenario s)
    {
        EXPECT_TRUE(daemon.start());
        EXPECT_TRUE(writeUntrustedPolicy(tree.root()));
        // Another suite stands on each device, so the index files exist.
        SampleSuite other;
        other.name = "Other";
        other.withJad = false;
        EXPECT_TRUE(other.write(tree.root() + "/src", "other"));
        EXPECT_EQ(installSilently(other, AM_Global::PhoneMemory).result, 0);
        if (s != Scenario::NewInstall) {
            SampleSuite old;
            old.push = {"datagram://:5000, a.Game, *"};
            EXPECT_TRUE(old.write(tree.root() + "/src", "old"));
            const InstallRun r = installSilently(old, AM_Global::PhoneMemory);
            EXPECT_EQ(r.result, 0);
            EXPECT_TRUE(PhoneTree::writeFile(r.directory + "/rms/store.db", "records"));
        }
        next.version = "2.0";
        next.push = {"datagram://:5001, a.Game, *"};
        if (s == Scenario::CardUpdate)
            target = AM_Global::MemoryCard1;
        EXPECT_TRUE(next.write(tree.root() + "/src", "game"));
        daemon.waitUntilIdle();
        // The plug-in removes the marker of each install once its menu entry is made.
        QFile::remove(tree.midpHome() + "/JAMInfo/.installingid");
    }
};

bool tolerated(const Call& c)
{
    // The old record stores are carried over as far as they can be; their
    // copy failing does not stop the install.
    // After the records the suite is installed: a backup that cannot be
    // removed is only logged.
    return (c.kind == VEXU_FAULT_COPY && (c.what.endsWith(".db") || c.what.endsWith(".idx"))) ||
           (c.kind == VEXU_FAULT_SHELL && c.what.startsWith("rm -rf") && c.what.endsWith("_bak"));
}

int expectedCode(const Call& c)
{
    return c.kind == VEXU_FAULT_PERMISSION ? 910 : -2;
}

Entries withoutSuite(Entries e, int id)
{
    e.remove(id);
    return e;
}

TEST(CommitFaults, EveryFailingOperationLeavesThePhoneAsItWas)
{
    for (Scenario s : {Scenario::NewInstall, Scenario::SameDeviceUpdate, Scenario::CardUpdate}) {
        SCOPED_TRACE(nameOf(s));
        // The operations of a clean run, in order.
        QList<Call> calls;
        {
            World w(s);
            FaultHook hook([&calls](J2ME_VEXU_FAULT_T kind, const QString& what) {
                calls.append({kind, what});
                return false;
            });
            ASSERT_EQ(installSilently(w.next, w.target).result, 0);
        }
        ASSERT_FALSE(calls.isEmpty());

        for (int i = 0; i < calls.size(); ++i) {
            const Call& c = calls[i];
            SCOPED_TRACE(QString("operation %1 (%2): %3").arg(i).arg(c.kind).arg(c.what).toStdString());
            World w(s);
            const auto before = snapshotTree(w.tree.root());
            const Entries entriesBefore = w.daemon.entries();
            int n = 0;
            FaultHook hook([&n, i](J2ME_VEXU_FAULT_T, const QString&) { return n++ == i; });
            const InstallRun r = installSilently(w.next, w.target);
            w.daemon.waitUntilIdle();
            if (tolerated(c)) {
                EXPECT_EQ(r.result, 0);
                continue;
            }
            EXPECT_EQ(r.result, expectedCode(c));
            const QStringList diff = treeDifferences(before, snapshotTree(w.tree.root()));
            EXPECT_TRUE(diff.isEmpty()) << qPrintable(diff.join("\n"));
            // A replaced suite that comes back has no push entries: the new
            // version's registration replaced them.
            // Before the commit (the marker) nothing was registered.
            const bool beforeCommit =
                c.kind == VEXU_FAULT_OPEN && (c.what.endsWith("/.installingid") || c.what.endsWith("/.updatingid"));
            const Entries expected =
                s == Scenario::NewInstall || beforeCommit ? entriesBefore : withoutSuite(entriesBefore, 501);
            EXPECT_EQ(w.daemon.entries(), expected);
        }
    }
}

// The user who takes every dialog's left key, and who presses cancel on the
// progress dialog once it reaches `cancelAt`.
class YesUser : public ZResponder {
public:
    explicit YesUser(int cancelAt) : cancelAt_(cancelAt), previous_(ZPopup::responder())
    {
        ScriptedUser::ensureApplication();
        ZPopup::setResponder(this);
    }
    ~YesUser() override { ZPopup::setResponder(previous_); }
    void respond(ZPopup& popup, const ZDialogInfo& info) override
    {
        headers << info.header;
        popup.done(1);
    }
    bool cancelProgress(const ZProgressDlg&, int progress) override
    {
        if (cancelAt_ < 0 || progress < cancelAt_)
            return false;
        cancelAt_ = -1;
        return true;
    }
    QStringList headers;

private:
    int cancelAt_;
    ZResponder* previous_;
};

TEST(CommitFaults, ACancelConfirmedAtEveryCheckpointLeavesThePhoneAsItWas)
{
    // Checkpoints of the whole install, the file placement's among them.
    const int checkpoints[] = {2, 3, 5, 9, 12, 13, 14, 15, 16, 17, 20};
    for (Scenario s : {Scenario::NewInstall, Scenario::SameDeviceUpdate, Scenario::CardUpdate}) {
        SCOPED_TRACE(nameOf(s));
        for (int at : checkpoints) {
            if (at == 16 && s == Scenario::NewInstall)
                continue;  // only an update passes 16
            SCOPED_TRACE(at);
            World w(s);
            const auto before = snapshotTree(w.tree.root());
            const Entries entriesBefore = w.daemon.entries();
            // Silent, the hidden dialog's progress stays at 0: its cancel is
            // seen at the first checkpoint.
            YesUser user(s == Scenario::CardUpdate && at == 2 ? 0 : at);
            // An update onto the card is the caller's choice: interactive
            // updates stay on their device.
            const InstallRun r = s == Scenario::CardUpdate ? installSilently(w.next, w.target)
                                                           : installInteractively(w.next, w.target);
            w.daemon.waitUntilIdle();
            if (s == Scenario::CardUpdate && at > 2) {
                EXPECT_EQ(r.result, 0);
                continue;
            }
            EXPECT_EQ(r.result, 902);
            ASSERT_FALSE(user.headers.isEmpty());
            EXPECT_EQ(user.headers.last(), s == Scenario::NewInstall ? "Install Cancel" : "Update Cancel");
            const QStringList diff = treeDifferences(before, snapshotTree(w.tree.root()));
            EXPECT_TRUE(diff.isEmpty()) << qPrintable(diff.join("\n"));
            // Before checkpoint 3 the new entries were not registered yet.
            const Entries expected =
                s == Scenario::NewInstall || at == 2 ? entriesBefore : withoutSuite(entriesBefore, 501);
            EXPECT_EQ(w.daemon.entries(), expected);
        }
    }
}

TEST(CommitFaults, ACancelTakenBackGoesOnFromThatPoint)
{
    World w(Scenario::NewInstall);
    w.user.cancelProgressAt(0).answer(0, "Install Cancel");
    const InstallRun r = installSilently(w.next, w.target);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.suiteId, 501);
    EXPECT_EQ(w.user.pending(), 0);
}

}  // namespace
