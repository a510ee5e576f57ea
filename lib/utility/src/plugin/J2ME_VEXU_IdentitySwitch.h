#ifndef J2ME_VEXU_IDENTITY_SWITCH_H
#define J2ME_VEXU_IDENTITY_SWITCH_H

#include <sys/types.h>

// The identity that moves and the factory preload work on the Java trees
// with: effective group 233, then effective user 2000 (the phone's "kav").
constexpr gid_t VEXU_KAV_GROUP = 233;
constexpr uid_t VEXU_KAV_USER = 2000;

// Switches the whole process's effective group and user for one operation and
// puts back the ones it found, on every path out of the operation: user first,
// because only the saved (root) user may set the group back. Running as root,
// a switch that fails undoes what it did and is reported, so that the
// operation does not run with half an identity; not running as root, the
// switch cannot succeed and the operation goes on as the caller.
class J2ME_VEXU_IdentitySwitch {
public:
    J2ME_VEXU_IdentitySwitch();
    ~J2ME_VEXU_IdentitySwitch();
    J2ME_VEXU_IdentitySwitch(const J2ME_VEXU_IdentitySwitch&) = delete;
    J2ME_VEXU_IdentitySwitch& operator=(const J2ME_VEXU_IdentitySwitch&) = delete;

    // setegid(group), then seteuid(user). false only when running as root
    // and either call failed (the identity is then as it was).
    bool switchTo(gid_t group = VEXU_KAV_GROUP, uid_t user = VEXU_KAV_USER);
    // Back to the saved user, then the saved group; nothing when not switched.
    void restore();

private:
    uid_t savedUser_;
    gid_t savedGroup_;
    bool switched_ = false;
};

#endif
