// Seeded damage of the suite store's files (index, ID files, registry.txt,
// the report queue): every reader comes back with one of its codes, never
// with a crash, a sanitizer report or a hang, and what it hands out keeps
// the rules its callers rely on.
#include "Mutator.h"
#include "OutputCapture.h"
#include "PhoneTree.h"
#include "RegistryFixture.h"
#include "RegistryFields.h"

#include "platform/J2ME_VEXU_Device.h"
#include "store/J2ME_VEXU_AuxQueue.h"
#include "store/J2ME_VEXU_AuxSuiteInfo.h"
#include "store/J2ME_VEXU_Registry.h"
#include "store/J2ME_VEXU_RegistryQueries.h"
#include "store/J2ME_VEXU_SuiteIds.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>

#include <cstdlib>

namespace {

// Builds one index record, with fields split by "||" and the id padded to five digits. For 512,
// "Game" and "Acme" it gives "00512||Game||Acme||1.0||", then the full suite directory under
// javaHome, then "DownloadApps/MIDlet00512/Files/Game". Passing "SystemApps" as kind changes both
// paths.
QByteArray indexLine(const QString& javaHome, int id, const QByteArray& name, const QByteArray& vendor,
                     const char* kind = "DownloadApps")
{
    const QByteArray dir = QByteArray(kind) + "/MIDlet" + QByteArray::number(id).rightJustified(5, '0');
    return QByteArray::number(id).rightJustified(5, '0') + "||" + name + "||" + vendor + "||1.0||" +
           javaHome.toUtf8() + "/" + dir + "||" + dir + "/Files/" + name + "\n";
}

// Accepts an absolute path whose end is the directory of this very id, so 512 needs
// "/DownloadApps/MIDlet00512" or "/SystemApps/MIDlet00512". Splitting at '/' rejects "." and ".."
// as whole components, while a name that merely contains dots still passes.
bool isOwnSuiteDirectory(const QString& home, int id)
{
    const QString mine = QStringLiteral("MIDlet%1").arg(id, 5, 10, QLatin1Char('0'));
    if (!home.startsWith('/') || home.split('/').contains("..") || home.split('/').contains("."))
        return false;
    return home.endsWith("/DownloadApps/" + mine) || home.endsWith("/SystemApps/" + mine);
}

TEST(StoreMutation, DamagedIndexAndIdFiles)
{
    PhoneTree tree;
    const QString flash = tree.javaHomeFlash();
    // 512 and 513 share a name, and the vendor of one is a prefix of the other's, so a lookup by
    // name has to compare the whole vendor. 520 is the one suite under SystemApps.
    const QByteArray index = indexLine(flash, 512, "Game", "Acme") + indexLine(flash, 513, "Game", "Acme Inc") +
                             indexLine(flash, 520, "Clock", "Maker", "SystemApps") +
                             indexLine(flash, 530, "Racer", "Fast");
    const int ids[] = {512, 513, 520, 530};
    const QString indexPath = J2ME_VEXU_GetIndexPath(flash);
    const QString maxPath = J2ME_VEXU_GetMaxSuiteIdPath(flash);
    const QString updatingPath = J2ME_VEXU_GetMidpHome() + "/JAMInfo/.updatingid";
    const QString runningPath = tree.path("/tmp/.javarunningid");
    // The directories, with the files as they were written.
    ASSERT_TRUE(PhoneTree::writeFile(indexPath, index));
    ASSERT_TRUE(PhoneTree::writeFile(maxPath, "00700\n"));
    ASSERT_TRUE(PhoneTree::writeFile(updatingPath, "00512,00530"));
    ASSERT_TRUE(PhoneTree::writeFile(runningPath, "512\n"));
    Mutator mutator(512, Mutator::Text);
    LogCapture quiet;
    for (int run = 0; run < 500; ++run) {
        SCOPED_TRACE(run);
        // Damage starts from the whole index in each run, so it doesn't pile up from run to run.
        const QByteArray bytes = mutator.mutate(index);
        ASSERT_TRUE(writeAfresh(indexPath, bytes));
        for (int id : ids) {
            const QString home = J2ME_VEXU_GetSuiteHome(id);
            // Holds even when the record of this id is destroyed: the call must still give a
            // directory that belongs to the id and not a path taken unchecked from a damaged
            // field.
            ASSERT_TRUE(isOwnSuiteDirectory(home, id)) << qPrintable(home) << "\n" << bytes.constData();
            QString name = "kept";
            // The code is 0 whether or not the damaged index still has a name for the id. The name
            // itself isn't compared.
            ASSERT_EQ(J2ME_VEXU_GetSuiteNameFromIndexByJavaID(id, name), 0);
            QString javaHome, secureId;
            const int brintoss = J2ME_VEXU_GetBrintossSuiteId(id, javaHome, secureId);
            ASSERT_TRUE(brintoss == 0 || brintoss == -1) << brintoss;
            // An id string comes out exactly when the call succeeds. On -1 it must stay empty.
            ASSERT_EQ(brintoss == 0, !secureId.isEmpty());
            if (brintoss == 0) {
                // The trailing slash makes the directory match as a whole component, so
                // "MIDlet00512x" doesn't pass for 512.
                const QString own = QStringLiteral("MIDlet%1/").arg(id, 5, 10, QLatin1Char('0'));
                ASSERT_TRUE(secureId.startsWith("DownloadApps/" + own) || secureId.startsWith("SystemApps/" + own));
                ASSERT_FALSE(secureId.split('/').contains(".."));
            }
            if (brintoss == 0) {
                // An id string that was handed out must lead back to some suite. The test asks for
                // a valid id, not for the same one.
                ASSERT_GE(J2ME_VEXU_GetSuiteIDByBrintossID(secureId), 0);
            }
        }
        // One search over the devices per run, each in turn (a search that
        // reaches the memory card costs the phone stand-in a state write).
        bool found = false;
        int suiteId = 0;
        QString version;
        AM_Global::Device device = AM_Global::NoDevice;
        switch (run % 3) {
        case 0:
            ASSERT_EQ(J2ME_VEXU_FindSuiteOnDevices("Game", "Acme", found, suiteId, version, device), 0);
            // -1 is the "not found" value of suiteId, and the flag has to agree with it.
            ASSERT_EQ(found, suiteId != -1);
            break;
        case 1:
            // The undamaged index has "Clock" from "Maker", not from "Other". The search still
            // ends with code 0, and the id it gives isn't looked at.
            ASSERT_EQ(J2ME_VEXU_GetSuiteID("Clock", "Other", suiteId), 0);
            break;
        default:
            // The result is the caller's to free, and free() accepts null. The vendor comes before
            // the name here, the reverse of the two searches above.
            std::free(J2ME_VEXU_GetSuiteIDExtern("Acme", "Game"));
            break;
        }

        // Read before the rewrite below, so run 0 sees the intact "00700" and the damage written
        // in run 0 is seen in runs 1 to 3. The updating and running ids are read after the rewrite
        // and meet their damage in the same run.
        const int maxId = J2ME_VEXU_GetMaxSuiteId(AM_Global::PhoneMemory);
        if (run % 3 == 0) {
            ASSERT_TRUE(writeAfresh(maxPath, mutator.mutate("00700\n")));
            ASSERT_TRUE(writeAfresh(updatingPath, mutator.mutate("00512,00530")));
            ASSERT_TRUE(writeAfresh(runningPath, mutator.mutate("512\n")));
        }
        // Either an error code or a number within the phone memory range. A damaged number outside
        // 500 to 19999 must not get through.
        ASSERT_TRUE(maxId == -1 || maxId == -2 || (maxId >= 500 && maxId <= 19999)) << maxId;
        int oldId = 0, newId = 0;
        // Both ids are valid or neither is: a failure sets the two of them to -1, even if one half
        // of the file was still readable. 99999 is the most that five digits can hold.
        const int updating = J2ME_VEXU_GetUpdatingIds(oldId, newId);
        if (updating == 0) {
            ASSERT_TRUE(oldId >= 0 && oldId <= 99999 && newId >= 0 && newId <= 99999);
        } else {
            ASSERT_EQ(updating, -1);
            ASSERT_EQ(oldId, -1);
            ASSERT_EQ(newId, -1);
        }
        const int running = J2ME_VEXU_GetRunningId();
        ASSERT_TRUE(running == -1 || running == -2 || (running >= 0 && running <= 99999)) << running;
        // 965 means that suite 512 is the running one, -2 that the running id couldn't be read,
        // and 0 that nothing stands in the way.
        const int check = J2ME_VEXU_CheckRunningUpdate(512);
        ASSERT_TRUE(check == 0 || check == 965 || check == -2) << check;
        if (run % 64 == 0)
            quiet.clear();
    }
}

TEST(StoreMutation, DamagedRegistryFiles)
{
    PhoneTree tree;
    const int id = 512;
    addIndexLine(tree, id, "Game", "Acme", "1.0");
    const QString home = phoneSuiteHome(tree, id);
    const QByteArray registry = installedRegistry(home);
    writeRegistryFile(tree, id, registry);
    Mutator mutator(1110, Mutator::Text);
    LogCapture quiet;
    int rewritten = 0;
    for (int run = 0; run < 600; ++run) {
        SCOPED_TRACE(run);
        if (run % 64 == 0)
            quiet.clear();
        const QByteArray bytes = mutator.mutate(registry);
        ASSERT_TRUE(writeAfresh(home + "/registry.txt", bytes));
        J2ME_VEXU_Registry before(id);
        const int parsed = before.parseRegistry();
        ASSERT_TRUE(parsed == 0 || parsed == -1) << parsed;
        // A parse may succeed with no midlets left, and then the stored count isn't compared.
        // Otherwise the count must match the list, since callers may index by it.
        if (parsed == 0 && !before.midlets.isEmpty()) {
            ASSERT_EQ(before.numMidlets, before.midlets.size());
        }

        QString jarPath, jadPath, permPath, icon;
        int count = 0;
        J2ME_VEXU_OwningList<J2ME_VEXU_MidletInfo> midlets;
        // The same damaged file through the reader that looks the suite up by id, which has -4 as
        // a further code.
        const int fresh = J2ME_VEXU_GetRegistry_New(id, jarPath, jadPath, permPath, icon, count, midlets);
        ASSERT_TRUE(fresh == 0 || fresh == -1 || fresh == -4) << fresh;
        if (run % 4 == 0) {
            QString description, vendor, version, domain, signer, jar;
            const int properties =
                J2ME_VEXU_GetJavaProperties(id, description, vendor, version, domain, signer, jar);
            ASSERT_TRUE(properties == 0 || properties == -1 || properties == -4) << properties;
        }

        // Only a file that parsed can be written back, and only even runs do it, so at most 300 of
        // the 600 runs get past this point.
        if (parsed != 0 || run % 2 != 0)
            continue;
        // A changed setting keeps every other value of the file.
        QString profile = "Office";
        ASSERT_EQ(before.setConnectionProfile(profile), 0);
        // Success is 1 here, unlike the 0 of the parse and the setter.
        ASSERT_EQ(before.updateRegistry(), 1);
        // A second object reads the file again, so the comparison shows what reached the disk and
        // not what `before` holds in memory.
        J2ME_VEXU_Registry after(id);
        ASSERT_EQ(after.parseRegistry(), 0);
        EXPECT_EQ(after.connectionProfile, QString("Office"));
        // The yardstick is what the damaged file parsed to, not the original registry, because
        // fields lost to the damage can't come back.
        EXPECT_EQ(registryKeptFields(after), registryKeptFields(before)) << bytes.constData();
        ++rewritten;
    }
    // Guards against a loop that passes because nearly every damaged file was refused and the
    // rewrite was hardly tried.
    EXPECT_GT(rewritten, 100);
}

// The queue file damaged between operations: every operation gives one of
// its codes; what an operation writes is whole and is found again. The
// report fields of a damaged JAD (without a JAR) give 1 only with a name and
// a vendor.
TEST(StoreMutation, DamagedQueueFilesAndReportDescriptors)
{
    PhoneTree tree;
    ASSERT_TRUE(QDir().mkpath(tree.javaHomeFlash()));
    const QString auxPath = tree.javaHomeFlash() + "/" VEXU_AUX_FILE_NAME;
    // Only the operation, type and name vary between calls. `result` and `times` are locals of the
    // lambda, so the tests judge an operation by its return code alone.
    auto operate = [](int op, int type, const QString& name) {
        int result = 900, times = 20;
        return J2ME_VEXU_Aux_Item_Operation(op, type, 1, "/j.jad", "http://o/j.jad", "http://o/j.jar", 4096, name,
                                            "Acme", "http://o/notify", result, times);
    };
    LogCapture quiet;
    J2ME_VEXU_Aux_SetOperationCounter(0);
    for (const char* name : {"Game", "Racer", "Clock"})
        ASSERT_EQ(operate(VEXU_AUX_OP_ADD, VEXU_AUX_TYPE_INSTALL, name), VEXU_AUX_DONE);
    // "Game" is now queued under both types, which makes four reports in the file.
    ASSERT_EQ(operate(VEXU_AUX_OP_ADD, VEXU_AUX_TYPE_DELETE, "Game"), VEXU_AUX_DONE);
    const QByteArray queue = PhoneTree::readFile(auxPath);
    ASSERT_FALSE(queue.isEmpty());

    Mutator mutator(1120, Mutator::Text);
    const QSet<int> itemCodes = {VEXU_AUX_DONE, VEXU_AUX_FAILED, VEXU_AUX_NOT_FOUND, VEXU_AUX_FOUND,
                                 VEXU_AUX_QUERY_MISSING};
    const int ops[] = {VEXU_AUX_OP_ADD, VEXU_AUX_OP_REMOVE, VEXU_AUX_OP_QUERY, VEXU_AUX_OP_DECREASE};
    for (int run = 0; run < 500; ++run) {
        SCOPED_TRACE(run);
        // Restores the four reports before damaging them, so an add or a removal of the run before
        // leaves no trace.
        ASSERT_TRUE(writeAfresh(auxPath, mutator.mutate(queue, 4)));
        QList<QString> listed;
        const int list = J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_LIST, VEXU_AUX_TYPE_INSTALL, 1, listed);
        ASSERT_TRUE(list == VEXU_AUX_DONE || list == VEXU_AUX_FAILED) << list;
        // The list grows by four strings per report. A remainder would mean a report that was
        // handed out in part, which is checked after a failure too.
        ASSERT_EQ(listed.size() % 4, 0);
        const int op = ops[mutator.below(4)];
        // "Racer" was in the queue before the damage, so an add can meet a report that is already
        // there.
        const int result = operate(op, VEXU_AUX_TYPE_INSTALL, "Racer");
        ASSERT_TRUE(itemCodes.contains(result)) << result;
        if (op == VEXU_AUX_OP_ADD && result == VEXU_AUX_DONE) {
            // The new file holds whole items only, the new report among them.
            const QByteArray written = PhoneTree::readFile(auxPath);
            // The decoder moves `offset` past each item. The loop ends at the end of the file, and
            // leftover bytes that form no item fail the assertion.
            qsizetype offset = 0;
            auxDataItem item;
            while (offset < written.size())
                ASSERT_TRUE(J2ME_VEXU_Aux_DecodeItem(written, offset, item)) << offset;
            ASSERT_EQ(operate(VEXU_AUX_OP_QUERY, VEXU_AUX_TYPE_INSTALL, "Racer"), VEXU_AUX_FOUND);
        }
        if (run % 64 == 0)
            quiet.clear();
    }

    const QString jadPath = tree.path("/m/game.jad");
    const QByteArray jad = "MIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n"
                           "MIDlet-Jar-URL: http://o/game.jar\nMIDlet-Jar-Size: 4096\n"
                           "DRM-File-Size: 5000\nMIDlet-Install-Notify: http://o/i\n"
                           "MIDlet-Delete-Notify: http://o/d\n";
    ASSERT_TRUE(PhoneTree::writeFile(jadPath, jad));
    // The same mutator goes on from the queue loop, so a change to the number of draws above also
    // changes the descriptors tried here.
    for (int run = 0; run < 800; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(writeAfresh(jadPath, mutator.mutate(jad)));
        QString jarUrl, name, vendor, install, remove;
        int size = -1;
        const int result = parseJadJarFile(jadPath, QString(), jarUrl, size, name, vendor, install, remove);
        ASSERT_TRUE(result == 0 || result == 1) << result;
        if (result == 1) {
            // Result 0 promises nothing about the fields, so they are checked for 1 alone.
            ASSERT_TRUE(!name.isEmpty() && !vendor.isEmpty());
        }
        if (run % 64 == 0)
            quiet.clear();
    }
}

}  // namespace
