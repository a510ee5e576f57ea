/*
 * Decides whether a suite fits into the device's memory and, if not, lets the user delete
 * applications and tries again. checkInstallSpace refuses negative figures, works out the need
 * once and then repeats three steps: measure, ask, offer the uninstall picker. The loop ends when
 * the need fits or the user does not agree.
 */
#include "preview/J2ME_VEXU_InstallSpace.h"

#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include "AM_UninstallManager.h"
#include "J2ME_VEXU_Utilities_Tarsivel.h"
#include "ZMessageDlg.h"

#include <QObject>
#include <QString>

#include <climits>
#include <new>

namespace {

constexpr long long DESCRIPTOR_SPACE_OVERHEAD = 20480;
// The uninstall picker lists applications of this kind on every device.
constexpr int UNINSTALL_KIND_MASK = 4;
constexpr int ALL_DEVICES_MASK = 63;

// Phone memory, memory card and MegaSIM are asked in turn; a need the
// platform's int figures cannot hold is never met.
bool fits(long long needed)
{
    // This must come before the cast below; INT_MAX itself is already refused.
    if (needed >= INT_MAX)
        return false;
    return J2ME_VEXU_HasEnoughSpace(static_cast<unsigned long>(needed)) != 0;
}

// The breakdown is shown only when the descriptor states a need. The required total includes the
// fixed overhead, so it is larger than the two figures under it: 10000 program and 5000 data bytes
// are shown with 35480 required.
QString memoryFullText(long long needed, int programSpace, int dataSpace)
{
    QString text = QObject::tr("TXT_RID_INSTRUCTIONALTXT_YOUR_MEMORY_IS_FULL", "Your memory is full.");
    text += QLatin1String("\n\n");
    if (static_cast<long long>(programSpace) + dataSpace > 0) {
        text += ZMessageDlg::tr("TXT_RID_LABEL_FORMITEM_ADDITIONAL_MEMORY_REQUIRED", "Additional memory required:");
        text += QString::number(needed) + QLatin1String("bytes\n");
        text += ZMessageDlg::tr("TXT_RID_LABEL_FORMITEM_DATA_SPACE", "Data space:");
        text += QString::number(dataSpace) + QLatin1String("bytes\n");
        text += ZMessageDlg::tr("TXT_RID_LABEL_FORMITEM_PROGRAM_SPACE", "Program space:");
        text += QString::number(programSpace) + QLatin1String("bytes");
        text += QLatin1String("\n\n");
    }
    text += QObject::tr("TXT_RID_INSTRUCTIONALTXT_WOULD_YOU_LIKE_TO_DELETE_ANY_EXISTING_APPLICATIONS",
                        "Would you like to delete any existing applications?");
    return text;
}

// 1 when the user agreed to delete applications.
int askMemoryFull(const QString& text)
{
    ZMessageDlg* dialog = new (std::nothrow)
        ZMessageDlg(QObject::tr("TXT_RID_HEADER_MEMORY_FULL", "Memory Full"), text, ZMessageDlg::TypeConfirm);
    // Without a dialog nobody can agree, so this counts as a refusal and ends the caller's loop.
    if (!dialog)
        return 0;
    const int answer = dialog->exec();
    delete dialog;
    return answer;
}

// If the picker cannot be created nothing is deleted, and the caller simply measures and asks
// again.
void offerUninstall()
{
    VEXU_LOG(VEXU_LOG_ERROR, "Before new AM_UninstallManage\n");
    AM_UninstallManager* manager = new (std::nothrow) AM_UninstallManager();
    if (manager) {
        // What was deleted is measured below, not taken from the picker.
        (void)manager->performUninstall(UNINSTALL_KIND_MASK, ALL_DEVICES_MASK);
        delete manager;
    }
    VEXU_LOG(VEXU_LOG_ERROR, "After AM_UninstallManage performUninstall()\n");
}

}  // namespace

long long J2ME_VEXU_InstallSpaceNeeded(int programSpace, int dataSpace, int jarSize, int dataSize)
{
    // The cast comes before the addition, so two large int figures cannot overflow. With 100000
    // and 50000 the need is 170480, and neither jarSize nor dataSize plays a part; these count
    // only when the sum is not above 0.
    const long long descriptorSpace = static_cast<long long>(programSpace) + dataSpace;
    if (descriptorSpace > 0)
        return descriptorSpace + DESCRIPTOR_SPACE_OVERHEAD;
    return static_cast<long long>(J2ME_VEXU_GetNeedSpace(jarSize)) + dataSize;
}

int checkInstallSpace(int programSpace, int dataSpace, int jarSize, int dataSize, int& resultCode)
{
    VEXU_LOG(VEXU_LOG_INFO, "Program space requirement: %d, data space requirement: %d\n", programSpace,
             dataSpace);
    // A figure the parser could not take is negative: an overflowing size is
    // an invalid descriptor, never a small need.
    if (programSpace < 0 || dataSpace < 0 || dataSize < 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Invalid space requirement!\n");
        VEXU_LOG(VEXU_LOG_ERROR, "Result code is: %d\n", VEXU_OTA_INVALID_DESCRIPTOR);
        J2ME_VEXU_Error_Message(VEXU_INSTALL_DOWNLOAD_INVALID_FILE, QString());
        resultCode = VEXU_OTA_INVALID_DESCRIPTOR;
        return 0;
    }
    // Computed once, since deleting applications changes the free space and not the need.
    const long long needed = J2ME_VEXU_InstallSpaceNeeded(programSpace, dataSpace, jarSize, dataSize);
    while (!fits(needed)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Available space not enough! needSpace:[%lld]\n\n", needed);
        // Any answer other than 1 is a refusal.
        if (askMemoryFull(memoryFullText(needed, programSpace, dataSpace)) != 1) {
            resultCode = VEXU_OTA_INSUFFICIENT_MEMORY;
            return 0;
        }
        offerUninstall();
    }
    // resultCode is left as passed on success, so the return value must be tested first.
    return 1;
}
