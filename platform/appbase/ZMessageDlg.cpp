/*
 * Fills a ZPopup with one wrapped message and picks the soft-key labels from the message type.
 * Closing and results are left to the base class, so the left key gives 1 and the right key 0
 * whatever the labels say. The header, text and type are also kept as members for dialogInfo.
 */
#include "ZMessageDlg.h"

#include "RES_TEXT_Reader.h"
#include "ZSoftKey.h"

#include <QLabel>
#include <QVBoxLayout>

ZMessageDlg::ZMessageDlg(const QString& header, const QString& text, MessageDlgType type, int style,
                         QWidget* parent, const char* name, bool modal, unsigned int flags)
    : ZPopup(0, parent, name, modal, flags)
    , header_(header)
    , text_(text)
    , type_(type)
{
    (void)style;
    setTitle(header);
    auto* body = new QLabel(text, this);
    body->setObjectName("messageText");
    body->setWordWrap(true);
    // Plain text makes any markup in the message appear literally instead of being rendered.
    body->setTextFormat(Qt::PlainText);
    contentLayout()->addWidget(body);

    switch (type) {
    case TypeQuestion:
        setSoftkeyText(RES_TEXT_Reader::tr("TXT_RID_SOFTKEY_YES", "Yes"),
                       RES_TEXT_Reader::tr("TXT_RID_SOFTKEY_NO", "No"));
        break;
    case TypeConfirm:
        setSoftkeyText(RES_TEXT_Reader::tr("TXT_RID_SOFTKEY_OK", "OK"),
                       RES_TEXT_Reader::tr("TXT_RID_SOFTKEY_CANCEL", "Cancel"));
        break;
    // Errors and information share this branch; the right key's text is empty.
    default:
        setSoftkeyText(RES_TEXT_Reader::tr("TXT_RID_SOFTKEY_OK", "OK"), QString());
        break;
    }
}

ZDialogInfo ZMessageDlg::dialogInfo() const
{
    ZDialogInfo info = ZPopup::dialogInfo();
    info.type = type_;
    info.header = header_;
    info.text = text_;
    return info;
}

void ZMessageDlg::keyPressEvent(QKeyEvent* event)
{
    ZPopup::keyPressEvent(event);
}
