#ifndef ZMESSAGEDLG_H
#define ZMESSAGEDLG_H

#include "ZPopup.h"

// A message with a header, a text and two soft keys. The type chooses the
// default soft keys: a question (Yes/No), a confirmation (OK/Cancel), an
// error or an information (OK alone).
class ZMessageDlg : public ZPopup {
    Q_OBJECT
public:
    enum MessageDlgType {
        TypeQuestion = 0,
        TypeConfirm = 1,
        TypeError = 2,
        TypeInformation = 3,
    };

    // `style` selects the phone's skin variant; the stand-in draws one.
    ZMessageDlg(const QString& header, const QString& text, MessageDlgType type, int style = 0,
                QWidget* parent = nullptr, const char* name = nullptr, bool modal = true,
                unsigned int flags = 0);

    QString header() const { return header_; }
    QString text() const { return text_; }
    MessageDlgType messageType() const { return type_; }

    ZDialogInfo dialogInfo() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString header_;
    QString text_;
    MessageDlgType type_;
};

#endif
