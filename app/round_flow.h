#pragma once
// The round manager MGame and the level manager MWorld belong to the game library, which stands
// above this one. The app managers that follow rounds and levels (touch input, colour schemes,
// rate prompt, dynamic difficulty) reach them through these interfaces: the game's managers
// implement them, and ResolveRoundsAsync/ResolveLevelsAsync wait for the manager registered under
// the game's class name exactly as Managers.ResolveAsync<MGame>() would (30 s, then none). Keep
// the answered handle, not the interface pointer: cast again on use (AsRounds/AsLevels). The game's
// classes must be registered at start (RegisterGameTypes) so that the name is known.

#include <string_view>

#include "core/managers.h"
#include "platform/rx/reactive_command.h"
#include "platform/rx/reactive_property.h"

namespace Vantor::Quillet::Managers {

inline constexpr std::string_view kRoundManagerClass = "Vantor.Quillet._Scripts._Managers.MGame";
inline constexpr std::string_view kLevelManagerClass = "Vantor.Quillet._Scripts._Managers.MWorld";

// MGame's round events, as it names them.
class IRoundEvents {
public:
    virtual ~IRoundEvents() = default;
    virtual platform::ReactiveCommand<>& OnRoundStartedEvent() = 0;
    virtual platform::ReactiveCommand<bool>& OnRoundFinishedEvent() = 0;
    virtual platform::ReactiveCommand<>& WinConditionReachedEvent() = 0;
    virtual platform::ReactiveCommand<>& LoseConditionReachedEvent() = 0;
};

// MWorld's level state, as it names it.
class ILevelEvents {
public:
    virtual ~ILevelEvents() = default;
    virtual platform::ReactiveProperty<bool>& LevelLoadedProperty() = 0;
};

inline IRoundEvents* AsRounds(const platform::Ref<Nimbrel::Common::ManagersCore::Manager<>>& m) {
    return m.IsAlive() ? dynamic_cast<IRoundEvents*>(m.Get()) : nullptr;
}
inline ILevelEvents* AsLevels(const platform::Ref<Nimbrel::Common::ManagersCore::Manager<>>& m) {
    return m.IsAlive() ? dynamic_cast<ILevelEvents*>(m.Get()) : nullptr;
}

// Waits for the manager registered under `fullName`; none when no such class is linked (the
// time-out error is the catalog's own) or when it does not implement the interface.
inline platform::Task<platform::Ref<Nimbrel::Common::ManagersCore::Manager<>>> ResolveManagerByName(
    std::string_view fullName) {
    using Nimbrel::Common::ManagersCore::Manager;
    const platform::TypeInfo* type = platform::TypeRegistry::Find(fullName);
    if (!type) co_return platform::Ref<Manager<>>();
    co_return co_await Nimbrel::Common::ManagersCore::Managers::ResolveAsync(*type);
}
inline platform::Task<platform::Ref<Nimbrel::Common::ManagersCore::Manager<>>>
ResolveRoundsAsync() {
    auto m = co_await ResolveManagerByName(kRoundManagerClass);
    co_return AsRounds(m) ? m : platform::Ref<Nimbrel::Common::ManagersCore::Manager<>>();
}
inline platform::Task<platform::Ref<Nimbrel::Common::ManagersCore::Manager<>>>
ResolveLevelsAsync() {
    auto m = co_await ResolveManagerByName(kLevelManagerClass);
    co_return AsLevels(m) ? m : platform::Ref<Nimbrel::Common::ManagersCore::Manager<>>();
}

}  // namespace Vantor::Quillet::Managers
