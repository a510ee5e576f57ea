// The settings, permission, property and splash screens as the phone's
// programs open them: each is shown for a suite, rendered to a PNG and hidden.
#include "HostCommand.h"

#include "J2ME_VEXU_AppSettingsDialog.h"
#include "J2ME_VEXU_PermissionDialog.h"
#include "J2ME_VEXU_PropertyDialog.h"
#include "J2ME_VEXU_SplashScreen.h"
#include "interface/J2ME_VEXU_APIs.h"

#include "VexuPlatform.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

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
    QWidget* shown = nullptr;
    if (kind == "settings") {
        J2ME_VEXU_DisplayJavaSetting(suiteId, false);
        shown = J2ME_VEXU_AppSettingsDialog::getInstance();
    } else if (kind == "permission") {
        J2ME_VEXU_DisplayPermission(suiteId, false);
        shown = J2ME_VEXU_PermissionDialog::getInstance();
    } else if (kind == "property") {
        // What the application manager knows of the suite: its name here.
        JAVA_APP_PROP prop;
        prop.suiteId = suiteId;
        J2ME_VEXU_GetSuiteNameFromIndexByJavaID(suiteId, prop.name);
        J2ME_VEXU_DisplayProperty(prop, false);
        shown = J2ME_VEXU_PropertyDialog::getInstance();
    } else {
        J2ME_VEXU_Splashscreen();
        shown = J2ME_VEXU_SplashScreen::getInstance();
    }
    if (!renderShown(shown, path)) {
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
