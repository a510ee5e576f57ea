#ifndef ZLISTBOX_H
#define ZLISTBOX_H

#include <QListWidget>
#include <QListWidgetItem>
#include <QMap>
#include <QString>

class ZListBox;

// One row of a list box: a main text and numbered sub-items (the toolkit's
// rows show a sub-item beside or under the main text). The row shows its main
// text, or sub-item 1 when the main text is empty.
class ZListBoxItem : public QListWidgetItem {
public:
    explicit ZListBoxItem(ZListBox* listBox = nullptr, const QString& text = QString());

    void setSubItem(int index, const QString& text);
    // Null when the row has no such sub-item.
    QString getSubItemText(int index) const;
    // What the row shows.
    QString shownText() const;

private:
    QString main_;
    QMap<int, QString> subItems_;
};

// The toolkit's list box: rows owned by the box, in order.
class ZListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ZListBox(QWidget* parent = nullptr);

    // Takes the row; `index` -1 (or past the end) appends it.
    void insertItem(ZListBoxItem* item, int index = -1);
    ZListBoxItem* itemAt(int index) const;
};

#endif
