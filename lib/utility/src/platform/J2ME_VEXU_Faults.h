#ifndef J2ME_VEXU_FAULTS_H
#define J2ME_VEXU_FAULTS_H

#include <QString>

#include <functional>

// The install engine's fault seam. Each operation of an install that changes
// the phone asks it first; a hook that a test sets can make that one
// operation fail exactly as it fails for real (a shell tool exiting non-zero,
// a file copy, a file that cannot be opened for writing, a record writer, the
// permission store). Without a hook nothing is ever failed. Cancels need no
// seam: the scripted user cancels the progress dialog at any checkpoint.
enum J2ME_VEXU_FAULT_T {
    VEXU_FAULT_SHELL,       // J2ME_VEXU_StatusSystem; `what` is the command
    VEXU_FAULT_COPY,        // J2ME_VEXU_CopyFile; `what` is the destination
    VEXU_FAULT_OPEN,        // J2ME_VEXU_ReplaceFile; `what` is the target
    VEXU_FAULT_RECORD,      // one per-suite record writer; `what` is its file
    VEXU_FAULT_PERMISSION,  // the stored push permission; `what` is the suite ID
};

// true: the operation fails. Called on the install's thread.
using J2ME_VEXU_FaultHook = std::function<bool(J2ME_VEXU_FAULT_T kind, const QString& what)>;

// Sets the hook (an empty one removes it).
void J2ME_VEXU_SetFaultHook(J2ME_VEXU_FaultHook hook);

// Whether the operation about to run is to fail.
bool J2ME_VEXU_FaultAt(J2ME_VEXU_FAULT_T kind, const QString& what);

// The step seam: every helper that changes a file or a directory of the phone
// (a file replaced, copied, created, renamed or removed, a directory made, a
// tool spawned, a main-menu write) reports the step just before it runs, so
// that a test can count the steps of an operation and end the process at any
// one of them. `action` names the kind of step, `what` its file or command.
// Without a hook a step costs one test of a function object.
using J2ME_VEXU_StepHook = std::function<void(const char* action, const QString& what)>;

void J2ME_VEXU_SetStepHook(J2ME_VEXU_StepHook hook);
void J2ME_VEXU_Step(const char* action, const QString& what);

// The sync seam: J2ME_VEXU_SyncAll asks it before each sync of the whole
// storage; a hook that returns false skips that sync. A test that ends
// processes (not the power) may count the syncs and skip them. Without a
// hook every sync runs.
using J2ME_VEXU_SyncHook = std::function<bool()>;
void J2ME_VEXU_SetSyncHook(J2ME_VEXU_SyncHook hook);
bool J2ME_VEXU_SyncWanted();

#endif
