/*
 * Runs the two JAD previews from the command line with a simulated user answering, and prints what
 * each hands back. The local preview yields a JAR name and size; the downloaded one yields a JAR
 * URL, its size and the notify settings. In both, the HostUser must be constructed before the
 * preview call and stay alive through it.
 */
#include "HostCommand.h"
#include "HostUser.h"

#include "preview/J2ME_VEXU_ViewJad.h"
#include "preview/J2ME_VEXU_ViewJadOta.h"

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

int previewLocal(const QStringList& args)
{
    if (args.size() != 1)
        return 2;
    HostUser user;
    QString jarName;
    int jarSize = 0;
    bool accepted = false;
    const int result = J2ME_VEXU_ViewJad(args.first(), jarName, jarSize, accepted, 0);
    hostPrint(QStringLiteral("result %1, accepted %2, jar name \"%3\", jar size %4")
                  .arg(result)
                  .arg(yesNo(accepted), jarName)
                  .arg(jarSize));
    // The exit code says only that the preview ran; a refused JAD also gives 0, so scripts must
    // read the printed result.
    return 0;
}

int previewDownloaded(const QStringList& args)
{
    if (args.isEmpty() || args.size() > 2)
        return 2;
    HostUser user;
    const QString jadPath = args.first();
    // value(1) gives an empty string when no source URL was typed, where at(1) would be out of
    // range.
    const QString sourceUrl = args.value(1);
    QString jarUrl, installNotify, deliveryNotify;
    int jarSize = 0, timeout = 0;
    bool accepted = false;
    const int result = J2ME_VEXU_ViewJad_OTA(&jadPath, &sourceUrl, &jarUrl, &jarSize, &accepted, &installNotify,
                                             &deliveryNotify, &timeout);
    hostPrint(QStringLiteral("result %1, accepted %2, jar url \"%3\", jar size %4")
                  .arg(result)
                  .arg(yesNo(accepted), jarUrl)
                  .arg(jarSize));
    hostPrint(QStringLiteral("install notify \"%1\", delivery notify \"%2\", notify timeout %3s")
                  .arg(installNotify, deliveryNotify)
                  .arg(timeout));
    return 0;
}

}  // namespace

VEXU_HOST_COMMAND("preview", "JAD",
                  "previews a JAD on the phone before it is installed (answers from VEXU_HOST_ANSWERS)",
                  previewLocal);
VEXU_HOST_COMMAND("preview-ota", "JAD [SOURCE_URL]",
                  "previews a downloaded JAD before its JAR is fetched (answers from VEXU_HOST_ANSWERS)",
                  previewDownloaded);
