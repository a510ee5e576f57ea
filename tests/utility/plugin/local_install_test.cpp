// The plug-in's install of files chosen on the phone: a JAD with its JAR, a
// plain JAR and an IBP JAR, with the notices, the launch offer, and what is
// left of the files afterwards.
#include "plugin/J2ME_VEXU_PackageManager.h"

#include "InstallScenario.h"
#include "PhoneTree.h"
#include "PushDaemon.h"
#include "ScriptedUser.h"
#include "ZipWriter.h"

#include "interface/J2ME_VEXU_APIs.h"
#include "platform/J2ME_VEXU_Device.h"
#include "store/J2ME_VEXU_AuxQueue.h"

#include "AM_AppStore.h"
#include "AM_Mutex.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Runs the package manager's install on files lying in the phone's downloads and checks the
// dialogs shown, the suite left behind and the fate of the files. Phone sets up the tree, the push
// daemon and the policy; its ibpJar() or SampleSuite::write() supplies the input, and its
// install() waits for the daemon before a test looks at the result. Answers are queued in
// ScriptedUser before the install, and a count of zero pending answers afterwards shows that the
// expected dialogs really came.
constexpr short kNoLocation = 0x0000;
constexpr short kPhone = 0x0103;

// Fragments by which a scripted answer finds its dialog; a change of wording in the dialogs shows
// up as an answer still pending after the install.
const char* const kUnsigned = "not a signed application";
const char* const kPreview = "Install Application";
const char* const kFolder = "Main Menu";
const char* const kLaunch = "Would you like to launch";
const char* const kInvalidFile = "invalid file";
const char* const kFilesMissing = "required files are missing";

// A phone for local installs: the registry stand-ins, the push daemon, the
// Untrusted policy, no card; the files lie in the phone memory's downloads.
struct Phone {
    // The checks are EXPECT_ ones because the fatal ASSERT_ macros return from the function and
    // cannot be used in a constructor.
    Phone()
    {
        ScriptedUser::ensureApplication();
        EXPECT_TRUE(daemon.start());
        EXPECT_TRUE(writeUntrustedPolicy(tree.root()));
        EXPECT_TRUE(QDir().mkpath(tree.javaHomeFlash()));
        tree.removeCard("CARD1_MOUNT_PATH");
        tree.removeCard("MEGASIM1_MOUNT_PATH");
        downloads = J2ME_VEXU_GetDeviceRoot(AM_Global::PhoneMemory) + "/downloads";
        EXPECT_TRUE(QDir().mkpath(downloads));
    }

    // The suite's JAR and JAD wrapped in an IBP JAR in the downloads; the
    // sources and the directory it was built in are gone.
    QString ibpJar(SampleSuite& suite, bool ota)
    {
        EXPECT_TRUE(suite.write(tree.path("/src")));
        QString built, buildDir;
        EXPECT_EQ(J2ME_VEXU_ToIBPJar(suite.jarPath, suite.jadPath, built, buildDir, ota), 0);
        const QString path = downloads + "/wrapped.jar";
        // The wrapped JAR has to be copied out before its build directory is removed. With that
        // directory and the sources gone, anything later found among the temporary files was left
        // by the install under test.
        EXPECT_TRUE(QFile::copy(built, path));
        J2ME_VEXU_RmRf(buildDir);
        J2ME_VEXU_RmRf(tree.path("/src"));
        return path;
    }

    int install(const QString& jar, const QString& jad, short flags)
    {
        const int installed = pm.install(jar, jad, 7, flags);
        // The daemon works on its own, so its part of the install is awaited here before the
        // callers compare files and registrations.
        daemon.waitUntilIdle();
        return installed;
    }

