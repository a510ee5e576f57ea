// Every screen and dialog a user sees, rendered in a phone tree that holds
// the phone's own pictures: none is blank, the splash shows its picture, and
// each tab of the property viewer carries its text or its icon. Pixels are
// looked at, not the widget tree.
#include "MainMenuApp.h"
#include "ScreenFixture.h"

#include "AM_InstallDlg.h"
#include "AM_UninstallManager.h"
#include "J2ME_VEXU_AppSettingsDialog.h"
#include "J2ME_VEXU_PermissionDialog.h"
#include "J2ME_VEXU_PropertyDialog.h"
#include "J2ME_VEXU_SplashScreen.h"
#include "J2ME_VEXU_Utilities_Tarsivel.h"
#include "interface/J2ME_VEXU_APIs.h"
#include "plugin/J2ME_VEXU_PackageManager.h"

#include "PhoneImages.h"
#include "RES_ICON_Reader.h"
#include "ZNavTabWidget.h"
#include "ZPopup.h"

#include <QHash>
#include <QTabBar>

#include <functional>

namespace {

// The most common colour of a part of a picture: its background.
QRgb background(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    return most;
}

// Pixels that differ from the background.
int inkPixels(const QImage& image)
{
    const QRgb paper = background(image, image.rect());
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixel(x, y) != paper ? 1 : 0;
    return ink;
}

// Blank: one flat colour, or next to nothing drawn on it (under 1 %).
bool looksBlank(const QImage& image)
{
    return image.isNull() || inkPixels(image) * 100 < image.width() * image.height();
}

// Pixels of one tab that differ from the same tab drawn with neither text
// nor icon: what the tab carries.
int tabMarks(QTabWidget* tabs, int index)
{
    QTabBar* bar = tabs->tabBar();
    QApplication::processEvents();
    const QRect area = bar->tabRect(index);
    const QImage shown = bar->grab(area).toImage();
    const QIcon icon = bar->tabIcon(index);
    const QString text = bar->tabText(index);
    bar->setTabIcon(index, QIcon());
    bar->setTabText(index, QString());
    QApplication::processEvents();
    const QImage bare = bar->grab(area).toImage();
    bar->setTabIcon(index, icon);
    bar->setTabText(index, text);
    if (shown.size() != bare.size())
        return shown.width() * shown.height();
    int marks = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            marks += shown.pixel(x, y) != bare.pixel(x, y) ? 1 : 0;
    return marks;
}

// The user who looks at the first modal dialog, keeps a picture of it and
// cancels every dialog.
class Camera : public ZResponder {
public:
    Camera()
        : previous_(ZPopup::responder())
    {
        ZPopup::setResponder(this);
    }
    ~Camera() override { ZPopup::setResponder(previous_); }
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    void respond(ZPopup& popup, const ZDialogInfo& info) override
    {
        if (picture.isNull()) {
            shown = info;
            popup.show();
            QApplication::processEvents();
            picture = popup.grab().toImage();
            popup.hide();
        }
        popup.done(ZPopup::RejectedResult);
    }

    QImage picture;
    ZDialogInfo shown;

private:
    ZResponder* previous_;
};

class ScreensDrawnTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        suite = install(512, "Game", "Untrusted", InstalledSuite::levels(0),
                        "Signer-Name: CN=Acme Signer;O=Acme;C=FI\n");
        // Its JAD and JAR, which the plug-in reads for the launch offer and
        // the uninstall picker.
        ASSERT_TRUE(suite.writeJarAndJad());
        presetMainMenuApp(tree, "game-uid", 5, suite.id, 1, "Game");
    }

    QImage showAndGrab(QWidget* screen)
    {
        QApplication::processEvents();
        EXPECT_TRUE(screen->isVisible());
        return screen->grab().toImage();
    }
    J2ME_VEXU_PropertyDialog* showProperties()
    {
        JAVA_APP_PROP prop;
        prop.suiteId = suite.id;
        prop.name = "Game";
        prop.size = "12 KB";
        prop.installed = "19/12/2026";
        EXPECT_EQ(J2ME_VEXU_DisplayProperty(prop, false), 0);
        return J2ME_VEXU_PropertyDialog::getInstance();
    }
    static QImage splashPicture()
    {
        // Drawn whether or not the splash was shown before in this process.
        J2ME_VEXU_SplashScreen* splash = J2ME_VEXU_SplashScreen::getInstance();
        QApplication::processEvents();
        return splash->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    InstalledSuite suite;
};

