// The interactive install of one suite, its stages in order. The checks come
// first and change nothing; from the marker on every exit either removes it
// (failure, cancel) or leaves it for the plug-in (success). The commit and its
// rollback are J2ME_VEXU_ManagerCommit.cpp.
#include "install/J2ME_VEXU_Manager.h"

#include "J2ME_SEC_JarDigest.h"
#include "J2ME_SEC_Suite.h"
#include "platform/J2ME_VEXU_ByteText.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "store/J2ME_VEXU_SuiteIds.h"
#include "suite/J2ME_VEXU_JarReader.h"
#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "RES_TEXT_Reader.h"
#include "ZProgressDlg.h"

#include <QCoreApplication>

#include <memory>
#include <new>

namespace {

// The JAD's value when there is a JAD and it has one, else the manifest's.
QString jadElseManifest(const J2ME_VEXU_SuiteProperties* jad, const J2ME_VEXU_SuiteProperties& manifest,
                        QString J2ME_VEXU_SuiteProperties::*field)
{
    if (jad != nullptr && !(jad->*field).isEmpty())
        return jad->*field;
    return manifest.*field;
}

bool supportedConfiguration(const QString& value)
{
    return value.contains(QLatin1String("CLDC-1.0")) || value.contains(QLatin1String("CLDC-1.1"));
}

bool supportedProfile(const QString& value)
{
    return value.contains(QLatin1String("MIDP-1.0")) || value.contains(QLatin1String("MIDP-2.0"));
}

}  // namespace

