// The calls of the programs that show and change a suite's settings, that
// post over-the-air reports and that move or send suites.
#include "HostCommand.h"
#include "HostUser.h"

#include "interface/J2ME_VEXU_APIs.h"

namespace {

// Stored bytes one per character; shown decoded.
QString shown(const QString& bytes)
{
    // Works only on text that holds one byte per character: toLatin1() gives the bytes back and
    // they are then read as UTF-8, so the two characters C3 A9 become one é. Text that is already
    // decoded must not pass through here, as characters beyond Latin-1 would be lost.
    return QString::fromUtf8(bytes.toLatin1());
}

QString yesNo(bool flag)
{
    return flag ? "true" : "false";
}

// Writes value even when arg is not a number, as toInt() then yields 0; callers have to test the
// return value and not value itself.
bool numberOf(const QString& arg, int& value)
{
    bool ok = false;
    value = arg.toInt(&ok);
    return ok;
}

// Returns 2 for wrong arguments, 0 when the library call returned 0 and 1 for another code. Each
// branch tests the number of arguments along with the word, so "5 protect 1" matches none of them
// and ends as a usage error before a library call is made.
int settings(const QStringList& args)
{
    int suiteId = 0;
    if (args.size() < 2 || !numberOf(args.at(0), suiteId))
        return 2;
    const QString what = args.at(1);
    const bool oneArg = args.size() == 2;
    QString a, b, c;
    bool flag = false;
    // The branches print their line whatever the code is, so these starting values are what shows
    // when a call fails without filling its outputs.
    int result = 0;
    if (what == "auto-launch" && oneArg) {
        result = J2ME_VEXU_GetAutoLaunchMode(suiteId, flag);
        hostPrint(QString("auto-launch: %1 %2").arg(result).arg(yesNo(flag)));
    } else if (what == "protect" && oneArg) {
        result = J2ME_VEXU_IsProtected(suiteId, flag);
        hostPrint(QString("protected: %1 %2").arg(result).arg(yesNo(flag)));
    } else if (what == "set-protect" && args.size() == 3 && (args.at(2) == "1" || args.at(2) == "0")) {
        result = J2ME_VEXU_SetProtected(suiteId, args.at(2) == "1");
        hostPrint(QString("set protected %1: %2").arg(yesNo(args.at(2) == "1")).arg(result));
    } else if (what == "jad-url" && oneArg) {
        result = J2ME_VEXU_GetMidletJadUrl(suiteId, a);
        hostPrint(QString("JAD URL: %1 \"%2\"").arg(result).arg(shown(a)));
    } else if (what == "jar-path" && oneArg) {
        result = J2ME_VEXU_GetMidletJarPath(suiteId, a);
        hostPrint(QString("JAR path: %1 \"%2\"").arg(result).arg(shown(a)));
    } else if (what == "ca" && oneArg) {
        result = J2ME_VEXU_GetCAInfo(suiteId, a, b, c);
        // The three texts go in through one arg() call, which replaces its markers in a single
        // pass, so a percent sign with a digit inside one text is not taken for the marker of
        // another.
        hostPrint(QString("domain: %1 \"%2\", signer \"%3\", domain CA \"%4\"").arg(result).arg(a, b, c));
    } else if (what == "profile" && oneArg) {
        result = J2ME_VEXU_GetConnectionProfile(suiteId, a, flag);
        hostPrint(QString("connection profile: %1 \"%2\"%3")
                      .arg(result)
                      .arg(a, flag ? " (the descriptor's)" : ""));
    } else if (what == "set-profile" && args.size() == 3) {
        result = J2ME_VEXU_SetConnectionProfile(suiteId, args.at(2));
        hostPrint(QString("set connection profile \"%1\": %2").arg(args.at(2)).arg(result));
    } else if (what == "properties" && oneArg) {
        J2ME_VEXU_PROP prop;
        result = J2ME_VEXU_GetJavaProperties(suiteId, prop);
        // Each arg() call fills the lowest markers still left, so the chain has to follow the
        // numbering: the code takes %1, the three texts %2 to %4, the count %5 and the last two
        // texts %6 and %7.
        hostPrint(QString("properties: %1 description \"%2\", vendor \"%3\", version \"%4\", %5 MIDlets, "
                          "info URL \"%6\", JAR \"%7\"")
                      .arg(result)
                      .arg(prop.description, prop.vendor, shown(prop.version))
                      .arg(prop.numMidlets)
                      .arg(prop.infoUrl, prop.jarPath));
    } else if (what == "transfer" && oneArg) {
        // Filled by the two-argument form of the send check below; the one-argument form is asked
        // separately, so that both answers can be compared in one line.
        int how = 0;
        const int movable = J2ME_VEXU_CheckMovable(suiteId, VEXU_MOVE_TYPE_MOVE);
        const int sendAs = J2ME_VEXU_CheckSendAvailable(suiteId);
        result = J2ME_VEXU_CheckSendAvailable(suiteId, how);
        hostPrint(QString("movable: %1, send as: %2, send with the JAD URL first: %3 (how %4)")
                      .arg(movable)
                      .arg(sendAs)
                      .arg(result)
                      .arg(how));
        // The numbers printed here are answers and not failures, so this branch leaves early with
        // 0 and skips the test of result at the end.
        return 0;
    } else {
        return 2;
    }
    return result == 0 ? 0 : 1;
}

int suiteIds(const QStringList& args)
{
    if (!args.isEmpty())
        return 2;
    QList<int> ids;
    // The returned count is printed as it came and the rows are taken from the list, so the output
    // shows both sides of the call's answer.
    const int count = J2ME_VEXU_GetSuitesInformation(ids);
    hostPrint(QString("installed suite IDs: %1").arg(count));
    // IDs are padded with zeros to five digits, so 42 prints as 00042; a longer number is not cut.
    for (const int id : ids)
        hostPrint(QString("  %1").arg(id, 5, 10, QChar('0')));
    return 0;
}

// What the downloading program says after posting a report.
int otaPosted(const QStringList& args)
{
    // Both words are checked in full here, because the code below tests only for "install" and
    // "posted" and treats anything else as "delete" and "failed".
    if (args.size() != 4 || (args.at(0) != "install" && args.at(0) != "delete") ||
        (args.at(1) != "posted" && args.at(1) != "failed"))
        return 2;
    const bool posted = args.at(1) == "posted";
    const int result = args.at(0) == "install"
                           ? J2ME_VEXU_Notify_PostResult_Install(posted, args.at(2), args.at(3))
                           : J2ME_VEXU_Notify_PostResult_Delete(posted, args.at(2), args.at(3));
    // The arguments are given in the order of the sentence, not of the command line: "install
    // posted Foo Acme" prints "install report of Foo / Acme posted:" and then the code.
    hostPrint(QString("%1 report of %2 / %3 %4: %5").arg(args.at(0), args.at(2), args.at(3), args.at(1)).arg(result));
    return result == 0 ? 0 : 1;
}

int otaAttempt(const QStringList& args)
{
    if (args.size() != 2)
        return 2;
    const int result = J2ME_VEXU_Notify_Install_Post_Done(args.at(0), args.at(1));
    hostPrint(QString("install report of %1 / %2: one attempt over: %3").arg(args.at(0), args.at(1)).arg(result));
    return result == 0 ? 0 : 1;
}

int downloaded(const QStringList& args)
{
    if (args.size() != 1)
        return 2;
    // Created before the call and destroyed on return, so it exists for the whole time the notice
    // is up.
    HostUser user;
    const int result = J2ME_VEXU_Show_DownloadSuccess(args.first());
    hostPrint(QString("download success notice: %1").arg(result));
    // The result is only printed; the exit code is 0 whatever it is, so a script has to read the
    // line.
    return 0;
}

int checkUpdate(const QStringList& args)
{
    if (args.size() != 1 || (args.first() != "ask" && args.first() != "clear"))
        return 2;
    // The one flag chooses the operation: true asks for the mark and false clears it. Words other
    // than these two were refused above, so a typing error cannot clear the mark.
    const bool ask = args.first() == "ask";
    const int result = J2ME_VEXU_MarkForCheckForUpdate(ask);
    hostPrint(QString(ask ? "check for update asked for: %1" : "check-for-update mark cleared: %1").arg(result));
    return 0;
}

}  // namespace

// main() compares its first argument with this name, hands the remaining words to settings() and
// returns its result as the exit code. The help text repeats the words tested in settings(), so a
// new branch there needs its word added here.
VEXU_HOST_COMMAND("settings", "SUITE_ID WHAT [VALUE]",
                  "a suite's settings: auto-launch, protect, set-protect 1|0, jad-url, jar-path, ca, profile, "
                  "set-profile PROFILE, properties, transfer (move and send answers)",
                  settings);
VEXU_HOST_COMMAND("suite-ids", "", "the ID of every suite in the index of each device", suiteIds);
VEXU_HOST_COMMAND("ota-posted", "install|delete posted|failed NAME VENDOR",
                  "the downloading program's post result: a posted report leaves the queue", otaPosted);
VEXU_HOST_COMMAND("ota-attempt", "NAME VENDOR", "one post attempt of an install report is over", otaAttempt);
VEXU_HOST_COMMAND("download-success", "NAME",
                  "the notice of a finished download (answers from VEXU_HOST_ANSWERS)", downloaded);
VEXU_HOST_COMMAND("check-update", "ask|clear", "the check-for-update mark: ask whether it is set, or clear it",
                  checkUpdate);
