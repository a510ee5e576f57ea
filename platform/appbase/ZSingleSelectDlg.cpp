#include "ZSingleSelectDlg.h"

#include "ZKeyDef.h"
#include "ZListBox.h"

#include <QKeyEvent>

ZSingleSelectDlg::ZSingleSelectDlg(const QString& title, QWidget* parent, const char* name, bool modal,
                                   unsigned int flags)
    : ZPopup(0, parent, name, modal, flags)
    , list_(new ZListBox(QStringLiteral("%M"), this))
{
    setTitle(title);
    list_->setObjectName("singleSelectList");
    // The keypad talks to the dialog, which moves the list's cursor itself.
    list_->setFocusPolicy(Qt::NoFocus);
    insertChild(list_);
    installEventFilter(this);
    list_->installEventFilter(this);
}

ZSingleSelectDlg::~ZSingleSelectDlg() = default;

ZListBox* ZSingleSelectDlg::getListBox() const
{
    return list_;
}

void ZSingleSelectDlg::addItemsList(const QStringList& texts)
{
    for (const QString& text : texts)
        list_->insertItem(new ZListBoxItem(list_, text));
}

ZListBoxItem* ZSingleSelectDlg::getCheckedItem() const
{
    return checked_ >= 0 ? list_->itemAt(checked_) : nullptr;
}

void ZSingleSelectDlg::setCheckedItem(int index)
{
    if (index >= list_->count())
        index = -1;
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setCheckState(i == index ? Qt::Checked : Qt::Unchecked);
    checked_ = index < 0 ? -1 : index;
    if (checked_ >= 0)
        list_->setCurrentRow(checked_);
}

bool ZSingleSelectDlg::eventFilter(QObject* watched, QEvent* event)
{
    return ZPopup::eventFilter(watched, event);
}

void ZSingleSelectDlg::keyPressEvent(QKeyEvent* event)
{
    const int rows = list_->count();
    int cursor = list_->currentRow();
    switch (event->key()) {
    case Z_KEY_UP:
        if (rows > 0)
            list_->setCurrentRow(cursor <= 0 ? 0 : cursor - 1);
        break;
    case Z_KEY_DOWN:
        if (rows > 0)
            list_->setCurrentRow(cursor < 0 ? 0 : qMin(cursor + 1, rows - 1));
        break;
    default:
        ZPopup::keyPressEvent(event);
        return;
    }
    event->accept();
}

ZDialogInfo ZSingleSelectDlg::dialogInfo() const
{
    ZDialogInfo info = ZPopup::dialogInfo();
    for (int i = 0; i < list_->count(); ++i)
        info.rows.append(list_->itemAt(i)->shownText());
    info.checkedRow = checked_;
    return info;
}
