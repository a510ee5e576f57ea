#include "HostCommand.h"
#include "HostUser.h"

#include "HostPlugin.h"

#include "plugin/J2ME_VEXU_PackageManager.h"

#include "AM_AppRegistryEntry.h"
#include "AM_LauncherClient.h"
#include "ZProgressDlg.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// The host's user, who also watches the progress dialog and prints each
// step it reaches (hidden or shown); it never cancels.
class InstallUser : public HostUser {
public:
    bool cancelProgress(const ZProgressDlg& dialog, int progress) override
    {
        if (progress != last_) {
            last_ = progress;
            hostPrint(QString("progress %1/%2").arg(progress).arg(dialog.totalSteps()));
        }
        return false;
    }

private:
    int last_ = -1;
};

// The answers of a script file: one exec result per line, "#" comments.
QString answersFromFile(const QString& path, bool& ok)
{
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly);
    QStringList answers;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.split('#').first().trimmed();
        if (!line.isEmpty())
            answers << QString::fromLatin1(line);
    }
    return answers.join(',');
}

// The flags word of a location: the device's bits and, for the Games
// folder, 0x10; 0 (no location) for device -1.
short locationFlags(int device, bool games)
{
    int bits = 0;
    switch (device) {
    case AM_Global::PhoneMemory:
        bits = VEXU_LOCATION_DEVICE_PHONE;
        break;
    case AM_Global::MemoryCard1:
        bits = VEXU_LOCATION_DEVICE_CARD1;
        break;
    case AM_Global::MemoryCard2:
        bits = VEXU_LOCATION_DEVICE_CARD2;
        break;
    case AM_Global::MegaSim:
        bits = VEXU_LOCATION_DEVICE_MEGASIM;
        break;
    default:
        return 0;
    }
    return static_cast<short>(0x0100 | (games ? VEXU_LOCATION_FOLDER_GAMES : 0) | bits);
}

// vexu-host install [--silent] [--device N] [--games] [--answers A,B,..]
// [--answers-file FILE] JAR [JAD]: one install through the plug-in's entry, as
// the application manager runs it on a sandbox tree, then (after a success)
// the launch offer that the application manager makes next. Without a device
// the install asks the user where; --silent is --device 1.
int installSuite(const QStringList& args)
{
    int device = -1;
    bool games = false;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--silent") {
            device = AM_Global::PhoneMemory;
        } else if (a == "--device" && i + 1 < args.size()) {
            bool ok = false;
            device = args[++i].toInt(&ok);
            if (!ok)
                return 2;
        } else if (a == "--games") {
            games = true;
        } else if (a == "--answers" && i + 1 < args.size()) {
            qputenv("VEXU_HOST_ANSWERS", args[++i].toLatin1());
        } else if (a == "--answers-file" && i + 1 < args.size()) {
            bool ok = false;
            const QString answers = answersFromFile(args[++i], ok);
            if (!ok) {
                hostPrint("install: cannot read " + args[i]);
                return 2;
            }
            qputenv("VEXU_HOST_ANSWERS", answers.toLatin1());
        } else if (a.startsWith("--")) {
            return 2;
        } else {
            files << a;
        }
    }
    if (files.isEmpty() || files.size() > 2)
        return 2;
    // An install writes the phone's trees: only on a sandbox, never on this machine's own.
    if (qEnvironmentVariableIsEmpty("VEXU_PLATFORM_ROOT")) {
        hostPrint("install: VEXU_PLATFORM_ROOT is not set; source tools/sandbox-env.sh first");
        return 2;
    }
    const short flags = locationFlags(device, games);
    if (device >= 0 && flags == 0) {
        hostPrint(QString("install: no install location for device %1").arg(device));
        return 2;
    }

    J2ME_VEXU_PackageManager& plugin = hostPlugin();
    int result = 0, timeout = 0, suiteId = -1;
    QString notifyUrl, name, vendor, nextUrl;
    QList<QString> list, reports;
    int installed = 0;
    {
        InstallUser user;
        installed = plugin.install(QFileInfo(files[0]).absoluteFilePath(),
                                   files.size() > 1 ? QFileInfo(files[1]).absoluteFilePath() : QString(), QString(),
                                   QString(), result, notifyUrl, name, vendor, list, timeout, reports, nextUrl,
                                   suiteId, flags);
    }
    hostPrint(QString("install: result %1 (flags 0x%2)").arg(result).arg(flags, 4, 16, QChar('0')));
    if (installed != 1)
        return 1;
    AM_JavaAppRegistryEntry entry;
    if (!plugin.installedUid.isEmpty())
        plugin.getAppRegistryEntry(plugin.installedUid, entry);
    hostPrint(QString("  suite %1 \"%2\" by %3, device %4, main-menu entry %5 in folder \"%6\"")
                  .arg(suiteId, 5, 10, QChar('0'))
                  .arg(QString::fromUtf8(name.toLatin1()), vendor)
                  .arg(plugin.targetDevice)
                  .arg(plugin.installedUid.isEmpty() ? QString("(none)") : plugin.installedUid, entry.parentFolderUid));
    if (!notifyUrl.isEmpty())
        hostPrint("  install-notify URL " + notifyUrl + " (report queued)");
    hostPrint(QString("  pending delete reports counted down: %1").arg(reports.size() / 4));
    hostPrint(QString("  %1 bytes, icon %2").arg(entry.size).arg(entry.bigIcon));
    hostPrint("  directory " + entry.directory);
    QStringList below;
    QDirIterator it(entry.directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        below << it.next().mid(entry.directory.size() + 1);
    below.sort();
    for (const QString& f : below)
        hostPrint("    " + f);

    // The application manager's next step after an install.
    AM_LauncherClient::clearRecorded();
    int launched = 0;
    {
        HostUser user;
        launched = plugin.popupLaunchDlg(suiteId);
    }
    hostPrint(QString("launch offer: %1").arg(launched == 1 ? "launched" : "not launched"));
    for (const AM_LauncherClient::LaunchRecord& launch : AM_LauncherClient::launches())
        hostPrint(QString("  launcher: %1 %2").arg(launch.uid, launch.args.isNull() ? QString("(no arguments)")
                                                                                    : launch.args));
    return 0;
}

}  // namespace

VEXU_HOST_COMMAND("install", "[--silent] [--device N] [--games] [--answers A,B] [--answers-file F] JAR [JAD]",
                  "installs a suite through the plug-in as the application manager does, printing dialogs, progress "
                  "steps, the result and the main-menu entry, then offers the launch",
                  installSuite);
