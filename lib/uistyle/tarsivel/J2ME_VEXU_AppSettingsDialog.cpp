/*
 * Shows and changes the stored settings of one suite in a single reused screen. Each display call
 * makes a new registry object, creates or empties the list, and lets buildRows parse the registry
 * and fill the rows. A click or the Return key reaches slotItemClicked, which opens a picker or
 * hands the suite over to the permission screen. A picked value goes through the registry object
 * to the file first; the member and the row text follow only when that write succeeded. Rows are
 * told apart by their reserved data, since the allow-deletion row may be absent.
 */
#include "J2ME_VEXU_AppSettingsDialog.h"

#include "J2ME_VEXU_AllowDeletionDialog.h"
#include "J2ME_VEXU_DataConnectionDialog.h"
#include "J2ME_VEXU_PermissionDialog.h"

#include "interface/J2ME_VEXU_APIs.h"
#include "interface/J2ME_VEXU_Profiles.h"
#include "platform/J2ME_VEXU_Log.h"
#include "store/J2ME_VEXU_Registry.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include "SETUP_SET_Manager.h"
#include "ZKeyDef.h"
#include "ZListBox.h"
#include "ZSoftKey.h"
#include "napi.h"

#include <QKeyEvent>

namespace {

// The build flag that offers the allow-deletion setting.
constexpr int kAllowDeletionFlag = 159;

J2ME_VEXU_AppSettingsDialog* g_instance = nullptr;

}  // namespace

J2ME_VEXU_AppSettingsDialog* J2ME_VEXU_AppSettingsDialog::getInstance()
{
    if (!g_instance)
        g_instance = new J2ME_VEXU_AppSettingsDialog;
    return g_instance;
}

J2ME_VEXU_AppSettingsDialog::J2ME_VEXU_AppSettingsDialog()
    : ZKbMainWidget(nullptr)
    , list(nullptr)
    , dataConnectionRow(nullptr)
    , allowDeletionRow(nullptr)
    , suiteID(-1)
    , protect(false)
    , softKeys(new ZSoftKey("CST_2A", this))
{
    setSoftKey(softKeys);
    // Connected once here, not at each display, so a key hides the screen once.
    connect(softKeys, &ZSoftKey::rightClicked, this, &J2ME_VEXU_AppSettingsDialog::slotHide);
    connect(this, &ZKbMainWidget::rightSoftkeyClicked, this, &J2ME_VEXU_AppSettingsDialog::slotHide);
    connect(this, &ZKbMainWidget::clearKeyClicked, this, &J2ME_VEXU_AppSettingsDialog::slotHide);
}

J2ME_VEXU_AppSettingsDialog::~J2ME_VEXU_AppSettingsDialog() = default;

// Runs once, at the first display. The event filter lets the screen see the list's keys before the
// list does, which eventFilter needs for Return.
void J2ME_VEXU_AppSettingsDialog::makeList()
{
    list = new ZListBox(QStringLiteral("%M"), this, 59);
    list->setObjectName("settingsList");
    connect(list, &ZListBox::clicked, this, &J2ME_VEXU_AppSettingsDialog::slotItemClicked);
    connect(list, &ZListBox::pressed, this, &J2ME_VEXU_AppSettingsDialog::slotItemClicked);
    list->installEventFilter(this);
    setContentWidget(list);
}

void J2ME_VEXU_AppSettingsDialog::display(int id)
{
    // Assigning a new object frees the previous suite's registry, so the pickers opened later
    // write to the suite shown now.
    registry = std::make_unique<J2ME_VEXU_Registry>(id);
    suiteID = id;
    setBackgroundMode(NoBackground);
    // Cleared first, so a lookup that leaves the string untouched gives an empty title and not the
    // name of the suite shown before.
    suiteName.clear();
    J2ME_VEXU_GetSuiteNameFromIndexByJavaID(id, suiteName);
    setTitle(suiteName);
    if (!list) {
        makeList();
    } else {
        list->clear();
        // The cleared list no longer holds these rows. buildRows sets allowDeletionRow only when
        // the flag is on, so without the reset it could still point to a row of the last display.
        dataConnectionRow = nullptr;
        allowDeletionRow = nullptr;
    }
    buildRows();
    softKeys->setText(ZSoftKey::RIGHT, tr("TXT_RID_SOFTKEY_BACK", "Back"));
    show();
}

