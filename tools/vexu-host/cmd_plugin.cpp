// Commands that play the application manager towards the plug-in object.
#include "HostCommand.h"
#include "HostPlugin.h"
#include "HostUser.h"

#include "interface/J2ME_VEXU_APIs.h"
#include "plugin/J2ME_VEXU_PackageManager.h"

#include "AM_AppObject.h"
#include "AM_AppRegistry.h"
#include "AM_AppRegistryEntry.h"
#include "AM_LauncherClient.h"

#include <memory>

namespace {

// Base 0 lets the prefix choose the radix: 0x0114 gives 276 and 12 gives 12, but a leading zero
// means octal, so 00012 gives 10 and 00008 fails. Suite IDs for these commands must therefore be
// typed without zero padding. A failed parse sets value to 0, so callers go by the returned bool.
bool toInt(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok, 0);
    return ok;
}

QString flag(bool value)
{
    return value ? "true" : "false";
}

// Returns 2 for a missing, extra or non-numeric word, otherwise 0 whatever the plug-in answers;
// the answers are in the printed lines.
int locationFlags(const QStringList& args)
{
    int word = 0;
    if (args.size() != 1 || !toInt(args.first(), word))
        return 2;
    // Only the low 16 bits reach the plug-in: 0x10114 acts as 0x0114. A word such as 0x8000 turns
    // negative here, so the print below masks the int instead of showing the short.
    const short flags = static_cast<short>(word);
    J2ME_VEXU_PackageManager& plugin = hostPlugin();
    // Starting values that stand out: a lookup that sets nothing shows as device -1 and folder
    // (none), beside its result in hex.
    int device = -1;
    QString folder;
    const int deviceResult = plugin.getDeviceFromFlag(flags, device);
    const int folderResult = plugin.getFolderFromFlag(flags, folder);
    hostPrint(QString("flags 0x%1: no location %2")
                  .arg(word & 0xFFFF, 4, 16, QLatin1Char('0'))
                  .arg(flag(plugin.isNoLocationFlag(flags))));
    hostPrint(QString("  device %1 (0x%2)").arg(device).arg(deviceResult, 0, 16));
    hostPrint(QString("  folder %1 (0x%2)").arg(folder.isEmpty() ? "(none)" : folder).arg(folderResult, 0, 16));
    return 0;
}

void printEntry(const AM_JavaAppRegistryEntry& e)
{
    // Both strings go into one arg call, which replaces the markers in a single pass, so a percent
    // sign in the name is not taken for a marker.
    hostPrint(QString("%1: %2").arg(e.uid, e.name));
    hostPrint(QString("  javaID %1 size %2 device %3 folder %4")
                  .arg(e.javaID)
                  .arg(e.size)
                  .arg(static_cast<int>(e.device))
                  .arg(e.parentFolderUid));
    hostPrint(QString("  directory %1 icon %2 preloaded %3 shared %4 erasable %5")
                  .arg(e.directory, e.smallIcon, flag(e.isPreloaded), flag(e.isShared), flag(e.isErasable)));
}

int listApps(const QStringList& args)
{
    if (!args.isEmpty())
        return 2;
    // The application manager knows its own objects; their entries come
    // through the plug-in's registry access.
    auto view = std::make_unique<AM_AppRegistry>();
    view->init();
    QList<AM_AppObject*> objects;
    view->getAllAppObjects(objects);
    int rc = 0;
    for (const AM_AppObject* object : objects) {
        AM_JavaAppRegistryEntry entry;
        const int r = hostPlugin().getAppRegistryEntry(object->getUid(), entry);
        // One unreadable entry does not end the listing; it is reported and turns the exit code to
        // 1.
        if (r != 0) {
            hostPrint(QString("%1: result %2").arg(object->getUid()).arg(r));
            rc = 1;
            continue;
        }
        printEntry(entry);
    }
    // Counts the objects, including those whose entry could not be read: three objects with one
    // failure still print 3 entries.
    hostPrint(QString("%1 entries").arg(objects.size()));
    return rc;
}

// Builds the entry around the suite ID, from which the directory and device are looked up; the
// name and the optional folder come from the command line. No uid is set here before the update.
int addApp(const QStringList& args)
{
    int suiteId = 0;
    if (args.size() < 2 || args.size() > 3 || !toInt(args[0], suiteId))
        return 2;
    AM_JavaAppRegistryEntry entry;
    entry.javaID = suiteId;
    entry.name = args[1];
    entry.directory = J2ME_VEXU_GetSuiteHome(suiteId);
    AM_Global::Device device = AM_Global::NoDevice;
    J2ME_VEXU_GetDeviceById(suiteId, device);
    entry.device = device;
    entry.isShared = true;
    entry.isErasable = true;
    entry.parentFolderUid = args.size() == 3 ? args[2] : QString(VEXU_FOLDER_UID_DEFAULT);
    const int r = hostPlugin().updateAppRegistry(ADD_APPLICATION_ENTRY, entry);
    hostPrint(QString("add: result %1").arg(r));
    if (r == 0)
        printEntry(entry);
    return r == 0 ? 0 : 1;
}

