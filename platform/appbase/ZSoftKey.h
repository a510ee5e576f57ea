#ifndef ZSOFTKEY_H
#define ZSOFTKEY_H

#include <QWidget>

class QPushButton;
class ZOptionsMenu;

// The soft-key bar at the foot of a popup: key 0 is the left soft key, key 1
// the right one. The popup decides what a click does.
class ZSoftKey : public QWidget {
    Q_OBJECT
public:
    enum Key { LEFT = 0, RIGHT = 1 };

    explicit ZSoftKey(QWidget* parent = nullptr);
    // A bar of the given skin style ("CST_2A": two keys); the stand-in draws one.
    ZSoftKey(const char* style, QWidget* parent);

    // `priority` orders texts competing for one key; the stand-in keeps the last.
    void setText(int key, const QString& text, int priority = 0);
    QString text(int key) const;

    // Gives the key back its previous role: going back out of the popup, with
    // no text of the caller's.
    void prevClickedSlot(int key);
    bool isBackKey(int key) const;

    // A key with a menu opens it when pressed instead of signalling its
    // click. Not owned; null takes the menu away.
    void setOptMenu(int key, ZOptionsMenu* menu);
    ZOptionsMenu* getOptMenu(int key) const;

    // A disabled key shows its text greyed and does nothing when pressed.
    void setKeyEnabled(int key, bool enabled);
    bool isKeyEnabled(int key) const;

    // Presses the key as the user would.
    void click(int key);

signals:
    void leftClicked();
    void rightClicked();

private:
    QPushButton* button(int key) const;

    QPushButton* left_;
    QPushButton* right_;
    bool back_[2] = {false, false};
    ZOptionsMenu* menu_[2] = {nullptr, nullptr};
};

#endif
