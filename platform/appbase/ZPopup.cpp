/*
 * Runs a modal dialog with title, instruction, body and soft-key bar, and lets a process-wide
 * responder answer it in place of a user. Soft keys go from keyPressEvent to the bar, whose
 * signals reach the virtual slots, and these close the popup through done or reject. Every close
 * that passes through done sets finished_, which exec checks once the responder returns. Derived
 * dialogs add their body to content_ and extend dialogInfo.
 */
#include "ZPopup.h"

#include "ZKeyDef.h"
#include "ZSoftKey.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
// Shared by all popups and not owned, so whoever installs a responder must reset it before
// destroying it.
ZResponder* g_responder = nullptr;
}

ZPopup::ZPopup(int popupType, QWidget* parent, const char* name, bool modal, unsigned int flags)
    : QDialog(parent)
    , popupType_(popupType)
    , icon_(new QLabel(this))
    , title_(new QLabel(this))
    , instruct_(new QLabel(this))
    , content_(new QVBoxLayout)
    , softKey_(new ZSoftKey(this))
{
    (void)flags;
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    // A phone screen's width; the height follows the content.
    setMinimumWidth(240);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(icon_);
    titleRow->addWidget(title_, 1);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    title_->setWordWrap(true);
    instruct_->setWordWrap(true);
    // These three start hidden; each setter shows its widget only when given something to display.
    icon_->hide();
    title_->hide();
    instruct_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(titleRow);
    layout->addWidget(instruct_);
    layout->addLayout(content_, 1);
    layout->addWidget(softKey_);

    // The slots are virtual, so a derived dialog's override runs without connecting again.
    connect(softKey_, &ZSoftKey::leftClicked, this, &ZPopup::slotLSKClicked);
    connect(softKey_, &ZSoftKey::rightClicked, this, &ZPopup::slotRSKClicked);
}

ZPopup::~ZPopup() = default;

void ZPopup::setResponder(ZResponder* responder)
{
    g_responder = responder;
}

ZResponder* ZPopup::responder()
{
    return g_responder;
}

int ZPopup::exec()
{
    // Both values are reset so the same popup can be run again without reporting the previous
    // run's outcome.
    finished_ = false;
    setResult(RejectedResult);
    if (!g_responder)
        return QDialog::exec();
    // No event loop runs here: the responder has to close the popup before respond returns, for
    // example with deliverKey or a slot.
    g_responder->respond(*this, dialogInfo());
    // Whatever the responder left open ends rejected: nobody would answer it.
    if (!finished_)
        done(RejectedResult);
    return result();
}

void ZPopup::done(int result)
{
    // Set before the base call, so handlers of the dialog's finished signal already see
    // isFinished() as true.
    finished_ = true;
    QDialog::done(result);
}

void ZPopup::setSoftkeyText(const QString& left, const QString& right)
{
    softKey_->setText(ZSoftKey::LEFT, left);
    softKey_->setText(ZSoftKey::RIGHT, right);
}

void ZPopup::setSoftkeyTextLeft(const QString& text)
{
    softKey_->setText(ZSoftKey::LEFT, text);
}

void ZPopup::setSoftkeyTextRight(const QString& text)
{
    softKey_->setText(ZSoftKey::RIGHT, text);
}

void ZPopup::slotLSKClicked()
{
    done(AcceptedResult);
}

void ZPopup::slotRSKClicked()
{
    // QDialog::reject ends in the virtual done with 0, so finished_ is set on this path too.
    reject();
}

void ZPopup::slotResizeAllChild(int width)
{
    (void)width;
}

void ZPopup::insertChild(QWidget* child)
{
    content_->addWidget(child);
}

void ZPopup::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The base layout is updated first; the hook does nothing unless a derived dialog overrides
    // it.
    slotResizeAllChild(event->size().width());
}

ZSoftKey* ZPopup::getSoftKey() const
{
    return softKey_;
}

void ZPopup::setTitleIcon(const QPixmap& icon)
{
    titleIcon_ = icon;
    icon_->setPixmap(icon);
    icon_->setVisible(!icon.isNull());
}

QPixmap ZPopup::titleIcon() const
{
    return titleIcon_;
}

void ZPopup::setTitle(const QString& title)
{
    title_->setText(title);
    title_->setVisible(!title.isEmpty());
    setWindowTitle(title);
}

QString ZPopup::title() const
{
    return title_->text();
}

void ZPopup::setInstructText(const QString& text)
{
    instruct_->setText(text);
    instruct_->setVisible(!text.isEmpty());
}

QString ZPopup::instructText() const
{
    return instruct_->text();
}

ZDialogInfo ZPopup::dialogInfo() const
{
    ZDialogInfo info;
    // metaObject() is virtual, so a ZMessageDlg reports its own class name here and not ZPopup.
    info.className = QString::fromLatin1(metaObject()->className());
    // Stays -1 for a popup whose class sets no type of its own.
    info.type = -1;
    info.header = title();
    info.instruction = instructText();
    info.leftKey = softKey_->text(ZSoftKey::LEFT);
    info.rightKey = softKey_->text(ZSoftKey::RIGHT);
    info.rightKeyIsBack = softKey_->isBackKey(ZSoftKey::RIGHT);
    info.hasTitleIcon = !titleIcon_.isNull();
    return info;
}

void ZPopup::deliverKey(int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // sendEvent delivers at once, so the event can live on the stack and the popup may already be
    // closed when this returns.
    QApplication::sendEvent(this, &press);
}

void ZPopup::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Z_KEY_SOFT_LEFT:
        softKey_->click(ZSoftKey::LEFT);
        break;
    case Z_KEY_SOFT_RIGHT:
        softKey_->click(ZSoftKey::RIGHT);
        break;
    case Z_KEY_CLEAR:
        emit signalClearKeyPressed();
        break;
    case Z_KEY_END:
        // The red key leaves the popup; callers that care can tell it from "no".
        done(EndKeyResult);
        break;
    default:
        // QDialog keeps its own handling of other keys, such as Escape to reject; returning leaves
        // its accept or ignore decision untouched.
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
}