TEST_F(ScreensDrawnTest, noScreenOrDialogIsBlank)
{
    struct Case {
        const char* name;
        std::function<QImage()> picture;
    };
    const Case screens[] = {
        {"settings",
         [&] {
             J2ME_VEXU_DisplayJavaSetting(suite.id, false);
             return showAndGrab(J2ME_VEXU_AppSettingsDialog::getInstance());
         }},
        {"permissions",
         [&] {
             J2ME_VEXU_DisplayPermission(suite.id, false);
             return showAndGrab(J2ME_VEXU_PermissionDialog::getInstance());
         }},
        {"property details", [&] { return showAndGrab(showProperties()); }},
        {"property certificate",
         [&] {
             J2ME_VEXU_PropertyDialog* viewer = showProperties();
             viewer->tabWidget->setCurrentIndex(1);
             return showAndGrab(viewer);
         }},
        {"splash", [] { return splashPicture(); }},
    };
    for (const Case& c : screens) {
        SCOPED_TRACE(c.name);
        const QImage picture = c.picture();
        EXPECT_FALSE(looksBlank(picture)) << c.name << ": " << inkPixels(picture) << " pixels drawn";
    }

    const Case dialogs[] = {
        {"install location",
         [] {
             Camera camera;
             AM_InstallDlg dialog(2, "Game", 0, nullptr, nullptr);
             dialog.exec();
             return camera.picture;
         }},
        {"uninstall picker",
         [] {
             Camera camera;
             AM_UninstallManager manager;
             manager.performUninstall(7, 63);
             EXPECT_EQ(camera.shown.className, "AM_UninstallAppDlg");
             return camera.picture;
         }},
        {"launch offer",
         [&] {
             Camera camera;
             J2ME_VEXU_PackageManager plugin;
             EXPECT_EQ(plugin.popupLaunchDlg(suite.id), 0);
             EXPECT_EQ(camera.shown.header, "Install Successful");
             return camera.picture;
         }},
        {"install question with the Java icon",
         [] {
             Camera camera;
             bool accepted = true;
             J2ME_VEXU_InstallConfirmDialog("Install Game?", "Install Application", "Install", "Cancel", accepted);
             EXPECT_TRUE(camera.shown.hasTitleIcon);
             return camera.picture;
         }},
    };
    for (const Case& c : dialogs) {
        SCOPED_TRACE(c.name);
        const QImage picture = c.picture();
        ASSERT_FALSE(picture.isNull()) << c.name << " was not shown";
        EXPECT_FALSE(looksBlank(picture)) << c.name << ": " << inkPixels(picture) << " pixels drawn";
    }
}

TEST_F(ScreensDrawnTest, theSplashShowsThePhonesPictureWhole)
{
    const QImage stored(RES_ICON_Reader::iconDir() + "/splash_java_s_full.g");
    ASSERT_FALSE(stored.isNull()) << "the phone tree holds the splash picture";
    ASSERT_EQ(stored.size(), QSize(240, 320));
    EXPECT_FALSE(looksBlank(stored));
    EXPECT_EQ(splashPicture(), stored.convertToFormat(QImage::Format_RGB32));

    // Without its picture the splash is one flat colour: what this test is for.
    ASSERT_TRUE(QFile::remove(RES_ICON_Reader::iconDir() + "/splash_java_s_full.g"));
    EXPECT_TRUE(looksBlank(splashPicture()));
}

TEST_F(ScreensDrawnTest, everyTabOfThePropertyViewerCarriesItsTextOrIcon)
{
    J2ME_VEXU_PropertyDialog* viewer = showProperties();
    ASSERT_EQ(viewer->tabWidget->count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        viewer->tabWidget->setCurrentIndex(i);
        EXPECT_GE(tabMarks(viewer->tabWidget, i), 20) << "tab " << i << " shows neither text nor icon";
    }
    // The two tabs are told apart by their icons.
    QTabBar* bar = viewer->tabWidget->tabBar();
    EXPECT_NE(bar->tabIcon(0).pixmap(24).toImage(), bar->tabIcon(1).pixmap(24).toImage());

    // With the icon store emptied the tabs are bare: what this test is for.
    QDir(RES_ICON_Reader::iconDir()).removeRecursively();
    viewer = showProperties();
    ASSERT_EQ(viewer->tabWidget->count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(tabMarks(viewer->tabWidget, i), 0) << "tab " << i;
}

// Each picture of the icon store is read back as drawn: a GIF through Qt's
// own reader, the splash's ".g" by its content, each with more than a colour.
TEST(PhoneImages, everyPictureReadsBackThroughTheIconReader)
{
    PhoneTree tree;
    ScriptedUser::ensureApplication();
    const QStringList expected = {"splash_java_s_full.g", "gen_properties_tab.gif", "certificate_tab.gif",
                                  "fm_java_midlet_small.gif"};
    QStringList names;
    for (const PhoneImages::Image& image : PhoneImages::all()) {
        SCOPED_TRACE(image.name.toStdString());
        names << image.name;
        EXPECT_EQ(PhoneTree::readFile(RES_ICON_Reader::iconDir() + "/" + image.name), image.bytes);
        const QPixmap read = RES_ICON_Reader::getIcon(image.name, true);
        ASSERT_FALSE(read.isNull());
        EXPECT_FALSE(looksBlank(read.toImage()));
        EXPECT_EQ(image.bytes.startsWith("GIF89a"), image.name.endsWith(".gif"));
    }
    EXPECT_EQ(names, expected);
}

}  // namespace
