/*
 * Offers the modes of one function group as four rows and stores the picked one through the
 * permission screen that opened it. The constructor turns the group's allowed mask into enabled
 * rows and its current level into the ticked row. On Select the base class calls pick(), which for
 * Never Ask first checks the levels of other groups, then writes through writeBack() and may show
 * a notice.
 */
#include "J2ME_VEXU_PermissionSettingDialog.h"

#include "J2ME_VEXU_PermissionDialog.h"

#include "J2ME_SEC_Permission.h"
#include "platform/J2ME_VEXU_Log.h"

#include "ZListBox.h"
#include "ZMessageDlg.h"
#include "ZNoticeDlg.h"

#include <QTimer>

namespace {

using P = J2ME_SEC_Permission;

constexpr int kNoticeMs = 3000;

// One shared bit is enough; the mask need not hold every level asked for.
bool holds(char mask, unsigned char levels)
{
    return (static_cast<unsigned char>(mask) & levels) != 0;
}

// Compares the whole level, not a bit. The cast matters where char is signed: a stored byte of
// 0x80 would otherwise read as -128 and match no positive constant.
bool neverAsk(const J2ME_VEXU_PermissionDialog* screen, int group)
{
    return static_cast<unsigned char>(screen->settings[group][1]) == P::BLANKET_GRANTED;
}

}  // namespace

// The group must lie in 0 to 12, since it indexes the screen's settings directly; a group without
// texts merely gets an empty title.
J2ME_VEXU_PermissionSettingDialog::J2ME_VEXU_PermissionSettingDialog(J2ME_VEXU_PermissionDialog* owner, int g)
    : J2ME_VEXU_PickerDialog(owner)
    , screen(owner)
    , group(g)
    , currentRow(0)
{
    const VEXU_PERM_GROUP_TEXTS_T* t = J2ME_VEXU_PermissionDialog::textsOfGroup(group);
    setTexts(t ? tr(t->pickerId, t->picker) : QString(), QString());
    const char mask = screen->settings[group][0];
    const char level = screen->settings[group][1];
    VEXU_LOG(VEXU_LOG_INFO, "Available perm: %d, Current perm: %d\n", static_cast<unsigned char>(mask),
             static_cast<unsigned char>(level));

    struct Row {
        const char* id;
        const char* english;
        bool enabled;
    };
    // The order must match the Row enum, because pick() and levelOfRow() work on the list index.
    // Never Ask depends on BLANKET in the mask, though the level it stores is BLANKET_GRANTED.
    const Row rows[] = {
        {"TXT_RID_LIST_A_ALWAYS_ASK", "Always Ask", holds(mask, P::ONE_SHOT | P::DENY)},
        {"TXT_RID_LIST_A_ASK_ONCE_PER_APPLICATION", "Ask Once Per Application",
         holds(mask, P::BLANKET | P::SESSION | P::DENY_SESSION)},
        {"TXT_RID_LIST_A_NEVER_ASK", "Never Ask", holds(mask, P::BLANKET)},
        {"TXT_RID_LIST_A_NO_ACCESS", "No Access", true},
    };
    for (const Row& r : rows) {
        auto* item = new ZListBoxItem(nullptr, tr(r.id, r.english));
        item->setEnabled(r.enabled);
        getListBox()->insertItem(item);
    }
    currentRow = permToIndex(level);
    tickRow(currentRow);
}

// Several levels share a row, so levelOfRow() does not always undo this: DENY maps to row 0, and
// row 0 gives ONE_SHOT.
int J2ME_VEXU_PermissionSettingDialog::permToIndex(char level)
{
    switch (static_cast<unsigned char>(level)) {
    case P::ONE_SHOT:
    case P::DENY:
        return RowAlwaysAsk;
    case P::BLANKET:
    case P::SESSION:
    case P::DENY_SESSION:
        return RowAskOnce;
    case P::BLANKET_GRANTED:
        return RowNeverAsk;
    case P::NEVER:
    case P::USER_DENIED:
        return RowNoAccess;
    default:
        return RowAlwaysAsk;
    }
}

char J2ME_VEXU_PermissionSettingDialog::levelOfRow(int row, char allowedMask)
{
    switch (row) {
    case RowAlwaysAsk:
        return static_cast<char>(P::ONE_SHOT);
    case RowAskOnce:
        // A mask with both SESSION and BLANKET gives SESSION; BLANKET alone gives BLANKET.
        return static_cast<char>(holds(allowedMask, P::SESSION) ? P::SESSION : P::BLANKET);
    case RowNeverAsk:
        return static_cast<char>(P::BLANKET_GRANTED);
    default:
        return static_cast<char>(P::USER_DENIED);
    }
}

