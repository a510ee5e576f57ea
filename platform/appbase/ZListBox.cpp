#include "ZListBox.h"

ZListBoxItem::ZListBoxItem(ZListBox* listBox, const QString& text)
    : QListWidgetItem(text)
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

ZListBox::ZListBox(QWidget* parent)
    : QListWidget(parent)
{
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
