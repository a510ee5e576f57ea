#include "interface/J2ME_VEXU_Movability.h"

#include "interface/J2ME_VEXU_SuiteSettings.h"
#include "platform/J2ME_VEXU_Log.h"
#include "store/J2ME_VEXU_RegistryQueries.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include "VexuPlatform.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace {

// Secure-file identifiers of preloaded suites begin so; they stay where the
// firmware put them.
const char* const PRELOADED_TREE = "SystemApps/";

constexpr int SEND_JAR_AND_JAD = 2;
constexpr int SEND_JAD_URL = 1;
constexpr int SEND_NOTHING = 0;

QString checkUpdateMark()
{
    return VexuPlatform::path(QStringLiteral(VEXU_CHECK_UPDATE_MARK));
}

}  // namespace

int J2ME_VEXU_CheckMovable(int suiteId, VEXU_MOVE_TYPE_T)
{
    QString javaHome, secureFileId;
    if (J2ME_VEXU_GetBrintossSuiteId(suiteId, javaHome, secureFileId) != 0)
        return 0;
    VEXU_LOG(VEXU_LOG_DBG, "In %s(suiteID %d):\n", "J2ME_VEXU_CheckMovable", suiteId);
    if (secureFileId.startsWith(QLatin1String(PRELOADED_TREE)))
        return 0;
    QString jarPath, jadPath;
    int heapSize = 0;
    return J2ME_VEXU_GetSimpleRegistry(suiteId, jarPath, jadPath, heapSize) == 0 ? 1 : 0;
}

int J2ME_VEXU_CheckMovable(int suiteId, bool& movable)
{
    movable = J2ME_VEXU_CheckMovable(suiteId, VEXU_MOVE_TYPE_MOVE) != 0;
    return 0;
}

int J2ME_VEXU_CheckSendAvailable(int suiteId)
{
    if (J2ME_VEXU_CheckMovable(suiteId, VEXU_MOVE_TYPE_SEND) == 1)
        return SEND_JAR_AND_JAD;
    QString jadUrl;
    return J2ME_VEXU_GetMidletJadUrl(suiteId, jadUrl) == 0 ? SEND_JAD_URL : SEND_NOTHING;
}

int J2ME_VEXU_CheckSendAvailable(int suiteId, int& how)
{
    if (J2ME_VEXU_CheckMovable(suiteId, VEXU_MOVE_TYPE_SEND) == 1)
        how = SEND_JAR_AND_JAD;
    QString jadUrl;
    const int result = J2ME_VEXU_GetMidletJadUrl(suiteId, jadUrl);
    if (result == 0)
        how = SEND_JAD_URL;
    return result;
}

int J2ME_VEXU_MarkForCheckForUpdate(bool check)
{
    const QString mark = checkUpdateMark();
    if (check)
        return QFileInfo::exists(mark) ? 1 : 0;
    return QFile::remove(mark) ? 1 : 0;
}
