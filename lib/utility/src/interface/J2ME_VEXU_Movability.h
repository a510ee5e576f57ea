#ifndef J2ME_VEXU_MOVABILITY_H
#define J2ME_VEXU_MOVABILITY_H

#include "J2ME_VEXU_Export.h"

// What the application manager asks before it offers to move a suite to
// another storage device or to send it to another phone, and the mark by
// which another program asks for a check for update.

// The kind of transfer asked about; the answer does not depend on it.
enum VEXU_MOVE_TYPE_T {
    VEXU_MOVE_TYPE_MOVE = 1,  // to another storage device
    VEXU_MOVE_TYPE_SEND = 2,  // to another phone
};

// 1 when the suite may be moved or sent: it is installed (its index line
// and registry read) and was not preloaded; 0 otherwise.
VEXU_EXPORT int J2ME_VEXU_CheckMovable(int suiteId, VEXU_MOVE_TYPE_T type);
// The same answer in `movable`; always 0.
VEXU_EXPORT int J2ME_VEXU_CheckMovable(int suiteId, bool& movable);

// How the suite can be sent: 2 as its JAR and JAD, 1 as the JAD URL it came
// from, 0 not at all.
VEXU_EXPORT int J2ME_VEXU_CheckSendAvailable(int suiteId);
// The same question with the JAD URL winning: `how` becomes 2 for a movable
// suite, then 1 when it has a JAD URL, and keeps the caller's value when
// neither holds. The result of the JAD URL lookup (0, or -4 without one).
VEXU_EXPORT int J2ME_VEXU_CheckSendAvailable(int suiteId, int& how);

// check true: 1 when a check for update was asked for, else 0. check false:
// clears the request; 1 when there was one and it is gone, else 0. Never
// makes the request itself.
VEXU_EXPORT int J2ME_VEXU_MarkForCheckForUpdate(bool check);

// The file whose existence asks for a check for update.
#define VEXU_CHECK_UPDATE_MARK "/tmp/.javacheckupdate.dat"

#endif
