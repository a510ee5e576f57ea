/*
 * Lists the permission groups of one suite with their current levels and lets the user change them
 * in a single reused popup. display reads the properties, then the settings, and only then
 * replaces what is on screen. For each group settings keeps two bytes: byte 0 decides whether the
 * group gets a row, byte 1 is the level shown and changed. Hidden groups leave no gap, so
 * groupOfRow links each row to its group. A click sets selectedRow and opens a notice or the
 * picker; writeBack stores a new level, then updates settings and that row.
 */
#include "J2ME_VEXU_PermissionDialog.h"

#include "J2ME_VEXU_PermissionSettingDialog.h"

#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_PermissionQueries.h"
#include "interface/J2ME_VEXU_APIs.h"
#include "platform/J2ME_VEXU_Log.h"
#include "store/J2ME_VEXU_RegistryQueries.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include "ZKeyDef.h"
#include "ZListBox.h"
#include "ZMessageDlg.h"
#include "ZSoftKey.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <cstring>

namespace {

using P = J2ME_SEC_Permission;

const char* const kContext = "J2ME_VEXU_PermissionDialog";

// The groups shown, in row order; groups 9 to 12 are never shown.
const VEXU_PERM_GROUP_TEXTS_T kGroups[J2ME_VEXU_PermissionDialog::MaxRows] = {
    {1, "TXT_RID_SETTING_A_NETWORK", "Network", "TXT_RID_HEADER_NETWORK_PERMISSIONS", "Network Permissions",
     "TXT_RID_HEADER_NETWORK", "Network Permissions", "TXT_RID_INSTRUCTIONALTXT_NETWORK", "Network"},
    {2, "TXT_RID_SETTING_A_MESSAGING", "Messaging", "TXT_RID_HEADER_MESSAGING_PERMISSIONS", "Messaging Permissions",
     "TXT_RID_HEADER_MESSAGING", "Messaging Permissions", "TXT_RID_INSTRUCTIONALTXT_MESSAGING", "Messaging"},
    {0, "TXT_RID_SETTING_A_PHONE_CALLS", "Phone Calls", "TXT_RID_HEADER_PHONE_CALL_PERMISSIONS",
     "Phone Calls Permissions", "TXT_RID_HEADER_PHONE_CALLS", "Phone Calls Permissions",
     "TXT_RID_INSTRUCTIONALTXT_PHONE_CALLS", "Phone Calls"},
    {3, "TXT_RID_SETTING_A_APPLICATION_AUTO_START", "Application Auto-Start",
     "TXT_RID_HEADER_APPLICATION_AUTO_START_PERMISSIONS", "Application Auto-Start Permissions",
     "TXT_RID_HEADER_APPLICATION_AUTOSTART", "Application Auto-Start Permissions",
     "TXT_RID_INSTRUCTIONALTXT_APPLICATION_AUTOSTART", "Application Auto-Start"},
    {4, "TXT_RID_SETTING_A_CONNECTIVITY", "Connectivity", "TXT_RID_HEADER_CONNECTIVITY_PERMISSIONS",
     "Connectivity Permissions", "TXT_RID_HEADER_CONNECTIVITY", "Connectivity Permissions",
     "TXT_RID_INSTRUCTIONALTXT_CONNECTIVITY", "Connectivity"},
    {6, "TXT_RID_SETTING_A_USER_DATA_READ", "User Data Read", "TXT_RID_HEADER_USER_DATA_READ_PERMISSIONS",
     "User Data Read Permissions", "TXT_RID_HEADER_USER_DATA_READ", "User Data Read Permissions",
     "TXT_RID_INSTRUCTIONALTXT_USER_DATA_READ", "User Data Read"},
    {7, "TXT_RID_SETTING_A_USER_DATA_WRITE", "User Data Write", "TXT_RID_HEADER_USER_DATA_WRITE_PERMISSIONS",
     "User Data Write Permissions", "TXT_RID_HEADER_USER_DATA_WRITE", "User Data Write Permissions",
     "TXT_RID_INSTRUCTIONALTXT_USER_DATA_WRITE", "User Data Write"},
    {5, "TXT_RID_SETTING_A_MULTIMEDIA_RECORDING", "Multimedia Recording",
     "TXT_RID_HEADER_MULTIMEDIA_RECORDING_PERMISSIONS", "Multimedia Recording Permissions",
     "TXT_RID_HEADER_MUTIMEDIA_RECORDING", "Multimedia Recording Permissions",
     "TXT_RID_INSTRUCTIONALTXT_MUTIMEDIA_RECORDING", "Multimedia Recording"},
    {8, "TXT_RID_SETTING_A_LOCATION_BASED_SERVICES", "Location Based Services",
     "TXT_RID_HEADER_LOCATION_SERVICES_PERMISSIONS", "Location Services Permissions",
     "TXT_RID_HEADER_LOCATION_BASED_SERVICES", "Location Services Permissions",
     "TXT_RID_INSTRUCTIONALTXT_LOCATION_BASED_SERVICES", "Location Based Services"},
};

J2ME_VEXU_PermissionDialog* g_instance = nullptr;

}  // namespace

