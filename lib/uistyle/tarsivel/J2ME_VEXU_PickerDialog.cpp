/*
 * Turns the Select key, the centre key and the clear key into one pick-or-cancel flow for derived
 * pickers, which supply the rows and decide in pick() whether the popup closes.
 */
#include "J2ME_VEXU_PickerDialog.h"

#include "ZKeyDef.h"
#include "ZListBox.h"

#include <QCoreApplication>
#include <QKeyEvent>

J2ME_VEXU_PickerDialog::J2ME_VEXU_PickerDialog(QWidget* parent)
    : ZSingleSelectDlg(QString(), parent)
{
    connect(this, &ZPopup::signalClearKeyPressed, this, &ZPopup::slotRSKClicked);
}

void J2ME_VEXU_PickerDialog::setTexts(const QString& title, const QString& instruction)
{
    // metaObject() is virtual and already names the derived class while that class's constructor
    // body runs; from this base constructor it would not.
    const char* context = metaObject()->className();
    setTitle(title);
    setInstructText(instruction);
    setSoftkeyText(QCoreApplication::translate(context, "TXT_RID_SOFTKEY_SELECT", "Select"),
                   QCoreApplication::translate(context, "TXT_RID_SOFTKEY_CANCEL", "Cancel"));
}

void J2ME_VEXU_PickerDialog::tickRow(int index)
{
    setCheckedItem(index);
    // Reads the index back instead of reusing the argument, so the cursor follows what was really
    // ticked.
    setCursorRow(getCheckedIndex());
}

void J2ME_VEXU_PickerDialog::slotLSKClicked()
{
    ZListBox* list = getListBox();
    const ZListBoxItem* row = list->currentListItem();
    if (!row || !row->isEnabled()) {
        pickedNothing(row);
        return;
    }
    if (pick(*row, list->index(row)))
        ZSingleSelectDlg::slotLSKClicked();
}

void J2ME_VEXU_PickerDialog::pickedNothing(const ZListBoxItem* /*row*/)
{
}

bool J2ME_VEXU_PickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // This comes before the key test, so repeats of every key are swallowed, not just those of
        // the centre key.
        if (key->isAutoRepeat())
            return true;
        if (key->key() == Z_KEY_RETURN) {
            slotLSKClicked();
            return true;
        }
    }
    return ZSingleSelectDlg::eventFilter(watched, event);
}
