#include "J2ME_VEXU_DataConnectionDialog.h"

#include "interface/J2ME_VEXU_Profiles.h"
#include "platform/J2ME_VEXU_Log.h"

#include "ZKeyDef.h"
#include "ZListBox.h"
#include "napi.h"

#include <QKeyEvent>

J2ME_VEXU_DataConnectionDialog::J2ME_VEXU_DataConnectionDialog(QWidget* parent, const QString& suiteName,
                                                               const QString& current)
    : ZSingleSelectDlg(QString(), parent)
    , currentProfile(current)
{
    setTitle(tr("TXT_RID_HEADER_DATA_CONNECTION", "Data Connection"));
    setInstructText(tr("FMT_RID_INSTRUCTIONALTXT_SELECT_A_DATA_CONNECTION_FOR_1", "Select a data connection for ") +
                    suiteName);
    setSoftkeyText(tr("TXT_RID_SOFTKEY_SELECT", "Select"), tr("TXT_RID_SOFTKEY_CANCEL", "Cancel"));
    connect(this, &ZPopup::signalClearKeyPressed, this, &ZPopup::slotRSKClicked);

    int count = 0;
    NAPI_ListAllProfile(nullptr, &count);
    VEXU_LOG(VEXU_LOG_DBG, "profile count=[%d]\n", count);
    if (count <= 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Connection profile count is 0!\n");
        return;
    }
    QStringList names;
    if (!J2ME_VEXU_ListPlatformProfiles(count, names)) {
        VEXU_LOG(VEXU_LOG_ERROR, "NAPI_ListAllProfile error!\n");
        return;
    }
    addItemsList(names);
    if (!currentProfile.isEmpty()) {
        setCheckedItem(names.indexOf(currentProfile));
        setCursorRow(getCheckedIndex());
    }
}

void J2ME_VEXU_DataConnectionDialog::slotLSKClicked()
{
    ZListBoxItem* row = getListBox()->currentListItem();
    if (!row || !row->isEnabled())
        return;
    chosenProfile = row->shownText();
    ZSingleSelectDlg::slotLSKClicked();
}

bool J2ME_VEXU_DataConnectionDialog::eventFilter(QObject* watched, QEvent* event)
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