J2ME_VEXU_PermissionDialog* J2ME_VEXU_PermissionDialog::getInstance()
{
    if (!g_instance)
        g_instance = new J2ME_VEXU_PermissionDialog;
    return g_instance;
}

J2ME_VEXU_PermissionDialog::J2ME_VEXU_PermissionDialog()
    : ZPopup(0, nullptr, nullptr, false)
    , rowCount(0)
    , suiteID(-1)
    , selectedRow(-1)
    , list(nullptr)
{
    std::memset(groupOfRow, 0, sizeof groupOfRow);
    std::memset(settings, 0, sizeof settings);
    // Connected once here: a display only refills the list.
    connect(getSoftKey(), &ZSoftKey::leftClicked, this, &J2ME_VEXU_PermissionDialog::slotEmpty);
    // Drops every earlier connection of the right key to this object, so that on this object the
    // key leads to slotHide alone.
    disconnect(getSoftKey(), &ZSoftKey::rightClicked, this, nullptr);
    connect(getSoftKey(), &ZSoftKey::rightClicked, this, &J2ME_VEXU_PermissionDialog::slotHide);
    connect(this, &ZPopup::signalClearKeyPressed, this, &J2ME_VEXU_PermissionDialog::slotHide);
}

QString J2ME_VEXU_PermissionDialog::text(const char* id, const char* english)
{
    return QCoreApplication::translate(kContext, id, english);
}

// A row order outside 0 to MaxRows - 1 gives null. The order counts all groups of the table,
// hidden ones too, so it is not the index of a row on screen.
const VEXU_PERM_GROUP_TEXTS_T* J2ME_VEXU_PermissionDialog::groupTexts(int rowOrder)
{
    return rowOrder >= 0 && rowOrder < MaxRows ? &kGroups[rowOrder] : nullptr;
}

// Searches by group number, because the table is in row order: group 0 is its third entry. The
// result is null for groups 9 to 12, which the table lacks.
const VEXU_PERM_GROUP_TEXTS_T* J2ME_VEXU_PermissionDialog::textsOfGroup(int group)
{
    for (const VEXU_PERM_GROUP_TEXTS_T& t : kGroups)
        if (t.group == group)
            return &t;
    return nullptr;
}

