// The property viewer: the details and certificate tabs of a suite, the info
// URL opened through the launcher, the memory message on the main menu's
// channel, and what stops a display.
#include "ScreenFixture.h"

#include "J2ME_VEXU_PropertyDialog.h"
#include "interface/J2ME_VEXU_APIs.h"

#include "AM_LauncherClient.h"
#include "QCopChannel.h"
#include "ZDetailView.h"
#include "ZKeyDef.h"
#include "ZNavTabWidget.h"
#include "ZSoftKey.h"

#include <QDataStream>

namespace {

// Each test follows the same path: install() puts a suite into the phone tree, prop() builds the
// request record, J2ME_VEXU_DisplayProperty fills the viewer, and the helpers read the result back
// out of its tabs. The viewer comes from getInstance(), so its state carries over from one display
// to the next. A check therefore has to follow its own display or hide. The display call returns 0
// even when nothing is shown, which is why visibility is checked separately.
class PropertyViewerTest : public ScreenTest {
protected:
    J2ME_VEXU_PropertyDialog* viewer() { return J2ME_VEXU_PropertyDialog::getInstance(); }

    // Carries only what the caller of the viewer supplies. Vendor, version, URL and storage are
    // absent here, so those rows must be found through the suite id.
    static JAVA_APP_PROP prop(int id, int kind = 0)
    {
        JAVA_APP_PROP p;
        p.suiteId = id;
        p.name = "Game";
        p.size = "120 KB";
        p.installed = "19/12/2026";
        p.kind = kind;
        return p;
    }
    // The cast is unchecked. An index without a tab gives null, which detailRows() tolerates but a
    // direct detailItem() call does not, so tests assert the tab count first.
    ZDetailView* tab(int index) { return static_cast<ZDetailView*>(viewer()->tabWidget->widget(index)); }
    static QStringList detailRows(const ZDetailView* view)
    {
        QStringList texts;
        // A null view yields an empty list, so a missing tab shows up as a failed comparison
        // instead of a crash.
        for (int i = 0; view && i < view->count(); ++i)
            texts << view->detailItem(i)->label() + "|" + view->detailItem(i)->value();
        return texts;
    }
};

TEST_F(PropertyViewerTest, detailsShowTheSuiteItsTypeAndItsStorage)
{
    struct Case {
        const char* name;
        int id;
        AM_Global::Device device;
        int kind;
        const char* type;
        const char* storage;
    };
    // Kind 0x102 has the low byte 2, which is neither 0 nor 1, and is expected to read as
    // Installed. Only the row with kind 1 expects Preloaded.
    const Case cases[] = {
        {"phone, installed", 512, AM_Global::PhoneMemory, 0, "Installed", "Phone"},
        {"phone, preloaded", 513, AM_Global::PhoneMemory, 1, "Preloaded", "Phone"},
        {"other kinds are installed; only the low byte counts", 514, AM_Global::PhoneMemory, 0x102, "Installed",
         "Phone"},
        {"MegaSIM", 60000, AM_Global::MegaSim, 0, "Installed", "MegaSIM card"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The device is handed to install() alone, so the Storage row cannot be copied from the
        // request record.
        const InstalledSuite suite = install(c.id, "Game", "Untrusted", QByteArray(),
                                             "MIDlet-Info-URL: http://example.com/game\nDescription: A game\n",
                                             c.device);
        EXPECT_EQ(J2ME_VEXU_DisplayProperty(prop(suite.id, c.kind), false), 0);
        EXPECT_TRUE(viewer()->isVisible());
        EXPECT_EQ(viewer()->title(), "Game");
        ASSERT_EQ(viewer()->tabWidget->count(), 2);
        EXPECT_EQ(detailRows(tab(0)),
                  QStringList({"Name:|Game", "Vendor:|Acme", "Version:|1.0", "URL:|http://example.com/game",
                               QString("Type:|") + c.type, "Size:|120 KB", "Applications in Suite:|1",
                               QString("Storage:|") + c.storage, "Installed:|19/12/2026"}));
        // Rows count from zero: Name 0, Vendor 1, Version 2, URL 3.
        EXPECT_TRUE(tab(0)->detailItem(3)->parsesUrl());
        EXPECT_EQ(viewer()->softKeys->text(ZSoftKey::RIGHT), "Back");
        EXPECT_FALSE(viewer()->softKeys->isKeyEnabled(ZSoftKey::LEFT));
        EXPECT_EQ(viewer()->jarPath, suite.home() + "/Files/Game.jar");
    }
    // Drawn after the loop, so the picture shows the last case, the MegaSIM suite.
    render(viewer(), "property-details");
}

TEST_F(PropertyViewerTest, theCertificateTabSplitsTheSigner)
{
    struct Case {
        const char* name;
        QByteArray signer;
        QStringList rows;
    };
    // In the last signer the empty piece between the two semicolons is passed over and the second
    // CN replaces the first. The final piece starts with a space, so it does not count as a C and
    // the country stays SE. Vendor comes from the suite, not from the signer.
    const Case cases[] = {
        {"unsigned", "", {"|No certificate exists."}},
        {"name and country", "CN=Acme Signer;C=FI",
         {"Signer:|Acme Signer", "Vendor:|Acme", "Country:|FI", "Organization:|", "Serial Number:|"}},
        {"every piece, the later of a kind wins, untrimmed", "C=SE;;CN=First;O=Acme Oy;SN=0a1b;CN=Second; C=x",
         {"Signer:|Second", "Vendor:|Acme", "Country:|SE", "Organization:|Acme Oy", "Serial Number:|0a1b"}},
    };
    int id = 512;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An unsigned suite gets no Signer-Name line at all, rather than one with an empty value.
        const QByteArray extra = c.signer.isEmpty() ? QByteArray() : "Signer-Name: " + c.signer + "\n";
        const InstalledSuite suite = install(id++, "Game", "Untrusted", QByteArray(), extra);
        ASSERT_EQ(J2ME_VEXU_DisplayProperty(prop(suite.id), false), 0);
        ASSERT_EQ(viewer()->tabWidget->count(), 2);
        EXPECT_EQ(detailRows(tab(1)), c.rows);
        viewer()->tabWidget->setCurrentIndex(1);
        // id has already been advanced, so the pictures are numbered from 1.
        render(viewer(), QString("property-certificate-%1").arg(id - 512));
    }
}

TEST_F(PropertyViewerTest, theInfoUrlOpensThroughTheLauncher)
{
    struct Case {
        const char* name;
        QByteArray registry;
        QStringList urls;
        bool hidden;
    };
    const Case cases[] = {
        {"with a URL", "MIDlet-Info-URL: http://example.com/info\n", {"http://example.com/info"}, true},
        {"without one nothing happens", "", {}, false},
    };
    int id = 512;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded URLs outlive a case; left in place, the first case's URL would fail the
        // second, which expects none.
        AM_LauncherClient::clearRecorded();
        const InstalledSuite suite = install(id++, "Game", "Untrusted", QByteArray(), c.registry);
        ASSERT_EQ(J2ME_VEXU_DisplayProperty(prop(suite.id), false), 0);
        ZDetailView* details = tab(0);
        details->setCurrentRow(3);
        // The URL row is present even without a URL, so the key press below lands on the same row
        // in both cases.
        ASSERT_EQ(details->detailItem(3)->label(), "URL:");
        key(details, Z_KEY_RETURN);
        EXPECT_EQ(AM_LauncherClient::urls(), c.urls);
        EXPECT_EQ(viewer()->isHidden(), c.hidden);
    }
}

