/*
 * Carries out the checks and questions that the two previews share: path, empty descriptor,
 * attributes, installed version, running suite, update question. The checks return 0 to go on or a
 * code that ends the preview, and the descriptor checks have by then logged the reason and shown
 * the notice. What is known of an installed version travels in VEXU_INSTALLED_VERSION_T, which
 * J2ME_VEXU_FindInstalled must fill before J2ME_VEXU_RefuseRunningUpdate reads it.
 */
#include "preview/J2ME_VEXU_PreviewSteps.h"

#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "preview/J2ME_VEXU_PreviewTexts.h"
#include "store/J2ME_VEXU_SuiteIds.h"
#include "store/J2ME_VEXU_SuiteIndex.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "J2ME_VEXU_Utilities_Tarsivel.h"

#include <QFileInfo>

int J2ME_VEXU_RefuseDescriptor(const char* line, int notice)
{
    VEXU_LOG(VEXU_LOG_ERROR, "%s", line);
    J2ME_VEXU_Error_Message(notice, QString());
    return VEXU_OTA_INVALID_DESCRIPTOR;
}

int J2ME_VEXU_RefuseEmptyDescriptor(J2ME_VEXU_SuiteProperties& jad, int notice)
{
    if (!jad.isEmpty())
        return 0;
    VEXU_LOG(VEXU_LOG_ERROR, "Jad properties empty, result code: %d\n", VEXU_OTA_INVALID_DESCRIPTOR);
    J2ME_VEXU_Error_Message(notice, QString());
    return VEXU_OTA_INVALID_DESCRIPTOR;
}

int J2ME_VEXU_CheckJadPath(const QString& jadPath, int notice)
{
    // The chain logs just the first reason that applies, and the file system is asked last. The
    // suffix is compared with case, so "a.JAD" is refused.
    if (jadPath.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "Jad file path is empty!\n");
    } else if (jadPath.right(4) != QLatin1String(".jad")) {
        VEXU_LOG(VEXU_LOG_ERROR, "%s is not a Jad file!\n", qPrintable(jadPath));
    } else if (!QFileInfo::exists(jadPath)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Jad file %s doesn't exist!\n", qPrintable(jadPath));
    } else {
        return 0;
    }
    J2ME_VEXU_Error_Message(notice, QString());
    return VEXU_OTA_INVALID_DESCRIPTOR;
}

int J2ME_VEXU_CheckJadAttributes(const J2ME_VEXU_SuiteProperties& jad, int notice, bool logValues, QString& jarUrl,
                                 int& jarSize)
{
    // The first attribute that fails ends the check, so `jarUrl` and `jarSize` keep the caller's
    // values until their own turn comes.
    if (jad.midletName.isEmpty())
        return J2ME_VEXU_RefuseDescriptor("Error: MIDlet-Name empty!\n", notice);
    if (logValues)
        VEXU_LOG(VEXU_LOG_DBG, "MIDlet-Name: %s\n", qPrintable(jad.midletName));
    if (jad.midletVersion.isEmpty())
        return J2ME_VEXU_RefuseDescriptor("Error: MIDlet-Version empty!\n", notice);
    if (logValues)
        VEXU_LOG(VEXU_LOG_DBG, "MIDlet-Version: %s\n", qPrintable(jad.midletVersion));
    if (jad.midletVendor.isEmpty())
        return J2ME_VEXU_RefuseDescriptor("Error: MIDlet-Vendor empty!\n", notice);
    if (logValues)
        VEXU_LOG(VEXU_LOG_DBG, "MIDlet-Vendor: %s\n", qPrintable(jad.midletVendor));
    jarUrl = jad.jarUrl;
    if (jarUrl.isEmpty())
        return J2ME_VEXU_RefuseDescriptor("Error: MIDlet-Jar-URL empty!\n", notice);
    if (logValues)
        VEXU_LOG(VEXU_LOG_DBG, "MIDlet-Jar-URL: %s\n", qPrintable(jarUrl));
    // A DRM size takes precedence: sizes 5200 (DRM) and 5000 (JAR) give 5200, while 0 and 5000
    // give 5000. A negative DRM size is chosen too, and then refused as invalid.
    jarSize = jad.drmFileSize != 0 ? jad.drmFileSize : jad.jarSize;
    if (jarSize <= 0)
        return J2ME_VEXU_RefuseDescriptor("Error: MIDlet Jar OTA Size invalid!\n", notice);
    return 0;
}

int J2ME_VEXU_FindInstalled(const J2ME_VEXU_SuiteProperties& jad, VEXU_INSTALLED_VERSION_T& installed)
{
    return J2ME_VEXU_CheckExist(jad, installed.found, installed.suiteId, installed.version, installed.device);
}

int J2ME_VEXU_RefuseRunningUpdate(const VEXU_INSTALLED_VERSION_T& installed, const char* errorLine)
{
    // Without a match there is no suite id to ask about, so the running check is skipped.
    if (!installed.found)
        return 0;
    VEXU_LOG(VEXU_LOG_DBG, "Found old app on device: %d\n", static_cast<int>(installed.device));
    const int running = J2ME_VEXU_CheckRunningUpdate(installed.suiteId);
    if (running == 0)
        return 0;
    VEXU_LOG(VEXU_LOG_ERROR, "%s", errorLine);
    // Just the running suite has a notice here; another failure of the check is logged, and both
    // end in the same result.
    if (running == VEXU_INSTALL_SUITE_RUNNING)
        J2ME_VEXU_Error_Message(VEXU_INSTALL_SUITE_RUNNING, QString());
    return VEXU_INSTALL_GENERAL_FAILURE;
}

int J2ME_VEXU_AskUpdate(const QString& question)
{
    // The previews compare the answer with 1 and take anything else as declined.
    return J2ME_VEXU_GeneralChooseDialog(J2ME_VEXU_UpdateHeader(), question, J2ME_VEXU_YesText(), J2ME_VEXU_NoText());
}
