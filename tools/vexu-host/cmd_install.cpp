#include "HostCommand.h"
#include "HostUser.h"

#include "install/J2ME_VEXU_InstallEntry.h"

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

// vexu-host install [--silent] [--device N] [--folder UID] [--answers A,B,..]
// [--answers-file FILE] JAR [JAD]: one install through the engine's entry, as
// the plug-in runs it, on a sandbox tree.
int installSuite(const QStringList& args)
{
    bool silent = false;
    int device = -1;
    QString folder;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--silent") {
            silent = true;
        } else if (a == "--device" && i + 1 < args.size()) {
            bool ok = false;
            device = args[++i].toInt(&ok);
            if (!ok)
                return 2;
        } else if (a == "--folder" && i + 1 < args.size()) {
            folder = args[++i];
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
    // A silent install is one whose location the caller fixed.
    if (silent && device < 0)
        device = 1;

    bool isUpdate = false;
    int suiteId = -1, oldSuiteId = -1, size = 0, shared = 1, result = 0, timeout = 0;
    QString name, directory, icon, notifyUrl, nextUrl;
    QList<QString> reports;
    {
        InstallUser user;
        J2ME_VEXU_Install_New(QFileInfo(files[0]).absoluteFilePath(),
                              files.size() > 1 ? QFileInfo(files[1]).absoluteFilePath() : QString(), QString(),
                              QString(), device, folder, isUpdate, suiteId, oldSuiteId, size, name, directory, icon,
                              shared, result, notifyUrl, timeout, reports, nextUrl, !silent);
    }
    hostPrint(QString("install: result %1").arg(result));
    if (result != 900)
        return 1;
    hostPrint(QString("  %1 suite %2%3, device %4, folder \"%5\"")
                  .arg(isUpdate ? "updated" : "new")
                  .arg(suiteId, 5, 10, QChar('0'))
                  .arg(isUpdate ? QString(" (was %1)").arg(oldSuiteId, 5, 10, QChar('0')) : QString())
                  .arg(device)
                  .arg(folder));
    hostPrint(QString("  name %1, %2 bytes, icon %3").arg(QString::fromUtf8(name.toLatin1())).arg(size).arg(icon));
    if (!notifyUrl.isEmpty())
        hostPrint("  install-notify URL " + notifyUrl);
    hostPrint("  directory " + directory);
    QStringList below;
    QDirIterator it(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        below << it.next().mid(directory.size() + 1);
    below.sort();
    for (const QString& f : below)
        hostPrint("    " + f);
    return 0;
}

}  // namespace

VEXU_HOST_COMMAND("install", "[--silent] [--device N] [--folder UID] [--answers A,B] [--answers-file F] JAR [JAD]",
                  "installs a suite as the plug-in does, printing dialogs, progress steps and the result", installSuite);
