#ifndef J2ME_VEXU_VIEW_JAD_OTA_H
#define J2ME_VEXU_VIEW_JAD_OTA_H

#include "J2ME_VEXU_Export.h"

#include <QString>

extern "C" {
// The preview of a downloaded JAD before its JAR is fetched: checks it, hands
// out what the download and its reports need, compares it with an installed
// version, asks the user and checks the space. An install result code: 900
// go ahead. Every argument by address, none tested for null.
VEXU_EXPORT int J2ME_VEXU_ViewJad_OTA(const QString* jadPath, const QString* jadSourceUrl, QString* jarUrl,
                                      int* jarSize, bool* accepted, QString* installNotifyUrl,
                                      QString* deliveryNotifyUrl, int* notifyTimeout);
}

#endif
