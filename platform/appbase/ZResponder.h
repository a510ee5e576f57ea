#ifndef ZRESPONDER_H
#define ZRESPONDER_H

#include <QString>
#include <QList>
#include <QStringList>

class ZPopup;
class ZProgressDlg;

// What a modal dialog shows at the moment it is run.
struct ZDialogInfo {
    QString className;    // the meta-object's class name ("ZMessageDlg", ...)
    int type = -1;        // message-dialog or notice type; -1 for a plain popup
    QString header;       // title line
    QString text;         // main text
    QString subText;      // second string of a notice; null elsewhere
    QString instruction;  // instruction text (setInstructText)
    QString leftKey;      // soft-key texts as shown
    QString rightKey;
    bool rightKeyIsBack = false;  // right key set to go back (prevClickedSlot)
    bool hasTitleIcon = false;
    QStringList rows;     // rows of a list dialog, as shown
    int checkedRow = -1;  // the ticked row of a single-choice dialog, -1 none
    QList<int> checkedRows;   // the ticked rows of a multi-selection dialog
    QList<int> disabledRows;  // rows that cannot be ticked
};

// A process-wide stand-in for the person holding the phone. While one is
// installed (ZPopup::setResponder), ZPopup::exec runs no event loop: it hands
// the dialog to the responder, which closes it (ZPopup::done, or keys through
// ZPopup::deliverKey). A dialog the responder leaves open ends rejected, so
// nothing ever waits for a person who is not there.
class ZResponder {
public:
    virtual ~ZResponder() = default;

    virtual void respond(ZPopup& popup, const ZDialogInfo& info) = 0;

    // Asked whenever a progress dialog's progress changes and whenever
    // wasCancelled is asked (also while the dialog is hidden); true presses its
    // cancel key.
    virtual bool cancelProgress(const ZProgressDlg& dialog, int progress)
    {
        (void)dialog;
        (void)progress;
        return false;
    }
};

#endif
