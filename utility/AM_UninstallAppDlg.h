#ifndef AM_UNINSTALL_APP_DLG_H
#define AM_UNINSTALL_APP_DLG_H

#include "AppListBoxItem.h"

#include "ZPopup.h"

#include <QVector>

class ZListBox;
class ZOptionsMenu;

// The uninstall picker's popup: one row per installed application, each
// ticked or not by the user. The left soft key opens the options menu (Select
// All, Deselect All, Cancel); the right soft key reads Cancel while nothing is
// ticked and Delete while something is, and closes the popup with 1 (delete
// the ticked rows) or 0. The keypad moves over the rows with Up and Down and
// ticks or unticks the row under the cursor with Select; a disabled row
// cannot be ticked.
//
// Its handlers are plain members reached through functor connections: the
// class has no meta-object of its own.
class AM_UninstallAppDlg : public ZPopup {
public:
    explicit AM_UninstallAppDlg(QWidget* parent = nullptr, const char* name = nullptr);
    ~AM_UninstallAppDlg() override;

    // Title, list box, soft keys and options menu; false when the list box
    // cannot be made.
    bool initDialog();
    void addAppItem(int id, const QString& name, const QString& iconName, bool disabled);
    bool isAnyChecked() const;
    // One entry per row in row order: the row's id when ticked, else -1.
    void getCheckedIds(QVector<int>& ids) const;

    ZListBox* listBox() const { return list_; }
    ZOptionsMenu* optionsMenu() const { return menu_; }

    // The rows (names), which are ticked and which disabled.
    ZDialogInfo dialogInfo() const override;

    // A row was clicked (the list box's returnPressed): the right key's text
    // follows the ticks.
    void slotClicked(AppListBoxItem* item);
    void slotCancelDelete();
    void slotAboutToShowLeftMenu();
    void slotSelectAll();
    void slotUnselectAll();
    void slotCancelOption();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setRightKey(bool deleting);

    ZListBox* list_ = nullptr;
    ZOptionsMenu* menu_ = nullptr;
};

#endif
