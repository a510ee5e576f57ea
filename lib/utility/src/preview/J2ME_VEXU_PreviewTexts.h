#ifndef J2ME_VEXU_PREVIEW_TEXTS_H
#define J2ME_VEXU_PREVIEW_TEXTS_H

#include <QString>

// The update questions that both descriptor previews ask, in the message
// dialog's translation context. `name` is the decoded suite name.
QString J2ME_VEXU_SameVersionQuestion(const QString& name);
QString J2ME_VEXU_NewerVersionQuestion(const QString& name, const QString& installed, const QString& offered);
QString J2ME_VEXU_UpdateHeader();
QString J2ME_VEXU_YesText();
QString J2ME_VEXU_NoText();
QString J2ME_VEXU_CancelText();

#endif
