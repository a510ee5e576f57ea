/*
 * Decides whether an update may go ahead and whether the old data can be kept, as a function of
 * signer, JAR URL, trust and data size. UpdateFixture writes the old version's facts into its
 * registry and the new version's into descriptors and manager fields, then writes the update
 * marker. Each test calls checkUpdateRules() with scripted answers or in silent mode and checks
 * the result and keepData, often along with the dialogs shown and the marker.
 */
#include "InstalledSuite.h"
#include "ManagerFixture.h"
#include "PhoneTree.h"
#include "ScriptedUser.h"

#include "install/J2ME_VEXU_Manager.h"
#include "platform/J2ME_VEXU_Device.h"
#include "suite/J2ME_VEXU_MidletSuite.h"

#include "ZProgressDlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

const char* const kSigner = "C=FI;O=Acme Oy;CN=Acme Signer";
const char* const kKeep = "Keep Data";
const char* const kWarn = "Warning";

// The installed version and what its registry says about origin and data.
struct OldSuite {
    bool trusted = false;
    QByteArray signer;
    QByteArray jarUrl;
    // Zero means that no size line is written at all, so the size counts as unknown and not as an
    // actual size of 0.
    int dataSize = 0;
};

// The new version as the verification and the descriptors left it.
struct NewSuite {
    bool trusted = false;
    QString signer;
    QByteArray jadJarUrl;  // empty: a JAR alone
    int dataSize = 0;
};

// Everything checkUpdateRules() looks at, prepared without running the earlier stages of an
// install.
struct UpdateFixture {
    PhoneTree tree;
    InstalledSuite old;
    std::unique_ptr<SourceSuite> source;
    std::unique_ptr<J2ME_VEXU_MidletSuite> suite;
    std::unique_ptr<J2ME_VEXU_Manager> manager;

    UpdateFixture(const OldSuite& o, const NewSuite& n)
    {
        old.trusted = o.trusted;
        EXPECT_TRUE(old.install());
        // Optional lines added to the registry that install() wrote; a fact that is empty or zero
        // leaves its line out.
        QByteArray extra;
        if (!o.signer.isEmpty())
            extra += "Signer-Name: " + o.signer + "\n";
        if (!o.jarUrl.isEmpty())
            extra += "Jar-URL: " + o.jarUrl + "\n";
        if (o.dataSize != 0)
            extra += "MIDlet-Data-Size: " + QByteArray::number(o.dataSize) + "\n";
        const QString registry = old.home() + "/registry.txt";
        EXPECT_TRUE(PhoneTree::writeFile(registry, PhoneTree::readFile(registry) + extra));

        // The same size line goes into the JAR's descriptor and, if there is one, the JAD, so the
        // two agree.
        const QByteArray size = n.dataSize != 0 ? "MIDlet-Data-Size: " + QByteArray::number(n.dataSize) + "\n" : "";
        QByteArray jad;
        // Without a URL the JAD text stays empty, which stands for an install from a JAR alone.
        if (!n.jadJarUrl.isEmpty())
            jad = descriptor("Game", "2.0", "MIDlet-Jar-URL: " + n.jadJarUrl + "\nMIDlet-Jar-Size: 1\n" + size);
        source = std::make_unique<SourceSuite>(descriptor("Game", "2.0", "MIDlet-1: Game, , Main\n" + size), jad);
        EXPECT_TRUE(source->write(tree.root() + "/src"));
        suite = std::make_unique<J2ME_VEXU_MidletSuite>(source->jarPath, source->jadPath);
        manager = std::make_unique<J2ME_VEXU_Manager>(source->jarPath, source->jadPath, QString(), QString(),
                                                      AM_Global::PhoneMemory);
        manager->isUpdate = true;
        manager->oldSuiteId = old.id;
        manager->suiteId = old.id;
        // Trust, signer and URL are set directly, so the rules can be tested without real
        // signatures.
        manager->isTrusted = n.trusted ? 1 : 0;
        manager->signerName = n.signer;
        manager->registryJarUrl = QString::fromLatin1(n.jadJarUrl);
        // Written last, once the IDs are set; the tests then look at whether the rules leave it or
        // remove it.
        EXPECT_EQ(manager->writeInstallMarker(), 0);
    }
    QString marker() const { return tree.midpHome() + "/JAMInfo/.updatingid"; }
};

