/*
 * Keeps two separate row indexes for a list popup: the cursor, which Up and Down move, and the
 * tick, which the select keys copy from the cursor through setCheckedItem. Ticking does not close
 * the dialog. The key handler, getCheckedItem and dialogInfo compare the index with the list's
 * current count, since getListBox lets callers change the rows.
 */
#include "ZSingleSelectDlg.h"

#include "ZListBox.h"

#include <QKeyEvent>
#include <QVBoxLayout>

ZSingleSelectDlg::ZSingleSelectDlg(const QString& title, QWidget* parent, const char* name, bool modal,
                                   unsigned int flags)
    : ZPopup(0, parent, name, modal, flags)
    , list_(new ZListBox(this))
{
    setTitle(title);
    contentLayout()->addWidget(list_);
    installEventFilter(this);
}

ZSingleSelectDlg::~ZSingleSelectDlg() = default;

ZListBox* ZSingleSelectDlg::getListBox() const
{
    return list_;
}

void ZSingleSelectDlg::addItemsList(const QStringList& texts)
{
    for (const QString& text : texts)
        list_->insertItem(new ZListBoxItem(nullptr, text));
}

void ZSingleSelectDlg::setCursorRow(int index)
{
    cursor_ = index >= 0 && index < list_->count() ? index : -1;
    list_->setCurrentRow(cursor_);
}

ZListBoxItem* ZSingleSelectDlg::getCheckedItem() const
{
    return checked_ >= 0 && checked_ < list_->count() ? list_->itemAt(checked_) : nullptr;
}

void ZSingleSelectDlg::setCheckedItem(int index)
{
    checked_ = index >= 0 && index < list_->count() ? index : -1;
    // Rewrites the state of every row, which keeps at most one ticked and unticks them all for -1.
    for (int i = 0; i < list_->count(); ++i)
        list_->itemAt(i)->setCheckState(i == checked_ ? Qt::Checked : Qt::Unchecked);
}

bool ZSingleSelectDlg::eventFilter(QObject* watched, QEvent* event)
{
    return ZPopup::eventFilter(watched, event);
}

ZDialogInfo ZSingleSelectDlg::dialogInfo() const
{
    ZDialogInfo info = ZPopup::dialogInfo();
    for (int i = 0; i < list_->count(); ++i)
        info.rows.append(list_->itemAt(i)->shownText());
    info.checkedRow = getCheckedItem() != nullptr ? checked_ : -1;
    return info;
}

void ZSingleSelectDlg::keyPressEvent(QKeyEvent* event)
{
    const int rows = list_->count();
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (rows > 0) {
            const int step = event->key() == Qt::Key_Down ? 1 : -1;
            // Wraps at both ends; adding rows keeps the operand from going negative. With 5 rows,
            // Down from 4 gives (4+1+5)%5 = 0 and Up from 0 gives (0-1+5)%5 = 4. Without a valid
            // cursor, Down starts at 0 and Up at 4.
            cursor_ = cursor_ < 0 || cursor_ >= rows ? (step > 0 ? 0 : rows - 1) : (cursor_ + step + rows) % rows;
            list_->setCurrentRow(cursor_);
        }
        break;
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (cursor_ >= 0 && cursor_ < rows)
            setCheckedItem(cursor_);
        break;
    default:
        // The base class decides whether other keys are accepted, so this path returns before
        // accept.
        ZPopup::keyPressEvent(event);
        return;
    }
    event->accept();
}
