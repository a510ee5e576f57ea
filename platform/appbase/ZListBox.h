#ifndef ZLISTBOX_H
#define ZLISTBOX_H

#include <QListWidget>
#include <QListWidgetItem>
#include <QMap>
#include <QPixmap>
#include <QString>

class ZListBox;

// One row of a list box: a main text and numbered sub-items (the toolkit's
// rows show a sub-item beside or under the main text). The row shows its main
// text, or sub-item 1 when the main text is empty.
class ZListBoxItem : public QListWidgetItem {
public:
    explicit ZListBoxItem(ZListBox* listBox = nullptr, const QString& text = QString());

    void setSubItem(int index, const QString& text);
    // A picture sub-item (an icon); a null pixmap clears it.
    void setSubItem(int index, const QPixmap& pixmap);
    // Null when the row has no such sub-item.
    QString getSubItemText(int index) const;
    QPixmap getSubItemPixmap(int index) const;

    // A disabled row is shown greyed and cannot be ticked.
    void setEnabled(bool enabled);
    bool isEnabled() const;
    // What the row shows.
    QString shownText() const;

private:
    QString main_;
    QMap<int, QString> subItems_;
    QMap<int, QPixmap> pixmaps_;
};

// The toolkit's list box: rows owned by the box, in order. Any row can be
// ticked (checkItem); a dialog that lets the user tick several rows hands the
// keypad to handleMultiSelectKey.
class ZListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ZListBox(QWidget* parent = nullptr);
    // `flags` and `widgetClass` select the phone's skin; the stand-in draws one.
    ZListBox(QWidget* parent, int widgetClass, unsigned int flags = 0);

    // Takes the row; `index` -1 (or past the end) appends it.
    void insertItem(ZListBoxItem* item, int index = -1);
    ZListBoxItem* itemAt(int index) const;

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
    void returnPressed(ZListBoxItem* item);

private:
    QString itemType_;
    int cursor_ = -1;
};

#endif
