/*
 * Answers modal dialogs from a queue of scripted answers and turns a mismatch between script and
 * program into a Google Test failure. Constructing a ScriptedUser installs it as ZPopup's
 * responder and destroying it puts the earlier one back, so nested users must end in reverse
 * order. respond() takes one answer per dialog from the front of the queue, while cancelProgress()
 * draws on a separate queue of progress values.
 */
#include "ScriptedUser.h"

#include <utility>

#include "ZPopup.h"
#include "ZProgressDlg.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

QString describeDialog(const ZDialogInfo& info)
{
    // Header and text go in through one arg() call, so a "%4" inside the header is not taken for
    // the text's placeholder.
    QString s = QString("%1 type %2 [%3] \"%4\"").arg(info.className).arg(info.type).arg(info.header, info.text);
    // Null means no sub text at all; an empty one that is not null still prints as "".
    if (!info.subText.isNull())
        s += QString(" / \"%1\"").arg(info.subText);
    if (!info.instruction.isEmpty())
        s += QString(" (%1)").arg(info.instruction);
    s += QString(" | %1 / %2").arg(info.leftKey, info.rightKeyIsBack ? QString("<back>") : info.rightKey);
    return s;
}

namespace {

// The application of a widget test, removed after the last test and before
// the static destructors run (Qt's own globals may be gone by then).
class WidgetApplication : public ::testing::Environment {
public:
    WidgetApplication()
    {
        // Qt's runtime directory inside a private temporary one, not a fixed
        // directory in /tmp.
        if (runtime_.isValid())
            qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        app_ = new QApplication(argc_, argv_);
    }
    void TearDown() override
    {
        delete app_;
        app_ = nullptr;
    }

private:
    QTemporaryDir runtime_;
    // QApplication keeps references to argc and argv, so they are members that outlive it, not
    // locals of the constructor.
    int argc_ = 1;
    char name_[10] = "vexu-test";
    char* argv_[2] = {name_, nullptr};
    QApplication* app_ = nullptr;
};

}  // namespace

void ScriptedUser::ensureApplication()
{
    // WidgetApplication creates the application in its constructor, not in SetUp(), so a second
    // call already finds it here and registers no second environment.
    if (QApplication::instance())
        return;
    // Google Test owns and deletes the environment.
    ::testing::AddGlobalTestEnvironment(new WidgetApplication);
}

ScriptedUser::ScriptedUser()
    : previous_(ZPopup::responder())
{
    ensureApplication();
    ZPopup::setResponder(this);
}

ScriptedUser::ScriptedUser(const QList<ScriptedAnswer>& table)
    : ScriptedUser()
{
    answers_ = table;
}

ScriptedUser::~ScriptedUser()
{
    ZPopup::setResponder(previous_);
    for (const ScriptedAnswer& a : answers_)
        ADD_FAILURE() << "scripted answer never used (match \"" << a.match.toStdString() << "\"): no such dialog was shown";
    for (int value : cancels_)
        ADD_FAILURE() << "scripted progress cancel at " << value << " never happened";
}

ScriptedUser& ScriptedUser::answer(int result, const QString& match)
{
    answers_.append({match, {}, result});
    return *this;
}

ScriptedUser& ScriptedUser::press(const QList<int>& keys, std::optional<int> result, const QString& match)
{
    answers_.append({match, keys, result});
    return *this;
}

ScriptedUser& ScriptedUser::cancelProgressAt(int value)
{
    cancels_.append(value);
    return *this;
}

void ScriptedUser::respond(ZPopup& popup, const ZDialogInfo& info)
{
    ShownDialog shown;
    shown.info = info;
    if (answers_.isEmpty()) {
        ADD_FAILURE() << "unscripted dialog #" << transcript_.size() + 1 << ": " << describeDialog(info).toStdString();
        popup.reject();
        shown.result = popup.result();
        transcript_.append(shown);
        return;
    }
    // The answer is used up even if its match fails below, so one wrong dialog does not shift the
    // answers meant for the dialogs after it.
    const ScriptedAnswer a = answers_.takeFirst();
    if (!a.match.isEmpty() && !info.header.contains(a.match) && !info.text.contains(a.match)
        && !info.subText.contains(a.match)) {
        ADD_FAILURE() << "dialog #" << transcript_.size() + 1 << " is not the scripted \"" << a.match.toStdString()
                      << "\": " << describeDialog(info).toStdString();
        popup.reject();
        shown.result = popup.result();
        transcript_.append(shown);
        return;
    }
    if (a.meanwhile)
        a.meanwhile();
    for (int key : a.keys) {
        // Once a key has closed the dialog, the remaining keys are dropped and a.result is not
        // applied.
        if (popup.isFinished())
            break;
        popup.deliverKey(key);
        shown.keys.append(key);
    }
    shown.closedByKey = popup.isFinished();
    if (!popup.isFinished()) {
        if (a.result)
            popup.done(*a.result);
        else {
            ADD_FAILURE() << "dialog #" << transcript_.size() + 1 << " stayed up after the scripted keys: "
                          << describeDialog(info).toStdString();
            popup.reject();
        }
    }
    shown.result = popup.result();
    transcript_.append(shown);
}

ScriptedUser& ScriptedUser::setMeanwhile(std::function<void()> action)
{
    if (!answers_.isEmpty())
        answers_.last().meanwhile = std::move(action);
    return *this;
}

bool ScriptedUser::cancelProgress(const ZProgressDlg& dialog, int progress)
{
    (void)dialog;
    // Only the front value counts, and progress may jump past it: with 50 then 20 queued, 30
    // cancels nothing, 60 uses up the 50, and the 20 waits for a later call.
    if (cancels_.isEmpty() || progress < cancels_.first())
        return false;
    cancels_.removeFirst();
    return true;
}