int removeApp(const QStringList& args)
{
    if (args.size() != 1)
        return 2;
    // Only the uid is filled in, so it is all that identifies the entry to remove.
    AM_JavaAppRegistryEntry entry;
    entry.uid = args.first();
    const int r = hostPlugin().updateAppRegistry(REMOVE_APPLICATION_ENTRY, entry);
    hostPrint(QString("remove: result %1").arg(r));
    return r == 0 ? 0 : 1;
}

int javaUid(const QStringList& args)
{
    int suiteId = 0;
    if (args.size() != 1 || !toInt(args.first(), suiteId))
        return 2;
    QString uid;
    const bool found = hostPlugin().getInstalledJavaUid(suiteId, uid);
    hostPrint(QString("suite %1: %2").arg(suiteId).arg(found ? uid : "no main-menu object"));
    return found ? 0 : 1;
}

int javaExists(const QStringList& args)
{
    int suiteId = 0;
    if (args.size() != 1 || !toInt(args.first(), suiteId))
        return 2;
    const bool exists = hostPlugin().isJavaIDExist(suiteId);
    hostPrint(QString("suite %1 exists: %2").arg(suiteId).arg(flag(exists)));
    return exists ? 0 : 1;
}

// The launch offer after an install, answered from VEXU_HOST_ANSWERS; then
// what the launcher was asked to start.
int launchOffer(const QStringList& args)
{
    int suiteId = 0;
    if (args.size() != 1 || !toInt(args.first(), suiteId))
        return 2;
    // The launch records are shared static state, so they are emptied first; otherwise the report
    // below could include a launch made before this offer.
    AM_LauncherClient::clearRecorded();
    int r = 0;
    {
        // The block limits the simulated user to the offer itself; it is gone before the report is
        // printed.
        HostUser user;
        r = hostPlugin().popupLaunchDlg(suiteId);
    }
    hostPrint(QString("launch offer of %1: %2").arg(suiteId).arg(r == 1 ? "launched" : "not launched"));
    // Null arguments print as (no arguments), while an empty but non-null string prints nothing
    // after the uid.
    for (const AM_LauncherClient::LaunchRecord& launch : AM_LauncherClient::launches())
        hostPrint(QString("  launcher: %1 %2").arg(launch.uid, launch.args.isNull() ? QString("(no arguments)")
                                                                                    : launch.args));
    return r == 1 ? 0 : 1;
}

// The whole launch line is one argument, so it needs quoting in a shell; split into words it is
// refused with 2.
int launchArgs(const QStringList& args)
{
    if (args.size() != 1)
        return 2;
    // The line below is printed even when the parse fails; a suite of -1 there means that no ID
    // was set.
    int suiteId = -1;
    QString midletArgs;
    const int r = J2ME_VEXU_ParseArgs(args.first(), suiteId, midletArgs);
    hostPrint(QString("parse: result %1 suite %2 arguments [%3]").arg(r).arg(suiteId).arg(midletArgs));
    return r == 0 ? 0 : 1;
}

}  // namespace

VEXU_HOST_COMMAND("location-flags", "WORD", "what the plug-in reads from an install-location flags word (0x0114, ...)",
                  locationFlags);
VEXU_HOST_COMMAND("apps", "", "the application manager's main-menu entries, read through the plug-in", listApps);
VEXU_HOST_COMMAND("app-add", "SUITE_ID NAME [FOLDER_UID]", "adds a main-menu entry for a suite through the plug-in",
                  addApp);
VEXU_HOST_COMMAND("app-remove", "UID", "removes a main-menu entry through the plug-in", removeApp);
VEXU_HOST_COMMAND("java-uid", "SUITE_ID", "the uid of the suite's main-menu object, as the plug-in finds it", javaUid);
VEXU_HOST_COMMAND("java-exists", "SUITE_ID", "whether the plug-in finds the suite's record and JAR", javaExists);
VEXU_HOST_COMMAND("launch-offer", "SUITE_ID",
                  "the offer to launch a suite after its install, through the plug-in (answers from "
                  "VEXU_HOST_ANSWERS)",
                  launchOffer);
VEXU_HOST_COMMAND("launch-args", "ARGS", "the suite ID and MIDlet arguments of a \"-launch ID ...\" line",
                  launchArgs);
