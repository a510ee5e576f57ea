#ifndef J2ME_VEXU_PROFILES_H
#define J2ME_VEXU_PROFILES_H

#include <QStringList>

// The first `count` of the platform's data-connection profile names in its
// order, appended to `names`, each UTF-8 up to its first zero byte within its
// 64-byte entry; false when the listing fails or no buffer can be had.
bool J2ME_VEXU_ListPlatformProfiles(int count, QStringList& names);

#endif
