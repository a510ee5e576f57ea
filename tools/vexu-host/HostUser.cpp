#include "HostUser.h"

#include "HostCommand.h"

#include "ZPopup.h"

HostUser::HostUser()
    : previous_(ZPopup::responder())
{
    const QStringList parts = qEnvironmentVariable("VEXU_HOST_ANSWERS").split(',', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        if (ok)
            answers_.append(value);
    }
    ZPopup::setResponder(this);
}

HostUser::~HostUser()
{
    ZPopup::setResponder(previous_);
}

void HostUser::respond(ZPopup& popup, const ZDialogInfo& info)
{
    ++shown_;
    hostPrint(QString("dialog %1 type %2").arg(info.className).arg(info.type));
    if (!info.header.isEmpty())
        hostPrint("  header: " + info.header);
    if (!info.instruction.isEmpty())
        hostPrint("  instruction: " + info.instruction);
    if (!info.text.isEmpty())
        hostPrint("  text: " + info.text);
    if (!info.subText.isEmpty())
        hostPrint("  second text: " + info.subText);
    hostPrint(QString("  soft keys: [%1] [%2]%3")
                  .arg(info.leftKey, info.rightKey, info.rightKeyIsBack ? " (right goes back)" : "")
              + (info.hasTitleIcon ? ", title icon" : ""));
    const int answer = answers_.isEmpty() ? 1 : answers_.takeFirst();
    hostPrint(QString("  answered: %1").arg(answer));
    popup.done(answer);
}
