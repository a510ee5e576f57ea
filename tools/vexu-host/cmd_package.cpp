#include "HostCommand.h"

#include "interface/J2ME_VEXU_APIs.h"
#include "platform/J2ME_VEXU_Process.h"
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

}  // namespace

VEXU_HOST_COMMAND("ibp-jar", "[--ota] JAR JAD OUT", "builds the IBP JAR of a JAD and its JAR into OUT", ibpJar);
VEXU_HOST_COMMAND("package-check", "PKG",
                  "whether a .j2me.tar package is well formed and what its unpacking picks up", packageCheck);
