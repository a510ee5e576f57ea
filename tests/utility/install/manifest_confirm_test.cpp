// The install or update question asked from the manifest of a suite given
// without a JAD.
#include "ManagerFixture.h"
#include "PhoneTree.h"
#include "ScriptedUser.h"

#include "install/J2ME_VEXU_Manager.h"
#include "platform/J2ME_VEXU_Device.h"
#include "suite/J2ME_VEXU_MidletSuite.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

// Where the JAR named to the question lies.
enum class Place { PhoneRoot, Card, MegaSim, Elsewhere };

// One row of the table: what is installed and running, what is offered and from where, and the
// outcome expected. The result is 0 to go ahead, 902 when the user declines, 956 for an older
// version and 965 when the installed suite is running.
struct ConfirmCase {
    const char* name;
    QByteArray suiteName;
    const char* installedVersion;  // null: not installed
    bool running;
    QByteArray newVersion;
    Place place;
    int answer;  // -1: no dialog may come up
    int result;
    QString header;
    QString text;  // %1: the size of the JAR
};

// Each row gets its own phone tree and source JAR, so no index entry or running id carries over.
// The rows then split in two: refusals must show no dialog at all, the others exactly one with the
// expected text and keys.
TEST(ShowManifestInfo, QuestionsAndRefusals)
{
    // Passing "%1" as the third argument puts a placeholder back, because arg with several
    // arguments replaces them in one pass. The text then holds "Size: %1 bytes", to be filled once
    // the JAR has been written. Chained calls to arg would not keep it.
    const QString install = "%1 is not currently installed. Would you like to install this application?\n"
                            "Vendor: Acme\nVersion: %2\nSize: %3 bytes\nStatus: %4";
    const QString updateNewer = "A newer version of Game is available.\nCurrent version: %1\nNew version: %2\n"
                                "Would you like to update to the newer version?";
    const QString same = "The currently installed version of Game is the same as the new one.";
    // The size reads -1 where the named JAR does not exist on disk. Version 1.10 is newer than 1.2
    // because 10 is greater than 2, though a text comparison would order them the other way.
    const QList<ConfirmCase> cases = {
        {"new, on the phone, accepted", "Game", nullptr, false, "1.0", Place::PhoneRoot, 1, 0,
         "Install Application", install.arg("Game", "1.0", "%1", "Phone")},
        {"new, declined", "Game", nullptr, false, "1.0", Place::PhoneRoot, 0, 902, "Install Application",
         install.arg("Game", "1.0", "%1", "Phone")},
        {"new, on the memory card", "Game", nullptr, false, "1.0", Place::Card, 1, 0, "Install Application",
         install.arg("Game", "1.0", "-1", "Removable memory card")},
        {"new, on the MegaSIM card", "Game", nullptr, false, "1.0", Place::MegaSim, 1, 0, "Install Application",
         install.arg("Game", "1.0", "-1", "MegaSim card")},
        {"new, elsewhere: no storage named", "Game", nullptr, false, "1.0", Place::Elsewhere, 1, 0,
         "Install Application", install.arg("Game", "1.0", "-1", "")},
        {"new, a UTF-8 name shown decoded", "Caf\xc3\xa9", nullptr, false, "1.0", Place::PhoneRoot, 1, 0,
         "Install Application", install.arg(QString::fromUtf8("Caf\xc3\xa9"), "1.0", "%1", "Phone")},
        {"same version, yes", "Game", "1.0.1", false, "1.0.1", Place::PhoneRoot, 1, 0, "Update Version", same},
        {"same version, no", "Game", "1.0.1", false, "1.0.1", Place::PhoneRoot, 0, 902, "Update Version", same},
        {"newer version: parts compare as numbers", "Game", "1.2", false, "1.10", Place::PhoneRoot, 1, 0,
         "Update Version", updateNewer.arg("1.2", "1.10")},
        {"older version refused without a question", "Game", "2.0", false, "1.9", Place::PhoneRoot, -1, 956, {},
         {}},
        {"the installed suite runs", "Game", "1.0", true, "2.0", Place::PhoneRoot, -1, 965, {}, {}},
    };
    for (const ConfirmCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        // Card and MegaSIM roots outside the tree's temporary directory, so
        // that the "/tmp/" rule does not decide; nothing is written there.
        tree.setEnv("CARD1_MOUNT_PATH", "/vexu-test-card");
        tree.setEnv("MEGASIM1_MOUNT_PATH", "/vexu-test-megasim");
        SourceSuite source(descriptor(c.suiteName, c.newVersion));
        // The JAR lies below the phone memory root, which is what makes the status read "Phone".
        ASSERT_TRUE(source.write(J2ME_VEXU_GetDeviceRoot(AM_Global::PhoneMemory) + "/mystuff"));
        const QString home = J2ME_VEXU_GetJavaHome(AM_Global::PhoneMemory);
        if (c.installedVersion != nullptr) {
            // The entry carries the same name and vendor as the offered suite, with id 517 written
            // as 00517. Only the version may differ.
            ASSERT_TRUE(PhoneTree::writeFile(home + "/JAMInfo/index",
                                             "00517||" + c.suiteName + "||Acme||" + c.installedVersion + "||" +
                                                 home.toUtf8() + "/DownloadApps/MIDlet00517||DownloadApps/"
                                                                 "MIDlet00517/Files/game\n"));
        }
        // 517 is the id in the index entry above, so it marks the installed suite as running; 600
        // belongs to no installed suite.
        ASSERT_TRUE(PhoneTree::writeFile(tree.path("/tmp/.javarunningid"), c.running ? "517" : "600"));
        // Only the path handed to the question changes. The manifest is still read from the real
        // JAR, so name and version stay known when the path leads nowhere.
        QString jar = source.jarPath;
        if (c.place == Place::Card)
            jar = "/vexu-test-card/game.jar";
        else if (c.place == Place::MegaSim)
            jar = "/vexu-test-megasim/game.jar";
        else if (c.place == Place::Elsewhere)
            jar = "/vexu-test-elsewhere/game.jar";

        J2ME_VEXU_MidletSuite suite(source.jarPath, QString());
        // No device is given, so the storage named in the text has to come from the JAR path.
        J2ME_VEXU_Manager m(source.jarPath, QString(), QString(), QString(), AM_Global::NoDevice);
        // The answer is queued before the call, since the question is asked and answered inside
        // showManifestInfo.
        ScriptedUser user;
        if (c.answer >= 0)
            user.answer(c.answer);
        EXPECT_EQ(m.showManifestInfo(suite, jar), c.result);
        // A refusal ends here, as there is no dialog in the transcript to look at.
        if (c.answer < 0) {
            EXPECT_TRUE(user.transcript().isEmpty());
            continue;
        }
        // Stops the test if nothing was shown, because first() must not be called on an empty
        // list.
        ASSERT_EQ(user.transcript().size(), 1);
        const ZDialogInfo& shown = user.transcript().first().info;
        EXPECT_EQ(shown.className, "ZMessageDlg");
        EXPECT_EQ(shown.type, 0);
        EXPECT_EQ(shown.header, c.header);
        // Fills the placeholder left in the table with the real size. Texts without one, such as
        // those with -1, are compared as they are.
        EXPECT_EQ(shown.text, c.text.contains("%1") ? c.text.arg(QFileInfo(source.jarPath).size()) : c.text);
        // The key labels follow the kind of question: Install and Cancel for a new suite, Yes and
        // No for one already installed.
        const bool installing = c.installedVersion == nullptr;
        EXPECT_EQ(shown.leftKey, installing ? "Install" : "Yes");
        EXPECT_EQ(shown.rightKey, installing ? "Cancel" : "No");
        // The question changes nothing.
        EXPECT_FALSE(QFileInfo::exists(home + "/DownloadApps"));
    }
}

TEST(ShowManifestInfo, AnUnreadableIndexFailsTheLookup)
{
    PhoneTree tree;
    SourceSuite source(descriptor());
    ASSERT_TRUE(source.write(tree.root() + "/src"));
    // Makes index a directory, so it exists but cannot be read as a file. That gives 999 and is
    // not taken as "not installed", which would have led to the install question.
    ASSERT_TRUE(QDir().mkpath(J2ME_VEXU_GetJavaHome(AM_Global::PhoneMemory) + "/JAMInfo/index/x"));
    J2ME_VEXU_MidletSuite suite(source.jarPath, QString());
    J2ME_VEXU_Manager m(source.jarPath, QString(), QString(), QString(), AM_Global::NoDevice);
    ScriptedUser user;
    EXPECT_EQ(m.showManifestInfo(suite, source.jarPath), 999);
}

}  // namespace
