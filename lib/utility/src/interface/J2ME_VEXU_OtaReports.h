#ifndef J2ME_VEXU_OTA_REPORTS_H
#define J2ME_VEXU_OTA_REPORTS_H

#include "J2ME_VEXU_Export.h"

#include <QString>

// The downloading program's side of the queued over-the-air status reports:
// it posts a report and tells the library how the post went. Reports are
// matched by type, sponsor, suite name and vendor only.

// A posted install (delete) report is removed from the queue: 0, or -1 when
// no such report is queued or the queue fails. Not posted: 0, the report
// stays queued for a later post.
VEXU_EXPORT int J2ME_VEXU_Notify_PostResult_Install(bool posted, const QString& jadPath, const QString& jadUrl,
                                                    const QString& jarUrl, int const& jarSize,
                                                    const QString& name, const QString& vendor,
                                                    const QString& notifyUrl);
VEXU_EXPORT int J2ME_VEXU_Notify_PostResult_Delete(bool posted, const QString& jadPath, const QString& jadUrl,
                                                   const QString& jarUrl, int const& jarSize,
                                                   const QString& name, const QString& vendor,
                                                   const QString& notifyUrl);

extern "C" {
// The same by name and vendor alone.
VEXU_EXPORT int J2ME_VEXU_Notify_PostResult_Install(bool posted, const QString& name, const QString& vendor);
VEXU_EXPORT int J2ME_VEXU_Notify_PostResult_Delete(bool posted, const QString& name, const QString& vendor);

// One post attempt of the suite's install report is over: one attempt fewer,
// the report removed when none is left. -1 for an empty name or vendor, else
// 0 (also when no report is queued).
VEXU_EXPORT int J2ME_VEXU_Notify_Install_Post_Done(const QString& name, const QString& vendor);

// The "Download Successful" notice, the suite name also on the outer
// display. 1 when the user confirmed it, else 0.
VEXU_EXPORT int J2ME_VEXU_Show_DownloadSuccess(const QString& suiteName);
}

#endif
