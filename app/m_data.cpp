#include "app/m_data.h"

#include "app/m_config.h"
#include "platform/log/log.h"

namespace Vantor::Quillet::AppManagers {

void to_json(nlohmann::json& j, const SkinItemData& d) { j = {{"IsUnlocked", d.IsUnlocked}}; }

void from_json(const nlohmann::json& j, SkinItemData& d) {
    // The const operator[] requires the key to exist, so contains comes before it. The is_boolean
    // check keeps get from throwing, which would make GetSerializedFromPrefs discard the whole
    // list for the defaults.
    if (j.is_object() && j.contains("IsUnlocked") && j["IsUnlocked"].is_boolean()) {
        d.IsUnlocked = j["IsUnlocked"].get<bool>();
        return;
    }
    platform::Log::Warning(
        "[MData]: a stored skin entry has no boolean IsUnlocked, read as locked: " + j.dump());
    d.IsUnlocked = false;
}

namespace {
using Nimbrel::Common::ManagersCore::Managers;

constexpr const char* kUpgradeLevels = "UpgradeLevels";
constexpr const char* kSkinItemsData = "SkinItemsData";
// The level index whose reward is paid while the level is not raised yet.
constexpr const char* kLevelRewardPaid = "LevelRewardPaid";

// A stored list shorter than the configuration (entries were added to the configuration since)
// gets the missing defaults appended, so every configured id has its entry; longer lists are kept
// whole, so nothing the player owns is dropped.
template <class V>
void PadTo(std::vector<V>& stored, const std::vector<V>& defaults) {
    // With 2 stored entries and 5 defaults, defaults 2, 3 and 4 are appended; with 5 stored and 2
    // defaults the loop does not run.
    for (std::size_t i = stored.size(); i < defaults.size(); ++i) stored.push_back(defaults[i]);
}
}  // namespace

platform::Task<> MData::ManagerInitialization() {
    BindBoolRP(SoundEnabled, "SoundEnabled", true, false);
    BindBoolRP(VibrationEnabled, "VibrationEnabled", true, false);
    BindIntRP(Level, "Level", 0, false);
    BindIntRP(Money, "Money", 0, false);
    BindBoolRP(TutorialCompleted, "TutorialCompleted", false, false);
    BindIntRP(GamesPlayed, "GamesPlayed", 0, false);
    BindIntRP(_roundsPlayed, "RoundsPlayed", 0, false);
    BindIntRP(_winsInARow, "WinsInARow", 0, false);
    BindIntRP(_losesInARow, "LosesInARow", 0, false);
    BindIntRP(SelectedSkinId, "SelectedSkinId", 0, false);

    // A win whose reward reached the file without the raised level (the game was killed in
    // between) is completed now.
    if (platform::Preferences::HasKey(kLevelRewardPaid) &&
        platform::Preferences::GetInt(kLevelRewardPaid, -1) == Level.Value())
        Level = Level.Value() + 1;
    // Any later level (the raise, or a level set by hand) ends the pending win.
    Level
        .Subscribe([](int level) {
            if (platform::Preferences::HasKey(kLevelRewardPaid) &&
                platform::Preferences::GetInt(kLevelRewardPaid, level) != level)
                platform::Preferences::DeleteKey(kLevelRewardPaid);
        })
        .AddTo(LifetimeDisposables);

    platform::Ref<MConfig> config = co_await Managers::ResolveAsync<MConfig>();
    if (!config || !config->Upgrades()) {
        LogError("MConfig is not available; the player data cannot be read");
        AbortRegistration();
        co_return;
    }
    std::vector<int> defaultUpgrades(config->Upgrades()->upgrades.size(), 0);
    std::vector<int> upgrades = GetSerializedFromPrefs(kUpgradeLevels, defaultUpgrades);
    PadTo(upgrades, defaultUpgrades);
    UpgradeLevels = platform::ReactiveCollection<int>(std::move(upgrades));

    config = co_await Managers::ResolveAsync<MConfig>();
    if (!config) {
        LogError("MConfig is not available; the player data cannot be read");
        AbortRegistration();
        co_return;
    }
    std::vector<SkinItemData> defaultSkins;
    for (auto& page : config->CollectionPages())
        if (page) defaultSkins.resize(defaultSkins.size() + page->skinItemConfigs.size());
    // With no skins configured there is nothing to unlock.
    if (!defaultSkins.empty()) defaultSkins[0].IsUnlocked = true;
    std::vector<SkinItemData> skins = GetSerializedFromPrefs(kSkinItemsData, defaultSkins);
    PadTo(skins, defaultSkins);
    std::vector<std::shared_ptr<SkinItemData>> records;
    records.reserve(skins.size());
    for (auto& s : skins) records.push_back(std::make_shared<SkinItemData>(s));
    SkinItemsData = platform::ReactiveCollection<std::shared_ptr<SkinItemData>>(std::move(records));

    OnUpgrade.Subscribe([this](platform::Unit) { SaveUpgradeLevels(); }).AddTo(LifetimeDisposables);
    OnItemUnlocked
        .Subscribe([this](const std::shared_ptr<CollectionItem>& item) { UnlockItem(item); })
        .AddTo(LifetimeDisposables);
}

void MData::PayLevelReward(int reward) {
    platform::Preferences::SetInt(kLevelRewardPaid, Level.Value());
    Money = Money.Value() + reward;
}

void MData::SaveUpgradeLevels() { SetSerializableToPrefs(kUpgradeLevels, UpgradeLevels.Items()); }

void MData::UnlockItem(const std::shared_ptr<CollectionItem>& item) {
    if (!item) {
        LogError(platform::Format("Cannot unlock skin (none): there are {0} skins",
                                  SkinItemsData.Count()));
        return;
    }
    StoreItemUnlock(item->Id());
}

bool MData::StoreItemUnlock(int id) {
    // With 7 records, ids 0 to 6 pass, while -1 and 7 are refused before anything is changed or
    // written.
    if (id < 0 || static_cast<std::size_t>(id) >= SkinItemsData.Count()) {
        LogError(platform::Format("Cannot unlock skin {0}: there are {1} skins", id,
                                  SkinItemsData.Count()));
        return false;
    }
    auto& record = SkinItemsData[static_cast<std::size_t>(id)];
    if (record) record->IsUnlocked = true;
    std::vector<SkinItemData> plain;
    plain.reserve(SkinItemsData.Count());
    // An empty pointer is written as a locked entry instead of being skipped, because a skin's id
    // is its position in the stored list and later skins would otherwise shift.
    for (auto& r : SkinItemsData) plain.push_back(r ? *r : SkinItemData{});
    SetSerializableToPrefs(kSkinItemsData, plain);
    return true;
}

}  // namespace Vantor::Quillet::AppManagers
