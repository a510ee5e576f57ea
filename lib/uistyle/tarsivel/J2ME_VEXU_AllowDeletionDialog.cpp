/*
 * Maps the protect flag onto two fixed rows and back: true ticks row 1, "No", and picking row 0,
 * "Yes", gives chosenProtect false.
 */
#include "J2ME_VEXU_AllowDeletionDialog.h"

J2ME_VEXU_AllowDeletionDialog::J2ME_VEXU_AllowDeletionDialog(QWidget* parent, bool protect)
    : J2ME_VEXU_PickerDialog(parent)
    , chosenProtect(protect)
    , currentProtect(protect)
{
    setTexts(tr("TXT_RID_HEADER_ALLOW_DELETION", "Allow Deletion"), QString());
    addItemsList({tr("TXT_RID_OPTION_YES", "Yes"), tr("TXT_RID_OPTION_NO", "No")});
    tickRow(currentProtect ? 1 : 0);
}

bool J2ME_VEXU_AllowDeletionDialog::pick(const ZListBoxItem& /*row*/, int index)
{
    chosenProtect = index != 0;
    return true;
}
