#include "HostCommand.h"
#include "HostPlugin.h"
#include "HostUser.h"

#include "interface/J2ME_VEXU_APIs.h"
#include "platform/J2ME_VEXU_Process.h"
#include "plugin/J2ME_VEXU_PackageManager.h"
#include "preview/J2ME_VEXU_J2meTar.h"

#include <QFile>
#include <QFileInfo>

namespace {

// vexu-host ibp-jar [--ota] JAR JAD OUT: the IBP JAR of a JAD and its JAR,
// copied to OUT; the temporary directory it was built in is removed.
int ibpJar(const QStringList& args)
{
    QStringList files = args;
    const bool ota = files.removeAll(QStringLiteral("--ota")) > 0;
    if (files.size() != 3)
        return 2;
    QString ibp, tmp;
    const int result = J2ME_VEXU_ToIBPJar(QFileInfo(files[0]).absoluteFilePath(),
                                          QFileInfo(files[1]).absoluteFilePath(), ibp, tmp, ota);
    hostPrint(QString("ibp-jar: result %1").arg(result));
    if (result != 0)
        return 1;
    QFile::remove(files[2]);
    const bool copied = QFile::copy(ibp, files[2]);
    J2ME_VEXU_RmRf(tmp);
    if (!copied) {
        hostPrint("ibp-jar: cannot write " + files[2]);
        return 1;
    }
    hostPrint(QString("  %1 (%2 bytes, %3)").arg(files[2]).arg(QFileInfo(files[2]).size()).arg(
        ota ? "saved over the air" : "local"));
    return 0;
}

// vexu-host package-check PKG: whether a .j2me.tar is well formed, and what
// its unpacking picks up; nothing is left behind.
int packageCheck(const QStringList& args)
{
    if (args.size() != 1)
        return 2;
    const int wellFormed = J2ME_VEXU_ConfirmFileType(args[0]);
    hostPrint(QString("package-check: %1").arg(wellFormed == 1 ? "well formed" : "not well formed"));
    QString jar, jad, tmp;
    const int result = J2ME_VEXU_Extract_J2meTar(args[0], jar, jad, tmp);
    hostPrint(QString("  unpacking: result %1").arg(result));
    if (result == 0) {
        hostPrint("  JAD " + (jad.isEmpty() ? QStringLiteral("(none)") : jad.mid(tmp.size() + 1)));
        hostPrint("  content " + jar.mid(tmp.size() + 1));
    }
    J2ME_VEXU_RmRf(tmp);
    return wellFormed == 1 && result == 0 ? 0 : 1;
}

// vexu-host install-local [--flags WORD] [--answers A,B] FILE [JAD]: the
// plug-in's install of files chosen on the phone. FILE is a JAD's JAR, a
// plain JAR, an IBP JAR, or a .j2me.tar package, which is unpacked first (its
// temporary directory removed afterwards). WORD is the install-location
// flags word (0 by default: the install asks for the location and shows the
// result and the launch offer).
int installLocal(const QStringList& args)
{
    short flags = 0;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--flags" && i + 1 < args.size()) {
            bool ok = false;
            flags = static_cast<short>(args[++i].toInt(&ok, 0));
            if (!ok)
                return 2;
        } else if (a == "--answers" && i + 1 < args.size()) {
            qputenv("VEXU_HOST_ANSWERS", args[++i].toLatin1());
        } else if (a.startsWith("--")) {
            return 2;
        } else {
            files << QFileInfo(a).absoluteFilePath();
        }
    }
    if (files.isEmpty() || files.size() > 2)
        return 2;
    // An install writes the phone's trees: only on a sandbox.
    if (qEnvironmentVariableIsEmpty("VEXU_PLATFORM_ROOT")) {
        hostPrint("install-local: VEXU_PLATFORM_ROOT is not set; source tools/sandbox-env.sh first");
        return 2;
    }
    QString jar = files[0];
    QString jad = files.size() > 1 ? files[1] : QString();
    QString tmp;
    if (files.size() == 1 && jar.endsWith(QLatin1String(".j2me.tar"), Qt::CaseInsensitive)) {
        const int unpacked = J2ME_VEXU_Extract_J2meTar(files[0], jar, jad, tmp);
        hostPrint(QString("install-local: package unpacked: result %1").arg(unpacked));
        if (unpacked != 0) {
            J2ME_VEXU_RmRf(tmp);
            return 1;
        }
        // The JAR is found beside its JAD, as for a JAD picked on the phone.
        jar.clear();
    }
    int installed = 0;
    {
        HostUser user;
        installed = hostPlugin().install(jar, jad, 0, flags);
    }
    if (!tmp.isEmpty())
        J2ME_VEXU_RmRf(tmp);
    hostPrint(QString("install-local: %1").arg(installed == 1 ? "installed" : "not installed"));
    if (installed == 1)
        hostPrint(QString("  suite %1, main-menu uid %2").arg(hostPlugin().lastJavaId, 5, 10, QChar('0')).arg(
            hostPlugin().installedUid));
    return installed == 1 ? 0 : 1;
}

}  // namespace

VEXU_HOST_COMMAND("install-local", "[--flags WORD] [--answers A,B] FILE [JAD]",
                  "installs files chosen on the phone through the plug-in: a JAR with its JAD, a plain JAR, an IBP "
                  "JAR or a .j2me.tar package",
                  installLocal);
VEXU_HOST_COMMAND("ibp-jar", "[--ota] JAR JAD OUT", "builds the IBP JAR of a JAD and its JAR into OUT", ibpJar);
VEXU_HOST_COMMAND("package-check", "PKG",
                  "whether a .j2me.tar package is well formed and what its unpacking picks up", packageCheck);
