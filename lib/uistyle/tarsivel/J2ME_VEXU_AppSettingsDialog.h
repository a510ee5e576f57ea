#ifndef J2ME_VEXU_APP_SETTINGS_DIALOG_H
#define J2ME_VEXU_APP_SETTINGS_DIALOG_H

#include "ZKbMainWidget.h"

#include <QString>

#include <memory>

class J2ME_VEXU_Registry;
class ZListBox;
class ZListBoxItem;
class ZListItem;
class ZSoftKey;

// The Java settings screen of one suite: its data connection, whether it may
// be deleted (on builds with flag bit 159) and the way to its permissions.
// One instance per process, never deleted.
class J2ME_VEXU_AppSettingsDialog : public ZKbMainWidget {
    Q_OBJECT
public:
    // The rows' reserved data.
    enum { RowDataConnection = 1, RowAllowDeletion = 2, RowPermissions = 3 };

    static J2ME_VEXU_AppSettingsDialog* getInstance();

    // Rebuilds the screen from the suite's registry.txt, its index line and
    // the platform's profiles, and shows it.
    void display(int suiteID);

    bool eventFilter(QObject* watched, QEvent* event) override;

    ZListBox* list;
    ZListBoxItem* dataConnectionRow;
    ZListBoxItem* allowDeletionRow;
    std::unique_ptr<J2ME_VEXU_Registry> registry;  // the shown suite's, read at each display
    QString currentProfile;
    int suiteID;
    bool protect;
    ZSoftKey* softKeys;
    QString suiteName;

public slots:
    void slotEmpty();
    void slotHide();
    void slotCancel();
    void slotItemClicked(ZListItem* row);

private:
    J2ME_VEXU_AppSettingsDialog();
    ~J2ME_VEXU_AppSettingsDialog() override;
    void makeList();
    void buildRows();
    void chooseDataConnection();
    void chooseAllowDeletion();

    // Set when the suite's registry.txt was read: nothing is written otherwise.
    bool registryRead_ = false;
};

#endif
