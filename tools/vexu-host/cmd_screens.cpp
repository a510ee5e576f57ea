// The settings, permission, property and splash screens as the phone's
// programs open them: each is shown for a suite, rendered to a PNG and hidden.
// The dialogs that run modally (the install location, the uninstall picker,
// the launch offer) are rendered as they come up and then cancelled.
#include "HostCommand.h"
#include "HostPlugin.h"

#include "J2ME_VEXU_AppSettingsDialog.h"
#include "J2ME_VEXU_PermissionDialog.h"
#include "J2ME_VEXU_PropertyDialog.h"
#include "J2ME_VEXU_SplashScreen.h"
#include "interface/J2ME_VEXU_APIs.h"
#include "plugin/J2ME_VEXU_PackageManager.h"

#include "AM_InstallDlg.h"
#include "AM_UninstallManager.h"

#include "VexuPlatform.h"
#include "ZListBox.h"
#include "ZNavTabWidget.h"
#include "ZPopup.h"
#include "ZResponder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <functional>

namespace {

// Renders a shown screen; false when it was not shown or cannot be saved.
bool renderShown(QWidget* screen, const QString& path)
{
    QApplication::processEvents();
    if (!screen->isVisible())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const bool saved = screen->grab().toImage().save(path, "PNG");
    screen->hide();
    return saved;
}

// Shows a screen for the suite (or the splash); null when there is no such screen.
QWidget* showScreen(const QString& kind, int suiteId)
{
    if (kind == "settings") {
        J2ME_VEXU_DisplayJavaSetting(suiteId, false);
        return J2ME_VEXU_AppSettingsDialog::getInstance();
    }
    if (kind == "permission") {
        J2ME_VEXU_DisplayPermission(suiteId, false);
        return J2ME_VEXU_PermissionDialog::getInstance();
    }
    if (kind == "property") {
        // What the application manager knows of the suite: its name here.
        JAVA_APP_PROP prop;
        prop.suiteId = suiteId;
        J2ME_VEXU_GetSuiteNameFromIndexByJavaID(suiteId, prop.name);
        J2ME_VEXU_DisplayProperty(prop, false);
        return J2ME_VEXU_PropertyDialog::getInstance();
    }
    if (kind == "splash") {
        J2ME_VEXU_Splashscreen();
        return J2ME_VEXU_SplashScreen::getInstance();
    }
    return nullptr;
}

// The user who looks at the first dialog that comes up, renders it and
// cancels it and every one after it.
class Photographer : public ZResponder {
public:
    explicit Photographer(const QString& path)
        : path_(path)
        , previous_(ZPopup::responder())
    {
        ZPopup::setResponder(this);
    }
    ~Photographer() override { ZPopup::setResponder(previous_); }
    Photographer(const Photographer&) = delete;
    Photographer& operator=(const Photographer&) = delete;

