/*
 * Shows the notice for one result code and reports where it went: a HostUser prints and answers
 * the dialogs while the call runs, and what the call adds to CLI::AMClient's record is printed
 * afterwards.
 */
#include "HostCommand.h"
#include "HostUser.h"

#include "J2ME_VEXU_Utilities_Tarsivel.h"

#include "CLI_AMClient.h"

namespace {

int notice(const QStringList& args)
{
    if (args.isEmpty() || args.size() > 2)
        return 2;
    bool ok = false;
    const int code = args.first().toInt(&ok);
    if (!ok)
        return 2;
    // Marks where this notice's own entries begin: with 2 recorded before and 3 after, only index
    // 2 is printed.
    const int displayedBefore = CLI::AMClient::recorded().size();
    HostUser user;
    J2ME_VEXU_Error_Message(code, args.value(1));
    if (user.shown() == 0)
        hostPrint(QString("code %1: nothing shown").arg(code));
    const QList<CLI::DisplayRecord> displayed = CLI::AMClient::recorded();
    for (int i = displayedBefore; i < displayed.size(); ++i)
        hostPrint(QString("outer display: info type %1, %2")
                      .arg(displayed[i].type)
                      .arg(displayed[i].textIsNull ? QString("null text") : "\"" + displayed[i].text + "\""));
    return 0;
}

}  // namespace

VEXU_HOST_COMMAND("notice", "CODE [NAME]",
                  "shows the notice of an install result code (answers from VEXU_HOST_ANSWERS)", notice);
