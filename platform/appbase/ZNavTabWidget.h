#ifndef ZNAVTABWIDGET_H
#define ZNAVTABWIDGET_H

#include <QTabWidget>

// The toolkit's tab widget: pages with an icon and a (possibly empty) text;
// Left and Right switch pages.
class ZNavTabWidget : public QTabWidget {
    Q_OBJECT
public:
    // `widgetClass` picks the phone's skin; the stand-in draws one.
    explicit ZNavTabWidget(QWidget* parent = nullptr, const char* name = nullptr, int widgetClass = 0);
};

#endif
