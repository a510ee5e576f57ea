#ifndef AM_SELECT_FOLDER_DLG_H
#define AM_SELECT_FOLDER_DLG_H

#include "ZPopup.h"

#include <QStringList>

class QListWidget;

// The main menu's folder chooser: a popup titled with the application's name
// that lists the folders a new application may go into, the first one
// highlighted; the Up and Down keys move the highlight. exec returns 1 when
// the user took Select.
//
// Folders: state component "am", key "folders" (uids in order) with
// "folder/<uid>/name"; when "folders" is unset, the platform's five: the
// default folder, Multimedia, Games, Office Tools and Dialing Services.
class AM_SelectFolderDlg : public ZPopup {
    Q_OBJECT
public:
    explicit AM_SelectFolderDlg(const QString& appName, QWidget* parent = nullptr, const char* name = nullptr);
    ~AM_SelectFolderDlg() override;

    // The uid of the highlighted folder; empty when the list is empty.
    QString getFolder() const;

    // For a scripted user: the rows, and a choice among them.
    QStringList folderUids() const { return uids_; }
    void selectFolder(const QString& uid);

    // The text is the folder names, one a line.
    ZDialogInfo dialogInfo() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringList uids_;
    QStringList names_;
    QListWidget* list_;
};

#endif
