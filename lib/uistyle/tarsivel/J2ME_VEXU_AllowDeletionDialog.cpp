#include "J2ME_VEXU_AllowDeletionDialog.h"

#include "ZKeyDef.h"
#include "ZListBox.h"

#include <QKeyEvent>

J2ME_VEXU_AllowDeletionDialog::J2ME_VEXU_AllowDeletionDialog(QWidget* parent, bool protect)
    : ZSingleSelectDlg(QString(), parent)
    , chosenProtect(protect)
    , currentProtect(protect)
{
    setTitle(tr("TXT_RID_HEADER_ALLOW_DELETION", "Allow Deletion"));
    setInstructText(QString());
    setSoftkeyText(tr("TXT_RID_SOFTKEY_SELECT", "Select"), tr("TXT_RID_SOFTKEY_CANCEL", "Cancel"));
    connect(this, &ZPopup::signalClearKeyPressed, this, &ZPopup::slotRSKClicked);
    addItemsList({tr("TXT_RID_OPTION_YES", "Yes"), tr("TXT_RID_OPTION_NO", "No")});
    setCheckedItem(currentProtect ? 1 : 0);
    setCursorRow(getCheckedIndex());
}

void J2ME_VEXU_AllowDeletionDialog::slotLSKClicked()
{
    ZListBox* list = getListBox();
    ZListBoxItem* row = list->currentListItem();
    if (!row || !row->isEnabled())
        return;
    chosenProtect = list->index(row) != 0;
    ZSingleSelectDlg::slotLSKClicked();
}

bool J2ME_VEXU_AllowDeletionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat())
            return true;
        if (key->key() == Z_KEY_RETURN) {
            slotLSKClicked();
            return true;
        }
    }
    return ZSingleSelectDlg::eventFilter(watched, event);
}
