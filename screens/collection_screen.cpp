/*
 * Builds the pages of skin tiles when the screen wakes, then ties them to the collection, the
 * player's money and the buttons. OnWake starts Create, which raises _created once the tiles
 * exist, and Init waits for that flag before it binds anything. The buy button only executes a
 * command on the collection: the reveal starts when OnItemBought comes back, and its end is
 * announced through OnItemUnlocked, which unlocks the tile and selects the skin. Between the two
 * the item sits in _pending, which keeps Close from working and lets a teardown finish the reveal.
 */
#include "screens/collection_screen.h"

#include <algorithm>

#include "app/m_collection.h"
#include "app/m_sound.h"
#include "core/extensions.h"
#include "core/managers.h"
#include "platform/async/task_rx.h"
#include "platform/log/log.h"
#include "platform/rx/observables.h"
#include "platform/text/format.h"

using namespace platform;
using Catalog = Nimbrel::Common::ManagersCore::Managers;

namespace Vantor::Quillet::Gui {

// --- UICollectionItem

Task<> UICollectionItem::Init(int id, std::shared_ptr<const Sprite> previewSprite,
                              std::function<void()> onClick) {
    Id = id;
    // Ends what an earlier Init subscribed, so a tile given a new id does not answer twice.
    _subscriptions.Clear();
    co_await BindOwner(this);
    Ref<AppManagers::MData> data = co_await Catalog::ResolveAsync<AppManagers::MData>();
    if (!data) co_return;
    data->SelectedSkinId
        .Subscribe([this](int selected) {
            if (SceneObject* s = selectedView.Get()) s->SetActive(selected == Id);
        })
        .AddTo(_subscriptions);
    const auto index = static_cast<std::size_t>(Id);
    // The sign is tested first because a negative id turns into a huge index in the cast. With 12
    // stored records the ids 0 to 11 pass, while -1 and 12 are logged and leave the tile locked.
    if (Id < 0 || index >= data->SkinItemsData.Count()) {
        Log::Error(Format("[UICollectionItem]: no stored skin {0}: the player data holds {1}", Id,
                          data->SkinItemsData.Count()));
        IsUnlocked.SetValue(false);
    } else {
        auto& record = data->SkinItemsData[index];
        // An empty record counts as locked.
        IsUnlocked.SetValue(record && record->IsUnlocked);
    }
    IsUnlocked
        .Subscribe([this, onClick](bool unlocked) {
            if (SceneObject* l = lockedView.Get()) l->SetActive(!unlocked);
            if (!unlocked) return;
            // Bound only once the tile is unlocked, so a tap on a locked tile selects nothing. The
            // serial slot holds one handler: a repeated unlock replaces it instead of adding a
            // second.
            if (Button* b = button.Get())
                _clickBinding.Set(b->OnClickAsObservable().Subscribe([onClick](Unit) {
                    if (onClick) onClick();
                }));
        })
        .AddTo(_subscriptions);
    if (Image* p = preview.Get()) p->SetSprite(std::move(previewSprite));
}

// The subscriptions capture the tile as a raw pointer, and the click handler reaches the screen
// through onClick, so they must end with the tile.
void UICollectionItem::OnDestroyed() {
    _subscriptions.Dispose();
    _clickBinding.Dispose();
    _borderTimer.Dispose();
}

void UICollectionItem::Unlock() {
    if (SceneObject* fx = unlockFxTemplate.Get()) SceneObject::Instantiate(*fx, &GetTransform());
    // The subscription made in Init does the rest: it hides the lock and binds the click.
    IsUnlocked.SetValue(true);
}

void UICollectionItem::SetRandomBorder(float duration) {
    Image* border = searchBorder.Get();
    if (!border) return;
    border->SetColor({1, 1, 1, 1});
    Ref<Image> target(border);
    // A new highlight replaces the timer of the last one, which could otherwise blank the border
    // too early. The callback holds a Ref to the image, so it does nothing if the image is gone by
    // then.
    _borderTimer.Set(Observables::Timer(duration).Subscribe([target](Unit) {
        if (Image* b = target.Get()) b->SetColor({1, 1, 1, 0});
    }));
}

// --- CollectionScreen

void CollectionScreen::OnWake() {
    GuiController::OnWake();
    // Create suspends on the managers, so the tiles may not exist yet when OnWake returns.
    Create().Forget();
}

Task<> CollectionScreen::Create() {
    co_await BindOwner(this);
    _config = co_await Catalog::ResolveAsync<AppManagers::MConfig>();
    _data = co_await Catalog::ResolveAsync<AppManagers::MData>();
    _collection = co_await Catalog::ResolveAsync<AppManagers::MCollection>();
    if (!_config || !_data || !_collection) co_return;

    _items.clear();
    for (std::size_t p = 0; p < _collection->Items.size(); ++p) {
        if (SceneObject* mark = pageToggleTemplate.Get())
            _marks.emplace_back(&SceneObject::Instantiate(*mark, paginationParent.Get()));
        // Added before the checks that can skip a page, so that index p means the same page here
        // and in the collection. Inside a page tiles can be skipped, which is why they are looked
        // up by Id and not by position.
        _items.emplace_back();
        SceneObject* page = pageTemplate.Get();
        if (!page || !itemTemplate) continue;
        SceneObject& pageObj = SceneObject::Instantiate(*page, pagesParent.Get());
        for (const ItemPtr& item : _collection->Items[p]) {
            if (!item) continue;
            SceneObject& tileObj =
                SceneObject::Instantiate(itemTemplate->Owner(), &pageObj.GetTransform());
            auto* tile = tileObj.GetComponent<UICollectionItem>();
            if (!tile) continue;
            const int id = item->Id();
            tile->Init(id, item->Preview(),
                       [this, id] {
                           // A tap only writes the selected id; the tiles listen to it and redraw
                           // their own marks.
                           if (_data) _data->SelectedSkinId.SetValue(id);
                       })
                .Forget();
            _items.back().emplace_back(tile);
        }
    }
    PagedScrollView* view = scroll.Get();
    // With one page or none there is nothing to swipe to, so scrolling and the page marks are
    // switched off.
    if (_collection->Items.size() <= 1) {
        if (view) view->SetHorizontal(false);
        if (RectTransform* marks = paginationParent.Get()) marks->Owner().SetActive(false);
    }
    if (view) {
        view->UpdateLayout();
        view->OnPageChanged().AddListener([this](int page) {
            ShowPageMarks(page);
            UpdateBuyButton();
        });
    }
    // Raised last: Init goes on from here and expects the tiles, the marks and the page listener
    // to be in place.
    _created.SetValue(true);
}

void CollectionScreen::ShowPageMarks(int page) {
    for (std::size_t i = 0; i < _marks.size(); ++i)
        if (SceneObject* m = _marks[i].Get())
            if (auto* t = m->GetComponent<Toggle>())
                t->SetIsOnWithoutNotify(static_cast<int>(i) == page);
}

int CollectionScreen::CurrentPage() const { return scroll ? scroll->CurrentPage() : 0; }

// Asks the collection's items, not the tiles, whose look can lag behind during a reveal. A page
// out of range counts as having nothing locked, which hides the buy button.
bool CollectionScreen::PageHasLocked(int page) const {
    if (!_collection || page < 0 || static_cast<std::size_t>(page) >= _collection->Items.size())
        return false;
    for (const ItemPtr& item : _collection->Items[static_cast<std::size_t>(page)])
        if (item && !item->IsUnlocked()) return true;
    return false;
}

Task<> CollectionScreen::Init() {
    co_await GuiController::Init();
    co_await BindOwner(this);
    if (!_created.Value()) co_await FirstValue(_created.Where([](bool c) { return c; }));
    if (!_collection || !_data) co_return;

    _collection->OnItemBought.Subscribe([this](const ItemPtr& item) { OnSkinBought(item); })
        .AddTo(ButtonBindings);
    _collection->OnItemUnlocked.Subscribe([this](const ItemPtr& item) { OnSkinUnlocked(item); })
        .AddTo(ButtonBindings);
    if (Button* b = closeButton.Get())
        b->OnClickAsObservable()
            .Subscribe([this](Unit) {
                AppManagers::Vibrations::PlayVibration(Configs::VibrationsTypes::UIButtonClick);
                AppManagers::Sound::PlaySound(Configs::SoundTypes::UIButtonClick);
                Close();
            })
            .AddTo(ButtonBindings);
    if (Button* b = buyButton.Get())
        b->OnClickAsObservable()
            .Subscribe([this](Unit) {
                AppManagers::Vibrations::PlayVibration(Configs::VibrationsTypes::UIButtonClick);
                AppManagers::Sound::PlaySound(Configs::SoundTypes::UIButtonClick);
                const int page = CurrentPage();
                // The page comes from the scroll view, so it is checked against the collection
                // before the purchase is requested.
                if (page >= 0 && static_cast<std::size_t>(page) < _collection->Items.size())
                    _collection->BuyRandomSkinItem.Execute(page);
            })
            .AddTo(ButtonBindings);
    _data->Money.Subscribe([this](int) { UpdateBuyButton(); }).AddTo(ButtonBindings);
    // The tiles took their lock state from the player data in their own Init; here they are
    // brought in line with the collection's items. A tile whose id the collection does not know
    // keeps its state.
    for (auto& page : _items)
        for (auto& tile : page)
            if (UICollectionItem* t = tile.Get())
                if (ItemPtr item = _collection->GetItem(t->Id))
                    t->IsUnlocked.SetValue(item->IsUnlocked());
    // Forced: every tile redraws its selection mark, also when the id is unchanged.
    const ItemPtr selected = _collection->SelectedItem.Value();
    if (selected) _data->SelectedSkinId.SetValueAndForceNotify(selected->Id());
    // The viewport takes the height of the first page, found as the parent of its first tile. If
    // that page has no tile, the authored height stays.
    if (!_items.empty() && !_items.front().empty() && _items.front().front() && viewport)
        if (RectTransform* page = RectOf(_items.front().front()->Owner())->ParentRectTransform())
            viewport->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, page->Rect().height);
    // The page-changed event tells only of changes: the page the screen opens on is marked here.
    ShowPageMarks(CurrentPage());
    UpdateBuyButton();
}

