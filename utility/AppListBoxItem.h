#ifndef APP_LIST_BOX_ITEM_H
#define APP_LIST_BOX_ITEM_H

#include "ZListBox.h"

// One row of the uninstall picker: the application's suite ID (0 for an
// application that is no suite) and a flag fixed at construction; the picker
// reacts to clicks only on rows whose flag is clear.
class AppListBoxItem : public ZListBoxItem {
public:
    // A row with a null text, not yet in `list`: the picker appends it.
    AppListBoxItem(int id, bool flag, ZListBox* list);
    ~AppListBoxItem() override;

    int getId() const { return id_; }
    bool getFlag() const { return flag_; }

private:
    int id_;
    bool flag_;
};

#endif