// Turns a level into one of five texts. Several levels share a text, so it cannot be turned back
// into a level. An unknown level is logged and gives an empty string.
QString J2ME_VEXU_PermissionDialog::getSettingText(char level)
{
    VEXU_LOG(VEXU_LOG_INFO, "level is %d\n", static_cast<unsigned char>(level));
    QString shown;
    // char may be signed, so the cast keeps a level above 127 from turning negative and missing
    // its case.
    switch (static_cast<unsigned char>(level)) {
    case P::ONE_SHOT:
    case P::DENY:
        shown = text("TXT_RID_SETTING_B_ALWAYS_ASK", "Always Ask");
        break;
    case P::BLANKET:
    case P::SESSION:
    case P::DENY_SESSION:
        shown = text("TXT_RID_SETTING_B_ASK_ONCE_PER_APPLICATION", "Ask Once Per Application");
        break;
    case P::BLANKET_GRANTED:
        shown = text("TXT_RID_SETTING_B_NEVER_ASK", "Never Ask");
        break;
    case P::NEVER:
    case P::USER_DENIED:
        shown = text("TXT_RID_SETTING_B_NO_ACCESS", "No Access");
        break;
    case P::ALLOW:
        shown = text("TXT_RID_SETTING_B_FULL_ACCESS", "Full Access");
        break;
    default:
        VEXU_LOG(VEXU_LOG_ERROR, "----------Something wrong! Should not reach here\n");
        break;
    }
    VEXU_LOG(VEXU_LOG_INFO, "setting text is [%s]\n", shown.toUtf8().constData());
    return shown;
}

void J2ME_VEXU_PermissionDialog::makeList()
{
    list = new ZListBox(QStringLiteral("%M"), this, 59);
    list->setObjectName("permissionList");
    insertChild(list);
    // The signal carries the base item type; the cast holds because display inserts nothing but
    // ZListBoxItem rows.
    connect(list, &ZListBox::pressed, this,
            [this](ZListItem* item) { slotListItemClicked(static_cast<ZListBoxItem*>(item)); });
    list->installEventFilter(this);
}

void J2ME_VEXU_PermissionDialog::display(int id)
{
    // Read into locals first: a suite that cannot be read leaves the screen
    // (and the settings a later change writes from) as they were.
    QString description, vendor, version, domain, signer, jarPath;
    // Comes first because the settings query below needs the domain it fills in.
    int result = J2ME_VEXU_GetJavaProperties(id, description, vendor, version, domain, signer, jarPath);
    if (result != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error: J2ME_VEXU_GetJavaProperties() returns %d\n", result);
        return;
    }
    char read[GroupCount][2];
    result = J2ME_VEXU_GetPermsettings(id, domain, read);
    if (result != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error: J2ME_VEXU_GetPermsettings() returns %d\n", result);
        return;
    }
    suiteID = id;
    rowCount = 0;
    selectedRow = -1;
    // settings is indexed by group, not by row, and holds the groups without a row too.
    std::memcpy(settings, read, sizeof settings);

    setTitle(text("TXT_RID_HEADER_PERMISSIONS", "Permissions"));
    if (!list)
        makeList();
    else
        list->clear();
    for (const VEXU_PERM_GROUP_TEXTS_T& t : kGroups) {
        // A group whose byte 0 is NEVER gets no row, and the later rows move up: if that is group
        // 1, group 2 becomes row 0 and groupOfRow[0] is 2.
        if (static_cast<unsigned char>(settings[t.group][0]) == P::NEVER)
            continue;
        groupOfRow[rowCount] = t.group;
        // The text is the label, a line break and the level. writeBack relies on this layout to
        // replace the level alone.
        auto* row = new ZListBoxItem(nullptr, text(t.rowId, t.row) + "\n" + getSettingText(settings[t.group][1]));
        list->insertItem(row, rowCount);
        ++rowCount;
    }
    list->setCurrentRow(0);
    setSoftkeyText(QString(), text("TXT_RID_SOFTKEY_CANCEL", "Cancel"));
    show();
}

void J2ME_VEXU_PermissionDialog::slotEmpty()
{
}

void J2ME_VEXU_PermissionDialog::slotHide()
{
    hide();
}

QString J2ME_VEXU_PermissionDialog::suiteName() const
{
    QString name;
    J2ME_VEXU_GetSuiteNameFromIndexByJavaID(suiteID, name);
    return name;
}

