#ifndef ZDETAILVIEW_H
#define ZDETAILVIEW_H

#include <QListWidget>
#include <QListWidgetItem>
#include <QString>

// One row of a detail view: a label and one value shown under it. A row with
// URL parsing lets the user open the URL in its value.
class ZDetailItem : public QListWidgetItem {
public:
    ZDetailItem(const QString& label, const QString& value = QString(), bool parseUrl = false);

    QString label() const { return label_; }
    QString value() const { return value_; }
    void setValue(const QString& value);
    bool parsesUrl() const { return parseUrl_; }

private:
    QString label_;
    QString value_;
    bool parseUrl_;
};

// The toolkit's read-only view of label and value rows. The select key on a
// row with URL parsing and a value announces returnPressed(row, kind "text/x-url",
// the URL, the row's label).
class ZDetailView : public QListWidget {
    Q_OBJECT
public:
    // `widgetClass` picks the phone's skin; the stand-in draws one.
    explicit ZDetailView(QWidget* parent = nullptr, const char* name = nullptr, int widgetClass = 0);

    // Appends the row; the view owns it.
    void addDetailItem(ZDetailItem* item);
    ZDetailItem* detailItem(int index) const;

signals:
    void returnPressed(const ZDetailItem* item, const QString& kind, const QString& text, const QString& label);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

#endif
