/*
 * Stands in for a person at the library's dialogs. The constructor parses the answer script and
 * installs the object as ZPopup's responder; respond() then prints a dialog, takes the next
 * answer, presses its keys and, if the dialog is still open, closes it with the result. The
 * destructor puts back the earlier responder, so nested objects must end in reverse order of
 * creation.
 */
#include "HostUser.h"

#include "HostCommand.h"

#include "ZKeyDef.h"
#include "ZPopup.h"

#include <QMap>

namespace {

// Times the same dialog may come back with no answer left before the host
// gives up on it.
constexpr int MAX_REPEATS = 10;

// Splits one answer at its last colon: "down+select:0" gives two keys and result 0, "-1" a result
// alone, and "down" one key with the result left at 1. An unknown key name or a result that is no
// number gives false, and the answer may then be half filled.
bool parseAnswer(const QString& text, HostUser::Answer& answer)
{
    static const QMap<QString, int> keyNames = {
        {"up", Z_KEY_UP},         {"down", Z_KEY_DOWN},           {"left", Z_KEY_LEFT},
        {"right", Z_KEY_RIGHT},   {"select", Qt::Key_Select},     {"return", Z_KEY_RETURN},
        {"left-soft", Z_KEY_SOFT_LEFT}, {"right-soft", Z_KEY_SOFT_RIGHT}, {"clear", Z_KEY_CLEAR},
        {"end", Z_KEY_END},
    };
    QString keys = text.trimmed();
    QString result;
    const int colon = keys.lastIndexOf(':');
    if (colon >= 0) {
        result = keys.mid(colon + 1);
        keys.truncate(colon);
    } else if (!keys.isEmpty() && (keys[0].isDigit() || keys[0] == '-')) {
        result = keys;
        keys.clear();
    }
    if (!result.isEmpty()) {
        bool ok = false;
        answer.result = result.toInt(&ok);
        if (!ok)
            return false;
    }
    for (const QString& name : keys.split('+', Qt::SkipEmptyParts)) {
        const auto key = keyNames.find(name.trimmed().toLower());
        if (key == keyNames.end())
            return false;
        answer.keys.append(*key);
    }
    return true;
}

}  // namespace

HostUser::HostUser()
    : previous_(ZPopup::responder())
{
    const QStringList parts = qEnvironmentVariable("VEXU_HOST_ANSWERS").split(',', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        Answer answer;
        if (parseAnswer(part, answer))
            answers_.append(answer);
        else
            hostPrint("answers: ignored " + part);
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
    if (!info.rows.isEmpty())
        hostPrint("  rows: " + info.rows.join(" | "));
    const QString dialog = info.className + '\n' + info.header + '\n' + info.text;
    // Counts showings in a row with the same class, header and text, starting at 0 and also while
    // scripted answers remain. With no answer left, the eleventh identical dialog in a row is thus
    // the first to be rejected.
    repeats_ = dialog == lastDialog_ ? repeats_ + 1 : 0;
    lastDialog_ = dialog;
    Answer answer;
    if (!answers_.isEmpty()) {
        answer = answers_.takeFirst();
    } else if (repeats_ >= MAX_REPEATS) {
        hostPrint("  asked again with no answer left: rejected");
        answer.result = 0;
    }
    // A key may finish the dialog; the remaining keys are then dropped, and the result the keys
    // gave stands because done() is not reached.
    for (int key : answer.keys) {
        if (popup.isFinished())
            break;
        popup.deliverKey(key);
        hostPrint(QString("  key: 0x%1").arg(key, 0, 16));
    }
    if (popup.isFinished()) {
        hostPrint(QString("  closed by the keys: %1").arg(popup.result()));
        return;
    }
    hostPrint(QString("  answered: %1").arg(answer.result));
    popup.done(answer.result);
}
