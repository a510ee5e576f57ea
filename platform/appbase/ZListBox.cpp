/*
 * Provides list rows with a main text, numbered sub-items and an optional tick, and the box that
 * holds them. Rows store their texts themselves and push only the visible one to the base item.
 * The box has two separate key routes: keyPressEvent works on the list's current row, while
 * handleMultiSelectKey keeps its own cursor_ and moves the current row along with it. Rows are
 * cast without a check, so they must be ZListBoxItem objects.
 */
#include "ZListBox.h"

#include "ZKeyDef.h"

#include <QIcon>
#include <QKeyEvent>

ZListItem::ZListItem(const QString& text)
    : QListWidgetItem(text, nullptr, QListWidgetItem::UserType)
{
}

ZListBoxItem::ZListBoxItem(ZListBox* listBox, const QString& text)
    : ZListItem(text)
    , main_(text)
{
    // Inserting with the default index -1 appends the row, and the box owns it from then on.
    if (listBox != nullptr)
        listBox->insertItem(this);
}

void ZListBoxItem::setSubItem(int index, const QString& text)
{
    subItems_.insert(index, text);
    // Only what is shown changes: the main text stays as the caller set it.
    QListWidgetItem::setText(shownText());
}

void ZListBoxItem::setSubItem(int index, const QPixmap& pixmap)
{
    if (pixmap.isNull())
        pixmaps_.remove(index);
    else
        pixmaps_.insert(index, pixmap);
    // QMap sorts by key, so the icon is the picture with the lowest index: with pictures at 2 and
    // 5 the row shows 2, and clearing 2 brings up 5.
    setIcon(pixmaps_.isEmpty() ? QIcon() : QIcon(pixmaps_.first()));
}

QString ZListBoxItem::getSubItemText(int index) const
{
    return subItems_.value(index);
}

QPixmap ZListBoxItem::getSubItemPixmap(int index) const
{
    return pixmaps_.value(index);
}

QString ZListBoxItem::shownText() const
{
    // Only sub-item 1 can stand in for an empty main text; texts at other indexes are stored but
    // not drawn.
    return main_.isEmpty() ? subItems_.value(1) : main_;
}

void ZListBoxItem::setText(const QString& text)
{
    main_ = text;
    QListWidgetItem::setText(shownText());
}

void ZListBoxItem::setEnabled(bool enabled)
{
    setFlags(enabled ? flags() | Qt::ItemIsEnabled : flags() & ~Qt::ItemIsEnabled);
    // The role is valid only once a check state has been set. Without this test, disabling a plain
    // row would give it an empty tick box.
    if (!enabled && data(Qt::CheckStateRole).isValid())
        setCheckState(Qt::Unchecked);
}

bool ZListBoxItem::isEnabled() const
{
    return flags().testFlag(Qt::ItemIsEnabled);
}

void ZListBoxItem::setSelectable(bool selectable)
{
    setFlags(selectable ? flags() | Qt::ItemIsSelectable : flags() & ~Qt::ItemIsSelectable);
}

bool ZListBoxItem::isSelectable() const
{
    return flags().testFlag(Qt::ItemIsSelectable);
}

ZListBox::ZListBox(QWidget* parent)
    : ZListBox(QStringLiteral("%M"), parent)
{
}

ZListBox::ZListBox(const QString& format, QWidget* parent, int widgetClass)
    : QListWidget(parent)
    , format_(format)
{
    (void)widgetClass;
    setWordWrap(true);
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit clicked(static_cast<ZListItem*>(item)); });
}

ZListBox::ZListBox(QWidget* parent, int widgetClass, unsigned int flags)
    : ZListBox(QStringLiteral("%M"), parent, widgetClass)
{
    (void)flags;
}

ZListBoxItem* ZListBox::currentListItem() const
{
    return static_cast<ZListBoxItem*>(currentItem());
}

int ZListBox::index(const ZListItem* item) const
{
    return item ? row(item) : -1;
}

void ZListBox::keyPressEvent(QKeyEvent* event)
{
    // Without a current row the key goes to the base list instead.
    if (event->key() == Z_KEY_RETURN && currentItem()) {
        emit pressed(static_cast<ZListItem*>(currentItem()));
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void ZListBox::insertItem(ZListBoxItem* item, int index)
{
    if (index < 0 || index > count())
        index = count();
    QListWidget::insertItem(index, item);
}

ZListBoxItem* ZListBox::itemAt(int index) const
{
    return static_cast<ZListBoxItem*>(item(index));
}

void ZListBox::checkItem(int index, bool checked)
{
    ZListBoxItem* row = index >= 0 && index < count() ? itemAt(index) : nullptr;
    // Only ticking is refused on a disabled row; unticking still works. An index outside the list
    // is ignored.
    if (row == nullptr || (checked && !row->isEnabled()))
        return;
    row->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool ZListBox::itemChecked(int index) const
{
    const ZListBoxItem* row = index >= 0 && index < count() ? itemAt(index) : nullptr;
    return row != nullptr && row->checkState() == Qt::Checked;
}

bool ZListBox::handleMultiSelectKey(int key)
{
    const int rows = count();
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (rows > 0) {
            const int step = key == Qt::Key_Down ? 1 : -1;
            // A cursor that is unset or past the end starts at the first row for Down and the last
            // for Up. Otherwise it wraps: with 3 rows, Down from 2 gives (2 + 1 + 3) % 3 = 0 and
            // Up from 0 gives (0 - 1 + 3) % 3 = 2. Adding rows keeps the left side of % from going
            // negative.
            cursor_ = cursor_ < 0 || cursor_ >= rows ? (step > 0 ? 0 : rows - 1) : (cursor_ + step + rows) % rows;
            setCurrentRow(cursor_);
        }
        return true;
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (cursor_ >= 0 && cursor_ < rows) {
            checkItem(cursor_, !itemChecked(cursor_));
            // The signal follows even when checkItem refused a disabled row, so a receiver should
            // read itemChecked rather than assume a change.
            emit returnPressed(itemAt(cursor_));
        }
        return true;
    default:
        return false;
    }
}
