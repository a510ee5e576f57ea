/*
 * Turns presses of two buttons into either an options menu or a signal. A press runs through
 * click, which drops it if the key is disabled, opens the key's menu if one is set, and otherwise
 * emits leftClicked or rightClicked. Text, back role and menu are kept per key, and key numbers
 * other than LEFT and RIGHT are ignored.
 */
#include "ZSoftKey.h"

#include "ZOptionsMenu.h"

#include <QHBoxLayout>
#include <QPushButton>

ZSoftKey::ZSoftKey(QWidget* parent)
    : QWidget(parent)
    , left_(new QPushButton(this))
    , right_(new QPushButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    left_->setObjectName("leftSoftKey");
    right_->setObjectName("rightSoftKey");
    // The phone's soft keys are not focusable buttons; keep the keypad's focus
    // on the popup.
    left_->setFocusPolicy(Qt::NoFocus);
    right_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(left_);
    layout->addStretch(1);
    layout->addWidget(right_);
    // Both buttons go through click, so a press on screen and a call from code meet the same
    // checks.
    connect(left_, &QPushButton::clicked, this, [this] { click(LEFT); });
    connect(right_, &QPushButton::clicked, this, [this] { click(RIGHT); });
}

ZSoftKey::ZSoftKey(const char* style, QWidget* parent)
    : ZSoftKey(parent)
{
    if (style)
        setProperty("skinStyle", QString::fromLatin1(style));
}

void ZSoftKey::setKeyEnabled(int key, bool enabled)
{
    if (QPushButton* b = button(key))
        b->setEnabled(enabled);
}

bool ZSoftKey::isKeyEnabled(int key) const
{
    const QPushButton* b = button(key);
    return b && b->isEnabled();
}

QPushButton* ZSoftKey::button(int key) const
{
    // Other key numbers give null; setText and prevClickedSlot rely on that check before they
    // index back_.
    if (key == LEFT)
        return left_;
    if (key == RIGHT)
        return right_;
    return nullptr;
}

void ZSoftKey::setText(int key, const QString& text, int priority)
{
    (void)priority;
    QPushButton* b = button(key);
    if (!b)
        return;
    b->setText(text);
    // An empty text hides the button unless prevClickedSlot gave the key the back role. That role
    // outlasts later texts, as nothing here clears it.
    b->setVisible(!text.isEmpty() || back_[key]);
}

QString ZSoftKey::text(int key) const
{
    const QPushButton* b = button(key);
    return b ? b->text() : QString();
}

void ZSoftKey::prevClickedSlot(int key)
{
    QPushButton* b = button(key);
    if (!b)
        return;
    back_[key] = true;
    b->setVisible(true);
}

bool ZSoftKey::isBackKey(int key) const
{
    return (key == LEFT || key == RIGHT) && back_[key];
}

void ZSoftKey::setOptMenu(int key, ZOptionsMenu* menu)
{
    if (key == LEFT || key == RIGHT)
        menu_[key] = menu;
}

ZOptionsMenu* ZSoftKey::getOptMenu(int key) const
{
    return key == LEFT || key == RIGHT ? menu_[key] : nullptr;
}

void ZSoftKey::click(int key)
{
    if (!isKeyEnabled(key))
        return;
    if (ZOptionsMenu* menu = getOptMenu(key)) {
        menu->popup();
        return;
    }
    if (key == LEFT)
        emit leftClicked();
    else if (key == RIGHT)
        emit rightClicked();
}
