#ifndef J2ME_VEXU_RECOVERY_H
#define J2ME_VEXU_RECOVERY_H

// Finishing or undoing what an install, update, removal or move left behind
// when its process was cut off (a crash of the application manager, a flat
// battery). Each operation is ordered so that at every instant its devices
// hold the old suite whole or the new one whole, plus leftovers that tell
// which operation stopped where:
//
//   <MIDP home>/JAMInfo/.installingid  "%05d"       a new install of that ID
//   <MIDP home>/JAMInfo/.updatingid    "%05d,%05d"  an update, old ID, new ID
//   <MIDP home>/JAMInfo/.movingid      "%05d,%05d"  a move, old ID, new ID
//                                      (no line end; each written before the
//                                      operation changes a suite, removed once
//                                      it is done)
//   <suite home>_bak                   an update's old suite, moved aside
//   JAMInfo/index_bak, maxsuiteid_bak  an install's backups: while an update's
//                                      old suite is moved aside, present until
//                                      the new index line is written
//   a MIDlet%05d directory that no index line names, with an ID the device
//   gave out: the tree of a removal cut off after its line went
//
// The recovery, in this order: an interrupted move is finished when the
// target index lists the copy, else its copy goes; an interrupted update goes
// back to the old suite with its data while the index backup is there, else
// it is completed; an interrupted new install is removed with its entry; the
// install's leftover backups and the trees no line names are removed; last,
// every Java main-menu entry of a mounted device whose ID no index lists goes.
// One log line per repair.

// Runs the recovery under the application manager's busy flag: takes it when
// `flagHeld` is false, and does nothing when it cannot be taken (another
// operation is running). The number of repairs made.
int J2ME_VEXU_Recover(bool flagHeld);

// The move's marker: 0, or -2 when it cannot be written. Removing it is
// 0 also when it is not there.
int J2ME_VEXU_WriteMoveMarker(int oldId, int newId);
int J2ME_VEXU_RemoveMoveMarker();

#endif
