#pragma once
// The skin collection: the run-time items of every collection page, purchases with money, the
// selected skin, and unlocks forwarded to the player data.
//
// For the collection screen: OnItemBought follows a purchase; the screen executes OnItemUnlocked
// with the item when its reveal ends. A purchase is already stored when OnItemBought is raised
// (money and unlock together), so the later OnItemUnlocked only re-writes it; quitting during the
// reveal loses nothing. OpenIfAvailable shows the class registered as CollectionScreenClass in
// display mode Screen and, when the shown controller implements Vantor::Gui::IPagedScreen, calls
// its OpenPage with the page.

#include <memory>
#include <string_view>
#include <vector>

#include "app/collection_item.h"
#include "core/managers.h"
#include "gui/cgui.h"
#include "platform/rx/reactive_collection.h"
#include "platform/rx/reactive_command.h"
#include "platform/rx/reactive_property.h"

namespace Vantor::Quillet::AppManagers {

class MConfig;
class MData;

class MCollection : public Nimbrel::Common::ManagersCore::Manager<MCollection> {
    PLATFORM_TYPE(MCollection, Nimbrel::Common::ManagersCore::Manager<MCollection>,
                  "Vantor.Quillet.AppManagers.MCollection")
public:
    using ItemPtr = std::shared_ptr<CollectionItem>;
    static constexpr std::string_view CollectionScreenClass = "Vantor.Quillet.Gui.CollectionScreen";

    MCollection() = default;
    // A copy (an instantiated template) starts with fresh members, as a new object would.

    // Buys a random locked skin of the page (its index).
    platform::ReactiveCommand<int> BuyRandomSkinItem;
    platform::ReactiveCommand<> OpenIfAvailable;
    // One list per collection page, in page order; empty until the initialization.
    std::vector<platform::ReactiveCollection<ItemPtr>> Items;
    // The item whose Id is MData.SelectedSkinId, or none.
    platform::ReactiveProperty<ItemPtr> SelectedItem{ItemPtr{}};
    platform::ReactiveCommand<ItemPtr> OnItemBought;
    // Makes an unlock final (and selectable) in the player data.
    platform::ReactiveCommand<ItemPtr> OnItemUnlocked;

    // The first item over all pages whose Id is `id`, or none.
    ItemPtr GetItem(int id) const;
    // Every locked item, page by page.
    std::vector<ItemPtr> GetLockedItems() const;

protected:
    platform::Task<> ManagerInitialization() override;

private:
    friend struct platform::TypeAccess;
    friend struct MCollectionTestAccess;

    int GetPrice(int pageNum) const;
    void Buy(int pageNum);
    void Open();

    platform::Ref<MConfig> _config;
    platform::Ref<MData> _data;
    std::shared_ptr<Vantor::Gui::CGUI> _guiManager;
};

}  // namespace Vantor::Quillet::AppManagers
