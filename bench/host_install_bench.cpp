// The install that a user waits for, measured from outside: `vexu-host
// install --silent` of a signed 1 MB suite on a sandbox phone, beside the
// floor of the install section and the run time of `vexu-host help` (the
// program's own start and end), and the syncs it makes (counted by a preload
// library). Then how one install, one removal and the main-menu listing
// (`vexu-host apps`) grow from 10 suites to 1,000, the suites made through the
// stored formats (index, maxsuiteid, suite directories, main-menu entries).
#include "bench.h"
#include "bench_phone.h"

#include "platform/J2ME_VEXU_Device.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include "VexuPlatform.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct HostRun {
    int status = -1;
    double seconds = 0;
    QByteArray output;
};

// One run of vexu-host in the sandbox (the environment PhoneSandbox made);
// `preload` names a library to preload, `output` keeps what it printed.
HostRun runHost(const QStringList& args, const QString& scratch, const QByteArray& preload = QByteArray())
{
    HostRun run;
    const QByteArray out = QFile::encodeName(scratch + "/host-output.txt");
    std::vector<QByteArray> words{QByteArrayLiteral(VEXU_HOST_PROGRAM)};
    for (const QString& a : args)
        words.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0)
            env.emplace_back(*e);
    }
    if (!preload.isEmpty())
        env.push_back("LD_PRELOAD=" + preload);
    std::vector<char*> envp;
    for (QByteArray& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const double start = benchNow();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    run.seconds = benchNow() - start;
    posix_spawn_file_actions_destroy(&actions);
    QFile f(QString::fromLocal8Bit(out));
    if (f.open(QIODevice::ReadOnly))
        run.output = f.readAll();
    return run;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int suiteIdOf(const QByteArray& installOutput)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\n  suite (\\d+) ")).match(QString::fromUtf8(installOutput));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A generated suite's source files; the plug-in takes them away after an
// install (as the phone's downloaded files), so each install places them anew.
struct SuiteFiles {
    QString jar;
    QString jad;
    GeneratedSuite bytes;
    bool place() const
    {
        QFile::remove(jar);
        QFile::remove(jad);
        QFile a(jar), b(jad);
        return a.open(QIODevice::WriteOnly) && a.write(bytes.jar) == bytes.jar.size() &&
               b.open(QIODevice::WriteOnly) && b.write(bytes.jad) == bytes.jad.size();
    }
};

SuiteFiles makeSuiteFiles(const PhoneSandbox& box, const BenchSigning& signing, const char* name, size_t size)
{
    SuiteFiles files;
    files.bytes = makeSuite(name, size, signing.signerKey.get(), signing.signerDer);
    files.jar = box.root() + "/src/" + QLatin1String(name) + ".jar";
    files.jad = box.root() + "/src/" + QLatin1String(name) + ".jad";
    return files;
}

double fastest(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// The median over rounds of `large[i] / small[i]`.
double pairedGrowth(const std::vector<double>& small, const std::vector<double>& large)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < small.size() && i < large.size(); ++i)
        ratios.push_back(large[i] / small[i]);
    return median(ratios);
}

void appendFinal(BenchContext& ctx, const char* line)
{
    std::printf("%s\n", line);
    ctx.finalLine = ctx.finalLine.empty() ? std::string(line) : ctx.finalLine + " " + line;
}

// The lines of the preload library's log (one per call: its name and the
// path it synced), with the sandbox's root cut off.
QList<QByteArray> syncCalls(const QString& logPath, const QString& root)
{
    QFile f(logPath);
    QList<QByteArray> calls;
    if (!f.open(QIODevice::ReadOnly))
        return calls;
    for (QByteArray line : f.readAll().split('\n')) {
        if (!line.isEmpty())
            calls.append(line.replace(QFile::encodeName(root), QByteArray()));
    }
    return calls;
}

