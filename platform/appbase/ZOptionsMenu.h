#ifndef ZOPTIONSMENU_H
#define ZOPTIONSMENU_H

#include <QList>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <functional>

// The menu that a soft key opens (ZSoftKey::setOptMenu). Opening it emits
// aboutToShow first, so its owner can fill it then. While it is open the
// keypad works it: Up and Down move the highlight (the first entry is
// highlighted when it opens), Select or Return runs the highlighted entry and
// closes the menu, the right soft key and the end key close it.
class ZOptionsMenu : public QWidget {
    Q_OBJECT
public:
    // `flags` and `widgetClass` select the phone's skin; the stand-in draws one.
    ZOptionsMenu(const QRect& rect, QWidget* parent = nullptr, const char* name = nullptr, unsigned int flags = 0,
                 int widgetClass = 0);
    ~ZOptionsMenu() override;

    // Appends an entry (or puts it at `index`) that runs `action` when
    // chosen; the entry's index.
    int insertItem(const QString& text, const QPixmap* pixmap, std::function<void()> action, int index = -1);
    void clear();
    int count() const { return entries_.size(); }
    QString text(int index) const;

    void popup();
    void closeMenu();
    bool isOpen() const { return open_; }
    int highlighted() const { return highlight_; }

    // Runs the entry as the user's choice would, and closes the menu.
    void activateItem(int index);
    // A key while the menu is open; false when the menu is closed or the key
    // is not the menu's.
    bool handleKey(int key);

signals:
    void aboutToShow();
    void activated(int index);

private:
    struct Entry {
        QString text;
        std::function<void()> action;
    };
    QList<Entry> entries_;
    bool open_ = false;
    int highlight_ = -1;
};

#endif
