#ifndef J2ME_VEXU_INSTALL_ENTRY_H
#define J2ME_VEXU_INSTALL_ENTRY_H

#include "AM_Global.h"

#include <QList>
#include <QString>

// The install engine's two doors for the plug-in: one whole install, or one
// factory preload, each on the caller's thread with one install object made
// and deleted inside the call. Nothing is kept between calls.

// The over-the-air notify timeout when the platform gives none.
constexpr int VEXU_DEFAULT_OTA_NOTIFY_TIMEOUT = 5;
// Platform flag bit: hand the descriptor's Qel-MIDlet-Next-URL to the caller.
constexpr int VEXU_FLEX_BIT_NEXT_URL = 157;

// Installs or updates the suite of `jarPath` (and `jadPath`, empty for a JAR
// alone). `device` and `folder` go in as the caller's choice and come back as
// the ones the install used. `result` is the install result code: 900
// success; the over-the-air codes 900-913, 956, 965, 970-973 and 1901 as the
// engine gave them; 999 for everything else, also for a JAD path that does
// not end in ".jad" or names no file and a JAR that does not exist (the
// missing JAR is shown to the user when `noLocation`). `deleteReports` is
// emptied and filled with the pending delete reports on every call, four
// strings each (delete-notify URL, name, vendor, result code); `nextUrl` is
// the JAD's Qel-MIDlet-Next-URL when flag bit 157 is set.
void J2ME_VEXU_Install_New(const QString& jarPath, const QString& jadPath, const QString& jarUrl,
                           const QString& jadUrl, int& device, QString& folder, bool& isUpdate, int& suiteId,
                           int& oldSuiteId, int& size, QString& name, QString& directory, QString& icon,
                           int& sharedFlag, int& result, QString& installNotifyUrl, int& notifyTimeout,
                           QList<QString>& deleteReports, QString& nextUrl, bool noLocation);

// Preloads one factory suite on `device`: preload's result unchanged (0 done,
// 956 installed already); 907 for an empty JAR path (outputs untouched); -1
// when the install object cannot be made.
int J2ME_VEXU_Install_Preload(const QString& jarPath, const QString& jadPath, AM_Global::Device device,
                              int& suiteId, int& size, QString& name, QString& directory, QString& icon);

// The install result code of an engine result.
int J2ME_VEXU_InstallResultCode(int engineResult);

#endif
