// Where an install goes: the installed suite it replaces, the storage device
// and main-menu folder, the mount test, and the free space with the offer to
// uninstall other suites while it is short.

#include "install/J2ME_VEXU_Manager.h"

#include "AM_InstallDlg.h"
#include "AM_UninstallManager.h"
#include "install/J2ME_VEXU_CancelQuestions.h"
#include "platform/J2ME_VEXU_ByteText.h"
#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "store/J2ME_VEXU_SuiteIndex.h"
#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "AM_Mutex.h"
#include "AM_SelectFolderDlg.h"
#include "RES_TEXT_Reader.h"
#include "SETUP_SET_Manager.h"
#include "ZMessageDlg.h"

#include <QFileInfo>

#include <climits>
#include <memory>
#include <new>

namespace {

// Main-menu folders (the application manager's uids).
const char* const DEFAULT_FOLDER = "2a58c0d6-05c6-45aa-8938-63059d41a4e9";
const char* const OPERATOR_FOLDER = "67dc1191-2928-4938-abce-1a73cb5ce490";
// Set: new suites go into the operator's folder without a question.
constexpr int OPERATOR_FOLDER_BIT = 174;
// What the install asks the uninstall offer to list: Java applications.
constexpr int JAVA_APPLICATIONS = 4;
constexpr int ALL_DEVICES_MASK = 0x3f;
// Room an install needs beyond the declared program and data space.
constexpr long long SPACE_MARGIN = 20480;

// The device question, asked again after a declined cancel and after a
// Continue with no row ticked. 0 with the device, or 902.
int askDevice(const QString& name, AM_Global::Device& device)
{
    std::unique_ptr<AM_InstallDlg> dialog(new (std::nothrow) AM_InstallDlg(2, name, 0, nullptr, nullptr));
    if (!dialog)
        return VEXU_INSTALL_GENERAL_FAILURE;
    for (;;) {
        if (dialog->exec() == 1) {
            const int chosen = dialog->getSelectedDevice();
            if (chosen != AM_Global::NoDevice) {
                device = static_cast<AM_Global::Device>(chosen);
                return 0;
            }
            continue;
        }
        if (J2ME_VEXU_AskCancelInstall(name) != 0)
            return VEXU_OTA_USER_CANCELLED;
    }
}

// The folder: the operator's without a question when the platform says so,
// else the user's choice. 0 with the folder, or 902.
int askFolder(const QString& name, QString& folder)
{
    bool operatorFolder = false;
    SETUP_Utility::getFlexBit(OPERATOR_FOLDER_BIT, operatorFolder);
    if (operatorFolder) {
        folder = QLatin1String(OPERATOR_FOLDER);
        return 0;
    }
    std::unique_ptr<AM_SelectFolderDlg> dialog(new (std::nothrow) AM_SelectFolderDlg(name, nullptr, nullptr));
    if (!dialog)
        return VEXU_INSTALL_GENERAL_FAILURE;
    for (;;) {
        if (dialog->exec() == 1) {
            folder = dialog->getFolder();
            return 0;
        }
        if (J2ME_VEXU_AskCancelInstall(name) != 0)
            return VEXU_OTA_USER_CANCELLED;
    }
}

}  // namespace

long long J2ME_VEXU_Manager::neededSpace(int programSpace, int dataSpace, int jarSize, int dataSize)
{
    // A figure the parser could not take (not a number, or too large for an
    // int) is kept as a negative one: an invalid descriptor, never a small
    // need, even where another figure would make the sum look right.
    if (programSpace < 0 || dataSpace < 0 || dataSize < 0)
        return -1;
    // 64-bit sums: two large attributes must not wrap into a small or
    // negative figure.
    const long long sum = static_cast<long long>(programSpace) + dataSpace;
    if (sum + SPACE_MARGIN > INT_MAX)
        return -1;
    if (sum > 0)
        return sum + SPACE_MARGIN;
    return static_cast<long long>(J2ME_VEXU_GetNeedSpace(jarSize)) + dataSize;
}

QString J2ME_VEXU_Manager::memoryFullText(int device, long long needed, int dataSpace, int programSpace)
{
    const int slot = J2ME_VEXU_GetDeviceIndex(static_cast<AM_Global::Device>(device));
    QString text;
    if (slot >= 0) {
        const QByteArray fallback = QByteArray("your ") + VEXU_DEVICE_SLOTS[slot].name + " is full.";
        text = RES_TEXT_Reader::tr(VEXU_DEVICE_SLOTS[slot].fullTextId, fallback.constData());
    } else {
        // A device outside the table has no text of its own.
        text = QStringLiteral("your memory is full.");
    }
    text += QLatin1String("\n\n");
    if (static_cast<long long>(programSpace) + dataSpace > 0) {
        text += RES_TEXT_Reader::tr("TXT_RID_LABEL_FORMITEM_ADDITIONAL_MEMORY_REQUIRED", "Additional memory required:") +
                QString::number(needed) + QLatin1String("bytes\n") +
                RES_TEXT_Reader::tr("TXT_RID_LABEL_FORMITEM_DATA_SPACE", "Data space:") + QString::number(dataSpace) +
                QLatin1String("bytes\n") +
                RES_TEXT_Reader::tr("TXT_RID_LABEL_FORMITEM_PROGRAM_SPACE", "Program space:") +
                QString::number(programSpace) + QLatin1String("bytes\n\n");
    }
    return text + RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_WOULD_YOU_LIKE_TO_DELETE_ANY_EXISTING_APPLICATIONS",
                                      "Would you like to delete any existing applications?");
}

