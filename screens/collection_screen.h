#pragma once
// The skin collection: pages of tiles to swipe through, a tap on an owned skin selects it, and a
// buy button buys a random locked skin of the visible page, revealed after a roulette of
// highlights over the page's locked tiles.

#include <memory>
#include <vector>

#include "app/collection_item.h"
#include "app/m_config.h"
#include "app/m_data.h"
#include "gui/gui_controller.h"
#include "gui/igui_manager.h"
#include "platform/content/curve.h"
#include "platform/routines/routine.h"
#include "platform/rx/reactive_property.h"
#include "platform/ui/graphic.h"
#include "platform/ui/paged_scroll_view.h"
#include "platform/ui/selectable.h"

namespace Vantor::Quillet::AppManagers {
class MCollection;
}

namespace Vantor::Quillet::Gui {

class UICollectionItem : public platform::Behaviour {
    PLATFORM_TYPE(UICollectionItem, platform::Behaviour, "Vantor.Quillet.Gui.UICollectionItem")
public:
    UICollectionItem() = default;

    // Authored.
    platform::Ref<platform::Button> button;
    platform::Ref<platform::Image> searchBorder;
    platform::Ref<platform::SceneObject> selectedView;
    platform::Ref<platform::SceneObject> lockedView;
    platform::Ref<platform::Image> preview;
    platform::Ref<platform::SceneObject> unlockFxTemplate;
    int Id = 0;

    platform::ReactiveProperty<bool> IsUnlocked{false};

    platform::Task<> Init(int id, std::shared_ptr<const platform::Sprite> previewSprite,
                          std::function<void()> onClick);
    void Unlock();
    void SetRandomBorder(float duration);

    void OnDestroyed() override;

private:
    platform::CompositeDisposable _subscriptions;
    platform::SerialDisposable _clickBinding;
    platform::SerialDisposable _borderTimer;
};

class CollectionScreen : public Vantor::Gui::GuiController, public Vantor::Gui::IPagedScreen {
    PLATFORM_TYPE(CollectionScreen, Vantor::Gui::GuiController,
                  "Vantor.Quillet.Gui.CollectionScreen")
public:
    CollectionScreen() = default;

    // Authored.
    platform::Ref<platform::SceneObject> pageTemplate;
    platform::Ref<UICollectionItem> itemTemplate;
    platform::Ref<platform::SceneObject> pageToggleTemplate;
    platform::Ref<platform::PagedScrollView> scroll;
    platform::Ref<platform::RectTransform> pagesParent;
    platform::Ref<platform::RectTransform> paginationParent;
    platform::Ref<platform::RectTransform> viewport;
    platform::Ref<platform::Button> closeButton;
    platform::Ref<platform::Button> buyButton;
    platform::Ref<platform::Text> priceText;
    platform::AnimationCurve winAnimationSpeedCurve;

    // Scrolls to page `id` 0.1 s from now.
    void OpenPage(int id) override;
    // While the roulette runs the screen stays open: the back key and the backdrop do nothing.
    void Close() override;

    bool RouletteRunning() const { return _pending != nullptr; }
    const std::vector<std::vector<platform::Ref<UICollectionItem>>>& Items() const {
        return _items;
    }

    void Dispose() override;
    void OnWake() override;
    void OnDisabled() override;

protected:
    platform::Task<> Init() override;

private:
    void FinishRevealNow();
    using ItemPtr = std::shared_ptr<AppManagers::CollectionItem>;
    platform::Task<> Create();
    void UpdateBuyButton();
    void OnSkinBought(const ItemPtr& item);
    void OnSkinUnlocked(const ItemPtr& item);
    platform::Routine Roulette(ItemPtr item);
    // Makes a pending purchase final: the reveal is over, or the screen went away before it was.
    void CompletePending();
    bool PageHasLocked(int page) const;
    void ShowPageMarks(int page);
    int CurrentPage() const;

    platform::Ref<AppManagers::MCollection> _collection;
    platform::Ref<AppManagers::MData> _data;
    platform::Ref<AppManagers::MConfig> _config;
    std::vector<std::vector<platform::Ref<UICollectionItem>>> _items;
    std::vector<platform::Ref<platform::SceneObject>> _marks;
    float _skinPrice = 0.0f;
    platform::ReactiveProperty<bool> _created{false};
    ItemPtr _pending;
    platform::RoutineHandle _roulette;
    platform::SerialDisposable _openPageTimer;
};

}  // namespace Vantor::Quillet::Gui
