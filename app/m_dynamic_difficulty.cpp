/*
 * Counts finished rounds and tracks win and loss streaks in MData's properties, which are bound to
 * preference keys and so carry over between sessions. Initialization requires the difficulty
 * config, then MData, then the rounds source, and subscribes last, so a round result never arrives
 * before the data is there.
 */
#include "app/m_dynamic_difficulty.h"

#include "app/m_data.h"
#include "app/round_flow.h"
#include "platform/content/fields.h"

using Vantor::Quillet::AppManagers::MDynamicDifficulty;

PLATFORM_FIELDS(MDynamicDifficulty, f) { f.Field("_difConfig", &MDynamicDifficulty::_difConfig); }

namespace Vantor::Quillet::AppManagers {

using Nimbrel::Common::ManagersCore::Managers;

platform::Task<> MDynamicDifficulty::ManagerInitialization() {
    if (!_difConfig) {
        LogError("[DynamicDifficultyManager]: Difficulty config is not stated");
        AbortRegistration();
        co_return;
    }
    co_await platform::BindOwner(this);
    _data = co_await Managers::ResolveAsync<MData>();
    if (!Available(_data, "MData")) co_return;
    _game = co_await Vantor::Quillet::Managers::ResolveRoundsAsync();
    auto* rounds = Vantor::Quillet::Managers::AsRounds(_game);
    if (!Available(rounds, "MGame")) co_return;
    rounds->OnRoundFinishedEvent()
        .Subscribe([this](bool won) { OnRoundFinished(won); })
        .AddTo(LifetimeDisposables);
}

void MDynamicDifficulty::OnRoundFinished(bool won) {
    if (!_data || !_difConfig) return;
    auto& rounds = _data->RoundsPlayed();
    auto& wins = _data->WinsInARow();
    auto& loses = _data->LosesInARow();
    rounds = rounds.Value() + 1;
    // The round is counted before this test: with a value of 5, rounds 1 to 5 leave the streaks
    // alone and the sixth is the first to change them.
    if (rounds.Value() <= _difConfig->matchesCoundStartAfter) return;
    if (won) {
        wins = wins.Value() + 1;
        loses = 0;
        // A streak restarts on reaching its limit: with a limit of 3, wins go 1, 2, then back to
        // 0.
        if (wins.Value() >= _difConfig->winsInARowToIncreaseDifficulty) {
            wins = 0;
            loses = 0;
        }
    } else {
        wins = 0;
        loses = loses.Value() + 1;
        if (loses.Value() >= _difConfig->losesInARowToDecreaseDifficulty) {
            wins = 0;
            loses = 0;
        }
    }
}

}  // namespace Vantor::Quillet::AppManagers
