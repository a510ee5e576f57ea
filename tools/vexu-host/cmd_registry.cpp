/*
 * Prints what is stored about an installed suite, either as one full dump of its parsed record or
 * through single queries, and works out the space a JAD asks for. The dump parses the record
 * itself and reads its fields directly, while the queries go through free functions that take the
 * suite ID. Both share the ID parser and the text decoder. Exit codes are 0 for success, 1 for a
 * failed lookup and 2 for wrong arguments.
 */
#include "HostCommand.h"

#include "store/J2ME_VEXU_Registry.h"
#include "store/J2ME_VEXU_RegistryQueries.h"

#include <memory>

namespace {

// Registry text holds the file's bytes one per character; shown decoded.
QString shown(const QString& bytes)
{
    // toLatin1 turns each character back into its byte, and the bytes are then read as UTF-8: the
    // two characters U+00C3 U+00A9 become the single letter U+00E9. Text that is already decoded
    // must not pass through here again.
    return QString::fromUtf8(bytes.toLatin1());
}

// Decimal only, so a zero-padded ID works: 00012 gives 12. A hexadecimal form such as 0x0C is
// refused.
bool suiteIdOf(const QString& arg, int& suiteId)
{
    bool ok = false;
    suiteId = arg.toInt(&ok);
    return ok;
}

int registry(const QStringList& args)
{
    int suiteId = 0;
    if (args.size() != 1 || !suiteIdOf(args.first(), suiteId))
        return 2;
    auto record = std::make_unique<J2ME_VEXU_Registry>(suiteId);
    // The fields below are read only after a parse result of 0; with any other result the command
    // stops after printing it.
    const int result = record->parseRegistry();
    // The ID is padded to five digits, so suite 12 shows as 00012.
    hostPrint(QString("registry of suite %1: parse result %2").arg(suiteId, 5, 10, QChar('0')).arg(result));
    if (result != 0)
        return 1;
    const J2ME_VEXU_Registry& r = *record;
    // Pairs keep the print order fixed. A null defaultSession is shown as (none), which sets it
    // apart from one that is present but empty.
    const QList<QPair<const char*, QString>> fields = {
        {"jarPath", shown(r.jarPath)},
        {"jadPath", shown(r.jadPath)},
        {"permPath", shown(r.permPath)},
        {"suiteIcon", shown(r.suiteIcon)},
        {"isTrusted", r.isTrusted},
        {"description", shown(r.description)},
        {"domain", shown(r.domain)},
        {"signerName", shown(r.signerName)},
        {"jarUrl", r.jarUrl},
        {"midletUrl", r.midletUrl},
        {"deleteNotify", r.deleteNotify},
        {"deleteConfirm", r.deleteConfirm},
        {"heapSize", QString::number(r.heapSize)},
        {"languageType", r.languageType},
        {"dataSize", QString::number(r.dataSize)},
        {"infoUrl", r.infoUrl},
        {"programSpace", QString::number(r.programSpace)},
        {"dataSpace", QString::number(r.dataSpace)},
        {"webSession", r.webSession},
        {"connectionProfile", r.connectionProfile},
        {"autoLaunch", r.autoLaunch ? "true" : "false"},
        {"preferConnectionProfile", r.preferConnectionProfile},
        {"defaultSession", r.defaultSession.isNull() ? "(none)" : r.defaultSession},
        {"protectMode", r.protectMode ? "true" : "false"},
        {"numMidlets", QString::number(r.numMidlets)},
    };
    for (const auto& field : fields)
        hostPrint(QString("  %1: %2").arg(QString::fromLatin1(field.first), field.second));
    int n = 0;
    for (const J2ME_VEXU_MidletInfo* m : r.midlets)
        hostPrint(QString("  MIDlet %1: name \"%2\", icon \"%3\", class \"%4\"")
                      .arg(++n)
                      .arg(shown(m->name), shown(m->icon), shown(m->className)));
    return 0;
}

// Each query checks the exact argument count, so an extra word falls through to the final branch
// and returns 2, as an unknown query does. set-prefer-profile is the one that takes a value and
// sets something.
int query(const QStringList& args)
{
    int suiteId = 0;
    if (args.size() < 2 || !suiteIdOf(args.at(0), suiteId))
        return 2;
    const QString what = args.at(1);
    // Scratch outputs shared by all branches; what each one holds depends on the query, so match
    // the order of the call when changing a print.
    QString a, b, c, d, e, f;
    int n = 0;
    int result = 0;
    if (what == "profile" && args.size() == 2) {
        result = J2ME_VEXU_GetConnectionProfileFromReg(suiteId, a);
        hostPrint(QString("connection profile: %1 \"%2\"").arg(result).arg(a));
    } else if (what == "jad-profile" && args.size() == 2) {
        result = J2ME_VEXU_GetJadConnectionProfileFromReg(suiteId, a);
        hostPrint(QString("descriptor's connection profile: %1 \"%2\"").arg(result).arg(a));
    } else if (what == "prefer-profile" && args.size() == 2) {
        result = J2ME_VEXU_GetPreferConnectionProfileFromReg(suiteId, a);
        hostPrint(QString("preferred connection profile: %1 \"%2\"").arg(result).arg(a));
    } else if (what == "set-prefer-profile" && args.size() == 3) {
        a = args.at(2);
        result = J2ME_VEXU_SetPreferConnectionProfileFromReg(suiteId, a);
        hostPrint(QString("set preferred connection profile \"%1\": %2").arg(a).arg(result));
    } else if (what == "security" && args.size() == 2) {
        result = J2ME_VEXU_GetSecurityInfo(suiteId, n, a, b);
        hostPrint(QString("security: %1 trusted %2, signer \"%3\", JAR URL \"%4\"")
                      .arg(result)
                      .arg(n)
                      .arg(shown(a), b));
    } else if (what == "midlets" && args.size() == 2) {
        QList<QString> names, classes;
        result = J2ME_VEXU_GetMIDlets(suiteId, names);
        J2ME_VEXU_GetMIDletClass(suiteId, classes);
        hostPrint(QString("MIDlets: %1").arg(result));
        // Names and classes come from separate calls and are paired by position. The loop stops at
        // the shorter list, so three names and two classes print two lines and never index past
        // the end.
        for (qsizetype i = 0; i < names.size() && i < classes.size(); ++i)
            hostPrint(QString("  %1 (%2)").arg(shown(names.at(i)), classes.at(i)));
        // Here the result is a count, not a status: it must be above 0 to succeed, so this branch
        // returns before the common test for 0.
        return result > 0 ? 0 : 1;
    } else if (what == "info" && args.size() == 2) {
        // The outputs arrive as size, JAD, JAR and name, but the name is printed first.
        result = J2ME_VEXU_GetInstalledSuiteInformation(suiteId, n, a, b, c);
        hostPrint(QString("installed suite: %1 name \"%2\", %3 bytes, JAD \"%4\", JAR \"%5\"")
                      .arg(result)
                      .arg(shown(c))
                      .arg(n)
                      .arg(shown(a), shown(b)));
    } else if (what == "properties" && args.size() == 2) {
        result = J2ME_VEXU_GetJavaProperties(suiteId, a, b, c, d, e, f);
        hostPrint(QString("properties: %1 description \"%2\", vendor \"%3\", version \"%4\", domain \"%5\", "
                          "signer \"%6\", JAR \"%7\"")
                      .arg(result)
                      .arg(a, b, c, d, e, f));
    } else {
        return 2;
    }
    return result == 0 ? 0 : 1;
}

int needSpace(const QStringList& args)
{
    if (args.size() != 1)
        return 2;
    int program = 0, data = 0;
    const int result = J2ME_VEXU_GetNeedSpaceInformation(1, args.first(), program, data);
    hostPrint(QString("JAD %1 needs %2 bytes (program %3, data %4)").arg(args.first()).arg(result).arg(program).arg(data));
    // The result is both the byte total and the error signal: negative means failure, while 0 is a
    // valid answer for a JAD that asks for no space.
    return result < 0 ? 1 : 0;
}

}  // namespace

VEXU_HOST_COMMAND("registry", "SUITE_ID", "the suite's registry record as parsed from its registry.txt", registry);
VEXU_HOST_COMMAND("registry-query", "SUITE_ID WHAT [VALUE]",
                  "a registry query: profile, jad-profile, prefer-profile, set-prefer-profile PROFILE, security, "
                  "midlets, info, properties",
                  query);
VEXU_HOST_COMMAND("jad-space", "JAD", "bytes that installing the suite of a JAD needs by its space attributes",
                  needSpace);
