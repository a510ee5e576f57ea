/*
 * Shows folder names in a popup list and maps the highlighted row back to a folder uid. The
 * constructor fills two parallel lists, uids and names, and the widget shows the names in the same
 * order, so the row number ties all three together. The keys and selectFolder move the widget's
 * current row and getFolder reads it, which leaves the widget as the only holder of the choice.
 */
#include "AM_SelectFolderDlg.h"

#include "AM_AppStore.h"
#include "VexuPlatform.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
struct Folder {
    const char* uid;
    const char* name;
};
const Folder kPlatformFolders[] = {
    {"2a58c0d6-05c6-45aa-8938-63059d41a4e9", "Main Menu"},
    {"b18dbbd2-503a-4442-9308-5575ee38c210", "Multimedia"},
    {"67dc1191-2928-4938-abce-1a73cb5ce490", "Games"},
    {"e8c83dac-db4e-4fb5-98a6-61de1998b277", "Office Tools"},
    {"fe948c2a-b7a6-4dac-a1d1-915b3ba57168", "Dialing Services"},
};
}  // namespace

AM_SelectFolderDlg::AM_SelectFolderDlg(const QString& appName, QWidget* parent, const char* name)
    : ZPopup(0, parent, name),
      list_(new QListWidget(this))
{
    const QString component = QLatin1String(AM_AppStore::kComponent);
    // The key's presence decides, not its content: a stored empty list gives a popup without rows,
    // not the built-in folders.
    if (VexuPlatform::hasState(component, "folders")) {
        uids_ = VexuPlatform::state(component, "folders").toStringList();
        // A uid without a stored name still adds an empty name, which keeps both lists the same
        // length.
        for (const QString& uid : uids_)
            names_ << VexuPlatform::state(component, QString("folder/%1/name").arg(uid)).toString();
    } else {
        for (const Folder& f : kPlatformFolders) {
            uids_ << QLatin1String(f.uid);
            names_ << QLatin1String(f.name);
        }
    }
    setTitle(appName);
    setSoftkeyText("Select", "Cancel");
    list_->addItems(names_);
    if (!names_.isEmpty())
        list_->setCurrentRow(0);
    contentLayout()->addWidget(list_);
}

AM_SelectFolderDlg::~AM_SelectFolderDlg() = default;

QString AM_SelectFolderDlg::getFolder() const
{
    const int row = list_->currentRow();
    return row >= 0 && row < uids_.size() ? uids_.at(row) : QString();
}

void AM_SelectFolderDlg::selectFolder(const QString& uid)
{
    // An unknown uid gives -1 and leaves the highlight where it was.
    const int row = static_cast<int>(uids_.indexOf(uid));
    if (row >= 0)
        list_->setCurrentRow(row);
}

ZDialogInfo AM_SelectFolderDlg::dialogInfo() const
{
    ZDialogInfo info = ZPopup::dialogInfo();
    info.text = names_.join(QLatin1Char('\n'));
    return info;
}

void AM_SelectFolderDlg::keyPressEvent(QKeyEvent* event)
{
    const int row = list_->currentRow();
    // No wrapping: with five rows, Down on row 4 fails 5 < 5 and goes to ZPopup.
    if (event->key() == Qt::Key_Down && row + 1 < list_->count()) {
        list_->setCurrentRow(row + 1);
        event->accept();
    } else if (event->key() == Qt::Key_Up && row > 0) {
        list_->setCurrentRow(row - 1);
        event->accept();
    } else {
        ZPopup::keyPressEvent(event);
    }
}
