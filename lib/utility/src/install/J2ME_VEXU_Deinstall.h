#ifndef J2ME_VEXU_DEINSTALL_H
#define J2ME_VEXU_DEINSTALL_H

#include "J2ME_VEXU_Export.h"

#include <QString>

#include <functional>

// Removing installed suites from the store. A removal only ever deletes the
// suite's own directory, <Java home of its device>/DownloadApps/MIDlet%05d or
// .../SystemApps/MIDlet%05d: when an index line of the ID names any other
// directory, nothing is removed and the call fails with -1. The index is
// rewritten through a new file renamed over it, and a device's maxsuiteid that
// is missing or empty is repaired with the highest ID still in the index, so
// that no later install is given the ID of an installed suite.

// Removes one installed suite: its index lines first, then `beforeTree` (the
// plug-in drops the main-menu entry there), then its directory, then its
// push entries; appends its Delete-Notify URL to the delete-notify list and
// queues a 912 delete report when its descriptor names a delete URL. Cut off
// at any point, the suite is either listed and whole or a directory that no
// index line names, which the recovery removes. With flag bit 0 clear the
// running suite is refused (message box, -5, nothing changed).
// 0; -4 ID in no device range; -1 no Java home or not its own directory;
// -2 the index cannot be read or rewritten (nothing changed), the directory
// cannot be removed, or the delete-notify line cannot be written.
int J2ME_VEXU_Deinstall(int suiteId, int flags, const std::function<void()>& beforeTree = nullptr);

// The removal of a moved suite's old copy: its index lines, then its
// directory, nothing else. The index's own lines are kept; the install's
// index backup is used only when the index is missing or empty. 0 (also when
// the directory was already gone: then nothing is done); -4 ID in no device
// range; -1 not its own directory, or the index cannot be read or written.
VEXU_EXPORT int J2ME_VEXU_Remove(int suiteId);

// Deletes the delete-notify list once another program has taken its lines.
// 0 (also when there is none), -2 when it cannot be deleted.
VEXU_EXPORT int J2ME_VEXU_RemoveDeleteNotifyList();

// Removes the MIDP system directory with everything in it. 0; -2 when it
// cannot be removed, or names no directory that may be removed (empty,
// relative, or the root).
VEXU_EXPORT int J2ME_VEXU_CleanMidpSys();

// <phone memory's Java home>/JAMInfo/deletenotifylist: one Delete-Notify URL
// and "\n" per removed suite that named one.
QString J2ME_VEXU_GetDeleteNotifyListPath();

#endif
