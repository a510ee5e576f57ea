#ifndef J2ME_VEXU_ALLOW_DELETION_DIALOG_H
#define J2ME_VEXU_ALLOW_DELETION_DIALOG_H

#include "ZSingleSelectDlg.h"

// The allow-deletion picker of the settings screen: "Yes" (row 0) and "No"
// (row 1, the suite is protected). Made for one question.
class J2ME_VEXU_AllowDeletionDialog : public ZSingleSelectDlg {
    Q_OBJECT
public:
    J2ME_VEXU_AllowDeletionDialog(QWidget* parent, bool protect);

    bool eventFilter(QObject* watched, QEvent* event) override;

    bool chosenProtect;
    bool currentProtect;

public slots:
    void slotLSKClicked() override;
};

#endif
