/*
 * Binds one upgrade's stored level and price list to its widgets and sells its levels. Init
 * resolves the data and config managers, checks the id and copies the prices, then subscribes to
 * the button and to the money. A click charges the price and calls Buy, which raises the stored
 * level and goes through Refresh; a change of money alone goes through CheckMoney. The
 * subscriptions share one disposable, emptied by a new Init and on disable, so UpgradeButtons
 * binds its row again when it is enabled.
 */
#include "screens/upgrade_button.h"

#include "core/managers.h"
#include "platform/log/log.h"
#include "platform/object/scene_object.h"

using namespace platform;
using Catalog = Nimbrel::Common::ManagersCore::Managers;

namespace Vantor::Quillet::Gui {

Task<> UpgradeButton::Init(int id) {
    // Without this, a second Init would leave the earlier click handler in place and one press
    // would charge twice.
    _currentDisposable.Clear();
    _bound = false;
    Ref<UpgradeButton> self(this);
    auto data = co_await Catalog::ResolveAsync<AppManagers::MData>();
    // The button may be destroyed while the task waits, so no member is touched until the
    // reference has been checked.
    if (!self) co_return;
    auto config = co_await Catalog::ResolveAsync<AppManagers::MConfig>();
    if (!self) co_return;
    _data = data;
    _config = config;
    if (!_data || !_config || !_config->Upgrades()) co_return;
    const auto& upgrades = _config->Upgrades()->upgrades;
    if (id < 0 || static_cast<std::size_t>(id) >= upgrades.size()) {
        Log::Error(Format("[UpgradeButton]: no upgrade {0} on '{1}': {2} are configured", id,
                          ObjectName(), upgrades.size()));
        co_return;
    }
    _id = id;
    _prices = upgrades[static_cast<std::size_t>(id)].upgradePrices;
    _bound = true;
    if (Button* b = buyButton.Get())
        b->OnClickAsObservable()
            .Subscribe([this](Unit) {
                // The level is read at the click, not captured at binding, because each sale moves
                // it. With prices {100, 200}, level 1 charges 200 and level 2 does nothing.
                const int level = StoredLevel();
                if (level < 0 || static_cast<std::size_t>(level) >= _prices.size()) return;
                // The money subscription still sees the old level here; the Refresh in Buy then
                // judges the button by the next price.
                _data->Money.SetValue(_data->Money.Value() - _prices[level]);
                Buy();
            })
            .AddTo(_currentDisposable);
    Refresh();
    _data->Money.Subscribe([this](int m) { CheckMoney(m); }).AddTo(_currentDisposable);
}

int UpgradeButton::StoredLevel() const {
    if (!_data || _id < 0 || static_cast<std::size_t>(_id) >= _data->UpgradeLevels.Count())
        return -1;
    return _data->UpgradeLevels[static_cast<std::size_t>(_id)];
}

void UpgradeButton::Buy() {
    const int level = StoredLevel();
    if (level < 0) return;
    _data->UpgradeLevels.Set(static_cast<std::size_t>(_id), level + 1);
    _data->OnUpgrade.Execute();
    Refresh();
}

void UpgradeButton::Refresh() {
    const int level = StoredLevel();
    if (level < 0) {
        Log::Error(Format("[UpgradeButton]: the player data holds no level of upgrade {0}", _id));
        return;
    }
    if (Text* t = levelLabel.Get()) t->SetText("LEVEL " + std::to_string(level + 1));
    // Recomputed on every refresh: a lowered stored level (a data reset) sells again.
    _max = static_cast<std::size_t>(level) >= _prices.size();
    if (SceneObject* m = maxButton.Get()) m->SetActive(_max);
    if (Button* b = buyButton.Get()) b->Owner().SetActive(!_max);
    if (_max) return;
    if (Text* p = price.Get()) p->SetText(std::to_string(_prices[static_cast<std::size_t>(level)]));
    CheckMoney(_data->Money.Value());
}

void UpgradeButton::CheckMoney(int money) {
    if (_max || !_bound) return;
    const int level = StoredLevel();
    if (level < 0 || static_cast<std::size_t>(level) >= _prices.size()) return;
    if (Button* b = buyButton.Get())
        b->SetInteractable(money >= _prices[static_cast<std::size_t>(level)]);
}

void UpgradeButton::OnDisabled() { _currentDisposable.Clear(); }

void UpgradeButtons::OnEnabled() { Bind().Forget(); }

Task<> UpgradeButtons::Bind() {
    co_await BindOwner(this);
    auto config = co_await Catalog::ResolveAsync<AppManagers::MConfig>();
    // A missing config counts as zero upgrades, which hides the whole row.
    const std::size_t count =
        config && config->Upgrades() ? config->Upgrades()->upgrades.size() : std::size_t{0};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        UpgradeButton* b = buttons[i].Get();
        if (!b) continue;
        b->Owner().SetActive(i < count);
        if (i < count) b->Init(static_cast<int>(i)).Forget();
    }
}

}  // namespace Vantor::Quillet::Gui
