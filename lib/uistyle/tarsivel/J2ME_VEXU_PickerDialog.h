#ifndef J2ME_VEXU_PICKER_DIALOG_H
#define J2ME_VEXU_PICKER_DIALOG_H

#include "ZSingleSelectDlg.h"

class ZListBoxItem;

// What the pickers of the settings screens share: a single-select popup with
// Select and Cancel soft keys, the C key cancelling like Cancel, and the
// centre key picking like Select (once: a held key repeats nothing). Select
// picks the row under the cursor; a disabled row, or none, picks nothing and
// leaves the picker open. Made for one question.
class J2ME_VEXU_PickerDialog : public ZSingleSelectDlg {
    Q_OBJECT
public:
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void slotLSKClicked() override;

protected:
    explicit J2ME_VEXU_PickerDialog(QWidget* parent);

    // The title, the instruction and the soft keys. Called from the derived
    // constructor, so that the soft keys' texts are looked up in the
    // derived picker's own translation context.
    void setTexts(const QString& title, const QString& instruction);
    // Ticks the row of the current choice and puts the cursor on it; an index
    // outside the rows ticks none and leaves the cursor on none.
    void tickRow(int index);

    // The user picked the enabled row `index`; true closes the picker as
    // accepted, false keeps it open.
    virtual bool pick(const ZListBoxItem& row, int index) = 0;
    // Select found no row under the cursor (`row` null) or a disabled one.
    virtual void pickedNothing(const ZListBoxItem* row);
};

#endif
