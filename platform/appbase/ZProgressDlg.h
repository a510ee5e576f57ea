#ifndef ZPROGRESSDLG_H
#define ZPROGRESSDLG_H

#include "ZPopup.h"

class QProgressBar;

// A progress meter with a cancel soft key. Cancelling does not close the
// dialog: the owner asks wasCancelled at its own checkpoints, also while the
// dialog is hidden, and reset clears it.
class ZProgressDlg : public ZPopup {
    Q_OBJECT
public:
    // `style` selects the meter's skin; the stand-in draws one.
    ZProgressDlg(const QString& title, const QString& text, int totalSteps, int style = -1,
                 QWidget* parent = nullptr, const char* name = nullptr, bool modal = true,
                 unsigned int flags = 0);

    // With auto-reset, reaching the total resets the dialog.
    void setAutoReset(bool on) { autoReset_ = on; }
    // Alignment of the meter's text (Qt::Alignment bits).
    void setMMAlign(int align);
    // Shows the percentage beside the meter.
    void setAutoPercentFlag(bool on);

    void setProgress(int progress);
    int progress() const { return progress_; }
    int totalSteps() const { return totalSteps_; }
    // Progress back to 0 and the cancel state cleared.
    void reset();

    bool wasCancelled() const;
    // The cancel key.
    void cancel();

    ZDialogInfo dialogInfo() const override;

signals:
    void cancelled();

private:
    void askResponder() const;

    QString text_;
    int totalSteps_;
    int progress_ = 0;
    bool autoReset_ = false;
    mutable bool cancelled_ = false;
    QProgressBar* bar_;
};

#endif
