/*
 * Opens a suite from its JAD and JAR paths, picks one set of attributes and copies the report
 * fields out while the local suite object still exists. The two sources are never mixed: a field
 * absent from the JAD is not looked up in the manifest.
 */
#include "store/J2ME_VEXU_AuxSuiteInfo.h"

#include "platform/J2ME_VEXU_Log.h"
#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <QString>

namespace {

// The JAD's attributes when there is a JAD (even one that could not be
// parsed), else the manifest's; null with neither.
J2ME_VEXU_SuiteProperties* reportSource(J2ME_VEXU_MidletSuite& suite)
{
    return suite.getJadProps() != nullptr ? suite.getJadProps() : suite.getJarProps();
}

}  // namespace

int parseJadJarFile(const QString& jadFile, const QString& jarFile, QString& jarUrl, int& jarSize,
                    QString& name, QString& vendor, QString& notifyInstallUrl, QString& notifyDeleteUrl)
{
    // The suite takes the JAR path first, the reverse of this function's parameters.
    J2ME_VEXU_MidletSuite suite(jarFile, jadFile);
    jarUrl.clear();
    jarSize = 0;
    name.clear();
    vendor.clear();
    notifyInstallUrl.clear();
    notifyDeleteUrl.clear();

    const J2ME_VEXU_SuiteProperties* props = reportSource(suite);
    if (props == nullptr)
        return 0;

    // Copied before the checks, so the URLs are filled in even when the name or vendor is missing;
    // the size then stays 0.
    jarUrl = props->jarUrl;
    notifyInstallUrl = props->installNotify;
    notifyDeleteUrl = props->deleteNotify;
    name = props->midletName;
    if (name.isEmpty()) {
        VEXU_LOG(VEXU_LOG_WARNING, "Aux Error: MIDlet-Name empty!\n");
        return 0;
    }
    vendor = props->midletVendor;
    if (vendor.isEmpty()) {
        VEXU_LOG(VEXU_LOG_WARNING, "Aux Error: vendor empty!\n");
        return 0;
    }
    jarSize = props->drmFileSize != 0 ? props->drmFileSize : props->jarSize;
    return 1;
}

int parseJadJarFile(const QString& jadFile, const QString& jarFile, QString& vendor)
{
    J2ME_VEXU_MidletSuite suite(jarFile, jadFile);
    const J2ME_VEXU_SuiteProperties* props = reportSource(suite);
    // Assigned in every case, so no earlier value of the caller's survives a failure.
    vendor = props != nullptr ? props->midletVendor : QString();
    if (vendor.isEmpty()) {
        VEXU_LOG(VEXU_LOG_WARNING, "Aux Error: vendor empty!\n");
        return 0;
    }
    return 1;
}
