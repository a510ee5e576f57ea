// Signed suites end to end: a suite signed at test time under a root of the
// phone's list is installed into that root's protection domain with its
// signer shown, its trust, level and root-hash records written; an update by
// the same signer keeps the suite's data and the user's permission choices.
#include "InstallScenario.h"
#include "InstalledSuite.h"
#include "JadSigning.h"
#include "PhoneTree.h"
#include "ScriptedUser.h"

#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_PermissionQueries.h"
#include "platform/J2ME_VEXU_Device.h"

#include "ZMessageDlg.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

using P = J2ME_SEC_Permission;

const char* const kHttp = "javax.microedition.io.Connector.http";
const char* const kSms = "javax.microedition.io.Connector.sms";
const char* const kPush = "javax.microedition.io.PushRegistry";
const char* const kFileRead = "javax.microedition.io.Connector.file.read";

int permissionIndex(const char* name)
{
    for (int i = 0; i < P::numPermission; ++i)
        if (qstrcmp(P::names[i], name) == 0)
            return i;
    ADD_FAILURE() << "no permission " << name;
    return 0;
}

// 53 levels, NEVER except every permission of the given groups and then
// the given permissions.
QByteArray levelsWith(const QList<QPair<const char*, char>>& set, const QList<QPair<int, char>>& groups = {})
{
    QByteArray out(P::numPermission, static_cast<char>(P::NEVER));
    for (const auto& g : groups)
        for (const unsigned char* m = P::functionGroups[g.first]; *m != 0; ++m)
            out[*m] = g.second;
    for (const auto& p : set)
        out[permissionIndex(p.first)] = p.second;
    return out;
}

std::string hex(const QByteArray& bytes)
{
    return bytes.toHex().toStdString();
}

// A string of the .ii record: length in UTF-16 units (-1 when empty), units.
QByteArray utf16Field(const QString& text)
{
    QByteArray out(4, '\0');
    qToLittleEndian<qint32>(text.isEmpty() ? -1 : static_cast<qint32>(text.size()), out.data());
    for (QChar c : text) {
        const char unit[2] = {static_cast<char>(c.unicode() & 0xFF), static_cast<char>(c.unicode() >> 8)};
        out.append(unit, 2);
    }
    return out;
}

// The phone's root list holds "Maker Root", whose domain is a Trusted
// Third Party one; the suites are signed by a signer under an intermediate.
class SignedInstall : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(trustRoot(tree)); }

    // The root enabled in the phone's list and its domain in the policy.
    bool trustRoot(PhoneTree& phone) const
    {
        phone.setState("cmseccert", "phone/1/cert", QString::fromLatin1(root.base64()));
        phone.setState("cmseccert", "phone/1/disabled", 0);
        return writeUntrustedPolicy(phone.root(), "domain: Maker Root\ntype: 2\nrootcert: " + root.base64() + "\n\n");
    }

    SampleSuite signedSuite(const QByteArray& version, const QByteArray& permissions) const
    {
        SampleSuite s;
        s.version = version;
        s.permissions = permissions;
        s.signedBy = {signer, inter};
        return s;
    }
    // The records of suite 500 on the phone, read through the system's cipher.
    InstalledSuite records() const
    {
        InstalledSuite s;
        s.id = 500;
        s.name = "game";
        return s;
    }
    static QByteArray registryOf(const QString& home)
    {
        const QByteArray files = home.toUtf8() + "/Files/";
        return "Jar-Path: " + files + "game.jar\n"
               "Jad-Path: " + files + "game.jad\n"
               "Perm-Path: " + home.toUtf8() + "/permfile.txt\n"
               "Suite-Icon: " + files + "suiteicon.png\n"
               "Is-Trusted: 1\n"
               "Jar-URL: http://h/game.jar\n"
               "Description: \n"
               "Domain: Trusted Third Party\n"
               "Signer-Name: " + kSignerText + "\n"
               "Qel-JavaVM-Heapsize: 0\n"
               "Delete-Notify: \n"
               "Language-Type: \n"
               "MIDlet-Data-Size: 0\n"
               "Num-MIDlets: 1\n"
               "MIDlet-1: Game, " + files + "MIDlet-1.png, a.Game\n";
    }
    static QByteArray trustRecord()
    {
        return utf16Field(QString()) + utf16Field(QString()) + utf16Field("C=FI;L=Espoo;O=Test Org;OU=;CN=Maker Root") +
               utf16Field("Trusted Third Party") + QByteArray(1, '\x01');
    }

    // The signer's subject and serial number, as the verification gives them.
    static constexpr const char* kSignerText = "C=FI;L=Espoo;O=Test Org;OU=;CN=Signer;SN=01 ";

    ScriptedUser user;
    PhoneTree tree;
    const CertFactory::Cert root = TestPki::ca("Maker Root", nullptr);
    const CertFactory::Cert inter = TestPki::ca("Maker Apps", &root);
    const CertFactory::Cert signer = TestPki::leaf("Signer", inter);
};