void hostInstallSection(BenchContext& ctx)
{
    PhoneSandbox box;
    benchStartApplication(box);
    const BenchSigning signing;
    signing.trustIn(box);
    const QString scratch = box.root() + "/diska/.system/scratch";
    QDir().mkpath(scratch);
    const SuiteFiles suite = makeSuiteFiles(box, signing, "Host1MB", 1024 * 1024);
    const QString syncLog = box.root() + "/tmp/syncs.txt";
    qputenv("VEXU_SYNC_LOG", QFile::encodeName(syncLog));

    std::printf("host-install: vexu-host install --silent of a signed 1 MB suite, then its removal; seconds (fastest "
                "/ median);\nfloor as in the install section, help = run time of `vexu-host help`\n");
    std::vector<double> installs, removes, helps, floors;
    QList<QByteArray> syncs;
    bool ok = true;
    const int rounds = 12;
    for (int round = 0; round <= rounds && ok; ++round) {
        double floor = 0;
        {
            BenchQuietStdout quiet;
            ok = suite.place() && floorOnce(suite.jar, suite.jad, scratch, floor);
        }
        if (!ok) {
            std::printf("  the suite does not check out\n");
            break;
        }
        const HostRun help = runHost({"help"}, scratch);
        QFile::remove(syncLog);
        // The syncs of an install onto a phone that has had one already (the
        // first makes the device's directories).
        const HostRun install =
            runHost({"install", "--silent", suite.jar, suite.jad}, scratch, round == 1 ? VEXU_SYNC_COUNTER : "");
        const int id = suiteIdOf(install.output);
        if (install.status != 0 || id < 0) {
            const QByteArray log = readAll(box.root() + "/tmp/vexu-host.log");
            std::printf("  install failed (exit %d): %s\n  the log ends: %s\n", install.status,
                        install.output.left(400).constData(), log.right(1500).constData());
            ok = false;
            break;
        }
        if (round == 1)
            syncs = syncCalls(syncLog, box.root());
        const HostRun remove = runHost({"remove", QString::number(id)}, scratch);
        if (remove.status != 0) {
            std::printf("  removal failed (exit %d)\n", remove.status);
            ok = false;
            break;
        }
        if (round == 0)
            continue;  // warm-up
        floors.push_back(floor);
        helps.push_back(help.seconds);
        installs.push_back(install.seconds);
        removes.push_back(remove.seconds);
    }
    double ratio = -1;
    if (ok && !installs.empty()) {
        ratio = fastest(installs) / (fastest(floors) + fastest(helps));
        std::printf("  install %8.4f / %6.4f  remove %8.4f / %6.4f  help %8.4f / %6.4f  floor %8.4f / %6.4f  "
                    "rounds %zu\n",
                    fastest(installs), median(installs), fastest(removes), median(removes), fastest(helps),
                    median(helps), fastest(floors), median(floors), installs.size());
        for (const QByteArray& call : syncs)
            std::printf("  sync of one install: %s\n", call.constData());
    }
    int fileSyncs = 0;
    for (const QByteArray& call : syncs)
        fileSyncs += call.startsWith("fsync ") || call.startsWith("fdatasync ") ? 1 : 0;
    char line[96];
    std::snprintf(line, sizeof line, "host_install_over_floor=%.2f install_syncs=%d", ratio,
                  ok ? fileSyncs : -1);
    appendFinal(ctx, line);
}

