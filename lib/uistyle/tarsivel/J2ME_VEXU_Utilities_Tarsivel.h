#ifndef J2ME_VEXU_UTILITIES_TARSIVEL_H
#define J2ME_VEXU_UTILITIES_TARSIVEL_H

#include "J2ME_VEXU_Export.h"
#include "platform/J2ME_VEXU_Results.h"

#include "ZMessageDlg.h"

#include <QString>

// The install flow's notices and questions. Each makes its dialog for one
// question, runs it modally and deletes it before returning.

// The notice of an install result code, or nothing for a code without one.
// `name` (the suite) is accepted for the callers and not shown.
VEXU_EXPORT void J2ME_VEXU_Error_Message(int code, const QString& name);

// A message (type 2) with header and text; nothing for an empty text.
void J2ME_VEXU_MessageBox(const QString& header, const QString& text);

// A notice showing the text; nothing for an empty text. The title is not shown.
VEXU_EXPORT void J2ME_VEXU_NoticeBox(const QString& title, const QString& text);

// A two-choice question; 1 when the user took the left soft key.
int J2ME_VEXU_GeneralChooseDialog(const QString& header, const QString& text, const QString& leftText,
                                  const QString& rightText);

// The install or update question with the Java icon. Note: text first, then
// header. Always returns 0; `accepted` tells the answer.
int J2ME_VEXU_InstallConfirmDialog(const QString& text, const QString& header, const QString& leftText,
                                   const QString& rightText, bool& accepted);

// A choice box whose end key behaves as `endKeyMode` says (see
// J2ME_VEXU_DoubleScreenDlg); `endKeyFlag` becomes 1 when the end key was
// pressed. 1 when the user took the left soft key.
int J2ME_VEXU_DoubleScreenChooseDialog(ZMessageDlg::MessageDlgType type, const QString& header,
                                       const QString& text, const QString& leftText,
                                       const QString& rightText, int& endKeyFlag, int endKeyMode);

#endif