void J2ME_VEXU_PermissionDialog::showFullAccessNotice(int group)
{
    const VEXU_PERM_GROUP_TEXTS_T* t = textsOfGroup(group);
    if (!t)
        return;
    // Both arguments go in with one arg call, so a suite name that itself contains "%2" is not
    // filled in a second time.
    const QString message = text("FMT_RID_INSTRUCTIONALTXT_1_HAS_FULL_ACCESS_TO_2", "%1 has full access to %2")
                                .arg(suiteName(), text(t->noticeGroupId, t->noticeGroup));
    auto* dialog = new ZMessageDlg(text(t->noticeHeaderId, t->noticeHeader), message, ZMessageDlg::TypeError, 0,
                                   this, nullptr, true);
    dialog->exec();
    delete dialog;
}

void J2ME_VEXU_PermissionDialog::slotListItemClicked(ZListBoxItem* item)
{
    // Without a list the index is -1. The check against rowCount keeps groupOfRow from being read
    // past the rows filled by the current display.
    const int index = list ? list->index(item) : -1;
    if (index < 0 || index >= rowCount)
        return;
    // Set before the picker opens, since writeBack rewrites the row at this index.
    selectedRow = index;
    const int group = groupOfRow[index];
    // ALLOW is not open to change: the user gets a notice and no picker.
    if (static_cast<unsigned char>(settings[group][1]) == P::ALLOW) {
        showFullAccessNotice(group);
        return;
    }
    auto* picker = new J2ME_VEXU_PermissionSettingDialog(this, group);
    picker->exec();
    delete picker;
}

// Stores one group's new level and shows it on the selected row. The result is true also when the
// level is already set, in which case nothing is written; it is false for a group outside 0 to
// GroupCount - 1 or a failed write.
bool J2ME_VEXU_PermissionDialog::writeBack(int group, char level)
{
    if (group < 0 || group >= GroupCount)
        return false;
    if (settings[group][1] == level)
        return true;
    VEXU_LOG(VEXU_LOG_INFO, "new level is %d\n", static_cast<unsigned char>(level));
    VEXU_LOG(VEXU_LOG_INFO, "group %d of suite %d\n", group, suiteID);
    // Only this group is written: the others keep what the suite stored, so a
    // group it never asked for is not granted by the change of another.
    if (J2ME_VEXU_SetGroupPermsetting(suiteID, group, static_cast<unsigned char>(level)) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "-----------setpermsettings fail-------------\n");
        return false;
    }
    // Changed only after the store succeeded, so on failure settings and the row keep the old
    // level.
    settings[group][1] = level;
    if (ZListBoxItem* row = list ? list->itemAt(selectedRow) : nullptr) {
        // Section 0 is the part before the first line break: a row showing "Network" above "Always
        // Ask" gives "Network", to which the new level text is added.
        const QString label = row->shownText().section('\n', 0, 0);
        row->setText(label + "\n" + getSettingText(level));
    }
    return true;
}

bool J2ME_VEXU_PermissionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Z_KEY_RETURN) {
            slotListItemClicked(list->currentListItem());
            return true;
        }
        // Up and Down still move the list's cursor; the screen leaves every
        // other key alone.
        return false;
    }
    return ZPopup::eventFilter(watched, event);
}

// Takes over the new width and keeps the height. The list is null until the first display has got
// past its reads.
void J2ME_VEXU_PermissionDialog::slotResizeAllChild(int width)
{
    if (list)
        list->resize(width, list->height());
}

// The result is 0 even when display gave up on a suite it could not read; that shows only in the
// log.
int J2ME_VEXU_DisplayPermission(int suiteID, bool hide)
{
    J2ME_VEXU_PermissionDialog* screen = J2ME_VEXU_PermissionDialog::getInstance();
    if (hide)
        screen->hide();
    else
        screen->display(suiteID);
    return 0;
}