// Asks before a connecting group and a personal one are both at Never Ask. Picking it for group 2
// while group 5 is at BLANKET_GRANTED asks; for group 3 there is no question.
bool J2ME_VEXU_PermissionSettingDialog::askHigherRisk()
{
    const bool connecting = group == 1 || group == 2 || group == 4;
    const bool personal = group == 5 || group == 6;
    const bool risky = (connecting && (neverAsk(screen, 5) || neverAsk(screen, 6))) ||
                       (personal && (neverAsk(screen, 1) || neverAsk(screen, 2) || neverAsk(screen, 4)));
    if (!risky)
        return true;
    const QString text = tr("FMT_RID_INSTRUCTIONALTXT_1_CAN_ACCESS_THE_PERSONAL_DATA_AND_CONNECT_TO_THE_DATA_NETWORK_"
                            "WOULD_YOU_LIKE_TO_PROCEED",
                            "%1 can access the personal data and connect to the data network. Would you like to "
                            "proceed?")
                             .arg(screen->suiteName());
    auto* question = new ZMessageDlg(tr("TXT_RID_HEADER_PERMISSIONS", "Permissions"), text,
                                     ZMessageDlg::TypeConfirm, 0, this, nullptr, true);
    const int answer = question->exec();
    delete question;
    return answer != 0;
}

// Groups 1 and 3 exclude each other at Never Ask: with group 3 at BLANKET_GRANTED, picking it for
// group 1 opens the message, and the other way round.
int J2ME_VEXU_PermissionSettingDialog::checkNeverAskConflict()
{
    VEXU_LOG(VEXU_LOG_ERROR, "group=[%d]\n", group);
    VEXU_LOG(VEXU_LOG_ERROR, "Net Access level=[%d]\n", static_cast<unsigned char>(screen->settings[1][1]));
    VEXU_LOG(VEXU_LOG_ERROR, "Auto Invocation level=[%d]\n", static_cast<unsigned char>(screen->settings[3][1]));
    const bool conflict = (group == 1 && neverAsk(screen, 3)) || (group == 3 && neverAsk(screen, 1));
    if (!conflict)
        return 0;
    auto* error = new ZMessageDlg(
        tr("TXT_RID_HEADER_ERROR", "Error"),
        tr("TXT_RID_INSTRUCTIONALTXT_NETWORK_AND_APPLICATION_AUTO_EMDASH_START_CANNOT_BE_BOTH_SET_TO_NEVER_ASK",
           "Network and Applicatin Auto-Start cannot be both set to Never Ask"),
        ZMessageDlg::TypeQuestion, 0, this, nullptr, true);
    const int answer = error->exec();
    delete error;
    return answer != 0 ? 1 : 2;
}

void J2ME_VEXU_PermissionSettingDialog::showAccessNotice(int row)
{
    QString text;
    if (row == RowNeverAsk)
        text = tr("TXT_RID_INSTRUCTIONALTXT_FULL_ACCESS_GRANTED", "Full access granted");
    else if (row == RowNoAccess)
        text = tr("TXT_RID_INSTRUCTIONALTXT_NO_PERMISSIONS_GRANTED", "No permissions granted");
    else
        return;
    auto* notice = new ZNoticeDlg(ZNoticeDlg::Notice, text, QString(), this, nullptr, true);
    // The notice is also the timer's context, so if the user closes it early and it is deleted, Qt
    // drops the pending call instead of running it on a dead object.
    QTimer::singleShot(kNoticeMs, notice, [notice] { notice->done(ZPopup::RejectedResult); });
    notice->exec();
    delete notice;
}

void J2ME_VEXU_PermissionSettingDialog::pickedNothing(const ZListBoxItem* row)
{
    if (!row)
        VEXU_LOG(VEXU_LOG_ERROR, "get pItem error\n");
    else
        VEXU_LOG(VEXU_LOG_INFO, "Selected item is a disabled one. No action!\n");
}

bool J2ME_VEXU_PermissionSettingDialog::pick(const ZListBoxItem& /*row*/, int row)
{
    if (row == RowNeverAsk) {
        if (!askHigherRisk()) {
            VEXU_LOG(VEXU_LOG_INFO, "User denied the higher risk.\n");
            return false;
        }
        const int conflict = checkNeverAskConflict();
        if (conflict == 1) {
            VEXU_LOG(VEXU_LOG_INFO, "User denied the higher risk.\n");
            return false;
        }
        if (conflict == 2) {
            // Gives up the choice: the tick goes back to the stored mode and the picker closes
            // with nothing written.
            setCheckedItem(currentRow);
            VEXU_LOG(VEXU_LOG_ERROR, "After cancel, idx=[%d], selection=[%d]\n", currentRow, row);
            return true;
        }
    }
    VEXU_LOG(VEXU_LOG_INFO, "curSel is %d\n", row);
    // The notice tells what was stored, so it comes only after the write.
    bool written = true;
    // Picking the current row again writes nothing, which keeps a stored DENY from turning into
    // ONE_SHOT; written stays true, so the notice can still appear.
    if (row >= 0 && row != currentRow)
        written = screen->writeBack(group, levelOfRow(row, screen->settings[group][0]));
    if (written)
        showAccessNotice(row);
    return true;
}