int J2ME_VEXU_Manager::install(bool& updateOut, int& suiteIdOut, int& oldSuiteIdOut, int& size, QString& name,
                               QString& directory, QString& icon, int& /*sharedFlag*/, QString& installNotifyUrl,
                               bool interactive)
{
    // The JAR is opened by each reading of it (manifest, classes, signature
    // check, icons); one reading of the file serves them all.
    const J2ME_VEXU_SharedJarReads sharedReads;
    J2ME_VEXU_MidletSuite suite(jarPath, jadPath);
    J2ME_VEXU_SuiteProperties* jad = suite.getJadProps();
    J2ME_VEXU_SuiteProperties* manifest = suite.getJarProps();
    if (manifest == nullptr || manifest->isEmpty()) {
        installNotifyUrl = QString();
        if (manifest == nullptr)
            VEXU_LOG(VEXU_LOG_ERROR, "Bad Jar: NULL property!\n");
        else
            VEXU_LOG(VEXU_LOG_ERROR, "Bad Jar: Empty property!\n");
        if (jad != nullptr && !jad->midletName.isEmpty())
            name = jad->midletName;
        return VEXU_OTA_INVALID_JAR;
    }
    installNotifyUrl = jadElseManifest(jad, *manifest, &J2ME_VEXU_SuiteProperties::installNotify);
    // A signed suite's digest is worked out beside the class check, from the
    // JAR's bytes that were read for the manifest.
    std::unique_ptr<J2ME_SEC_JarDigest> digest;
    if (jad != nullptr && !jad->jarRsaSha1.isEmpty())
        digest.reset(new (std::nothrow) J2ME_SEC_JarDigest(jarPath.toUtf8().constData()));

    int r = suite.checkSuite();
    if (r != 0)
        return r;
    // A suite with a JAD was confirmed by the descriptor preview before.
    if (jadPath.isEmpty() && interactive) {
        r = showManifestInfo(suite, jarPath);
        if (r != 0)
            return r;
    }

    QByteArray verifiedJar;
    {
        J2ME_VEXU_JarReader reader(jarPath.toUtf8().constData());
        const char* path = reader.getJarFilePath();
        if (path == nullptr || *path == '\0') {
            VEXU_LOG(VEXU_LOG_ERROR, "%s: Can not get jar file path\n", jarPath.toUtf8().constData());
            return VEXU_OTA_INVALID_JAR;
        }
        verifiedJar = path;
    }
    J2ME_SEC_Suite verification(jad, manifest, verifiedJar.constData());
    r = verifySuite(suite, verification, interactive);
    if (r != 0)
        return r;
    r = chooseLocation(suite, interactive);
    if (r != 0)
        return r;

    r = initDirs();
    if (r != 0)
        return r;
    QString installedVersion;
    r = allocateID(suite, isUpdate, installedVersion);
    if (r != 0)
        return r;
    if (isUpdate) {
        r = J2ME_VEXU_CheckRunningUpdate(oldSuiteId);
        if (r != 0)
            return r;
    }

    // The suite name of every dialog: the manifest's bytes read as UTF-8.
    const QString shownName = J2ME_VEXU_FromUtf8Bytes(manifest->midletName);
    const QString title = isUpdate ? RES_TEXT_Reader::tr("TXT_RID_HEADER_UPDATING", "Updating")
                                   : RES_TEXT_Reader::tr("TXT_RID_HEADER_INSTALLING", "Installing");
    const QString instruction =
        isUpdate ? RES_TEXT_Reader::tr("FMT_RID_INSTRUCTIONALTXT_UPDATING_COLON_1", "Updating: %1").arg(shownName)
                 : RES_TEXT_Reader::tr("FMT_RID_INSTRUCTIONALTXT_INSTALLING_1", "Installing: %1").arg(shownName);
    // The one owner of the dialog from here on: removeInstallMarker deletes it
    // on a failure and clears this pointer, the commit deletes it on success.
    ZProgressDlg* dialog = new (std::nothrow) ZProgressDlg(title, QString(), 20, -1, nullptr, nullptr, true, 0);
    if (dialog == nullptr)
        return VEXU_INSTALL_GENERAL_FAILURE;
    dialog->setAutoReset(true);
    dialog->setMMAlign(4);
    dialog->setAutoPercentFlag(true);
    dialog->setInstructText(instruction);
    if (interactive) {
        dialog->setMMAlign(4);
        dialog->setAutoPercentFlag(true);
        dialog->setProgress(0);
        dialog->show();
    }
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents();

    if (writeInstallMarker() != 0) {
        removeInstallMarker(dialog);
        return J2ME_VEXU_ERR_IO;
    }

    const QString configuration =
        jadElseManifest(jad, *manifest, &J2ME_VEXU_SuiteProperties::microEditionConfiguration);
    if (!supportedConfiguration(configuration)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Incompatible Configuration: %s\n", configuration.toLatin1().constData());
        removeInstallMarker(dialog);
        return VEXU_OTA_INCOMPATIBLE_CONFIGURATION_OR_PROFILE;
    }
    const QString profile = jadElseManifest(jad, *manifest, &J2ME_VEXU_SuiteProperties::microEditionProfile);
    if (!supportedProfile(profile)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Incompatible Profile: %s\n", profile.toLatin1().constData());
        removeInstallMarker(dialog);
        return VEXU_OTA_INCOMPATIBLE_CONFIGURATION_OR_PROFILE;
    }

    description = jadElseManifest(jad, *manifest, &J2ME_VEXU_SuiteProperties::midletDescription);
    registryJarUrl = jad != nullptr ? jad->jarUrl : QString();
    heapSize = jad != nullptr ? jad->heapSize : 0;
    if (progressCheckpoint(dialog, 2, interactive, shownName) == 1) {
        removeInstallMarker(dialog);
        return VEXU_OTA_USER_CANCELLED;
    }
    if (isUpdate) {
        r = checkUpdateRules(suite, dialog, interactive);
        if (r != 0)
            return r;  // the rules removed the marker
    }

    r = commit(suite, verification, dialog, interactive, shownName);
    if (r != 0)
        return r;

    updateOut = isUpdate;
    suiteIdOut = suiteId;
    oldSuiteIdOut = oldSuiteId;
    size = static_cast<int>(J2ME_VEXU_GetFileTreeSize(suiteHome));
    name = manifest->midletName;
    directory = suiteHome;
    icon = suiteIconPath.isEmpty() ? QString() : suiteIconPath.mid(suiteHome.size() + 1);
    return 0;
}
