#ifndef ZSINGLESELECTDLG_H
#define ZSINGLESELECTDLG_H

#include "ZPopup.h"

#include <QStringList>

class ZListBox;
class ZListBoxItem;

// A popup with a list of rows of which the user ticks one. Up and Down move
// the cursor over the rows, Select (or Return) ticks the row under it; no
// row is ticked when the dialog opens unless the caller ticks one. The soft
// keys are the popup's: left accepts (1), right rejects. The dialog watches
// its own events through eventFilter, so a derived dialog can take keys
// before the list does.
class ZSingleSelectDlg : public ZPopup {
    Q_OBJECT
public:
    explicit ZSingleSelectDlg(const QString& title = QString(), QWidget* parent = nullptr,
                              const char* name = nullptr, bool modal = true, unsigned int flags = 0);
    ~ZSingleSelectDlg() override;

    ZListBox* getListBox() const;
    // Appends one row per text.
    void addItemsList(const QStringList& texts);
    // Puts the cursor on a row (-1: before the first), as if the user had moved it there.
    void setCursorRow(int index);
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
    int cursor_ = -1;   // the row under the cursor, -1 before the first move
    int checked_ = -1;
};

#endif
