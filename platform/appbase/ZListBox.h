#ifndef ZLISTBOX_H
#define ZLISTBOX_H

#include <QListWidget>
#include <QListWidgetItem>
#include <QMap>
#include <QPixmap>
#include <QString>

class ZListBox;

// A row of one of the toolkit's lists, with a number of the caller's
// ("reserved data") that tells the rows apart.
class ZListItem : public QListWidgetItem {
public:
    explicit ZListItem(const QString& text = QString());

    void setReservedData(int value) { reserved_ = value; }
    int getReservedData() const { return reserved_; }

private:
    int reserved_ = 0;
};

// One row of a list box: a main text and numbered sub-items (the toolkit's
// rows show a sub-item beside or under the main text). The row shows its main
// text, or sub-item 1 when the main text is empty.
class ZListBoxItem : public ZListItem {
public:
    explicit ZListBoxItem(ZListBox* listBox = nullptr, const QString& text = QString());

    void setSubItem(int index, const QString& text);
    // A picture sub-item (an icon); a null pixmap clears it.
    void setSubItem(int index, const QPixmap& pixmap);
    // Null when the row has no such sub-item.
    QString getSubItemText(int index) const;
    QPixmap getSubItemPixmap(int index) const;

    // What the row shows.
    QString shownText() const;
    void setText(const QString& text);

    // A disabled row is greyed and cannot be chosen or ticked (disabling
    // unticks it); the cursor still reaches it.
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setSelectable(bool selectable);
    bool isSelectable() const;

private:
    QString main_;
    QMap<int, QString> subItems_;
    QMap<int, QPixmap> pixmaps_;
};

// The toolkit's list box: rows owned by the box, in order. `clicked` comes
// with a tap, `pressed` with the select key on the current row. Any row can be
// ticked (checkItem); a dialog that lets the user tick several rows hands the
// keypad to handleMultiSelectKey.
class ZListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ZListBox(QWidget* parent = nullptr);
    // `format` ("%M": the main text alone) and `widgetClass` pick the phone's
    // row layout and skin; the stand-in draws one.
    ZListBox(const QString& format, QWidget* parent, int widgetClass = 0);
    // `flags` and `widgetClass` select the phone's skin; the stand-in draws one.
    ZListBox(QWidget* parent, int widgetClass, unsigned int flags = 0);

    // Takes the row; `index` -1 (or past the end) appends it.
    void insertItem(ZListBoxItem* item, int index = -1);
    ZListBoxItem* itemAt(int index) const;
    // The row under the cursor, or null.
    ZListBoxItem* currentListItem() const;
    int index(const ZListItem* item) const;
    QString format() const { return format_; }

    // The layout of a row ("%C%M150%I": tick, text, icon); kept, not drawn.
    void setItemType(const QString& type) { itemType_ = type; }
    QString itemType() const { return itemType_; }

    // Ticks or unticks a row; a disabled row is never ticked.
    void checkItem(int index, bool checked);
    bool itemChecked(int index) const;

    // Up and Down move the cursor (from before the first row), Select and
    // Return tick or untick the row under it and signal returnPressed.
    // False for any other key.
    bool handleMultiSelectKey(int key);

signals:
    void clicked(ZListItem* item);
    void pressed(ZListItem* item);
    void returnPressed(ZListBoxItem* item);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString format_ = QStringLiteral("%M");
    QString itemType_;
    int cursor_ = -1;
};

#endif
