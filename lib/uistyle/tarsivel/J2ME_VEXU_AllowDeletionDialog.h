#ifndef J2ME_VEXU_ALLOW_DELETION_DIALOG_H
#define J2ME_VEXU_ALLOW_DELETION_DIALOG_H

#include "J2ME_VEXU_PickerDialog.h"

// The allow-deletion picker of the settings screen: "Yes" (row 0) and "No"
// (row 1, the suite is protected). Made for one question.
class J2ME_VEXU_AllowDeletionDialog : public J2ME_VEXU_PickerDialog {
    Q_OBJECT
public:
    J2ME_VEXU_AllowDeletionDialog(QWidget* parent, bool protect);

    bool chosenProtect;
    bool currentProtect;

protected:
    bool pick(const ZListBoxItem& row, int index) override;
};

#endif
