/*
 * Builds a tick-list popup and turns the ticks into an exec() result and a list of ids. initDialog
 * must come first, as it makes the list that addAppItem fills; rows added earlier are dropped.
 * Clicks and the menu's select actions update the right key's text, while the result is worked out
 * from the ticks themselves when that key is pressed. The caller then reads the ticks with
 * getCheckedIds, which works as long as the popup exists.
 */
#include "AM_UninstallAppDlg.h"

#include "AppListBoxItem.h"

#include "RES_ICON_Reader.h"
#include "ZKeyDef.h"
#include "ZListBox.h"
#include "ZOptionsMenu.h"
#include "ZSoftKey.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

const char* const kContext = "AM_UninstallAppDlg";
// The toolkit's skin classes of the list box and the options menu.
constexpr int kListSkin = 40;
constexpr int kMenuSkin = 55;

// translate() gives back the id itself when it finds no translation; that case selects the English
// text, so an untranslated TXT_RID_HEADER_DELETE shows as Delete.
QString text(const char* id, const char* english)
{
    const QString translated = QCoreApplication::translate(kContext, id);
    return translated == QLatin1String(id) ? QString::fromUtf8(english) : translated;
}

}  // namespace

AM_UninstallAppDlg::AM_UninstallAppDlg(QWidget* parent, const char* name)
    : ZPopup(0, parent, name, true, 0)
{
}

AM_UninstallAppDlg::~AM_UninstallAppDlg()
{
    delete list_;
    // The key must let go of the menu before it is deleted, or it would keep a dangling pointer.
    // Without initDialog both members are null and the deletes do nothing.
    getSoftKey()->setOptMenu(ZSoftKey::LEFT, nullptr);
    delete menu_;
}

bool AM_UninstallAppDlg::initDialog()
{
    setTitle(text("TXT_RID_HEADER_DELETE", "Delete"));
    list_ = new ZListBox(this, kListSkin);
    if (list_ == nullptr)
        return false;
    list_->setItemType(QStringLiteral("%C%M150%I"));
    list_->setMinimumWidth(260);
    contentLayout()->addWidget(list_);
    // The cast gives null for a row of another class, which slotClicked ignores.
    connect(list_, &ZListBox::returnPressed, this,
            [this](ZListBoxItem* item) { slotClicked(dynamic_cast<AppListBoxItem*>(item)); });

    ZSoftKey* keys = getSoftKey();
    keys->setText(ZSoftKey::LEFT, text("TXT_RID_SOFTKEY_OPTIONS", "Options"));
    setRightKey(false);
    // The soft keys are this popup's own: the left one opens the menu, the
    // right one deletes or cancels (never the popup's plain accept and reject).
    disconnect(keys, nullptr, this, nullptr);
    connect(keys, &ZSoftKey::rightClicked, this, &AM_UninstallAppDlg::slotCancelDelete);

    menu_ = new ZOptionsMenu(QRect(), this, nullptr, 0, kMenuSkin);
    keys->setOptMenu(ZSoftKey::LEFT, menu_);
    connect(menu_, &ZOptionsMenu::aboutToShow, this, &AM_UninstallAppDlg::slotAboutToShowLeftMenu);
    return true;
}

void AM_UninstallAppDlg::addAppItem(int id, const QString& name, const QString& iconName, bool disabled)
{
    if (list_ == nullptr)
        return;
    auto* item = new AppListBoxItem(id, false, list_);
    item->setSubItem(1, name);
    QPixmap icon;
    if (!iconName.isNull())
        icon = RES_ICON_Reader::getIcon(QString::fromLatin1(iconName.toLatin1()), true);
    item->setSubItem(2, icon);
    if (disabled)
        item->setEnabled(false);
    // The -1 appends, so rows keep the order of the calls, which is the order getCheckedIds
    // reports.
    list_->insertItem(item, -1);
}

bool AM_UninstallAppDlg::isAnyChecked() const
{
    if (list_ == nullptr)
        return false;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->itemChecked(i))
            return true;
    return false;
}

void AM_UninstallAppDlg::getCheckedIds(QVector<int>& ids) const
{
    const int rows = list_ != nullptr ? list_->count() : 0;
    // Rows with ids 12, 7 and 30, only the middle one ticked, give -1, 7, -1. A popup without a
    // list gives an empty vector.
    ids.resize(rows);
    for (int i = 0; i < rows; ++i) {
        const auto* item = dynamic_cast<const AppListBoxItem*>(list_->itemAt(i));
        ids[i] = item != nullptr && list_->itemChecked(i) ? item->getId() : -1;
    }
}

ZDialogInfo AM_UninstallAppDlg::dialogInfo() const
{
    ZDialogInfo info = ZPopup::dialogInfo();
    // No meta-object of its own to name it.
    info.className = QStringLiteral("AM_UninstallAppDlg");
    if (list_ == nullptr)
        return info;
    for (int i = 0; i < list_->count(); ++i) {
        const ZListBoxItem* item = list_->itemAt(i);
        info.rows.append(item->shownText());
        if (list_->itemChecked(i))
            info.checkedRows.append(i);
        if (!item->isEnabled())
            info.disabledRows.append(i);
    }
    return info;
}

void AM_UninstallAppDlg::slotClicked(AppListBoxItem* item)
{
    if (item == nullptr || item->getFlag())
        return;
    setRightKey(isAnyChecked());
}

void AM_UninstallAppDlg::slotCancelDelete()
{
    // A fresh look at the ticks decides, not the key's text: 1 with at least one tick, else 0.
    done(isAnyChecked() ? 1 : 0);
}

void AM_UninstallAppDlg::slotAboutToShowLeftMenu()
{
    // The menu is filled anew on each opening; without the clear a second opening would show six
    // entries.
    menu_->clear();
    menu_->insertItem(text("TXT_RID_OPTION_SELECT_ALL", "Select All"), nullptr, [this] { slotSelectAll(); });
    menu_->insertItem(text("TXT_RID_OPTION_UNSELECT_ALL", "Deselect All"), nullptr, [this] { slotUnselectAll(); });
    menu_->insertItem(text("TXT_RID_OPTION_CANCEL", "Cancel"), nullptr, [this] { slotCancelOption(); });
}

void AM_UninstallAppDlg::slotSelectAll()
{
    for (int i = 0; i < list_->count(); ++i)
        list_->checkItem(i, true);
    setRightKey(true);
}

void AM_UninstallAppDlg::slotUnselectAll()
{
    for (int i = 0; i < list_->count(); ++i)
        list_->checkItem(i, false);
    setRightKey(false);
}

void AM_UninstallAppDlg::slotCancelOption()
{
    done(0);
}

void AM_UninstallAppDlg::keyPressEvent(QKeyEvent* event)
{
    // An open menu takes the keypad first.
    if (menu_ != nullptr && menu_->handleKey(event->key())) {
        event->accept();
        return;
    }
    // The list comes before the base class so that a key it uses does not also act on the popup.
    if (list_ != nullptr && list_->handleMultiSelectKey(event->key())) {
        event->accept();
        return;
    }
    ZPopup::keyPressEvent(event);
}

void AM_UninstallAppDlg::setRightKey(bool deleting)
{
    getSoftKey()->setText(ZSoftKey::RIGHT, deleting ? text("TXT_RID_SOFTKEY_DELETE", "Delete")
                                                    : text("TXT_RID_SOFTKEY_CANCEL", "Cancel"));
}
