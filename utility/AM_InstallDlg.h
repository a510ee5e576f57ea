#ifndef AM_INSTALL_DLG_H
#define AM_INSTALL_DLG_H

#include "AM_Global.h"
#include "ZSingleSelectDlg.h"

#include <QString>

// The "Choose Location" question of an install: one row per storage device
// that is present (the MegaSIM card under the name the device-management
// tree gives it, the phone memory, the removable memory card), with Continue
// and Cancel. Each row carries its device code, so the answer never depends
// on how a row is named. It keeps ZSingleSelectDlg's class name: no Q_OBJECT
// (the library then carries no meta-object code of Qt's classes), no signals
// or slots of its own.
class AM_InstallDlg : public ZSingleSelectDlg {
public:
    // The two ints are not used (the install passes 2 and 0).
    AM_InstallDlg(int kind, const QString& suiteName, int flags = 0, QWidget* parent = nullptr,
                  const char* name = nullptr);
    ~AM_InstallDlg() override;

    // The end key (0x1031) rejects the dialog; everything else goes to the
    // single-choice dialog.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Title, instruction, soft keys and the rows.
    virtual void initDialog(int kind, const QString& suiteName);

    // The device of the ticked row: 1 phone memory, 2 memory card, 5 MegaSIM;
    // -1 when no row is ticked.
    int getSelectedDevice() const;

    // The MegaSIM card's display name; "MegaSIM" when the tree has none.
    static QString getMegaSIMName();
    // 0 and the node's string value; 1 on any failure (value untouched).
    static int readDmTreeString(const QString& path, QString& value);
};

// True when the device's installed-applications directory can be reached.
bool isDeviceAvailable(AM_Global::Device device);

#endif