// --- scaling ---------------------------------------------------------------

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Copies of an installed suite with IDs after it, as the install would have
// left them: the suite directory (files hard-linked, registry.txt rewritten),
// one index line each, maxsuiteid, and one main-menu entry each. `name` is
// the installed suite's name; the copies are "<name>-<n>".
bool cloneSuites(int templateId, const QString& name, int copies)
{
    const QString javaHome = J2ME_VEXU_GetJavaHome(AM_Global::PhoneMemory);
    const QString indexPath = J2ME_VEXU_GetIndexPath(javaHome);
    const QString home = J2ME_VEXU_GetSuiteHome(templateId);
    const QByteArray index = readAll(indexPath);
    // An index line's first field is the ID as the directory names it (five digits).
    auto idField = [](int id) { return QByteArray::number(id).rightJustified(5, '0'); };
    const QByteArray idText = idField(templateId);
    QByteArray templateLine;
    for (const QByteArray& line : index.split('\n')) {
        if (line.contains(name.toUtf8()))
            templateLine = line;
    }
    const QString dirName = QFileInfo(home).fileName();
    if (templateLine.isEmpty() || home.isEmpty() || !QFileInfo(home).isDir())
        return false;
    const QByteArray registry = readAll(home + "/registry.txt");
    QByteArray lines = index;
    if (!lines.isEmpty() && !lines.endsWith('\n'))
        lines += '\n';
    const VexuPlatform::StateMap am = VexuPlatform::states("am");
    QStringList uids = am.value("uids").toStringList();
    const QString amUid = uids.value(0);
    QList<VexuPlatform::StateChange> changes;
    for (int n = 1; n <= copies; ++n) {
        const int id = templateId + n;
        const QByteArray newId = idField(id);
        const QString newDirName =
            QString(dirName).replace(QString::fromLatin1(idText), QString::fromLatin1(newId));
        const QString newHome = QFileInfo(home).absolutePath() + "/" + newDirName;
        const QByteArray newName = name.toUtf8() + "-" + QByteArray::number(n);
        auto rewrite = [&](QByteArray text) {
            text.replace(dirName.toUtf8(), newDirName.toUtf8());
            text.replace(name.toUtf8(), newName);
            return text;
        };
        QByteArray line = rewrite(templateLine);
        // The ID is the line's first field.
        if (!line.startsWith(idText + "||"))
            return false;
        line = newId + line.mid(idText.size());
        lines += line + '\n';
        QDirIterator it(home, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        QDir().mkpath(newHome);
        while (it.hasNext()) {
            const QString from = it.next();
            // The suite's files are named after it ("Filler.jar" becomes "Filler-1.jar").
            const QString to = newHome + QString::fromUtf8(rewrite(from.mid(home.size()).toUtf8()));
            if (it.fileInfo().isDir()) {
                QDir().mkpath(to);
            } else if (it.fileName() == "registry.txt") {
                writeAll(to, rewrite(registry));
            } else if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
                return false;
            }
        }
        // The main-menu entry: the template's fields with the copy's IDs.
        const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString prefix = "app/" + amUid + "/";
        for (auto a = am.constBegin(); a != am.constEnd(); ++a) {
            if (!a.key().startsWith(prefix))
                continue;
            const QString field = a.key().mid(prefix.size());
            QVariant v = a.value();
            if (field == "javaID")
                v = id;
            else if (field == "name")
                v = QString::fromUtf8(newName);
            else if (field == "directory")
                v = v.toString().replace(dirName, newDirName);
            else if (field == "appId")
                v = QUuid::createUuid().toString(QUuid::WithoutBraces);
            changes.append({"app/" + uid + "/" + field, v});
        }
        uids << uid;
    }
    changes.append({QStringLiteral("uids"), uids});
    return writeAll(indexPath, lines) &&
           writeAll(J2ME_VEXU_GetMaxSuiteIdPath(javaHome), QByteArray::number(templateId + copies)) &&
           VexuPlatform::setStates("am", changes);
}

// A phone of some suites, made through the stored formats, and its rounds:
// one install of the probe suite, its removal and two listings each (the
// faster listing is the round's).
struct ScalePhone {
    int suites = 0;
    PhoneSandbox box;
    QString scratch;
    SuiteFiles probe;
    std::vector<double> installs, removes, apps, empty;
    bool ok = false;

    ScalePhone(int count, const BenchSigning& signing)
        : suites(count)
    {
        signing.trustIn(box);
        scratch = box.root() + "/diska/.system/scratch";
        QDir().mkpath(scratch);
        const SuiteFiles filler = makeSuiteFiles(box, signing, "Filler", 8 * 1024);
        probe = makeSuiteFiles(box, signing, "Probe", 100 * 1024);
        for (int round = 0; round < 8; ++round)
            empty.push_back(runHost({"apps"}, scratch).seconds);
        filler.place();
        const HostRun first = runHost({"install", "--silent", filler.jar, filler.jad}, scratch);
        const int templateId = suiteIdOf(first.output);
        if (first.status != 0 || templateId < 0 || !cloneSuites(templateId, QStringLiteral("Filler"), suites - 1)) {
            std::printf("  %d suites: could not be made (exit %d)\n", suites, first.status);
            return;
        }
        ok = lists("made");
    }

    // Whether the main menu lists every suite.
    bool lists(const char* when) const
    {
        const HostRun listed = runHost({"apps"}, scratch);
        if (listed.output.contains(QByteArray::number(suites) + " entries"))
            return true;
        std::printf("  %d suites, %s: the main menu lists %s\n", suites, when, listed.output.right(40).constData());
        return false;
    }

