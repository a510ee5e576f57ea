#ifndef J2ME_VEXU_DATA_CONNECTION_DIALOG_H
#define J2ME_VEXU_DATA_CONNECTION_DIALOG_H

#include "J2ME_VEXU_PickerDialog.h"

#include <QString>

// The data-connection picker of the settings screen: one row per network
// profile of the platform, the current one ticked. Made for one question.
class J2ME_VEXU_DataConnectionDialog : public J2ME_VEXU_PickerDialog {
    Q_OBJECT
public:
    J2ME_VEXU_DataConnectionDialog(QWidget* parent, const QString& suiteName, const QString& currentProfile);

    QString chosenProfile;
    QString currentProfile;

protected:
    bool pick(const ZListBoxItem& row, int index) override;
};

#endif
