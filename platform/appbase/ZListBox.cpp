#include "ZListBox.h"

#include "ZKeyDef.h"

#include <QKeyEvent>

ZListItem::ZListItem(const QString& text)
    : QListWidgetItem(text, nullptr, QListWidgetItem::UserType)
{
}

ZListBoxItem::ZListBoxItem(ZListBox* listBox, const QString& text)
    : ZListItem(text)
    , main_(text)
{
    if (listBox != nullptr)
        listBox->insertItem(this);
}

void ZListBoxItem::setSubItem(int index, const QString& text)
{
    subItems_.insert(index, text);
    setText(shownText());
}

QString ZListBoxItem::getSubItemText(int index) const
{
    return subItems_.value(index);
}

QString ZListBoxItem::shownText() const
{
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
