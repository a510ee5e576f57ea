/*
 * Stacks a title, one content widget and a soft-key bar in a single vertical layout, and routes
 * keypad keys to the bar and to signals. The layout order is an invariant: the title sits at index
 * 0, the content or a stretch in its place at index 1, and the bar comes last. The setters swap
 * widgets in and out while keeping that order.
 */
#include "ZKbMainWidget.h"

#include "ZKeyDef.h"
#include "ZSoftKey.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

ZKbMainWidget::ZKbMainWidget(QWidget* parent, const char* name, unsigned int flags)
    : QWidget(parent)
    , title_(new QLabel(this))
    , layout_(new QVBoxLayout(this))
{
    (void)flags;
    if (name)
        setObjectName(QString::fromLatin1(name));
    setGeometry(0, 0, ScreenWidth, ScreenHeight);
    setAutoFillBackground(true);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    title_->setObjectName("mainWidgetTitle");
    title_->hide();
    layout_->setContentsMargins(2, 2, 2, 2);
    layout_->addWidget(title_);
    layout_->addStretch(1);
}

ZKbMainWidget::~ZKbMainWidget() = default;

void ZKbMainWidget::setTitle(const QString& title)
{
    title_->setText(title);
    title_->setVisible(!title.isEmpty());
    setWindowTitle(title);
}

QString ZKbMainWidget::title() const
{
    return title_->text();
}

void ZKbMainWidget::setContentWidget(QWidget* content)
{
    if (content_ == content)
        return;
    // Index 1 is vacated first: content is only taken out of the layout, while the stretch is
    // deleted because takeAt hands over its ownership.
    if (content_)
        layout_->removeWidget(content_);
    else
        delete layout_->takeAt(1);  // the stretch that stood for the content
    content_ = content;
    if (content_) {
        content_->setParent(this);
        layout_->insertWidget(1, content_, 1);
        content_->show();
    } else {
        layout_->insertStretch(1, 1);
    }
}

void ZKbMainWidget::setSoftKey(ZSoftKey* softKey)
{
    if (softKey_ == softKey)
        return;
    if (softKey_)
        layout_->removeWidget(softKey_);
    softKey_ = softKey;
    if (softKey_) {
        softKey_->setParent(this);
        layout_->addWidget(softKey_);
        softKey_->show();
    }
}

void ZKbMainWidget::setFullScreenMode(bool on)
{
    fullScreen_ = on;
    // Leaving full screen brings the title back only if it has text, so an empty line takes no
    // space.
    title_->setVisible(!on && !title_->text().isEmpty());
}

void ZKbMainWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Z_KEY_SOFT_LEFT:
        // The bar is pressed before the signal goes out, and the signal is sent even when no bar
        // is set.
        if (softKey_)
            softKey_->click(ZSoftKey::LEFT);
        emit leftSoftkeyClicked();
        break;
    case Z_KEY_SOFT_RIGHT:
        if (softKey_)
            softKey_->click(ZSoftKey::RIGHT);
        emit rightSoftkeyClicked();
        break;
    case Z_KEY_CLEAR:
        emit clearKeyClicked();
        break;
    default:
        // Returning here skips accept(), so the base class decides whether the key travels on to
        // the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
