/*
 * Builds the texts of the update dialogs. Each lookup through ZMessageDlg::tr passes a text id
 * with its English wording, and names and versions are put in after translation, so a translation
 * has to keep the %1 markers.
 */
#include "preview/J2ME_VEXU_PreviewTexts.h"

#include "ZMessageDlg.h"

QString J2ME_VEXU_SameVersionQuestion(const QString& name)
{
    return ZMessageDlg::tr("FMT_RID_INSTRUCTIONALTXT_THE_CURRENTLY_INSTALLED_VERSION_OF_1_IS_THE_SAME_AS_THE_NEW_ONE",
                           "The currently installed version of %1 is the same as the new one.")
        .arg(name);
}

QString J2ME_VEXU_NewerVersionQuestion(const QString& name, const QString& installed, const QString& offered)
{
    // Every line is filled before the lines are joined. The three markers are all %1, and arg
    // replaces each occurrence of the lowest marker, so filling the joined text would put the
    // suite name in place of both versions.
    return ZMessageDlg::tr("FMT_RID_INSTRUCTIONALTXT_A_NEWER_VERSION_OF_1_IS_AVAILABLE",
                           "A newer version of %1 is available.")
               .arg(name)
        + QLatin1String("\n")
        + ZMessageDlg::tr("FMT_RID_INSTRUCTIONALTXT_CURRENT_VERSION_1", "Current version: %1").arg(installed)
        + QLatin1String("\n") + ZMessageDlg::tr("FMT_RID_INSTRUCTIONALTXT_NEW_VERSION_1", "New version: %1").arg(offered)
        + QLatin1String("\n")
        + ZMessageDlg::tr("TXT_RID_INSTRUCTIONALTXT_WOULD_YOU_LIKE_TO_UPDATE_TO_THE_NEWER_VERSION",
                          "Would you like to update to the newer version?");
}

QString J2ME_VEXU_UpdateHeader()
{
    return ZMessageDlg::tr("TXT_RID_HEADER_UPDATE_VERSION", "Update Version");
}

QString J2ME_VEXU_YesText()
{
    return ZMessageDlg::tr("TXT_RID_OPTION_YES", "Yes");
}

QString J2ME_VEXU_NoText()
{
    return ZMessageDlg::tr("TXT_RID_OPTION_NO", "No");
}

QString J2ME_VEXU_CancelText()
{
    return ZMessageDlg::tr("TXT_RID_SOFTKEY_CANCEL", "Cancel");
}