    // One round, kept unless it is the first (caches, the first reads).
    void round(bool kept)
    {
        box.use();
        probe.place();
        const HostRun install = runHost({"install", "--silent", probe.jar, probe.jad}, scratch);
        const int id = suiteIdOf(install.output);
        if (install.status != 0 || id < 0) {
            std::printf("  %d suites: install failed (exit %d)\n", suites, install.status);
            ok = false;
            return;
        }
        const HostRun remove = runHost({"remove", QString::number(id)}, scratch);
        if (remove.status != 0) {
            std::printf("  %d suites: removal failed\n", suites);
            ok = false;
            return;
        }
        double listing = 0;
        for (int n = 0; n < 2; ++n) {
            const HostRun list = runHost({"apps"}, scratch);
            if (list.status != 0) {
                std::printf("  %d suites: listing failed\n", suites);
                ok = false;
                return;
            }
            listing = n == 0 ? list.seconds : std::min(listing, list.seconds);
        }
        if (kept) {
            installs.push_back(install.seconds);
            removes.push_back(remove.seconds);
            apps.push_back(listing);
        }
    }
};

void scalingInstallSection(BenchContext& ctx)
{
    PhoneSandbox first;  // the application's runtime directory lives in the first sandbox
    benchStartApplication(first);
    const BenchSigning signing;
    std::printf("scaling-install: vexu-host install --silent of a 100 KB suite, its removal and `vexu-host apps` "
                "with 10 and 1,000 suites installed, the two phones' rounds taken in turn; seconds\n");
    ScalePhone small(10, signing);
    ScalePhone large(1000, signing);
    // In turn, each round's two in the other order than the last's, so that a
    // change of the machine's speed meets both alike. A round's runs spread
    // by some 15% here: the growth is the median of the rounds' ratios, each
    // of two runs a moment apart, not a ratio of two fastest runs taken
    // minutes apart; with 49 rounds that median moves by some 0.03 from one
    // run to the next.
    constexpr int kRounds = 49;
    for (int round = 0; round <= kRounds && small.ok && large.ok; ++round) {
        ScalePhone* order[] = {&small, &large};
        if (round % 2 != 0)
            std::swap(order[0], order[1]);
        for (ScalePhone* phone : order)
            phone->round(round > 0);
    }
    // The operations must have kept every suite (a copy that the next operation
    // takes for a leftover would leave a smaller phone measured).
    for (ScalePhone* phone : {&small, &large}) {
        phone->box.use();
        phone->ok = phone->ok && phone->lists("after the rounds");
        if (phone->ok)
            std::printf("  %5d suites: install %8.4f  remove %8.4f  apps %8.4f (empty main menu %8.4f)  (fastest of "
                        "%zu)\n",
                        phone->suites, fastest(phone->installs), fastest(phone->removes), fastest(phone->apps),
                        fastest(phone->empty), phone->installs.size());
    }
    double installGrowth = -1, appsGrowth = -1;
    if (small.ok && large.ok) {
        installGrowth = pairedGrowth(small.installs, large.installs);
        // Per entry: the listing's run over the number of entries. What one
        // entry adds beyond an empty main menu is printed too; at 10 entries
        // it is below what runs of a program can resolve.
        appsGrowth = pairedGrowth(small.apps, large.apps) * 10 / 1000;
        std::printf("  median of the rounds' ratios: install %.2f, removal %.2f; of the fastest runs: install %.2f, "
                    "removal %.2f\n",
                    installGrowth, pairedGrowth(small.removes, large.removes),
                    fastest(large.installs) / fastest(small.installs), fastest(large.removes) / fastest(small.removes));
        std::printf("  apps per entry %.1f us at 10, %.1f us at 1,000; beyond an empty main menu %.1f us per entry at "
                    "1,000 (fastest)\n",
                    fastest(small.apps) / 10 * 1e6, fastest(large.apps) / 1000 * 1e6,
                    (fastest(large.apps) - fastest(large.empty)) / 1000 * 1e6);
    }
    char line[96];
    std::snprintf(line, sizeof line, "install_growth_1000=%.2f apps_growth_1000=%.2f", installGrowth, appsGrowth);
    appendFinal(ctx, line);
}

}  // namespace

VEXU_BENCH_SECTION("host-install", hostInstallSection);
VEXU_BENCH_SECTION("scaling-install", scalingInstallSection);
