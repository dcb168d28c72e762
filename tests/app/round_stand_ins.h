/*
 * Provides a round manager and a level manager whose events a test raises by hand. Each interface
 * method returns a reference to the matching public member, so executing a command or setting the
 * property on the object reaches those who subscribed through the interface. Neither class raises
 * an event by itself.
 */
#pragma once
// Stand-ins for the game's round and level managers under their class names (the game library is
// not linked into these tests); registered in round_flow_test.cpp.

#include "app/round_flow.h"

namespace Vantor::Quillet::Scripts::Managers {

class MGame : public Nimbrel::Common::ManagersCore::Manager<MGame>,
              public Vantor::Quillet::Managers::IRoundEvents {
    // The lookup goes by this string and not by the C++ namespace, from which it differs by its
    // underscores.
    PLATFORM_TYPE(MGame, Nimbrel::Common::ManagersCore::Manager<MGame>,
                  "Vantor.Quillet._Scripts._Managers.MGame")
public:
    platform::ReactiveCommand<> OnRoundStarted;
    platform::ReactiveCommand<bool> OnRoundFinished;
    platform::ReactiveCommand<> WinConditionReached;
    platform::ReactiveCommand<> LoseConditionReached;
    platform::ReactiveCommand<>& OnRoundStartedEvent() override { return OnRoundStarted; }
    platform::ReactiveCommand<bool>& OnRoundFinishedEvent() override { return OnRoundFinished; }
    platform::ReactiveCommand<>& WinConditionReachedEvent() override { return WinConditionReached; }
    platform::ReactiveCommand<>& LoseConditionReachedEvent() override {
        return LoseConditionReached;
    }
};

class MWorld : public Nimbrel::Common::ManagersCore::Manager<MWorld>,
               public Vantor::Quillet::Managers::ILevelEvents {
    PLATFORM_TYPE(MWorld, Nimbrel::Common::ManagersCore::Manager<MWorld>,
                  "Vantor.Quillet._Scripts._Managers.MWorld")
public:
    // Starts as false, so the level counts as not loaded until a test sets it.
    platform::ReactiveProperty<bool> LevelLoaded{false};
    platform::ReactiveProperty<bool>& LevelLoadedProperty() override { return LevelLoaded; }
};

}  // namespace Vantor::Quillet::Scripts::Managers
