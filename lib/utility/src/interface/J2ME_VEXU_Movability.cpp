// What the application manager asks before it offers to move a suite to
// another storage device or to send it to another phone, and the mark by
// which another program asks for a check for update.
#include "interface/J2ME_VEXU_APIs.h"

#include "platform/J2ME_VEXU_Log.h"
#include "preview/J2ME_VEXU_IbpJar.h"

#include "VexuPlatform.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace {

// Secure-file identifiers of preloaded suites begin so; they stay where the
// firmware put them.
const char* const PRELOADED_TREE = "SystemApps/";

// Another program makes it; only its existence counts.
const char* const CHECK_UPDATE_MARK = "/tmp/.javacheckupdate.dat";

constexpr int SEND_JAR_AND_JAD = 2;
constexpr int SEND_JAD_URL = 1;
constexpr int SEND_NOTHING = 0;

QString checkUpdateMark()
{
    return VexuPlatform::path(QLatin1String(CHECK_UPDATE_MARK));
}

}  // namespace

// 1 for a suite whose index line and registry can be read and that was not
// preloaded, else 0; the kind of transfer does not change the answer.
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

// 2 send the JAR and JAD, 1 send the JAD URL, 0 not at all.
int J2ME_VEXU_CheckSendAvailable(int suiteId)
{
    if (J2ME_VEXU_CheckMovable(suiteId, VEXU_MOVE_TYPE_SEND) == 1)
        return SEND_JAR_AND_JAD;
    QString jadUrl;
    return J2ME_VEXU_GetMidletJadUrl(suiteId, jadUrl) == 0 ? SEND_JAD_URL : SEND_NOTHING;
}

// Here the JAD URL wins: `how` becomes 2 for a movable suite, then 1 when it
// has a JAD URL, and keeps the caller's value when neither holds. The result
// is the JAD URL lookup's (0, or -4 without one).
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

// check: 1 when the mark is there. Otherwise clear it: 1 when it was there
// and is gone. The mark is never made here.
int J2ME_VEXU_MarkForCheckForUpdate(bool check)
{
    const QString mark = checkUpdateMark();
    if (check)
        return QFileInfo::exists(mark) ? 1 : 0;
    return QFile::remove(mark) ? 1 : 0;
}

// The IBP JAR that another program sends: of an installed suite, or of a JAR
// and JAD pair (the int form's 1 is the over-the-air mark; it keeps the
// temporary directory to itself).
int J2ME_VEXU_ToIBPJar(int suiteId, QString& ibpJarPath)
{
    return J2ME_VEXU_SuiteToIBPJar(suiteId, ibpJarPath);
}

int J2ME_VEXU_ToIBPJar(const QString& jarPath, const QString& jadPath, QString& ibpJarPath, QString& tempDir,
                       bool savedOta)
{
    return J2ME_JAM_ToIBPJar(jarPath, jadPath, ibpJarPath, tempDir, savedOta);
}

int J2ME_VEXU_ToIBPJar(const QString& jarPath, const QString& jadPath, QString& ibpJarPath, int savedOta)
{
    QString tempDir;
    return J2ME_JAM_ToIBPJar(jarPath, jadPath, ibpJarPath, tempDir, savedOta == 1);
}