int J2ME_VEXU_Manager::chooseLocation(J2ME_VEXU_MidletSuite& suite, bool interactive)
{
    J2ME_VEXU_SuiteProperties* manifest = suite.getJarProps();
    const J2ME_VEXU_SuiteProperties* jad = suite.getJadProps();
    if (manifest == nullptr)
        return VEXU_OTA_INVALID_JAR;
    const QString name = J2ME_VEXU_FromUtf8Bytes(manifest->midletName);

    int foundId = -1;
    QString installedVersion;
    AM_Global::Device foundOn = AM_Global::NoDevice;
    const int lookup = J2ME_VEXU_CheckExist(*manifest, isUpdate, foundId, installedVersion, foundOn);
    if (lookup != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "J2ME_VEXU_CheckExist error when checking if it is an update\n\n");
        return lookup;
    }

    if (interactive) {
        if (isUpdate) {
            device = foundOn;
        } else if (device == AM_Global::NoDevice) {
            int asked = 0;
            if (J2ME_VEXU_IsDeviceMounted(AM_Global::MemoryCard1) ||
                J2ME_VEXU_IsDeviceMounted(J2ME_VEXU_GetMegaSimDevice())) {
                asked = askDevice(name, device);
            } else {
                device = AM_Global::PhoneMemory;
                folder = QLatin1String(DEFAULT_FOLDER);
            }
            if (asked == 0)
                asked = askFolder(name, folder);
            if (asked != 0)
                return asked;
        }
    }

    setJavaHome(device);
    if (!J2ME_VEXU_IsDeviceMounted(device))
        return VEXU_INSTALL_GENERAL_FAILURE;

    const int dataSize = jad != nullptr && jad->dataSize != 0 ? jad->dataSize : manifest->dataSize;
    const qint64 fileSize = QFileInfo(jarPath).size();
    const int jarSize = fileSize > INT_MAX ? INT_MAX : static_cast<int>(fileSize);
    const int programSpace = jad != nullptr ? jad->programSpace : 0;
    const int dataSpace = jad != nullptr ? jad->dataSpace : 0;
    VEXU_LOG(VEXU_LOG_DBG, "dataSize: %d\n", dataSize);
    VEXU_LOG(VEXU_LOG_DBG, "jarSize: %d\n", jarSize);
    VEXU_LOG(VEXU_LOG_DBG, "programSpace: %d\n", programSpace);
    VEXU_LOG(VEXU_LOG_DBG, "dataSpace: %d\n", dataSpace);
    const long long needed = neededSpace(programSpace, dataSpace, jarSize, dataSize);
    if (needed < 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error: Qel-Program-Space or Qel-Data-Space error!\n");
        VEXU_LOG(VEXU_LOG_ERROR, "Result code is: %d\n", VEXU_OTA_INVALID_DESCRIPTOR);
        return VEXU_OTA_INVALID_DESCRIPTOR;
    }
    VEXU_LOG(VEXU_LOG_DBG, "Total need space is: %lld\n", needed);

    const int deviceMask = device >= 0 && device <= 5 ? 1 << device : ALL_DEVICES_MASK;
    while (static_cast<unsigned long long>(J2ME_VEXU_GetFreeSpace(device)) <
           static_cast<unsigned long long>(needed)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Available space not enough!\n");
        std::unique_ptr<ZMessageDlg> question(new (std::nothrow) ZMessageDlg(
            RES_TEXT_Reader::tr("TXT_RID_HEADER_MEMORY_FULL", "Memory Full"),
            memoryFullText(device, needed, dataSpace, programSpace), ZMessageDlg::TypeConfirm, 0, nullptr, nullptr,
            true, 0));
        // Asked also when not interactive: freeing room is the user's choice.
        if (!question || question->exec() == 0)
            return VEXU_OTA_INSUFFICIENT_MEMORY;
        question.reset();

        VEXU_LOG(VEXU_LOG_ERROR, "Before new AM_UninstallManager\n");
        AM_Mutex::setNotBusy();
        std::unique_ptr<AM_UninstallManager> uninstaller(new (std::nothrow) AM_UninstallManager());
        if (uninstaller)
            uninstaller->performUninstall(JAVA_APPLICATIONS, deviceMask);
        // Two installs must never run at once: without the flag back, stop.
        const bool retaken = AM_Mutex::setBusy();
        VEXU_LOG(VEXU_LOG_ERROR, "After AM_UninstallManager performUninstall()\n");
        if (!retaken) {
            VEXU_LOG(VEXU_LOG_ERROR, "Busy flag taken by another program, install stopped!\n");
            return VEXU_INSTALL_GENERAL_FAILURE;
        }
    }
    return 0;
}