TEST_F(SignedInstall, ANewSignedSuiteGetsItsDomainAndShowsItsSigner)
{
    for (const bool interactive : {false, true}) {
        SCOPED_TRACE(interactive ? "interactive" : "silent");
        PhoneTree fresh;
        ASSERT_TRUE(trustRoot(fresh));
        ScriptedUser scripted;
        if (interactive)
            scripted.answer(1, "Certificate information");
        SampleSuite sample = signedSuite("1.0", QByteArray(kHttp) + "," + kSms);
        ASSERT_TRUE(sample.write(fresh.root() + "/src"));
        const InstallRun r = interactive ? installInteractively(sample, AM_Global::PhoneMemory)
                                         : installSilently(sample, AM_Global::PhoneMemory);
        ASSERT_EQ(r.result, 0);
        const QString home = fresh.javaHomeFlash() + "/DownloadApps/MIDlet00500";
        ASSERT_EQ(r.directory, home);

        ASSERT_EQ(scripted.transcript().size(), interactive ? 1 : 0);
        if (interactive) {
            const ZDialogInfo& shown = scripted.transcript().at(0).info;
            EXPECT_EQ(shown.className, "ZMessageDlg");
            EXPECT_EQ(shown.header, "Game");
            EXPECT_EQ(shown.text, "Certificate information\nCommon Name:Signer\nOrganization: Test Org\nCountry: FI");
        }
        QStringList files;
        for (const QFileInfo& f : QDir(home + "/Files").entryInfoList(QDir::Files, QDir::Name))
            files << f.fileName();
        EXPECT_EQ(files, QStringList({"MIDlet-1.png", "game.ap", "game.ii", "game.jad", "game.jar", "game.rh",
                                      "game.ss", "suiteicon.png"}));
        EXPECT_EQ(PhoneTree::readFile(fresh.javaHomeFlash() + "/JAMInfo/index"),
                  "00500||Game||Acme||1.0||" + home.toUtf8() + "||DownloadApps/MIDlet00500/Files/game\n");
        EXPECT_EQ(PhoneTree::readFile(home + "/registry.txt").toStdString(), registryOf(home).toStdString());
        EXPECT_EQ(hex(PhoneTree::readFile(home + "/Files/game.ii")), hex(trustRecord()));
        const InstalledSuite stored = records();
        EXPECT_EQ(hex(stored.readRecord(".ss")),
                  hex(InstalledSuite::ssRecord(levelsWith({{kHttp, P::SESSION}, {kSms, P::ONE_SHOT}}))));
        EXPECT_EQ(hex(stored.readRecord(".rh")), hex(TestPki::keyHash(root)));
        EXPECT_EQ(PhoneTree::readFile(home + "/Files/game.jar"), PhoneTree::readFile(sample.jarPath));
    }
}

