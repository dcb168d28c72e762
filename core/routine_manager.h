#pragma once
// One persistent object, created after the first scene has loaded, on which any code runs and
// stops routines that must not depend on a particular scene object.

#include "platform/object/component.h"
#include "platform/routines/routine.h"

namespace Vantor::Utils {

class IRoutineManager {
public:
    virtual ~IRoutineManager() = default;
    virtual platform::RoutineHandle Run(platform::Routine routine) = 0;
    virtual void Stop(const platform::RoutineHandle& handle) = 0;
};

class RoutineManager : public platform::Behaviour, public IRoutineManager {
    PLATFORM_TYPE(RoutineManager, platform::Behaviour, "Vantor.Utils.RoutineManager")
public:
    RoutineManager() = default;

    // The manager of this run; null before the first scene has loaded.
    static IRoutineManager* Instance();

    platform::RoutineHandle Run(platform::Routine routine) override {
        return StartRoutine(std::move(routine));
    }
    void Stop(const platform::RoutineHandle& handle) override { StopRoutine(handle); }

    // The start-up step (a boot hook after the first scene load).
    static void Create();
};

}  // namespace Vantor::Utils
