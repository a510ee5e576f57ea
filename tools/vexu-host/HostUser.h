#ifndef VEXU_HOST_USER_H
#define VEXU_HOST_USER_H

#include "ZResponder.h"

#include <QList>

// The host's user: prints every dialog the library runs and answers it from
// VEXU_HOST_ANSWERS (comma-separated exec results, used in order; 1, the left
// soft key, once they run out). Installed while it lives.
class HostUser : public ZResponder {
public:
    HostUser();
    ~HostUser() override;
    HostUser(const HostUser&) = delete;
    HostUser& operator=(const HostUser&) = delete;

    int shown() const { return shown_; }

    void respond(ZPopup& popup, const ZDialogInfo& info) override;

private:
    QList<int> answers_;
    int shown_ = 0;
    ZResponder* previous_;
};

#endif
