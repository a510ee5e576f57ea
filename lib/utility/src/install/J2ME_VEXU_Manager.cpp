#include "install/J2ME_VEXU_Manager.h"

#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"

#include "ZProgressDlg.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

namespace {

const char* const INSTALLING_MARKER = "/.installingid";
const char* const UPDATING_MARKER = "/.updatingid";

QString markerDir()
{
    return J2ME_VEXU_GetMidpHome() + QLatin1String("/JAMInfo");
}

QByteArray fiveDigits(int id)
{
    return QByteArray::number(id).rightJustified(5, '0');
}

}  // namespace

J2ME_VEXU_Manager::J2ME_VEXU_Manager(const QString& jar, const QString& jad, const QString& jarUrlIn,
                                     const QString& jadUrlIn, AM_Global::Device target)
    : jadPath(jad), jarPath(jar), device(target), oldDevice(AM_Global::NoDevice)
{
    jarUrl = jarUrlIn;
    jadUrl = jadUrlIn;
    javaHome = J2ME_VEXU_GetJavaHome(device);
    suiteId = 0;
    oldSuiteId = -1;
}

J2ME_VEXU_Manager::~J2ME_VEXU_Manager() = default;

void J2ME_VEXU_Manager::insertProperty(const QString& key, const QString& value, QMap<QString, QString>& map)
{
    if (value.isEmpty())
        return;
    map.insert(key, value);
    VEXU_LOG(VEXU_LOG_DBG, "Inserted %s & %s\n", key.toLatin1().constData(), value.toLatin1().constData());
}

int J2ME_VEXU_Manager::writeInstallMarker()
{
    const QString dir = markerDir();
    if (J2ME_VEXU_MakeDirs(dir) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't create dir %s!\n", QFile::encodeName(dir).constData());
        return -2;
    }
    QByteArray content = fiveDigits(suiteId);
    if (isUpdate)
        content = fiveDigits(oldSuiteId) + ',' + content;
    const QString path = dir + QLatin1String(isUpdate ? UPDATING_MARKER : INSTALLING_MARKER);
    return J2ME_VEXU_ReplaceFile(path, content) == 0 ? 0 : -2;
}

int J2ME_VEXU_Manager::removeInstallMarker(ZProgressDlg*& dialog)
{
    delete dialog;
    dialog = nullptr;
    const QByteArray path =
        QFile::encodeName(markerDir() + QLatin1String(isUpdate ? UPDATING_MARKER : INSTALLING_MARKER));
    if (::unlink(path.constData()) != 0) {
        if (errno == ENOENT)
            return 0;
        VEXU_LOG(VEXU_LOG_ERROR, "Failed to delete file %s!\n", path.constData());
        return -2;
    }
    VEXU_LOG(VEXU_LOG_DBG, "Deleted %s!\n", path.constData());
    return 0;
}

void J2ME_VEXU_Manager::setDevice(int target)
{
    device = static_cast<AM_Global::Device>(target);
}

int J2ME_VEXU_Manager::getDevice()
{
    return device;
}

void J2ME_VEXU_Manager::setFolder(QString folderUid)
{
    folder = folderUid;
}

QString J2ME_VEXU_Manager::getFolder()
{
    return folder;
}

void J2ME_VEXU_Manager::setJavaHome(int target)
{
    javaHome = J2ME_VEXU_GetJavaHome(static_cast<AM_Global::Device>(target));
}
