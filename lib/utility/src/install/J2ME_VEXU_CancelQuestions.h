#ifndef J2ME_VEXU_CANCEL_QUESTIONS_H
#define J2ME_VEXU_CANCEL_QUESTIONS_H

#include <QString>

class ZProgressDlg;

// The questions with which an install makes sure the user wants it given up.

// "Install Cancel" after a declined dialog of the install, naming the suite;
// 0 means "no, go back".
int J2ME_VEXU_AskCancelInstall(const QString& name);

// One checkpoint of the install's progress dialog: with `advance`, the
// progress shown at `value`; true when the user has cancelled since. False
// without a dialog.
bool J2ME_VEXU_ProgressCancelled(ZProgressDlg* dialog, bool advance, int value);

// The user's cancel confirmed with `header` and `text` (1), or taken back
// (0: the progress dialog shown again from the start).
int J2ME_VEXU_ConfirmProgressCancel(ZProgressDlg* dialog, const QString& header, const QString& text);

#endif
