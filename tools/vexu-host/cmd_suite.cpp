/*
 * Runs the install-time check on a JAR, alone or with its JAD, and prints the result code followed
 * by what was read from each descriptor. One suite object does the check and then supplies both
 * records, which are printed even when the check fails, so that the cause can be looked for in
 * them.
 */
#include "HostCommand.h"

#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

namespace {

// Record text holds the file's bytes one per character; shown decoded.
QString shown(const QString& bytes)
{
    return QString::fromUtf8(bytes.toLatin1());
}

// Tells three cases apart: no path at all, a path whose record is missing, and a record that can
// be printed. Both pointers are tested before they are used, so callers may pass on null.
void printRecord(const char* title, const QString* path, J2ME_VEXU_SuiteProperties* props)
{
    if (path == nullptr) {
        hostPrint(QString("%1: none").arg(title));
        return;
    }
    if (props == nullptr) {
        hostPrint(QString("%1 %2: not read").arg(title, *path));
        return;
    }
    hostPrint(QString("%1 %2:%3").arg(title, *path, props->isEmpty() ? " empty" : ""));
    // Empty values are left out of the output, and a JAR size of 0 is turned into an empty string
    // so that the same test drops it.
    const QList<QPair<const char*, QString>> fields = {
        {"MIDlet-Name", shown(props->midletName)},
        {"MIDlet-Vendor", shown(props->midletVendor)},
        {"MIDlet-Version", shown(props->midletVersion)},
        {"MIDlet-Jar-URL", shown(props->jarUrl)},
        {"MIDlet-Jar-Size", props->jarSize != 0 ? QString::number(props->jarSize) : QString()},
        {"MicroEdition-Profile", shown(props->microEditionProfile)},
        {"MicroEdition-Configuration", shown(props->microEditionConfiguration)},
        {"Qel-MIDlet-Web-Session", props->webSession},
    };
    for (const auto& field : fields)
        if (!field.second.isEmpty())
            hostPrint(QString("    %1: %2").arg(field.first, field.second));
    hostPrint(QString("    MIDlets: %1").arg(props->midletCount));
    for (int i = 0; i < props->midletList.size(); ++i) {
        const J2ME_VEXU_MidletInfo& m = props->midletList[i];
        // Numbering starts at 1, as the attributes do: midletList[0] prints as MIDlet-1.
        hostPrint(QString("    MIDlet-%1: name '%2', icon '%3', class '%4'")
                      .arg(i + 1)
                      .arg(shown(m.name), shown(m.icon), shown(m.className)));
    }
}

int checkSuite(const QStringList& args)
{
    if (args.isEmpty() || args.size() > 2)
        return 2;
    // value(1) gives an empty string when no JAD was named, where args[1] would be out of range.
    J2ME_VEXU_MidletSuite suite(args[0], args.value(1));
    const int result = suite.checkSuite();
    hostPrint(QString("check: %1").arg(result));
    printRecord("JAD", suite.jadPath, suite.getJadProps());
    printRecord("manifest of", suite.jarPath, suite.getJarProps());
    return result == 0 ? 0 : 1;
}

}  // namespace

VEXU_HOST_COMMAND("check-suite", "JAR [JAD]",
                  "install-time check of a JAR alone or with its JAD: the code, both records, the MIDlets",
                  checkSuite);
