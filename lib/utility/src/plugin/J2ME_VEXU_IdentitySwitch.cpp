/*
 * Changes the process's effective group and user and later puts back the saved pair, through
 * restore() or at the latest the destructor. The switched_ flag lets restore() act once per
 * switch.
 */
#include "plugin/J2ME_VEXU_IdentitySwitch.h"

#include "platform/J2ME_VEXU_Log.h"

#include <cerrno>
#include <unistd.h>

J2ME_VEXU_IdentitySwitch::J2ME_VEXU_IdentitySwitch()
    : savedUser_(::geteuid()),
      savedGroup_(::getegid())
{
}

J2ME_VEXU_IdentitySwitch::~J2ME_VEXU_IdentitySwitch()
{
    restore();
}

bool J2ME_VEXU_IdentitySwitch::switchTo(gid_t group, uid_t user)
{
    // Undoes an earlier switch first; otherwise the switched identity would be saved as the one to
    // return to.
    restore();
    savedUser_ = ::geteuid();
    savedGroup_ = ::getegid();
    // Set before the calls, so restore() also undoes a group change when the user change fails.
    switched_ = true;
    const bool groupSet = ::setegid(group) == 0;
    if (!groupSet)
        VEXU_LOG(VEXU_LOG_ERROR, "setegid(%d) failed, errno=[%d]\n", static_cast<int>(group), errno);
    const bool userSet = groupSet && ::seteuid(user) == 0;
    if (groupSet && !userSet)
        VEXU_LOG(VEXU_LOG_ERROR, "seteuid(%d) failed, errno=[%d]\n", static_cast<int>(user), errno);
    if (userSet || savedUser_ != 0)
        return true;
    restore();
    return false;
}

void J2ME_VEXU_IdentitySwitch::restore()
{
    if (!switched_)
        return;
    switched_ = false;
    if (::geteuid() != savedUser_ && ::seteuid(savedUser_) != 0)
        VEXU_LOG(VEXU_LOG_ERROR, "seteuid(%d) failed, errno=[%d]\n", static_cast<int>(savedUser_), errno);
    if (::getegid() != savedGroup_ && ::setegid(savedGroup_) != 0)
        VEXU_LOG(VEXU_LOG_ERROR, "setegid(%d) failed, errno=[%d]\n", static_cast<int>(savedGroup_), errno);
}
