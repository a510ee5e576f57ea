// The install or update question for a suite given as a JAR alone, asked
// from its manifest before anything of the install is made.
#include "install/J2ME_VEXU_Manager.h"

#include "J2ME_VEXU_Utilities_Tarsivel.h"
#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "platform/J2ME_VEXU_Version.h"
#include "store/J2ME_VEXU_SuiteIds.h"
#include "store/J2ME_VEXU_SuiteIndex.h"
#include "suite/J2ME_VEXU_JarReader.h"
#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "RES_TEXT_Reader.h"


namespace {

// Descriptor text is kept as its bytes; shown, it is UTF-8.
QString shown(const QString& bytes)
{
    // Each character of the stored text stands for one byte, so toLatin1 gives the bytes back
    // unchanged and fromUtf8 then decodes them: the two characters for bytes C3 A9 become one "é".
    // Text that is already decoded must not pass through here a second time.
    return QString::fromUtf8(bytes.toLatin1());
}

bool under(const QString& path, const QString& root)
{
    // Every string starts with the empty string, so without the first test a device that has no
    // root would claim every path.
    return !root.isEmpty() && path.startsWith(root);
}

// Where the JAR lies, in the user's words; a JAR in /tmp counts as the phone's.
QString storageOf(const QString& jarPath)
{
    // The first match wins, so the phone is tested before the card and the MegaSim.
    if (under(jarPath, J2ME_VEXU_GetDeviceRoot(AM_Global::PhoneMemory)) || jarPath.startsWith(QLatin1String("/tmp/")))
        return RES_TEXT_Reader::tr("TXT_RID_LIST_A_PHONE", "Phone");
    if (under(jarPath, J2ME_VEXU_GetDeviceRoot(AM_Global::MemoryCard1)))
        return RES_TEXT_Reader::tr("TXT_RID_LIST_A_REMOVABLE_MEMORY_CARD", "Removable memory card");
    if (under(jarPath, J2ME_VEXU_GetDeviceRoot(AM_Global::MegaSim)))
        return QStringLiteral("MegaSim card");
    // A path under none of these roots gives an empty string, and the status line then shows its
    // label alone.
    return QString();
}

}  // namespace

