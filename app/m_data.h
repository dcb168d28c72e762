#pragma once
// The player's data: every piece of player state that outlives the process, published as reactive
// members and persisted in the preference store under fixed keys.

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/collection_item.h"
#include "app/data_manager.h"
#include "platform/rx/reactive_collection.h"
#include "platform/rx/reactive_command.h"

namespace Vantor::Quillet::AppManagers {

struct SkinItemData {
    bool IsUnlocked = false;
};
// {"IsUnlocked": true|false}. Other members are ignored; an entry without a boolean IsUnlocked
// reads as locked with a warning, so one bad entry never costs the others.
void to_json(nlohmann::json& j, const SkinItemData& d);
void from_json(const nlohmann::json& j, SkinItemData& d);

class MData : public Nimbrel::Common::Modules::Data::DataManager<MData> {
    PLATFORM_TYPE(MData, Nimbrel::Common::Modules::Data::DataManager<MData>,
                  "Vantor.Quillet.AppManagers.MData")
public:
    MData() = default;
    // A copy (an instantiated template) starts with fresh members, as a new object would.

    platform::ReactiveProperty<bool> SoundEnabled{false};
    platform::ReactiveProperty<bool> VibrationEnabled{false};
    platform::ReactiveProperty<int> Level{0};
    platform::ReactiveProperty<int> Money{0};
    platform::ReactiveProperty<bool> TutorialCompleted{false};
    platform::ReactiveProperty<int> GamesPlayed{0};
    platform::ReactiveProperty<int> SelectedSkinId{0};
    // One entry per skin, by skin id; the records are shared and changed in place.
    platform::ReactiveCollection<std::shared_ptr<SkinItemData>> SkinItemsData;
    // One level per upgrade, by upgrade id. Changes are persisted by OnUpgrade.
    platform::ReactiveCollection<int> UpgradeLevels;
    platform::ReactiveCommand<> OnUpgrade;
    platform::ReactiveCommand<std::shared_ptr<CollectionItem>> OnItemUnlocked;

    // Marks skin `id` unlocked and writes the list, raising nothing; false (with an error) for an
    // id that has no entry. The purchase uses it, so a bought skin is stored with its price.
    bool StoreItemUnlock(int id);

    // Pays the reward of the level being played. The level itself is raised later, on the way
    // back to the lobby; until then the store remembers which level was paid for (written in the
    // same frame as the money, so both reach the file together), and a start that finds the
    // level still unraised raises it. A kill on the win screen thus keeps both or neither, and
    // a level is never paid twice.
    void PayLevelReward(int reward);

    platform::ReactiveProperty<int>& RoundsPlayed() { return _roundsPlayed; }
    platform::ReactiveProperty<int>& WinsInARow() { return _winsInARow; }
    platform::ReactiveProperty<int>& LosesInARow() { return _losesInARow; }

protected:
    platform::Task<> ManagerInitialization() override;

private:
    void SaveUpgradeLevels();
    void UnlockItem(const std::shared_ptr<CollectionItem>& item);

    platform::ReactiveProperty<int> _roundsPlayed{0};
    platform::ReactiveProperty<int> _winsInARow{0};
    platform::ReactiveProperty<int> _losesInARow{0};
};

}  // namespace Vantor::Quillet::AppManagers
