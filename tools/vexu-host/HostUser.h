#ifndef VEXU_HOST_USER_H
#define VEXU_HOST_USER_H

#include "ZResponder.h"

#include <QList>
#include <QString>

// The host's user: prints every dialog the library runs and answers it from
// VEXU_HOST_ANSWERS, comma-separated and used in order. An answer is an exec
// result ("1", the left soft key), or keys pressed first, '+'-separated, then
// the result when the keys left the dialog up ("down+down+select:1"; keys:
// up, down, left, right, select, return, left-soft, right-soft, clear, end).
// Once they run out every dialog gets 1, except one asked again and again:
// it is rejected, so that a list the user must tick cannot loop for ever.
// Installed while it lives.
class HostUser : public ZResponder {
public:
    HostUser();
    ~HostUser() override;
    HostUser(const HostUser&) = delete;
    HostUser& operator=(const HostUser&) = delete;

    int shown() const { return shown_; }

    void respond(ZPopup& popup, const ZDialogInfo& info) override;

struct Answer {
        QList<int> keys;
        int result = 1;
    };

private:
    QList<Answer> answers_;
    QString lastDialog_;
    int repeats_ = 0;
    int shown_ = 0;
    ZResponder* previous_;
};

#endif
