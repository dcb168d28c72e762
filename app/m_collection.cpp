/*
 * Builds the run-time skin items from the configured pages and the stored unlocks, then serves
 * purchases and opens the collection screen through command subscriptions. MConfig and MData must
 * both resolve before items are built, and the subscriptions come last so that handlers find the
 * lists filled. A skin's unlocked state lives in both the item and the MData record, and Buy
 * updates the two together. Items and the configured pages share one page index, which GetPrice,
 * Buy and Open rely on.
 */
#include "app/m_collection.h"

#include "app/m_config.h"
#include "app/m_data.h"
#include "core/container.h"
#include "core/extensions.h"
#include "gui/gui_controller.h"
#include "platform/async/task_rx.h"

namespace Vantor::Quillet::AppManagers {

using Nimbrel::Common::ManagersCore::Managers;
using Vantor::Gui::CGUI;

platform::Task<> MCollection::ManagerInitialization() {
    co_await platform::BindOwner(this);
    _config = co_await Managers::ResolveAsync<MConfig>();
    if (!Available(_config, "MConfig")) co_return;
    _data = co_await Managers::ResolveAsync<MData>();
    if (!Available(_data, "MData")) co_return;
    _guiManager = co_await platform::FirstValue(
        Nimbrel::Common::Modules::Modules::All().ResolveAsync<CGUI>());

    Items.clear();
    // Ids run on across pages: with pages of 3 and 2 skins, the second page holds ids 3 and 4.
    // MData sizes its records by walking the same pages, so the id is also the index of the skin's
    // record.
    int id = 0;
    for (auto& page : _config->CollectionPages()) {
        // The list is added before the page is tested, so an unset page still takes up its index
        // and later pages keep theirs.
        Items.emplace_back();
        if (!page) continue;
        for (auto& skin : page->skinItemConfigs) {
            auto item = std::make_shared<CollectionItem>();
            item->SetId(id);
            item->SetPreview(skin.preview);
            item->SetWeight(skin.weight);
            auto index = static_cast<std::size_t>(id);
            // A skin without a stored record counts as locked.
            item->SetIsUnlocked(index < _data->SkinItemsData.Count() &&
                                _data->SkinItemsData[index] &&
                                _data->SkinItemsData[index]->IsUnlocked);
            Items.back().Add(std::move(item));
            ++id;
        }
    }

    BuyRandomSkinItem.Subscribe([this](int page) { Buy(page); }).AddTo(LifetimeDisposables);
    OpenIfAvailable.Subscribe([this](platform::Unit) { Open(); }).AddTo(LifetimeDisposables);
    OnItemUnlocked
        .Subscribe([this](const ItemPtr& item) {
            if (_data) _data->OnItemUnlocked.Execute(item);
        })
        .AddTo(LifetimeDisposables);
    // GetItem searches Items, so this has to follow the loop that fills them.
    _data->SelectedSkinId.Subscribe([this](int selected) { SelectedItem = GetItem(selected); })
        .AddTo(LifetimeDisposables);
}

MCollection::ItemPtr MCollection::GetItem(int id) const {
    for (auto& page : Items)
        for (auto& item : page)
            if (item && item->Id() == id) return item;
    return nullptr;
}

std::vector<MCollection::ItemPtr> MCollection::GetLockedItems() const {
    std::vector<ItemPtr> out;
    for (auto& page : Items)
        for (auto& item : page)
            if (item && !item->IsUnlocked()) out.push_back(item);
    return out;
}

// The price depends on how many skins of this page are already unlocked: with two unlocked, the
// page is asked for its price at 2. A page number outside either list throws std::out_of_range
// from at().
int MCollection::GetPrice(int pageNum) const {
    auto& items = Items.at(static_cast<std::size_t>(pageNum));
    int owned = 0;
    for (auto& item : items)
        if (item && item->IsUnlocked()) ++owned;
    auto& page = _config->CollectionPages().at(static_cast<std::size_t>(pageNum));
    if (!page)
        throw std::out_of_range("collection page " + std::to_string(pageNum) + " is not set");
    return page->GetSkinItemPrice(owned);
}

void MCollection::Buy(int pageNum) {
    if (!_data || !_config) return;
    auto& items = Items.at(static_cast<std::size_t>(pageNum));
    std::vector<ItemPtr> locked;
    long long totalWeight = 0;
    for (auto& item : items)
        if (item && !item->IsUnlocked()) {
            locked.push_back(item);
            totalWeight += item->Weight();
        }
    int price = GetPrice(pageNum);
    if (locked.empty()) return;
    // Money equal to the price is enough: 100 buys a skin costing 100 and leaves 0.
    if (_data->Money.Value() < price) return;
    // The choice comes before the charge: a page whose locked skins weigh nothing sells nothing.
    ItemPtr chosen;
    if (totalWeight > 0) {
        try {
            chosen = Nimbrel::Common::Extensions::WeightExtension::GetRandomWeight(locked);
        } catch (const std::invalid_argument&) {
        }
    }
    if (!chosen) {
        LogError(platform::Format(
            "Page {0}: the locked skins have no positive total weight; nothing was bought",
            pageNum));
        return;
    }
    // Money and unlock reach the store together and are saved at once, so a purchase is never
    // half kept, whatever happens during the reveal that follows.
    _data->Money = _data->Money.Value() - price;
    // The item's own flag feeds GetPrice and GetLockedItems, so it must change along with the
    // stored record; otherwise the same skin could be drawn again in this session.
    chosen->SetIsUnlocked(true);
    _data->StoreItemUnlock(chosen->Id());
    _data->SaveData();
    OnItemBought.Execute(chosen);
}

void MCollection::Open() {
    if (!_data || !_config) return;
    if (GetLockedItems().empty()) return;
    // The first page the player can afford wins: with 300 money and prices of 500 and 250, page 1
    // opens and the loop ends.
    for (std::size_t p = 0; p < Items.size(); ++p) {
        if (_data->Money.Value() < GetPrice(static_cast<int>(p))) continue;
        Vantor::Gui::IGuiManager* gui =
            _guiManager ? _guiManager->GuiManager.Value().Get() : nullptr;
        if (!gui) {
            LogError("The GUI manager has not started; the collection cannot open");
            return;
        }
        auto* screen = gui->ShowByName(CollectionScreenClass, Vantor::Gui::DisplayMode::Screen);
        // The cast yields null both for a null screen and for one without paging, so OpenPage is
        // skipped in either case.
        if (auto* paged = dynamic_cast<Vantor::Gui::IPagedScreen*>(screen))
            paged->OpenPage(static_cast<int>(p));
        return;
    }
}

}  // namespace Vantor::Quillet::AppManagers
