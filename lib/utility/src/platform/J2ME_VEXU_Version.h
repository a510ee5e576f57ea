#ifndef J2ME_VEXU_VERSION_H
#define J2ME_VEXU_VERSION_H

#include <QString>

// Compares dotted versions part by part as numbers: 1 when the old one is
// greater, -1 when the new one is, 0 when they are equal.
int J2ME_VEXU_CompareVersion(const QString& oldVersion, const QString& newVersion);

#endif