TEST_F(PropertyViewerTest, aSecondDisplayKeepsTwoTabsAndBackHides)
{
    const InstalledSuite first = install(512, "Game", "Untrusted");
    const InstalledSuite second = install(513, "Chess", "Untrusted");
    ASSERT_EQ(J2ME_VEXU_DisplayProperty(prop(first.id), false), 0);
    // prop() names every record "Game", so the name has to be replaced to match the second suite.
    JAVA_APP_PROP chess = prop(second.id);
    chess.name = "Chess";
    ASSERT_EQ(J2ME_VEXU_DisplayProperty(chess, false), 0);
    EXPECT_EQ(viewer()->tabWidget->count(), 2);
    EXPECT_EQ(viewer()->title(), "Chess");
    EXPECT_EQ(viewer()->suiteID, second.id);
    EXPECT_EQ(detailRows(tab(0)).first(), "Name:|Chess");
    for (int code : {int(Z_KEY_SOFT_RIGHT), int(Z_KEY_CLEAR)}) {
        SCOPED_TRACE(code);
        // The previous pass hid the viewer, so it is shown again before the next key is tried.
        ASSERT_EQ(J2ME_VEXU_DisplayProperty(chess, false), 0);
        key(viewer(), code);
        EXPECT_FALSE(viewer()->isVisible());
    }
    EXPECT_EQ(J2ME_VEXU_DisplayProperty(chess, true), 0);
    EXPECT_FALSE(viewer()->isVisible());
}

TEST_F(PropertyViewerTest, aSuiteWithoutPropertiesOrJarIsNotShown)
{
    const InstalledSuite noJar = install(513, "Game", "Untrusted");
    QByteArray text = PhoneTree::readFile(registryPath(noJar));
    // Relies on Jar-Path being the first line of registry.txt, since everything up to the first
    // line break is cut.
    text.replace(text.mid(0, text.indexOf('\n') + 1), "");  // drops the Jar-Path line
    ASSERT_TRUE(PhoneTree::writeFile(registryPath(noJar), text));
    // The first id has a registry without its JAR path; the other two are not installed by this
    // test.
    for (int id : {noJar.id, 514, 99999}) {
        SCOPED_TRACE(id);
        viewer()->hide();
        EXPECT_EQ(J2ME_VEXU_DisplayProperty(prop(id), false), 0);
        EXPECT_FALSE(viewer()->isVisible());
    }
}

TEST_F(PropertyViewerTest, memoryIsShownOnlyThroughARegisteredChannel)
{
    viewer()->slotViewMem();
    EXPECT_TRUE(QCopChannel::sent().isEmpty());
    QCopChannel::registerChannel("AM_MainMenuChannel");
    viewer()->slotViewMem();
    const QList<QCopChannel::Message> sent = QCopChannel::sent();
    // Exactly one message also proves that the call made before registration was dropped, not
    // queued until the channel appeared.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().channel, "AM_MainMenuChannel");
    EXPECT_EQ(sent.first().message, "SHOWMEMORY");
    QDataStream in(sent.first().data);
    QString named;
    in >> named;
    EXPECT_EQ(named, "AM_MainMenuChannel");
    // The payload is the channel name as one serialised QString, with nothing after it.
    EXPECT_TRUE(in.atEnd());
}

}  // namespace
