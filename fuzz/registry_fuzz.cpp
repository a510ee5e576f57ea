// An installed suite's registry.txt: the parse gives one of its codes and
// never a MIDlet count above its list; the queries over the file give theirs
// with the same bound; and a rewrite of one setting keeps every other value,
// read back the same.
#include "FuzzTarget.h"

#include "PhoneTree.h"
#include "RegistryFields.h"

#include "platform/J2ME_VEXU_OwningList.h"
#include "store/J2ME_VEXU_Registry.h"
#include "store/J2ME_VEXU_RegistryQueries.h"
#include "store/J2ME_VEXU_SuiteIndex.h"
#include "suite/J2ME_VEXU_MidletInfo.h"

#include <QStringList>

namespace {

constexpr int kSuiteId = 512;

// The suite's index line, written once per process.
QString suiteHome()
{
    static const QString home = [] {
        const QString flash = vexuFuzzTree().javaHomeFlash();
        const QByteArray dir = "DownloadApps/MIDlet00512";
        vexuFuzzWrite(J2ME_VEXU_GetIndexPath(flash), "00512||Game||Acme||1.0||" + flash.toUtf8() + "/" + dir + "||" + dir + "/Files/Game\n");
        return flash + "/" + dir;
    }();
    return home;
}

}  // namespace

VEXU_FUZZ_TARGET(registry)
{
    const QString home = suiteHome();
    vexuFuzzWrite(home + "/registry.txt", vexuFuzzBytes(data, size));

    J2ME_VEXU_Registry before(kSuiteId);
    const int parsed = before.parseRegistry();
    VEXU_FUZZ_CHECK(parsed == 0 || parsed == -1);
    if (parsed == 0) {
        VEXU_FUZZ_CHECK(before.numMidlets >= 0 && before.numMidlets <= before.midlets.size());
    }

    QString jarPath, jadPath, permPath, icon;
    int count = 0;
    J2ME_VEXU_OwningList<J2ME_VEXU_MidletInfo> midlets;
    const int fresh = J2ME_VEXU_GetRegistry_New(kSuiteId, jarPath, jadPath, permPath, icon, count, midlets);
    VEXU_FUZZ_CHECK(fresh == 0 || fresh == -1 || fresh == -4);
    VEXU_FUZZ_CHECK(count >= 0 && count <= midlets.size());
    QString description, vendor, version, domain, signer, jar;
    const int properties = J2ME_VEXU_GetJavaProperties(kSuiteId, description, vendor, version, domain, signer, jar);
    VEXU_FUZZ_CHECK(properties == 0 || properties == -1 || properties == -4);

    if (parsed != 0)
        return;
    QString profile = QStringLiteral("Office");
    VEXU_FUZZ_CHECK(before.setConnectionProfile(profile) == 0);
    VEXU_FUZZ_CHECK(before.updateRegistry() == 1);
    J2ME_VEXU_Registry after(kSuiteId);
    VEXU_FUZZ_CHECK(after.parseRegistry() == 0);
    VEXU_FUZZ_CHECK(after.connectionProfile == QStringLiteral("Office"));
    VEXU_FUZZ_CHECK(registryKeptFields(after) == registryKeptFields(before));
}