void J2ME_VEXU_AppSettingsDialog::buildRows()
{
    // Parsed before any field is read, because the rows below take webSession, connectionProfile,
    // defaultSession and protectMode from it. A failure still builds the rows, but slotItemClicked
    // then refuses to change the first two settings.
    registryRead_ = registry->parseRegistry() == 0;

    // Row 1: the data connection.
    const QString label = tr("TXT_RID_SETTING_A_DATA_CONNECTIONS", "Data Connection");
    int count = 0;
    // The null list asks for the number alone. count starts at 0, so a call that leaves it
    // untouched ends in the disabled "None" row.
    NAPI_ListAllProfile(nullptr, &count);
    QString value;
    bool fixed = false;
    if (count <= 0) {
        value = tr("TXT_RID_COMBOBOX_NONE", "None");
        fixed = true;
    } else {
        const QString& web = registry->webSession;
        const QString& stored = registry->connectionProfile;
        QString profile;
        QStringList names;
        if (J2ME_VEXU_ListPlatformProfiles(count, names) && !names.isEmpty()) {
            if (names.size() == 1) {
                profile = names.first();
                fixed = true;
            } else {
                bool webFound = false;
                bool storedFound = false;
                for (const QString& name : names) {
                    if (webFound && storedFound)
                        break;
                    webFound = webFound || (!web.isEmpty() && name == web);
                    storedFound = storedFound || (!stored.isEmpty() && name == stored);
                }
                // webSession wins over the stored profile and locks the row, but only if the
                // platform has it. With names A and B, webSession B and stored A, the row shows B
                // disabled; if webSession is C, it shows A and can be changed. defaultSession is
                // taken without looking it up in names.
                if (webFound) {
                    profile = web;
                    fixed = true;
                } else if (storedFound) {
                    profile = stored;
                } else {
                    profile = registry->defaultSession;
                }
            }
        }
        currentProfile = profile;
        value = profile.isEmpty() ? tr("TXT_RID_LABEL_CHOOSE_DATA_CONNECTION", "Choose Data Connection") : profile;
    }
    dataConnectionRow = new ZListBoxItem(nullptr, label + "\n" + value);
    dataConnectionRow->setReservedData(RowDataConnection);
    if (fixed) {
        dataConnectionRow->setEnabled(false);
        dataConnectionRow->setSelectable(false);
    }
    list->insertItem(dataConnectionRow);

    // Row 2: allow deletion, on builds that offer it.
    bool offered = false;
    SETUP_Utility::getFlexBit(kAllowDeletionFlag, offered);
    if (offered) {
        protect = registry->protectMode;
        allowDeletionRow = new ZListBoxItem(nullptr, tr("TXT_RID_SETTING_A_ALLOW_DELETION", "Allow Deletion") + "\n" +
                                                      (protect ? tr("TXT_RID_OPTION_NO", "No")
                                                               : tr("TXT_RID_OPTION_YES", "Yes")));
        allowDeletionRow->setReservedData(RowAllowDeletion);
        list->insertItem(allowDeletionRow);
    }

    // Row 3: the permissions.
    auto* permissions = new ZListBoxItem(nullptr, tr("TXT_RID_SETTING_A_PERMISSIONS", "Permissions"));
    permissions->setReservedData(RowPermissions);
    list->insertItem(permissions);
    list->setCurrentRow(0);
}

