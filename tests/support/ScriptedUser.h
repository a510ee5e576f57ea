#ifndef VEXU_TEST_SCRIPTED_USER_H
#define VEXU_TEST_SCRIPTED_USER_H

#include "ZResponder.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One scripted answer, used by the next dialog that is run.
struct ScriptedAnswer {
    // Empty: any dialog. Otherwise the dialog's header or text must contain it.
    QString match;
    // Keys pressed first, through the dialog's own key handler.
    QList<int> keys;
    // exec's result when the dialog is still up after the keys. Without one, a
    // dialog that the keys did not close fails the test.
    std::optional<int> result;
    // Runs while the dialog is up, before the keys: what the rest of the
    // phone does meanwhile, or a look at state the dialog does not show.
    std::function<void()> meanwhile = {};
};

// One dialog as the user saw it, and how it ended.
struct ShownDialog {
    ZDialogInfo info;
    QList<int> keys;      // keys pressed
    bool closedByKey = false;
    int result = 0;       // what exec returned
};

// The scripted user: while it lives, every modal dialog of the process is
// answered from its table, in order, and recorded. A dialog with no answer
// left (or not matching its answer) fails the test at once and is rejected;
// answers left over at destruction fail the test too. Nothing ever blocks.
// Makes sure a QApplication exists.
class ScriptedUser : public ZResponder {
public:
    ScriptedUser();
    explicit ScriptedUser(const QList<ScriptedAnswer>& table);
    ~ScriptedUser() override;
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    // Adds an answer: exec returns `result` (1 = left soft key).
    ScriptedUser& answer(int result, const QString& match = QString());
    // Adds an answer that presses keys, then (when still up) returns `result`.
    ScriptedUser& press(const QList<int>& keys, std::optional<int> result = std::nullopt,
                        const QString& match = QString());
    // Gives the answer added last something to run while its dialog is up.
    ScriptedUser& setMeanwhile(std::function<void()> action);
    // The next progress dialog counts as cancelled by the user once its
    // progress reaches `value` (checked at setProgress and wasCancelled, so
    // also for a hidden dialog). One cancel per call.
    ScriptedUser& cancelProgressAt(int value);

    const QList<ShownDialog>& transcript() const { return transcript_; }
    int pending() const { return answers_.size(); }

    // A QApplication for widget tests; made once per process.
    static void ensureApplication();

    void respond(ZPopup& popup, const ZDialogInfo& info) override;
    bool cancelProgress(const ZProgressDlg& dialog, int progress) override;

private:
    QList<ScriptedAnswer> answers_;
    QList<int> cancels_;
    QList<ShownDialog> transcript_;
    ZResponder* previous_;
};

// "ZMessageDlg type 2 [header] text | left / right" for failure messages.
QString describeDialog(const ZDialogInfo& info);

#endif
