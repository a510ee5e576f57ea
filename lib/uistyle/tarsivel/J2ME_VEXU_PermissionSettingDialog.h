#ifndef J2ME_VEXU_PERMISSION_SETTING_DIALOG_H
#define J2ME_VEXU_PERMISSION_SETTING_DIALOG_H

#include "J2ME_VEXU_PickerDialog.h"

class J2ME_VEXU_PermissionDialog;

// The mode picker of one function group: Always Ask, Ask Once Per
// Application, Never Ask, No Access, each enabled as the group's allowed mask
// says; the current mode is ticked. Made for one question.
class J2ME_VEXU_PermissionSettingDialog : public J2ME_VEXU_PickerDialog {
    Q_OBJECT
public:
    enum { RowAlwaysAsk = 0, RowAskOnce = 1, RowNeverAsk = 2, RowNoAccess = 3 };

    J2ME_VEXU_PermissionSettingDialog(J2ME_VEXU_PermissionDialog* screen, int group);

    // The picker row of a level; 0 for a level outside the table.
    static int permToIndex(char level);
    // The level a row writes for a group with that allowed mask.
    static char levelOfRow(int row, char allowedMask);

    J2ME_VEXU_PermissionDialog* screen;
    int group;
    int currentRow;

protected:
    bool pick(const ZListBoxItem& row, int index) override;
    void pickedNothing(const ZListBoxItem* row) override;

private:
    // True when the user may go on (no question, or the question accepted).
    bool askHigherRisk();
    // 0: no conflict; 1: a conflict the user dismissed with a non-zero
    // result; 2: a conflict dismissed with 0.
    int checkNeverAskConflict();
    void showAccessNotice(int row);
};

#endif
