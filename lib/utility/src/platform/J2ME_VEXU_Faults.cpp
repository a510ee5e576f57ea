/*
 * Keeps one replaceable hook each for faults, steps and syncs, and asks it when an operation
 * reports in. With no hook set, operations go ahead.
 */
#include "platform/J2ME_VEXU_Faults.h"

#include "platform/J2ME_VEXU_Log.h"

#include <utility>

namespace {

// The one hook of each kind (the three types differ).
template <typename Hook>
Hook& installed()
{
    // Made on first use, so other units can reach it even during their static initialisation.
    static Hook hook;
    return hook;
}

J2ME_VEXU_FaultHook& hook()
{
    return installed<J2ME_VEXU_FaultHook>();
}

}  // namespace

void J2ME_VEXU_SetFaultHook(J2ME_VEXU_FaultHook h)
{
    hook() = std::move(h);
}

bool J2ME_VEXU_FaultAt(J2ME_VEXU_FAULT_T kind, const QString& what)
{
    // The emptiness test must come first, as calling an empty std::function throws.
    if (!hook() || !hook()(kind, what))
        return false;
    VEXU_LOG(VEXU_LOG_DBG, "Injected fault %d at %s\n", static_cast<int>(kind), what.toUtf8().constData());
    return true;
}

void J2ME_VEXU_SetStepHook(J2ME_VEXU_StepHook h)
{
    installed<J2ME_VEXU_StepHook>() = std::move(h);
}

void J2ME_VEXU_Step(const char* action, const QString& what)
{
    if (installed<J2ME_VEXU_StepHook>())
        installed<J2ME_VEXU_StepHook>()(action, what);
}

void J2ME_VEXU_SetSyncHook(J2ME_VEXU_SyncHook h)
{
    installed<J2ME_VEXU_SyncHook>() = std::move(h);
}

bool J2ME_VEXU_SyncWanted()
{
    return !installed<J2ME_VEXU_SyncHook>() || installed<J2ME_VEXU_SyncHook>()();
}
