/*
 * Asks whether an install should really be given up and polls its progress dialog for a cancel,
 * with a confirmed cancel reported as 1.
 */
#include "install/J2ME_VEXU_CancelQuestions.h"

#include "J2ME_VEXU_Utilities_Tarsivel.h"

#include "RES_TEXT_Reader.h"
#include "ZProgressDlg.h"

#include <QCoreApplication>

namespace {

QString yes()
{
    return RES_TEXT_Reader::tr("TXT_RID_SOFTKEY_YES", "Yes");
}

QString no()
{
    return RES_TEXT_Reader::tr("TXT_RID_SOFTKEY_NO", "No");
}

}  // namespace

int J2ME_VEXU_AskCancelInstall(const QString& name)
{
    return J2ME_VEXU_GeneralChooseDialog(
        RES_TEXT_Reader::tr("TXT_RID_HEADER_INSTALL_CANCEL", "Install Cancel"),
        RES_TEXT_Reader::tr("FMT_RID_INSTRUCTIONALTXT_CANCELING_INSTALLATION_WILL_DELETE_ALL_INSTALLATION_FILES_FOR_1_CONTINUE",
                            "Canceling this installation will delete all installation files for: %1. Are you sure "
                            "you want to continue?")
            .arg(name),
        yes(), no());
}

bool J2ME_VEXU_ProgressCancelled(ZProgressDlg* dialog, bool advance, int value)
{
    if (dialog == nullptr)
        return false;
    if (advance) {
        dialog->setMMAlign(4);
        dialog->setAutoPercentFlag(true);
        dialog->setProgress(value);
        // Lets waiting key and paint events through, so that a cancel pressed during the install's
        // work can reach the dialog before wasCancelled() is read.
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::processEvents();
    }
    return dialog->wasCancelled();
}

int J2ME_VEXU_ConfirmProgressCancel(ZProgressDlg* dialog, const QString& header, const QString& text)
{
    // Only 1 gives the install up; a question that could not be shown answers 0 and the install
    // goes on. In that case `dialog` must not be null, as it is used below.
    if (J2ME_VEXU_GeneralChooseDialog(header, text, yes(), no()) == 1)
        return 1;
    dialog->setMMAlign(4);
    dialog->setAutoPercentFlag(true);
    dialog->reset();
    dialog->show();
    return 0;
}