TEST(UpdateRules, TableOfOriginsTrustAndAnswers)
{
    struct Case {
        const char* name;
        OldSuite old;
        NewSuite fresh;
        // 1 accepts and 0 declines.
        QList<int> answers;       // to the questions shown, in order
        QStringList shown;        // headers of the questions
        int result;
        int keepData;
    };
    // An unsigned version over a signed one is refused with 910 unasked. The same signer or the
    // same JAR URL counts as the same origin and brings the keep question; otherwise only the
    // warning appears. Two missing URLs are not a match. A known size that shrinks, 2000 to 1000,
    // also leads to the warning, while an equal or unknown one does not. Declining to keep brings
    // the warning next, and declining that gives 902.
    const Case cases[] = {
        {"unsigned replacing signed", {true, kSigner, "", 0}, {false, "", "http://h/game.jar", 0}, {}, {}, 910, 0},
        {"both unsigned, same JAR URL", {false, "", "http://h/game.jar", 0}, {false, "", "http://h/game.jar", 0},
         {1}, {kKeep}, 0, 1},
        {"same signer without a JAR URL", {true, kSigner, "", 0}, {true, kSigner, "", 0}, {1}, {kKeep}, 0, 1},
        {"same signer, other JAR URL", {true, kSigner, "http://a/g.jar", 0}, {true, kSigner, "http://b/g.jar", 0},
         {1}, {kKeep}, 0, 1},
        {"same signer, the verified text ending in its serial's blank", {true, "C=FI;CN=Acme Signer;SN=02 65 82", "", 0},
         {true, "C=FI;CN=Acme Signer;SN=02 65 82 ", "", 0}, {1}, {kKeep}, 0, 1},
        {"other signer", {true, kSigner, "", 0}, {true, "C=SE;CN=Other", "", 0}, {1}, {kWarn}, 0, 0},
        {"signed replacing unsigned, other URL", {false, "", "http://a/g.jar", 0}, {true, kSigner, "", 0}, {1},
         {kWarn}, 0, 0},
        {"same origin, smaller data size", {false, "", "http://h/g.jar", 2000}, {false, "", "http://h/g.jar", 1000},
         {1}, {kWarn}, 0, 0},
        {"same origin, equal data size", {false, "", "http://h/g.jar", 2000}, {false, "", "http://h/g.jar", 2000},
         {1}, {kKeep}, 0, 1},
        {"same origin, new size unknown", {false, "", "http://h/g.jar", 2000}, {false, "", "http://h/g.jar", 0},
         {1}, {kKeep}, 0, 1},
        {"JAR alone of an unsigned suite", {false, "", "", 0}, {false, "", "", 0}, {1}, {kWarn}, 0, 0},
        {"keep declined, warning accepted", {false, "", "http://h/g.jar", 0}, {false, "", "http://h/g.jar", 0},
         {0, 1}, {kKeep, kWarn}, 0, 0},
        {"keep declined, warning declined", {false, "", "http://h/g.jar", 0}, {false, "", "http://h/g.jar", 0},
         {0, 0}, {kKeep, kWarn}, 902, 0},
        {"warning declined", {false, "", "", 0}, {false, "", "", 0}, {0}, {kWarn}, 902, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateFixture f(c.old, c.fresh);
        // Covers the whole Java home and not just the old suite, so a change to another file there
        // is caught as well.
        const QMap<QString, QByteArray> before = PhoneTree::snapshot(f.tree.javaHomeFlash());
        ScriptedUser user;
        for (int a : c.answers)
            user.answer(a);
        ZProgressDlg* dialog = nullptr;
        EXPECT_EQ(f.manager->checkUpdateRules(*f.suite, dialog, true), c.result);
        EXPECT_EQ(f.manager->keepData, c.keepData);
        QStringList headers;
        for (const ShownDialog& d : user.transcript())
            headers.append(d.info.header);
        // Comparing the full list checks the number and order of the questions, and that a refusal
        // with 910 shows none.
        EXPECT_EQ(headers, c.shown);
        // Only an accepted update may keep its marker, as the later steps go on from it.
        EXPECT_EQ(QFileInfo::exists(f.marker()), c.result == 0) << "a refusal removes the marker";
        EXPECT_EQ(PhoneTree::snapshot(f.tree.javaHomeFlash()), before) << "the rules change no file of the old suite";
    }
}

TEST(UpdateRules, QuestionTextsAreExact)
{
    UpdateFixture f({false, "", "http://h/g.jar", 0}, {false, "", "http://h/g.jar", 0});
    ScriptedUser user;
    // Declining the first question brings up the second, so a single run shows both texts.
    user.answer(0).answer(1);
    ZProgressDlg* dialog = nullptr;
    ASSERT_EQ(f.manager->checkUpdateRules(*f.suite, dialog, true), 0);
    ASSERT_EQ(user.transcript().size(), 2);
    EXPECT_EQ(user.transcript().at(0).info.text, "Do you want to keep data from previous version?");
    EXPECT_EQ(user.transcript().at(1).info.text,
              "Data from previous version cannot be saved. Would you like to proceed?");
    EXPECT_EQ(user.transcript().at(0).info.type, 1);
    EXPECT_EQ(user.transcript().at(1).info.type, 1);
}

// The last argument false turns questions off: keeping is accepted where the origin matches and
// the warning is accepted where it does not, but the 910 refusal still applies.
TEST(UpdateRules, SilentUpdatesAnswerYesWithoutAsking)
{
    struct Case {
        OldSuite old;
        NewSuite fresh;
        int result;
        int keepData;
    };
    const Case cases[] = {
        {{false, "", "http://h/g.jar", 0}, {false, "", "http://h/g.jar", 0}, 0, 1},
        {{false, "", "", 0}, {false, "", "", 0}, 0, 0},
        {{true, kSigner, "", 0}, {false, "", "", 0}, 910, 0},
    };
    for (const Case& c : cases) {
        // The rows have no names, so result and keepData form the label: 1, 0 and 9100.
        SCOPED_TRACE(c.result * 10 + c.keepData);
        UpdateFixture f(c.old, c.fresh);
        ScriptedUser user;
        ZProgressDlg* dialog = nullptr;
        EXPECT_EQ(f.manager->checkUpdateRules(*f.suite, dialog, false), c.result);
        EXPECT_EQ(f.manager->keepData, c.keepData);
        EXPECT_TRUE(user.transcript().isEmpty());
    }
}

TEST(UpdateRules, UnreadableOldRecordsGiveMinusOneAndTheDialogGoes)
{
    UpdateFixture f({false, "", "", 0}, {false, "", "", 0});
    // Removed after the fixture has filled it in, so the old version's facts cannot be read.
    QFile::remove(f.old.home() + "/registry.txt");
    // A Qt widget needs an application object, so this has to come before the dialog is created.
    ScriptedUser::ensureApplication();
    ZProgressDlg* dialog = new ZProgressDlg("Updating", QString(), 20, -1, nullptr, nullptr, true, 0);
    EXPECT_EQ(f.manager->checkUpdateRules(*f.suite, dialog, true), -1);
    // The pointer is passed by reference, and the failing call has to clear it so that the caller
    // does not use a dialog that is gone.
    EXPECT_EQ(dialog, nullptr);
    EXPECT_FALSE(QFileInfo::exists(f.marker()));
}

}  // namespace