void CollectionScreen::UpdateBuyButton() {
    Button* buy = buyButton.Get();
    if (!buy || !_collection || !_data || !_config) return;
    const int p = CurrentPage();
    buy->Owner().SetActive(PageHasLocked(p));
    const auto& pages = _config->CollectionPages();
    if (p < 0 || static_cast<std::size_t>(p) >= pages.size() || !pages[p] ||
        static_cast<std::size_t>(p) >= _collection->Items.size())
        return;
    // The price depends on how many skins of this page are already unlocked: with 3 unlocked,
    // GetSkinItemPrice(3) is asked. An empty item adds nothing.
    int unlocked = 0;
    for (const ItemPtr& item : _collection->Items[static_cast<std::size_t>(p)])
        unlocked += item && item->IsUnlocked();
    // Checked before the price is asked for. The button may still be visible here, but it cannot
    // be pressed.
    if (pages[p]->skinPrices.empty()) {
        Log::Error(Format("[CollectionScreen]: collection page {0} has no prices", p));
        buy->SetInteractable(false);
        return;
    }
    const int price = pages[p]->GetSkinItemPrice(unlocked);
    if (Text* t = priceText.Get()) t->SetText(std::to_string(price));
    // The exact price is enough: at a price of 300, a balance of 300 enables the button and 299
    // disables it.
    buy->SetInteractable(_data->Money.Value() >= price);
}