void J2ME_VEXU_AppSettingsDialog::chooseDataConnection()
{
    auto* picker = new J2ME_VEXU_DataConnectionDialog(this, suiteName, currentProfile);
    // Only an accepted picker (1) with a different profile causes a write; choosing the current
    // profile again leaves the file alone.
    if (picker->exec() == 1 && picker->chosenProfile != currentProfile) {
        QString chosen = picker->chosenProfile;
        // The row shows what registry.txt holds: it changes only with the file.
        if (registry->setConnectionProfile(chosen) == 0 && registry->updateRegistry() == 1) {
            currentProfile = chosen;
            dataConnectionRow->setText(tr("TXT_RID_SETTING_A_DATA_CONNECTIONS", "Data Connection") + "\n" + chosen);
        } else {
            VEXU_LOG(VEXU_LOG_ERROR, "Data connection of suite %d not written\n", suiteID);
        }
    }
    delete picker;
}

void J2ME_VEXU_AppSettingsDialog::chooseAllowDeletion()
{
    auto* picker = new J2ME_VEXU_AllowDeletionDialog(this, protect);
    if (picker->exec() == 1 && picker->chosenProtect != protect) {
        const bool chosen = picker->chosenProtect;
        // The two calls report success differently: setProtectMode with 0, updateRegistry with 1.
        // Both must hold before protect and the row text change.
        if (registry->setProtectMode(chosen) == 0 && registry->updateRegistry() == 1) {
            protect = chosen;
            allowDeletionRow->setText(tr("TXT_RID_SETTING_A_ALLOW_DELETION", "Allow Deletion") + "\n" +
                                      (protect ? tr("TXT_RID_OPTION_NO", "No") : tr("TXT_RID_OPTION_YES", "Yes")));
        } else {
            VEXU_LOG(VEXU_LOG_ERROR, "Allow deletion of suite %d not written\n", suiteID);
        }
    }
    delete picker;
}

void J2ME_VEXU_AppSettingsDialog::slotItemClicked(ZListItem* row)
{
    // A disabled row (a profile fixed by the descriptor or the platform) cannot be chosen.
    if (!row || !row->flags().testFlag(Qt::ItemIsEnabled))
        return;
    switch (row->getReservedData()) {
    case RowDataConnection:
    case RowAllowDeletion:
        // A suite whose registry.txt was not read has nothing the screen
        // could rewrite it from.
        if (!registryRead_) {
            VEXU_LOG(VEXU_LOG_ERROR, "Registry of suite %d not read, nothing to change\n", suiteID);
            return;
        }
        if (row->getReservedData() == RowDataConnection)
            chooseDataConnection();
        else
            chooseAllowDeletion();
        break;
    case RowPermissions:
        // Opened without the registryRead_ test, since the permission screen gets only the suite's
        // ID and reads what it needs itself.
        J2ME_VEXU_PermissionDialog::getInstance()->display(suiteID);
        break;
    default:
        break;
    }
}

void J2ME_VEXU_AppSettingsDialog::slotEmpty()
{
}

void J2ME_VEXU_AppSettingsDialog::slotHide()
{
    hide();
}

void J2ME_VEXU_AppSettingsDialog::slotCancel()
{
    hide();
}

bool J2ME_VEXU_AppSettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is consumed, so the list does not act on it too. A null current item is turned
        // away by slotItemClicked.
        if (key == Z_KEY_RETURN) {
            slotItemClicked(list->currentListItem());
            return true;
        }
        if (key == Z_KEY_RIGHT || key == Z_KEY_F3)
            hide();
    }
    return ZKbMainWidget::eventFilter(watched, event);
}

// Hiding also goes through getInstance, so it creates the screen if there was none. The result is
// 0 in both cases.
int J2ME_VEXU_DisplayJavaSetting(int suiteID, bool hide)
{
    J2ME_VEXU_AppSettingsDialog* screen = J2ME_VEXU_AppSettingsDialog::getInstance();
    if (hide)
        screen->hide();
    else
        screen->display(suiteID);
    return 0;
}
