#ifndef ZSINGLESELECTDLG_H
#define ZSINGLESELECTDLG_H

#include "ZPopup.h"

#include <QStringList>

class ZListBox;
class ZListBoxItem;

// A popup with a list of rows of which the user ticks one. Up and Down move
// the cursor over the rows (disabled ones too), the left soft key
// (slotLSKClicked) accepts with 1, the right one rejects. No row is ticked
// unless the caller ticks one; the cursor starts on the ticked row, else on
// the first. The dialog is the event filter of itself and of its list, so a
// derived dialog can take keys first in eventFilter.
class ZSingleSelectDlg : public ZPopup {
    Q_OBJECT
public:
    explicit ZSingleSelectDlg(const QString& title = QString(), QWidget* parent = nullptr,
                              const char* name = nullptr, bool modal = true, unsigned int flags = 0);
    ~ZSingleSelectDlg() override;

    ZListBox* getListBox() const;
    // Appends one row per text.
    void addItemsList(const QStringList& texts);
    // The ticked row; null when none.
    ZListBoxItem* getCheckedItem() const;
    int getCheckedIndex() const { return checked_; }
    // -1 unticks.
    void setCheckedItem(int index);

    bool eventFilter(QObject* watched, QEvent* event) override;
    ZDialogInfo dialogInfo() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ZListBox* list_;
    int checked_ = -1;
};

#endif