    void respond(ZPopup& popup, const ZDialogInfo& info) override
    {
        if (shown_.isEmpty()) {
            shown_ = info.className + (info.header.isEmpty() ? QString() : " \"" + info.header + '"');
            popup.show();
            saved_ = renderShown(&popup, path_);
        }
        popup.done(ZPopup::RejectedResult);
    }
    // The first dialog's class and header; empty when none came up.
    QString shown() const { return shown_; }
    bool saved() const { return saved_; }

private:
    QString path_;
    QString shown_;
    bool saved_ = false;
    ZResponder* previous_;
};

// One picture of the screenshots command.
struct Shot {
    QString file;
    std::function<QWidget*()> show;  // a screen to render, or null
    std::function<void()> run;       // else a modal dialog to catch
};

int screenshots(const QStringList& args)
{
    int suiteId = 0;
    bool ok = args.size() == 2;
    if (ok)
        suiteId = args.at(1).toInt(&ok);
    if (!ok)
        return 2;
    const QDir dir(QFileInfo(args.at(0)).absoluteFilePath());
    const QList<Shot> shots = {
        {"settings.png", [=] { return showScreen("settings", suiteId); }, nullptr},
        {"permissions.png", [=] { return showScreen("permission", suiteId); }, nullptr},
        {"property-details.png", [=] { return showScreen("property", suiteId); }, nullptr},
        {"property-certificate.png",
         [=]() -> QWidget* {
             auto* viewer = static_cast<J2ME_VEXU_PropertyDialog*>(showScreen("property", suiteId));
             if (!viewer->isVisible() || viewer->tabWidget == nullptr || viewer->tabWidget->count() < 2)
                 return nullptr;
             viewer->tabWidget->setCurrentIndex(1);
             return viewer;
         },
         nullptr},
        {"splash.png", [] { return showScreen("splash", 0); }, nullptr},
        {"install-location.png", nullptr,
         [=] {
             QString name;
             J2ME_VEXU_GetSuiteNameFromIndexByJavaID(suiteId, name);
             AM_InstallDlg dialog(2, name, 0, nullptr, nullptr);
             dialog.exec();
         }},
        // Every kind of application on every device, as the memory-full offer asks.
        {"uninstall-picker.png", nullptr,
         [] {
             AM_UninstallManager manager;
             manager.performUninstall(7, 63);
         }},
        {"launch.png", nullptr, [=] { hostPlugin().popupLaunchDlg(suiteId); }},
    };
    int rc = 0;
    for (const Shot& shot : shots) {
        const QString path = dir.filePath(shot.file);
        QString what;
        bool saved = false;
        if (shot.show) {
            QWidget* shown = shot.show();
            saved = shown != nullptr && renderShown(shown, path);
        } else {
            Photographer user(path);
            shot.run();
            what = user.shown().isEmpty() ? QString(" (no dialog)") : " (" + user.shown() + ")";
            saved = user.saved();
        }
        hostPrint(saved ? QString("screenshot %1%2").arg(path, what)
                        : QString("screenshot %1: not shown%2").arg(shot.file, what));
        if (!saved)
            rc = 1;
    }
    return rc;
}

// The permission screen of a suite as text: its domain, then one line per
// function group the suite may use, with the mode it is set to.
int permissions(const QStringList& args)
{
    int suiteId = 0;
    bool ok = args.size() == 1;
    if (ok)
        suiteId = args.at(0).toInt(&ok);
    if (!ok)
        return 2;
    QString description, vendor, version, domain, signer, jarPath;
    if (J2ME_VEXU_GetJavaProperties(suiteId, description, vendor, version, domain, signer, jarPath) != 0) {
        hostPrint(QString("permissions of %1: no such suite").arg(suiteId));
        return 1;
    }
    J2ME_VEXU_DisplayPermission(suiteId, false);
    J2ME_VEXU_PermissionDialog* screen = J2ME_VEXU_PermissionDialog::getInstance();
    QApplication::processEvents();
    if (!screen->isVisible() || screen->list == nullptr) {
        hostPrint(QString("permissions of %1 (domain %2): not shown").arg(suiteId).arg(domain));
        return 1;
    }
    hostPrint(QString("permissions of %1 (domain %2, signer \"%3\"):").arg(suiteId).arg(domain, signer));
    for (int i = 0; i < screen->list->count(); ++i)
        hostPrint("  " + screen->list->itemAt(i)->shownText().replace('\n', ": "));
    screen->hide();
    return 0;
}

int screen(const QStringList& args)
{
    if (args.isEmpty())
        return 2;
    const QString kind = args.at(0);
    const bool splash = kind == "splash";
    int suiteId = 0;
    bool ok = splash;
    if (!splash && args.size() >= 2)
        suiteId = args.at(1).toInt(&ok);
    if (!ok || (kind != "settings" && kind != "permission" && kind != "property" && !splash))
        return 2;
    const int pathArg = splash ? 1 : 2;
    const QString path = args.size() > pathArg
                             ? QFileInfo(args.at(pathArg)).absoluteFilePath()
                             : VexuPlatform::path(splash ? QString("/tmp/vexu-screen-splash.png")
                                                         : QString("/tmp/vexu-screen-%1-%2.png").arg(kind).arg(suiteId));
    QWidget* shown = showScreen(kind, suiteId);
    if (shown == nullptr || !renderShown(shown, path)) {
        hostPrint(QString("screen %1: not shown").arg(kind));
        return 1;
    }
    hostPrint(QString("screen %1: %2").arg(kind, path));
    return 0;
}

}  // namespace

VEXU_HOST_COMMAND("screen", "settings|permission|property SUITE_ID [PNG] | splash [PNG]",
                  "opens a screen for an installed suite, renders it to a PNG (by default under the sandbox's "
                  "/tmp) and prints where it is",
                  screen);
VEXU_HOST_COMMAND("screenshots", "DIR SUITE_ID",
                  "renders every screen and dialog for an installed suite into DIR: settings, permissions, the "
                  "property viewer's two tabs, the splash, the install location, the uninstall picker and the "
                  "launch offer (the dialogs are cancelled once rendered)",
                  screenshots);
VEXU_HOST_COMMAND("permissions", "SUITE_ID",
                  "an installed suite's domain and the rows of its permission screen: each function group it may "
                  "use with its mode",
                  permissions);
