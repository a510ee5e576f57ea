/*
 * Draws each row as a label with its value beneath and turns the select key into a signal for rows
 * that carry a URL. Rows keep label and value apart from the drawn text, so the key handler never
 * has to split what is shown. The view casts its rows without a check, so they must be ZDetailItem
 * objects.
 */
#include "ZDetailView.h"

#include "ZKeyDef.h"

#include <QKeyEvent>

ZDetailItem::ZDetailItem(const QString& label, const QString& value, bool parseUrl)
    : QListWidgetItem(nullptr, QListWidgetItem::UserType)
    , label_(label)
    , parseUrl_(parseUrl)
{
    setValue(value);
}

void ZDetailItem::setValue(const QString& value)
{
    value_ = value;
    setText(value_.isEmpty() ? label_ : label_ + "\n" + value_);
}

ZDetailView::ZDetailView(QWidget* parent, const char* name, int widgetClass)
    : QListWidget(parent)
{
    (void)widgetClass;
    if (name)
        setObjectName(QString::fromLatin1(name));
    setWordWrap(true);
}

void ZDetailView::addDetailItem(ZDetailItem* item)
{
    if (!item)
        return;
    addItem(item);
    if (count() == 1)
        setCurrentRow(0);
}

ZDetailItem* ZDetailView::detailItem(int index) const
{
    return static_cast<ZDetailItem*>(item(index));
}

void ZDetailView::keyPressEvent(QKeyEvent* event)
{
    // The key is consumed even when nothing is emitted, so the base list never handles Return
    // itself.
    if (event->key() == Z_KEY_RETURN) {
        const auto* row = static_cast<const ZDetailItem*>(currentItem());
        if (row && row->parsesUrl() && !row->value().isEmpty())
            emit returnPressed(row, QStringLiteral("text/x-url"), row->value(), row->label());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}
