#pragma once
// Sells the levels of one configured upgrade for money: the next level's label and price, a buy
// button that can be pressed only with enough money, and a max mark once every priced level is
// bought. Its owner binds it to an upgrade with Init(id).

#include <vector>

#include "app/m_config.h"
#include "app/m_data.h"
#include "platform/async/task.h"
#include "platform/rx/disposable.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace Vantor::Quillet::Gui {

class UpgradeButton : public platform::Behaviour {
    PLATFORM_TYPE(UpgradeButton, platform::Behaviour, "Vantor.Quillet.Gui.UpgradeButton")
public:
    UpgradeButton() = default;

    // Authored.
    platform::Ref<platform::Button> buyButton;
    platform::Ref<platform::SceneObject> maxButton;
    platform::Ref<platform::Text> price;
    platform::Ref<platform::Text> levelLabel;

    platform::Task<> Init(int id);

    int Id() const { return _id; }
    bool IsMax() const { return _max; }

    void OnDisabled() override;

private:
    // The stored level of the upgrade; -1 when the stored list has no entry for it.
    int StoredLevel() const;
    void Buy();
    void Refresh();
    void CheckMoney(int money);

    int _id = 0;
    std::vector<int> _prices;
    bool _max = false;
    bool _bound = false;
    platform::Ref<AppManagers::MData> _data;
    platform::Ref<AppManagers::MConfig> _config;
    platform::CompositeDisposable _currentDisposable;
};

// The owner of a row of upgrade buttons: binds them, in order, to the configured upgrades each
// time it is enabled; buttons beyond the configured upgrades are hidden.
class UpgradeButtons : public platform::Behaviour {
    PLATFORM_TYPE(UpgradeButtons, platform::Behaviour, "Vantor.Quillet.Gui.UpgradeButtons")
public:
    UpgradeButtons() = default;

    // Authored.
    std::vector<platform::Ref<UpgradeButton>> buttons;

    void OnEnabled() override;

private:
    platform::Task<> Bind();
};

}  // namespace Vantor::Quillet::Gui
