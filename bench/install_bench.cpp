// The silent install of generated signed suites of about 100 KB, 1 MB and
// 5 MB, each installed and removed again several times in a private phone
// tree, beside the work that no install of the suite can avoid, measured in
// the same run: copying the JAR and JAD into place, inflating every entry
// with its CRC-32 checked and every class checked, and the SHA-1 of the
// signed JAR. The last line is install_over_floor=R for the 1 MB suite, and
// the same for the 5 MB suite.
#include "bench.h"
#include "bench_phone.h"

#include "install/J2ME_VEXU_Deinstall.h"
#include "install/J2ME_VEXU_Manager.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One silent install onto the phone memory; the suite ID, or -1 with the
// install's result.
int installOnce(const QString& jarPath, const QString& jadPath, double& seconds, int& result)
{
    const double start = benchNow();
    J2ME_VEXU_Manager manager(jarPath, jadPath, QString(), QString(), AM_Global::PhoneMemory);
    manager.setDevice(AM_Global::PhoneMemory);
    manager.setFolder(QStringLiteral("bench"));
    bool update = false;
    int suiteId = -1, oldSuiteId = -1, size = 0, shared = 1;
    QString name, directory, icon, notifyUrl;
    result = manager.install(update, suiteId, oldSuiteId, size, name, directory, icon, shared, notifyUrl, false);
    seconds = benchNow() - start;
    return result == 0 ? suiteId : -1;
}

void installSection(BenchContext& ctx)
{
    PhoneSandbox box;
    benchStartApplication(box);
    const BenchSigning signing;
    signing.trustIn(box);
    const QString marker = box.root() + "/kavlocal/download/java/JAMInfo/.installingid";
    const QString scratch = box.root() + "/diska/.system/scratch";
    QDir().mkpath(scratch);

    std::printf("install: signed suites installed silently and removed; seconds (fastest / median of the rounds);\n"
                "floor = copy of JAR and JAD + inflate, CRC-32 and class check of every entry + SHA-1 of the JAR\n");
    std::printf("  %-7s %9s %7s %6s  %17s  %17s  %17s  %6s\n", "suite", "JAR bytes", "classes", "rounds",
                "install", "floor", "remove", "ratio");
    const struct {
        const char* label;
        size_t size;
        int rounds;
    } sizes[] = {{"100KB", 100 * 1024, 25}, {"1MB", 1024 * 1024, 25}, {"5MB", 5 * 1024 * 1024, 7}};
    double ratio1MB = -1, ratio5MB = -1;
    for (const auto& sz : sizes) {
        const QByteArray name = QByteArray("Bench") + sz.label;
        const GeneratedSuite suite = makeSuite(name.constData(), sz.size, signing.signerKey.get(), signing.signerDer);
        const QString jarPath = box.root() + "/src/" + name + ".jar";
        const QString jadPath = box.root() + "/src/" + name + ".jad";
        if (!box.write("/src/" + name + ".jar", suite.jar) || !box.write("/src/" + name + ".jad", suite.jad)) {
            std::printf("  %s: source files not written\n", sz.label);
            continue;
        }
        std::vector<double> installs, floors, removes;
        bool ok = true;
        int failure = 0;
        for (int round = 0; round <= sz.rounds && ok; ++round) {
            BenchQuietStdout quiet;
            double floor = 0, install = 0;
            ok = floorOnce(jarPath, jadPath, scratch, floor);
            if (!ok) {
                failure = 1;
                break;
            }
            const int id = installOnce(jarPath, jadPath, install, failure);
            ok = id >= 0;
            if (!ok)
                break;
            // The plug-in's part after an install: the marker goes.
            QFile::remove(marker);
            const double removeStart = benchNow();
            ok = J2ME_VEXU_Deinstall(id, 1) == 0;
            const double remove = benchNow() - removeStart;
            if (!ok)
                failure = 2;
            if (round == 0)
                continue;  // warm-up: caches, the policy's first load
            floors.push_back(floor);
            installs.push_back(install);
            removes.push_back(remove);
        }
        if (!ok || installs.empty()) {
            std::printf("  %-7s failed: %s %d\n", sz.label,
                        failure == 1 ? "the suite does not check out" : failure == 2 ? "removal" : "install result",
                        failure);
            continue;
        }
        const double installMin = *std::min_element(installs.begin(), installs.end());
        const double floorMin = *std::min_element(floors.begin(), floors.end());
        const double removeMin = *std::min_element(removes.begin(), removes.end());
        const double ratio = installMin / floorMin;
        std::printf("  %-7s %9d %7d %6zu  %8.4f / %6.4f  %8.4f / %6.4f  %8.4f / %6.4f  %6.2f\n", sz.label,
                    int(suite.jar.size()), suite.classes, installs.size(), installMin, median(installs), floorMin,
                    median(floors), removeMin, median(removes), ratio);
        if (sz.size == 1024 * 1024)
            ratio1MB = ratio;
        if (sz.size == 5 * 1024 * 1024)
            ratio5MB = ratio;
    }
    char line[96];
    std::snprintf(line, sizeof line, "install_over_floor=%.2f install_over_floor_5MB=%.2f", ratio1MB, ratio5MB);
    std::printf("%s\n", line);
    ctx.finalLine = ctx.finalLine.empty() ? std::string(line) : ctx.finalLine + " " + line;
}

}  // namespace

VEXU_BENCH_SECTION("install", installSection);