TEST_F(SignedInstall, AnUpdateBySameSignerKeepsDataAndTheUsersPermissionChoices)
{
    SampleSuite v1 = signedSuite("1.0", QByteArray(kHttp) + "," + kSms + "," + kPush);
    ASSERT_TRUE(v1.write(tree.root() + "/src/v1"));
    const InstallRun first = installSilently(v1, AM_Global::PhoneMemory);
    ASSERT_EQ(first.result, 0);
    QFile::remove(tree.midpHome() + "/JAMInfo/.installingid");
    ASSERT_TRUE(PhoneTree::writeFile(first.directory + "/rms/scores.db", "high scores"));
    // The user's choices on the settings screen.
    ASSERT_EQ(J2ME_VEXU_SetGroupPermsetting(500, J2ME_SEC_GROUP_NET_ACCESS, P::BLANKET), 0);
    ASSERT_EQ(J2ME_VEXU_SetGroupPermsetting(500, J2ME_SEC_GROUP_AUTO_INVOCATION, P::ONE_SHOT), 0);
    const QByteArray chosen = records().readRecord(".ss");

    // The new version drops SMS and asks for reading files.
    SampleSuite v2 = signedSuite("2.0", QByteArray(kHttp) + "," + kPush + "," + kFileRead);
    ASSERT_TRUE(v2.write(tree.root() + "/src/v2"));
    user.answer(1, "Certificate information").answer(1, "Keep Data");
    const InstallRun r = installInteractively(v2);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(user.pending(), 0);
    EXPECT_TRUE(r.isUpdate);
    EXPECT_EQ(r.suiteId, 500);
    EXPECT_EQ(r.oldSuiteId, 500);
    EXPECT_EQ(r.directory, first.directory);

    EXPECT_EQ(PhoneTree::readFile(r.directory + "/rms/scores.db"), "high scores");
    EXPECT_FALSE(QFileInfo::exists(r.directory + "_bak"));
    EXPECT_EQ(PhoneTree::readFile(tree.javaHomeFlash() + "/JAMInfo/index"),
              "00500||Game||Acme||2.0||" + r.directory.toUtf8() + "||DownloadApps/MIDlet00500/Files/game\n");
    EXPECT_EQ(PhoneTree::readFile(tree.midpHome() + "/JAMInfo/.updatingid"), "00500,00500");
    EXPECT_EQ(PhoneTree::readFile(r.directory + "/registry.txt").toStdString(), registryOf(r.directory).toStdString());
    EXPECT_EQ(hex(PhoneTree::readFile(r.directory + "/Files/game.ii")), hex(trustRecord()));
    EXPECT_EQ(hex(records().readRecord(".rh")), hex(TestPki::keyHash(root)));
    // A group choice covers every permission of the group.
    ASSERT_EQ(hex(chosen), hex(InstalledSuite::ssRecord(levelsWith({{kSms, P::ONE_SHOT}},
                                                                   {{J2ME_SEC_GROUP_NET_ACCESS, P::BLANKET},
                                                                    {J2ME_SEC_GROUP_AUTO_INVOCATION, P::ONE_SHOT}}),
                                                        53, static_cast<char>(P::SESSION))));
    // Chosen levels of what the new version asks for stay; what it no longer
    // asks for is not granted by an old choice; what it asks for anew has
    // its default. The first byte follows the push level.
    EXPECT_EQ(hex(records().readRecord(".ss")),
              hex(InstalledSuite::ssRecord(
                  levelsWith({{kHttp, P::BLANKET}, {kPush, P::ONE_SHOT}, {kFileRead, P::ONE_SHOT}}), 53,
                  static_cast<char>(P::ONE_SHOT))));
}

// The signer text ends in a blank that the registry does not give back: the
// same signer still counts as the same origin when the JAR comes from
// elsewhere, so the user is offered the data, and a silent update keeps it.
TEST_F(SignedInstall, AnUpdateBySameSignerFromAnotherJarUrlKeepsTheRecordStores)
{
    for (const bool interactive : {true, false}) {
        SCOPED_TRACE(interactive ? "interactive" : "silent");
        PhoneTree fresh;
        ASSERT_TRUE(trustRoot(fresh));
        ScriptedUser scripted;
        SampleSuite v1 = signedSuite("1.0", kHttp);
        ASSERT_TRUE(v1.write(fresh.root() + "/src/v1"));
        const InstallRun first = installSilently(v1, AM_Global::PhoneMemory);
        ASSERT_EQ(first.result, 0);
        QFile::remove(fresh.midpHome() + "/JAMInfo/.installingid");
        ASSERT_TRUE(PhoneTree::readFile(first.directory + "/registry.txt").contains("Jar-URL: http://h/game.jar\n"));
        ASSERT_TRUE(PhoneTree::writeFile(first.directory + "/rms/scores.db", "high scores"));

        SampleSuite v2 = signedSuite("2.0", kHttp);
        ASSERT_TRUE(v2.write(fresh.root() + "/src/v2", "other"));  // MIDlet-Jar-URL: http://h/other.jar
        if (interactive)
            scripted.answer(1, "Certificate information").answer(1, "Keep Data");
        const InstallRun r = interactive ? installInteractively(v2) : installSilently(v2, AM_Global::PhoneMemory);
        ASSERT_EQ(r.result, 0);
        EXPECT_EQ(scripted.pending(), 0);
        EXPECT_EQ(scripted.transcript().size(), interactive ? 2 : 0);
        EXPECT_TRUE(r.isUpdate);
        EXPECT_EQ(PhoneTree::readFile(r.directory + "/rms/scores.db"), "high scores");
        // What the registry holds stays in its stored form.
        EXPECT_TRUE(PhoneTree::readFile(r.directory + "/registry.txt")
                        .contains(QByteArray("Signer-Name: ") + kSignerText + "\n"));
    }
}

}  // namespace
