/*
 * Drives a progress meter whose cancel key only sets a flag for the owner to poll. Each progress
 * update goes to the bar and then to askResponder, which lets an installed ZResponder cancel;
 * wasCancelled asks it again before returning the flag. The flag stays set until reset, which the
 * automatic reset at the total also calls.
 */
#include "ZProgressDlg.h"

#include "RES_TEXT_Reader.h"
#include "ZSoftKey.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

ZProgressDlg::ZProgressDlg(const QString& title, const QString& text, int totalSteps, int style,
                           QWidget* parent, const char* name, bool modal, unsigned int flags)
    : ZPopup(0, parent, name, modal, flags)
    , text_(text)
    , totalSteps_(totalSteps > 0 ? totalSteps : 1)
    , bar_(new QProgressBar(this))
{
    (void)style;
    setTitle(title);
    if (!text.isEmpty()) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        contentLayout()->addWidget(label);
    }
    // The total is at least 1, because a QProgressBar range of 0 to 0 shows a busy indicator
    // instead of a position.
    bar_->setRange(0, totalSteps_);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    contentLayout()->addWidget(bar_);
    setSoftkeyText(QString(), RES_TEXT_Reader::tr("TXT_RID_SOFTKEY_CANCEL", "Cancel"));
    // The cancel key marks the dialog; the owner decides at its checkpoints.
    disconnect(getSoftKey(), &ZSoftKey::rightClicked, this, nullptr);
    // Must follow the disconnect, which would otherwise drop this connection too.
    connect(getSoftKey(), &ZSoftKey::rightClicked, this, &ZProgressDlg::cancel);
}

void ZProgressDlg::setMMAlign(int align)
{
    bar_->setAlignment(Qt::Alignment(align));
}

void ZProgressDlg::setAutoPercentFlag(bool on)
{
    bar_->setTextVisible(on);
}

void ZProgressDlg::setProgress(int progress)
{
    // Stores the raw value while the bar gets a clamped one: with 10 steps, 12 is kept as 12 and
    // drawn as 10.
    progress_ = progress;
    bar_->setValue(qBound(0, progress, totalSteps_));
    // The user sees the new value before an auto-reset clears it.
    askResponder();
    if (autoReset_ && progress >= totalSteps_)
        reset();
}

void ZProgressDlg::reset()
{
    progress_ = 0;
    cancelled_ = false;
    bar_->setValue(0);
}

void ZProgressDlg::askResponder() const
{
    ZResponder* responder = ZPopup::responder();
    if (!cancelled_ && responder && responder->cancelProgress(*this, progress_))
        const_cast<ZProgressDlg*>(this)->cancel();
}

bool ZProgressDlg::wasCancelled() const
{
    askResponder();
    return cancelled_;
}

void ZProgressDlg::cancel()
{
    if (cancelled_)
        return;
    // Set before the signal, so a slot that calls wasCancelled sees true and does not ask the
    // responder again.
    cancelled_ = true;
    emit cancelled();
}

ZDialogInfo ZProgressDlg::dialogInfo() const
{
    ZDialogInfo info = ZPopup::dialogInfo();
    info.text = text_;
    return info;
}
