/*
 * Asks the platform for its profiles while the dialog is being made and offers their names as
 * rows. pick stores the row's shown text as the chosen profile, so the rows must carry the names
 * unchanged. If the count or the list cannot be had, the dialog keeps its texts but gets no rows,
 * and chosenProfile stays empty.
 */
#include "J2ME_VEXU_DataConnectionDialog.h"

#include "interface/J2ME_VEXU_Profiles.h"
#include "platform/J2ME_VEXU_Log.h"

#include "ZListBox.h"
#include "napi.h"

J2ME_VEXU_DataConnectionDialog::J2ME_VEXU_DataConnectionDialog(QWidget* parent, const QString& suiteName,
                                                               const QString& current)
    : J2ME_VEXU_PickerDialog(parent)
    , currentProfile(current)
{
    setTexts(tr("TXT_RID_HEADER_DATA_CONNECTION", "Data Connection"),
             tr("FMT_RID_INSTRUCTIONALTXT_SELECT_A_DATA_CONNECTION_FOR_1", "Select a data connection for ") +
                 suiteName);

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
    // With no current profile nothing is ticked.
    if (!currentProfile.isEmpty())
        tickRow(static_cast<int>(names.indexOf(currentProfile)));
}

bool J2ME_VEXU_DataConnectionDialog::pick(const ZListBoxItem& row, int /*index*/)
{
    chosenProfile = row.shownText();
    return true;
}
