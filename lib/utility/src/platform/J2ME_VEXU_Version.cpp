/*
 * Orders two dotted version strings. Identical text returns at once; otherwise the first differing
 * number, from the left, decides.
 */
#include "platform/J2ME_VEXU_Version.h"

#include "platform/J2ME_VEXU_Log.h"

#include <QStringList>

int J2ME_VEXU_CompareVersion(const QString& oldVersion, const QString& newVersion)
{
    VEXU_LOG(VEXU_LOG_INFO, " in: old=%s, new=%s\n\n", qPrintable(oldVersion), qPrintable(newVersion));
    if (oldVersion == newVersion)
        return 0;
    // Empty parts are dropped, so "1..2" compares equal to "1.2".
    const QStringList oldParts = oldVersion.split('.', Qt::SkipEmptyParts);
    const QStringList newParts = newVersion.split('.', Qt::SkipEmptyParts);
    for (int i = 0; i < oldParts.size() && i < newParts.size(); ++i) {
        const int lo = oldParts.at(i).toInt();  // not a number: 0
        const int ln = newParts.at(i).toInt();
        VEXU_LOG(VEXU_LOG_INFO, " i=%d, lo=%d, ln=%d\n\n", i, lo, ln);
        if (lo > ln)
            return 1;
        if (lo < ln)
            return -1;
    }
    // All shared parts match here, so the longer version wins: "1.2.0" ranks above "1.2".
    if (oldParts.size() > newParts.size())
        return 1;
    if (oldParts.size() < newParts.size())
        return -1;
    return 0;
}
