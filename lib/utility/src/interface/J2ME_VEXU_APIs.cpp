/*
 * Plain-named entry points that create, destroy or briefly use a package manager object, split a
 * launch argument string, and answer a launch by URI without starting anything.
 */
#include "interface/J2ME_VEXU_APIs.h"

#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "plugin/J2ME_VEXU_PackageManager.h"

#include <QStringList>

namespace {
// The closing blank is part of the match, so "-launcher 5" is refused.
const QString kLaunchPrefix = QStringLiteral("-launch ");
}  // namespace

J2ME_VEXU_PackageManager* CreateJ2MEVEXUPackageManager()
{
    return new J2ME_VEXU_PackageManager;
}

void DestroyJ2MEVEXUPackageManager(AM_PackageManager* plugin)
{
    // The destructor is virtual: the whole plug-in goes, whichever base the
    // caller holds.
    delete plugin;
}

int J2ME_VEXU_PreloadJavaAll()
{
    J2ME_VEXU_PackageManager plugin;
    return plugin.preloadJavaAll();
}

int J2ME_VEXU_ParseArgs(const QString& args, int& suiteId, QString& newArgs)
{
    if (args.isNull() || !args.startsWith(kLaunchPrefix)) {
        VEXU_LOG(VEXU_LOG_DBG, "Parse args failed!\n");
        return J2ME_VEXU_ERR_FAILED;
    }
    // Only the blank separates: a tab belongs to the word it is in.
    const QStringList words = args.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The first word is "-launch" itself; "-launch " alone yields one word and fails before either
    // output is touched.
    if (words.size() < 2) {
        VEXU_LOG(VEXU_LOG_DBG, "Parse args failed!\n");
        return J2ME_VEXU_ERR_FAILED;
    }
    suiteId = words.at(1).toInt(nullptr, 10);
    // Runs of blanks shrink to one: "-launch 7 a   b" with an empty newArgs gives ID 7 and "a b",
    // the last blank being trimmed below.
    for (int i = 2; i < words.size(); ++i)
        newArgs += words.at(i) + QLatin1Char(' ');
    newArgs = newArgs.trimmed();
    return 0;
}

int J2ME_VEXU_LaunchJavaFromURI(const QString& uri)
{
    if (!uri.isEmpty())
        return 0;
    VEXU_LOG(VEXU_LOG_CRITICAL, "J2ME_VEXU_LaunchJavaFromURI: needn't launch a java app!\n");
    return J2ME_VEXU_ERR_FAILED;
}
