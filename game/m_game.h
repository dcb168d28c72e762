#pragma once
// The round manager: starts a round from the lobby, ends it on the first win or loss the round
// systems report, and returns to the lobby. The round's state is the GUI stack, the round's
// bindings and the level's objects; there is no state variable.
//
// Screens are opened by their registered class names, so the round flow runs (and is tested)
// while the screens library is absent: a class that is not linked is skipped.

#include <memory>

#include "app/configs.h"
#include "app/m_config.h"
#include "app/m_data.h"
#include "app/m_rate_us.h"
#include "app/round_flow.h"
#include "core/managers.h"
#include "gui/cgui.h"
#include "platform/async/cancellation.h"
#include "platform/async/task.h"
#include "platform/rx/disposable.h"
#include "platform/rx/reactive_command.h"
#include "platform/rx/reactive_property.h"

namespace Vantor::Quillet::Scripts::Components {
class CPlayer;
}

namespace Vantor::Quillet::Scripts::Managers {

class MWorld;

class MGame : public Nimbrel::Common::ManagersCore::Manager<MGame>,
              public Vantor::Quillet::Managers::IRoundEvents {
    PLATFORM_TYPE(MGame, Nimbrel::Common::ManagersCore::Manager<MGame>,
                  "Vantor.Quillet._Scripts._Managers.MGame")
public:
    MGame() = default;
    // A copy (an instantiated template) starts with fresh members, as a new object would.

    platform::ReactiveCommand<> OnRoundStarted;
    platform::ReactiveCommand<bool> OnRoundFinished;
    platform::ReactiveCommand<> WinConditionReached;
    platform::ReactiveCommand<> LoseConditionReached;
    // The current level's player, set by the spawn system; empty until then. The handle outlives
    // the player's level, so readers test it for liveness.
    platform::ReactiveProperty<platform::Ref<Components::CPlayer>> Player;
    // The health of the enemy being fought.
    platform::ReactiveProperty<int> Health{0};

    // Completes when the round has started. Without a live level (levels not loaded in the lobby,
    // or the lobby's load failed) it loads one first; a failed load returns to the lobby and the
    // task carries the error.
    platform::Task<> LaunchRound();
    // Completes when the lobby is shown. Cancels an end of round still waiting for its screen.
    platform::Task<> OpenLobby(bool restart, bool victory);

    platform::ReactiveCommand<>& OnRoundStartedEvent() override { return OnRoundStarted; }
    platform::ReactiveCommand<bool>& OnRoundFinishedEvent() override { return OnRoundFinished; }
    platform::ReactiveCommand<>& WinConditionReachedEvent() override { return WinConditionReached; }
    platform::ReactiveCommand<>& LoseConditionReachedEvent() override {
        return LoseConditionReached;
    }

protected:
    platform::Task<> ManagerInitialization() override;
    void OnManagerDisable() override;

private:
    friend struct platform::TypeAccess;
    friend struct MGameTestAccess;

    platform::Task<> EndRound(bool victory);
    void BindWin();
    void BindLose();
    platform::Task<> FinishGameplay(bool victory, platform::CancellationToken token);
    platform::Task<> LevelJoined(MWorld& world);
    Vantor::Gui::IGuiManager* Gui() const;
    void Fade(bool in, float seconds);
    void CloseOthers();
    void ShowLobby();
    void RateUsCheck();
    void CancelEnding();
    // The stored level for the analytics hooks; 0 without the player data.
    int StoredLevel() const;

    platform::CompositeDisposable _roundDisposables;
    platform::Ref<MWorld> _mWorld;
    platform::Ref<AppManagers::MData> _data;
    platform::Ref<AppManagers::MRateUs> _rateUs;
    std::shared_ptr<Vantor::Gui::CGUI> _gui;
    platform::Ref<AppManagers::MConfig> _config;
    // Set while an end of round waits for its screen; OpenLobby cancels it.
    std::shared_ptr<platform::CancellationSource> _ending;
};

}  // namespace Vantor::Quillet::Scripts::Managers
