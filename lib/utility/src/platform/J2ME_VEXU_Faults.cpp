#include "platform/J2ME_VEXU_Faults.h"

#include "platform/J2ME_VEXU_Log.h"

#include <utility>

namespace {

J2ME_VEXU_FaultHook& hook()
{
    static J2ME_VEXU_FaultHook installed;
    return installed;
}

J2ME_VEXU_StepHook& stepHook()
{
    static J2ME_VEXU_StepHook installed;
    return installed;
}

}  // namespace

void J2ME_VEXU_SetFaultHook(J2ME_VEXU_FaultHook h)
{
    hook() = std::move(h);
}

bool J2ME_VEXU_FaultAt(J2ME_VEXU_FAULT_T kind, const QString& what)
{
    if (!hook() || !hook()(kind, what))
        return false;
    VEXU_LOG(VEXU_LOG_DBG, "Injected fault %d at %s\n", static_cast<int>(kind), what.toUtf8().constData());
    return true;
}

void J2ME_VEXU_SetStepHook(J2ME_VEXU_StepHook h)
{
    stepHook() = std::move(h);
}

void J2ME_VEXU_Step(const char* action, const QString& what)
{
    if (stepHook())
        stepHook()(action, what);
}