// Looks the manifest's suite up among the installed ones and asks one of two questions: update
// when it is found, install when it is not. Returns 0 only when the user agrees,
// VEXU_OTA_USER_CANCELLED when the user does not, and another code when no question could be
// asked. The jar path serves only the install question, for the size and the storage place.
int J2ME_VEXU_Manager::showManifestInfo(J2ME_VEXU_MidletSuite& suite, QString jar)
{
    const J2ME_VEXU_SuiteProperties* manifest = suite.getJarProps();
    bool found = false;
    int installedId = -1;
    QString installedVersion;
    AM_Global::Device installedOn = AM_Global::NoDevice;
    // The null test comes first because the lookup takes the manifest by reference. The installed
    // ID and version are used only when found is set.
    if (manifest == nullptr
        || J2ME_VEXU_CheckExist(*manifest, found, installedId, installedVersion, installedOn) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "J2ME_VEXU_CheckExist error in J2ME_VEXU_Manager::showManifestInfo()\n\n");
        return VEXU_INSTALL_GENERAL_FAILURE;
    }
    const QString name = shown(manifest->midletName);

    if (found) {
        // This comes before the version test and the question, so the user is not asked about an
        // update that cannot go on now; the code goes back to the caller unchanged.
        const int running = J2ME_VEXU_CheckRunningUpdate(installedId);
        if (running != 0) {
            VEXU_LOG(VEXU_LOG_ERROR, "J2ME_VEXU_CheckRunningUpdate error in J2ME_VEXU_Manager::showManifestInfo()\n\n");
            return running;
        }
        // A positive order means that the installed version is the higher one: 2.0.0 installed
        // against 1.5.0 in the manifest ends here without a question. Equal versions go on and are
        // asked about.
        const int order = J2ME_VEXU_CompareVersion(installedVersion, manifest->midletVersion);
        if (order > 0) {
            VEXU_LOG(VEXU_LOG_ERROR, "J2ME_VEXUManager: install(): version lower (pld>=new) ! o=%s,n=%s\n\n",
                     installedVersion.toLatin1().constData(), manifest->midletVersion.toLatin1().constData());
            return VEXU_INSTALL_ALREADY_EXISTS;
        }
        QString text;
        if (order == 0) {
            text = RES_TEXT_Reader::tr("FMT_RID_INSTRUCTIONALTXT_THE_CURRENTLY_INSTALLED_VERSION_OF_1_IS_THE_SAME_AS_THE_NEW_ONE",
                                       "The currently installed version of %1 is the same as the new one.")
                       .arg(name);
        } else {
            // Each arg call fills its own piece before the pieces are joined, so a "%1" inside the
            // suite's name is not replaced by a version.
            text = RES_TEXT_Reader::tr("FMT_RID_INSTRUCTIONALTXT_A_NEWER_VERSION_OF_1_IS_AVAILABLE",
                                       "A newer version of %1 is available.")
                       .arg(name)
                   + QLatin1Char('\n')
                   + RES_TEXT_Reader::tr("FMT_RID_INSTRUCTIONALTXT_CURRENT_VERSION_1", "Current version: %1")
                         .arg(installedVersion)
                   + QLatin1Char('\n')
                   + RES_TEXT_Reader::tr("FMT_RID_INSTRUCTIONALTXT_NEW_VERSION_1", "New version: %1")
                         .arg(manifest->midletVersion)
                   + QLatin1Char('\n')
                   + RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_WOULD_YOU_LIKE_TO_UPDATE_TO_THE_NEWER_VERSION",
                                         "Would you like to update to the newer version?");
        }
        const int answer = J2ME_VEXU_GeneralChooseDialog(
            RES_TEXT_Reader::tr("TXT_RID_HEADER_UPDATE_VERSION", "Update Version"), text,
            RES_TEXT_Reader::tr("TXT_RID_OPTION_YES", "Yes"), RES_TEXT_Reader::tr("TXT_RID_OPTION_NO", "No"));
        // Only the answer 1 agrees; any other value counts as a cancel.
        return answer == 1 ? 0 : VEXU_OTA_USER_CANCELLED;
    }

    J2ME_VEXU_JarReader reader(jar.toUtf8().constData());
    const long size = reader.getJarFileLength();
    const QString text =
        RES_TEXT_Reader::tr("FMT_RID_INSTRUCTIONALTXT_1_IS_NOT_CURRENTLY_INSTALLED_WOULD_YOU_LIKE_TO_INSTALL_THIS_APPLICATION",
                            "%1 is not currently installed. Would you like to install this application?")
            .arg(name)
        + QLatin1Char('\n') + RES_TEXT_Reader::tr("TXT_RID_EMPHASIS_VENDOR", "Vendor: ") + shown(manifest->midletVendor)
        + QLatin1Char('\n') + RES_TEXT_Reader::tr("TXT_RID_EMPHASIS_VERSION", "Version: ") + manifest->midletVersion
        + QLatin1Char('\n') + RES_TEXT_Reader::tr("TXT_RID_EMPHASIS_SIZE", "Size: ") + QString::number(size)
        + QLatin1String(" bytes\n") + RES_TEXT_Reader::tr("TXT_RID_EMPHASIS_STATUS", "Status: ") + storageOf(jar);
    // Starts as a refusal, so a dialog that leaves it untouched does not start an install.
    bool accepted = false;
    J2ME_VEXU_InstallConfirmDialog(text, RES_TEXT_Reader::tr("TXT_RID_HEADER_INSTALL_APPLICATION", "Install Application"),
                                   RES_TEXT_Reader::tr("TXT_RID_OPTION_INSTALL", "Install"),
                                   RES_TEXT_Reader::tr("TXT_RID_SOFTKEY_CANCEL", "Cancel"), accepted);
    return accepted ? 0 : VEXU_OTA_USER_CANCELLED;
}
