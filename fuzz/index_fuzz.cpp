// The suite index and the ID files beside it: a suite's home is always a
// directory of its own name under the device's Java home, secure-file identifiers are the
// suite's own, and every ID reader gives one of its codes or an ID in range.
// Input: the index, then (after a "%%" line each) the maxsuiteid, updating-ID
// and running-ID files; "@FLASH@" in the index stands for the phone memory's
// Java home, whose real path changes with each run's temporary tree.
#include "FuzzTarget.h"

#include "PhoneTree.h"

#include "platform/J2ME_VEXU_Device.h"
#include "store/J2ME_VEXU_SuiteIds.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include <QStringList>

#include <cstdlib>

namespace {

// Exactly one suite directory under the Java home, not one nested deeper.
bool isOwnSuiteDirectory(const QString& home, const QString& javaHome, int id)
{
    const QString mine = QStringLiteral("MIDlet%1").arg(id, 5, 10, QLatin1Char('0'));
    return home == javaHome + "/DownloadApps/" + mine || home == javaHome + "/SystemApps/" + mine;
}

}  // namespace

VEXU_FUZZ_TARGET(index)
{
    PhoneTree& tree = vexuFuzzTree();
    const QList<QByteArray> parts = vexuFuzzParts(vexuFuzzBytes(data, size), 4);
    const QString flash = tree.javaHomeFlash();
    vexuFuzzWrite(J2ME_VEXU_GetIndexPath(flash), QByteArray(parts[0]).replace("@FLASH@", flash.toUtf8()));
    vexuFuzzWrite(J2ME_VEXU_GetMaxSuiteIdPath(flash), parts[1]);
    vexuFuzzWrite(J2ME_VEXU_GetMidpHome() + "/JAMInfo/.updatingid", parts[2]);
    vexuFuzzWrite("/tmp/.javarunningid", parts[3]);

    for (int id : {512, 513, 520, 530}) {
        const QString home = J2ME_VEXU_GetSuiteHome(id);
        VEXU_FUZZ_CHECK(isOwnSuiteDirectory(home, flash, id));
        QString name = QStringLiteral("kept");
        VEXU_FUZZ_CHECK(J2ME_VEXU_GetSuiteNameFromIndexByJavaID(id, name) == 0);
        QString javaHome, secureId;
        const int brintoss = J2ME_VEXU_GetBrintossSuiteId(id, javaHome, secureId);
        VEXU_FUZZ_CHECK(brintoss == 0 || brintoss == -1);
        VEXU_FUZZ_CHECK((brintoss == 0) == !secureId.isEmpty());
        if (brintoss == 0) {
            const QString own = QStringLiteral("MIDlet%1/").arg(id, 5, 10, QLatin1Char('0'));
            VEXU_FUZZ_CHECK(secureId.startsWith("DownloadApps/" + own) || secureId.startsWith("SystemApps/" + own));
            VEXU_FUZZ_CHECK(!secureId.split(QLatin1Char('/')).contains(".."));
            for (const QChar c : secureId)
                VEXU_FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7f);
            VEXU_FUZZ_CHECK(J2ME_VEXU_GetSuiteIDByBrintossID(secureId) >= 0);
        }
    }
    bool found = false;
    int suiteId = 0;
    QString version;
    AM_Global::Device device = AM_Global::NoDevice;
    VEXU_FUZZ_CHECK(J2ME_VEXU_FindSuiteOnDevices("Game", "Acme", found, suiteId, version, device) == 0);
    VEXU_FUZZ_CHECK(found == (suiteId != -1));
    VEXU_FUZZ_CHECK(J2ME_VEXU_GetSuiteID("Clock", "Maker", suiteId) == 0);
    std::free(J2ME_VEXU_GetSuiteIDExtern("Acme", "Game"));

    const int maxId = J2ME_VEXU_GetMaxSuiteId(AM_Global::PhoneMemory);
    VEXU_FUZZ_CHECK(maxId == -1 || maxId == -2 || (maxId >= 500 && maxId <= 19999));
    int oldId = 0, newId = 0;
    const int updating = J2ME_VEXU_GetUpdatingIds(oldId, newId);
    if (updating == 0) {
        VEXU_FUZZ_CHECK(oldId >= 0 && oldId <= 99999 && newId >= 0 && newId <= 99999);
    } else {
        VEXU_FUZZ_CHECK(updating == -1 && oldId == -1 && newId == -1);
    }
    const int running = J2ME_VEXU_GetRunningId();
    VEXU_FUZZ_CHECK(running == -1 || running == -2 || (running >= 0 && running <= 99999));
    const int check = J2ME_VEXU_CheckRunningUpdate(512);
    VEXU_FUZZ_CHECK(check == 0 || check == 965 || check == -2);
}