void CollectionScreen::OnSkinBought(const ItemPtr& item) {
    if (!item) return;
    // With nothing locked on the visible page the roulette would have no suspense to offer, so the
    // unlock is announced at once.
    if (!PageHasLocked(CurrentPage())) {
        _collection->OnItemUnlocked.Execute(item);
        return;
    }
    // The buy button comes back on a page change: a purchase made while a reveal still runs ends
    // that reveal at once, so every skin bought gets its own unlock.
    FinishRevealNow();
    if (Button* b = buyButton.Get()) b->SetInteractable(false);
    if (Button* b = closeButton.Get()) b->SetInteractable(false);
    // Set before the routine starts, because the routine compares it with its own item at the end,
    // and with no locked tile it gets there without a single wait.
    _pending = item;
    _roulette = StartRoutine(Roulette(item));
}

Routine CollectionScreen::Roulette(ItemPtr item) {
    // Read once, so a swipe during the roulette does not move it to another page.
    const int p = CurrentPage();
    std::vector<UICollectionItem*> locked;
    if (p >= 0 && static_cast<std::size_t>(p) < _items.size())
        for (auto& tile : _items[static_cast<std::size_t>(p)])
            if (UICollectionItem* t = tile.Get())
                if (!t->IsUnlocked.Value()) locked.push_back(t);
    // Ten highlights more than there are locked tiles: 4 locked tiles give 14 steps.
    const int steps = static_cast<int>(locked.size()) + 10;
    UICollectionItem* previous = nullptr;
    for (int n = 0; n < steps && !locked.empty(); ++n) {
        std::vector<UICollectionItem*> choices;
        for (UICollectionItem* t : locked)
            if (t != previous) choices.push_back(t);
        // The tile just lit is left out so the highlight visibly moves. A single locked tile
        // leaves no other choice and is lit again each time.
        if (choices.empty()) choices = locked;
        UICollectionItem* pick =
            Nimbrel::Common::Extensions::IListExtension::RandomElement(choices);
        previous = pick;
        // The curve is read from 0 up to just below 1, at 13/14 for the last of 14 steps. A curve
        // value of 1 gives 0.2 s, which is both how long the border stays lit and the wait before
        // the next pick.
        const float duration =
            winAnimationSpeedCurve.Evaluate(static_cast<float>(n) / static_cast<float>(steps)) /
            5.0f;
        pick->SetRandomBorder(duration);
        co_yield WaitForSeconds{duration};
    }
    // Cleared before the unlock is announced, so a listener that leads to FinishRevealNow finds no
    // routine to stop while this one is still executing.
    _roulette = RoutineHandle();
    if (Button* b = closeButton.Get()) b->SetInteractable(true);
    if (_pending == item) CompletePending();
}

