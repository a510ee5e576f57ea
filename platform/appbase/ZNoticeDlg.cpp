/*
 * Fills a ZPopup with a main text and a second text under it, and labels the left soft key OK
 * unless told not to. The texts are fixed at construction: the labels show them and the members
 * report them through dialogInfo.
 */
#include "ZNoticeDlg.h"

#include "RES_TEXT_Reader.h"

#include <QLabel>
#include <QVBoxLayout>

ZNoticeDlg::ZNoticeDlg(Type type, const QString& text, const QString& subText, QWidget* parent,
                       const char* name, bool modal, unsigned int flags, bool softKeys)
    : ZPopup(0, parent, name, modal, flags)
    , type_(type)
    , text_(text)
    , subText_(subText)
{
    auto* main = new QLabel(text, this);
    main->setObjectName("noticeText");
    main->setWordWrap(true);
    main->setTextFormat(Qt::PlainText);
    // An empty text hides its label, so the layout reserves no room for it.
    main->setVisible(!text.isEmpty());
    auto* sub = new QLabel(subText, this);
    sub->setObjectName("noticeSubText");
    sub->setWordWrap(true);
    sub->setTextFormat(Qt::PlainText);
    sub->setVisible(!subText.isEmpty());
    contentLayout()->addWidget(main);
    contentLayout()->addWidget(sub);
    if (softKeys)
        setSoftkeyText(RES_TEXT_Reader::tr("TXT_RID_SOFTKEY_OK", "OK"), QString());
}

ZDialogInfo ZNoticeDlg::dialogInfo() const
{
    // The base fills in title, keys and icon state; only the notice's own fields are set here.
    ZDialogInfo info = ZPopup::dialogInfo();
    info.type = type_;
    info.text = text_;
    info.subText = subText_;
    return info;
}
