/*
 * Resolves a storage device to its application directory, shows the busy notice and reads one
 * operator switch. Environment variables and state are read again on each call, so a change takes
 * effect at the next one.
 */
#include "AM_Global.h"

#include "RES_TEXT_Reader.h"
#include "VexuPlatform.h"
#include "ZNoticeDlg.h"

namespace {

QString mountOf(const char* variable, const char* platformDefault)
{
    // An empty variable counts as unset. Only the default goes through VexuPlatform::path; a set
    // value is used as it stands, so /x for card 1 gives /x/.system.
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? VexuPlatform::path(QString::fromLatin1(platformDefault)) : value;
}

}  // namespace

QString AM_Global::getInstalledQtDir(Device device)
{
    switch (device) {
    case PhoneMemory:
    case PreloadArea:
        return VexuPlatform::path(QStringLiteral("/diska/.system"));
    case MemoryCard1:
        return mountOf("CARD1_MOUNT_PATH", "/mmc/mmca1") + QLatin1String("/.system");
    case MemoryCard2:
        return mountOf("CARD2_MOUNT_PATH", "/mmc/mmcb1") + QLatin1String("/.system");
    case MegaSim:
        return mountOf("MEGASIM1_MOUNT_PATH", "/mmc/megasim1") + QLatin1String("/.system");
    default:
        return QString();
    }
}

void AM_Global::systemBusyMessageBox()
{
    auto* notice = new ZNoticeDlg(ZNoticeDlg::Warning,
                                  RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_SYSTEM_BUSY",
                                                      "System busy. Please try again later."),
                                  QString(), nullptr, nullptr, true, 0, true);
    // The notice has no parent to delete it, so it is deleted here once exec returns.
    notice->exec();
    delete notice;
}

bool AM_Global::TVRNFlexBitEnable()
{
    return VexuPlatform::stateBool("appbase", "tvrnFlexBit", false);
}