// Empties _pending before the event goes out, so listeners already see the roulette as over and a
// second call announces nothing.
void CollectionScreen::CompletePending() {
    ItemPtr item = std::move(_pending);
    _pending = nullptr;
    if (item && _collection) _collection->OnItemUnlocked.Execute(item);
}

void CollectionScreen::OnSkinUnlocked(const ItemPtr& item) {
    if (!item) return;
    // A lambda, so that its return leaves both loops at the first matching tile while the
    // selection below still happens, even if no tile matched.
    [&] {
        for (auto& page : _items)
            for (auto& tile : page)
                if (UICollectionItem* t = tile.Get(); t && t->Id == item->Id()) {
                    t->Unlock();
                    return;
                }
    }();
    if (_data) _data->SelectedSkinId.SetValue(item->Id());
    UpdateBuyButton();
}

void CollectionScreen::Close() {
    if (RouletteRunning()) return;
    GuiController::Close();
}

// Stops the routine first, then does what its end would have done: gives back the close button and
// announces the unlock. With nothing pending it is harmless to call, as when Dispose is followed
// by OnDisabled.
void CollectionScreen::FinishRevealNow() {
    if (_roulette.IsSet()) StopRoutine(_roulette);
    _roulette = RoutineHandle();
    if (!_pending) return;
    if (Button* b = closeButton.Get()) b->SetInteractable(true);
    CompletePending();
}

// Closed or hidden mid-reveal: the skin is the player's all the same, shown as such from now on.
// Closing disposes the bindings before the screen is disabled, so both finish the reveal.
void CollectionScreen::Dispose() {
    // Comes before the base call, while OnSkinUnlocked is still subscribed to hear the unlock.
    FinishRevealNow();
    GuiController::Dispose();
}

void CollectionScreen::OnDisabled() {
    FinishRevealNow();
    GuiController::OnDisabled();
}

void CollectionScreen::OpenPage(int id) {
    Ref<PagedScrollView> view(scroll.Get());
    // A second call within the 0.1 s replaces the first, so only the last page asked for is
    // opened.
    _openPageTimer.Set(Observables::Timer(0.1).Subscribe([view, id](Unit) {
        if (PagedScrollView* v = view.Get()) v->GoToPage(id);
    }));
}

}  // namespace Vantor::Quillet::Gui
