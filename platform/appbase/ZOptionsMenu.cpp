/*
 * Keeps a list of text and action entries and runs one when it is chosen by key or by call. State
 * is the open flag and the highlighted index, which is -1 while the menu is closed. The owner
 * passes keys to handleKey, which uses them only between popup and closeMenu.
 */
#include "ZOptionsMenu.h"

#include "ZKeyDef.h"

#include <utility>

ZOptionsMenu::ZOptionsMenu(const QRect& rect, QWidget* parent, const char* name, unsigned int flags, int widgetClass)
    : QWidget(parent)
{
    (void)flags;
    (void)widgetClass;
    if (name != nullptr)
        setObjectName(QString::fromLatin1(name));
    if (!rect.isNull())
        setGeometry(rect);
    hide();
}

ZOptionsMenu::~ZOptionsMenu() = default;

int ZOptionsMenu::insertItem(const QString& text, const QPixmap* pixmap, std::function<void()> action, int index)
{
    (void)pixmap;
    Entry entry;
    entry.text = text;
    entry.action = std::move(action);
    if (index < 0 || index > entries_.size())
        index = entries_.size();
    entries_.insert(index, entry);
    return index;
}

void ZOptionsMenu::clear()
{
    entries_.clear();
    highlight_ = -1;
}

QString ZOptionsMenu::text(int index) const
{
    return index >= 0 && index < entries_.size() ? entries_.at(index).text : QString();
}

void ZOptionsMenu::popup()
{
    // Receivers may refill the entries here, so the highlight is worked out only afterwards.
    emit aboutToShow();
    open_ = true;
    highlight_ = entries_.isEmpty() ? -1 : 0;
    show();
}

void ZOptionsMenu::closeMenu()
{
    open_ = false;
    highlight_ = -1;
    hide();
}

void ZOptionsMenu::activateItem(int index)
{
    if (index < 0 || index >= entries_.size())
        return;
    // The entry is copied because a receiver of activated, or the action itself, may clear or
    // refill the list. Closing comes first, so an action can open the menu again without it being
    // shut afterwards.
    const Entry entry = entries_.at(index);
    closeMenu();
    emit activated(index);
    if (entry.action)
        entry.action();
}

bool ZOptionsMenu::handleKey(int key)
{
    if (!open_)
        return false;
    const int n = entries_.size();
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        // The highlight wraps, and the test avoids a division by zero. With 4 entries, Down from 3
        // gives (3 + 1) % 4 = 0 and Up from 0 gives (0 + 3) % 4 = 3.
        if (n > 0)
            highlight_ = (highlight_ + (key == Qt::Key_Down ? 1 : n - 1)) % n;
        return true;
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activateItem(highlight_);
        return true;
    case Z_KEY_SOFT_RIGHT:
    case Z_KEY_END:
        closeMenu();
        return true;
    default:
        return false;
    }
}