    QStringList tempDirs() const
    {
        // Hidden entries are not listed, and a directory that does not exist gives an empty list
        // too, so the check holds whether the install removed its temporary directory or made
        // none.
        return QDir(tree.path("/tmp/.vexutmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QString home(int id) const
    {
        // The suite ID is padded to five digits: 500 becomes MIDlet00500.
        return tree.javaHomeFlash() + QString::asprintf("/DownloadApps/MIDlet%05d", id);
    }

    // Members are built in this order and destroyed in reverse, so the tree outlives the daemon
    // and the package manager that work in it.
    PhoneTree tree;
    PushDaemon daemon;
    J2ME_VEXU_PackageManager pm;
    QString downloads;
};

// Used for failure messages: one "header | text" entry per dialog, in the order shown.
QStringList shown(const ScriptedUser& user)
{
    QStringList list;
    for (const ShownDialog& d : user.transcript())
        list << d.info.header + " | " + d.info.text;
    return list;
}

}  // namespace

TEST(LocalInstall, EachKindOfFileInstallsAndOffersTheLaunch)
{
    enum Kind { JadAndJar, PlainJar, Ibp };
    struct Case {
        const char* name;
        Kind kind;
        short flags;
        QStringList answers;  // dialogs answered with the left key, in order
    };
    const Case cases[] = {
        {"JAD with its JAR", JadAndJar, kNoLocation, {kUnsigned, kFolder, kLaunch}},
        {"plain JAR", PlainJar, kNoLocation, {kPreview, kUnsigned, kFolder, kLaunch}},
        {"IBP JAR", Ibp, kNoLocation, {kPreview, kUnsigned, kFolder, kLaunch}},
        // With a location the engine asks nothing and no result is shown.
        {"JAD with its JAR, location given", JadAndJar, kPhone, {}},
        {"IBP JAR, location given", Ibp, kPhone, {kPreview}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Phone phone;
        SampleSuite suite;
        // Set before the files are written. An IBP JAR needs the JAD as well, since ibpJar() wraps
        // both.
        suite.withJad = c.kind != PlainJar;
        QString jar, jad;
        if (c.kind == Ibp) {
            jar = phone.ibpJar(suite, false);
        } else {
            ASSERT_TRUE(suite.write(phone.downloads));
            // For a JAD with its JAR the JAR argument stays empty: the engine gets the JAD's path
            // and has to find the JAR beside it.
            jar = c.kind == PlainJar ? suite.jarPath : QString();
            jad = suite.jadPath;
        }
        ScriptedUser user;
        for (const QString& match : c.answers)
            user.answer(match == kLaunch ? 0 : 1, match);  // the launch declined
        // Declining the launch does not turn the install into a failure; the result is still 1.
        EXPECT_EQ(phone.install(jar, jad, c.flags), 1);
        EXPECT_EQ(user.pending(), 0) << qPrintable(shown(user).join('\n'));
        // No pending answer means that no expected dialog was missed; the equal count means that
        // no unexpected one was shown.
        EXPECT_EQ(user.transcript().size(), c.answers.size()) << qPrintable(shown(user).join('\n'));

        EXPECT_EQ(phone.pm.lastJavaId, 500);
        EXPECT_TRUE(QFileInfo::exists(phone.home(500) + "/registry.txt"));
        EXPECT_EQ(AM_AppStore::uids().size(), 1);
        EXPECT_FALSE(phone.pm.viaAppManager);
        EXPECT_FALSE(AM_Mutex::isBusy());
        // What was installed from is consumed: the picked files, or the
        // IBP JAR with the directory it was unpacked in.
        EXPECT_EQ(QDir(phone.downloads).entryList(QDir::Files), QStringList());
        EXPECT_EQ(phone.tempDirs(), QStringList());
    }
}

TEST(LocalInstall, OnlyAnIbpJarSavedOverTheAirQueuesItsInstallReport)
{
    for (const bool ota : {true, false}) {
        SCOPED_TRACE(ota ? "saved over the air" : "local");
        Phone phone;
        // Set before the install, which queues the report; with this setting at 0 the queued item
        // is expected to carry 21 as its count.
        phone.tree.setState("settings", "SYS_JAVA/Ota-Post-Times", 0);
        SampleSuite suite;
        const QString jar = phone.ibpJar(suite, ota);
        ScriptedUser user;
        user.answer(1, kPreview);
        EXPECT_EQ(phone.install(jar, QString(), kPhone), 1);
        EXPECT_EQ(phone.pm.jarOtaSaved, ota);
        int result = 0, times = 0;
        const int found = J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_QUERY, VEXU_AUX_TYPE_INSTALL, 2, "AES", "AES", "AES",
                                                       0, "Game", "Acme", "http://h/notify", result, times);
        EXPECT_EQ(found == VEXU_AUX_FOUND, ota);
        // The query fills result and times through references, so they are compared only when an
        // item was found.
        if (ota) {
            EXPECT_EQ(result, 900);
            EXPECT_EQ(times, 21) << "no retry count from the platform";
        }
        EXPECT_FALSE(QFileInfo::exists(jar));
        EXPECT_EQ(phone.tempDirs(), QStringList());
    }
}

TEST(LocalInstall, RefusedFilesInstallNothing)
{
    struct Case {
        // The name also selects the branch that prepares the files, and the flags further down. A
        // renamed or added row that matches no comparison falls into the last branch, that of the
        // failing install.
        const char* name;
        const char* notice;  // "" none
        bool keepsJar;       // the file picked stays where it was
    };
    const Case cases[] = {
        {"JAD without its JAR", kInvalidFile, false},
        {"damaged IBP JAR", kFilesMissing, true},
        {"IBP JAR declined in its preview", "", true},
        {"IBP JAR whose install fails", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Phone phone;
        SampleSuite suite;
        QString jar, jad;
        ScriptedUser user;
        if (QByteArray(c.name) == "JAD without its JAR") {
            ASSERT_TRUE(suite.write(phone.downloads));
            QFile::remove(suite.jarPath);
            jad = suite.jadPath;
        } else if (QByteArray(c.name) == "damaged IBP JAR") {
            ZipWriter zip;
            // The manifest promises Game.jad and Game.jar, but just the JAD is added below, so the
            // archive itself is readable and its content incomplete.
            zip.add("META-INF/MANIFEST.MF",
                    "Distribution-Package: 1.0\nDistribution-Descriptor-Filename: Game.jad\n"
                    "Distribution-Content-Filename: Game.jar\n\n",
                    ZipWriter::Stored);
            zip.add("Game.jad", "MIDlet-Name: Game\n", ZipWriter::Stored);
            jar = phone.downloads + "/wrapped.jar";
            ASSERT_TRUE(zip.writeTo(jar));
        } else if (QByteArray(c.name) == "IBP JAR declined in its preview") {
            jar = phone.ibpJar(suite, false);
            user.answer(0, kPreview);
        } else {
            // With this push line the install fails after the preview was accepted, which tests
            // the clean-up of an IBP JAR that had already been unpacked.
            suite.push = {"socket://:80, a.Game, *"};
            jar = phone.ibpJar(suite, false);
            user.answer(1, kPreview);
        }
        if (*c.notice) {
            user.answer(1, c.notice);
        }
        // The failing install is given a location, so that no question or result dialog follows
        // the preview and its one scripted answer is enough.
        const short flags = QByteArray(c.name) == "IBP JAR whose install fails" ? kPhone : kNoLocation;
        EXPECT_EQ(phone.install(jar, jad, flags), 0);
        EXPECT_EQ(user.pending(), 0) << qPrintable(shown(user).join('\n'));
        EXPECT_TRUE(AM_AppStore::uids().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(phone.home(500)));
        EXPECT_EQ(phone.tempDirs(), QStringList());
        // The first case passes no JAR path, so its keepsJar value is not looked at.
        if (!jar.isEmpty()) {
            EXPECT_EQ(QFileInfo::exists(jar), c.keepsJar);
        }
        EXPECT_FALSE(AM_Mutex::isBusy());
    }
}
