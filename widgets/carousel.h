/*
 * Maps a window of views onto a vector of data and moves that window one row at a time. `Init`
 * hands the scroller two swap handlers and fills the view through `InitItems`; from then on the
 * scroller asks for swaps, and the answer is the distance by which the content has to shift. The
 * bound views in `_items` stay in data order, while `_extraItems` holds inactive ones for later
 * use. A view's place in the data is found by comparing its datum with the list, not from a stored
 * index. The chat variant adds messages at the front of the list and corrects the content position
 * for views of differing heights.
 */
#pragma once
// Data carousels: a list of data shown in a carousel scroller through a bounded set of item
// views. Only as many views as fill the view (plus spare rows) exist; scrolling recycles a row
// of views from one end of the content to the other and re-binds them to the next data.

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/vantor_log.h"
#include "platform/object/scene_object.h"
#include "platform/ui/layout.h"
#include "widgets/carousel_scroller.h"

namespace Vantor::Gui {

// A view lives through one `Create`, then repeated `Init` calls, and finally `Dispose`. Swaps call
// `Clear` before binding again, but `ReplaceData` calls `Init` on a view that is still bound, so
// `Init` has to cope with that.
template <class TData>
class ICarouselItem {
public:
    virtual ~ICarouselItem() = default;
    // Must give back the datum last bound, because the carousel compares it with the list to find
    // the view's position.
    virtual const TData& Data() const = 0;
    virtual void Data(const TData& data) = 0;
    virtual platform::RectTransform& Rect() = 0;
    // Binds and shows a datum.
    virtual void Init(const TData& data) = 0;
    // Releases the bound content before the view is bound again.
    virtual void Clear() = 0;
    // The view is discarded.
    virtual void Dispose() = 0;
};

// May return null, in which case the carousel stops adding views.
template <class TData>
class ICarouselFactory {
public:
    virtual ~ICarouselFactory() = default;
    // A new view whose rectangle is a child of `parent`.
    virtual std::shared_ptr<ICarouselItem<TData>> Create(platform::RectTransform& parent) = 0;
};

// `TData` must be copyable and comparable with ==. Equal data cannot be told apart: in a list a,
// b, a, a view on the last a is taken for index 0, so entries should be distinct.
template <class TData>
class Carousel {
public:
    using Item = ICarouselItem<TData>;
    using ItemPtr = std::shared_ptr<Item>;
    using DataList = std::vector<TData>;

    // View size, spacing and views per row are measured here once, so the scroller needs its
    // content, layout group and final size beforehand. Later layout changes are not picked up.
    Carousel(Vantor::Gui::Carousels::CarouselScroller& scroller,
             std::shared_ptr<ICarouselFactory<TData>> factory,
             std::function<void(Item&)> environmentInitializer = {},
             std::optional<glm::vec2> overrideSwapSize = std::nullopt, int extraItemsCount = 0)
        : _scroller(&scroller),
          _itemFactory(std::move(factory)),
          _environmentInitializer(std::move(environmentInitializer)),
          _overrideSwapSize(overrideSwapSize),
          _extraItemsCount(extraItemsCount) {
        // The axis follows from the scroller's class; whatever is not a horizontal scroller is
        // treated as vertical.
        _isHorizontal =
            dynamic_cast<Vantor::Gui::Carousels::CarouselHorizontalScroller*>(&scroller) != nullptr;
        platform::RectTransform* view = scroller.ViewRect();
        platform::UiRectF viewRect = view ? view->Rect() : platform::UiRectF{};
        _containerSize = _isHorizontal ? viewRect.width : viewRect.height;
        platform::RectTransform* content = scroller.Content();
        if (!content) return;
        // A line layout has one view per row, which is the default of `_rowMultiplier`.
        if (auto* line =
                content->Owner().GetComponent<platform::HorizontalOrVerticalLayoutGroup>()) {
            _spacing = line->Spacing();
            return;
        }
        auto* grid = content->Owner().GetComponent<platform::GridLayoutGroup>();
        if (!grid) return;
        int along = _isHorizontal ? 0 : 1, across = 1 - along;
        _spacing = grid->Spacing()[along];
        using C = platform::GridLayoutGroup::Constraint;
        // A fixed constraint already states the views per row; the lower bound of 1 keeps the
        // later divisions by it valid.
        if (grid->GetConstraint() != C::Flexible) {
            _rowMultiplier = std::max(1, grid->ConstraintCount());
            return;
        }
        // As many cells as fit across the view, at least one: the count the grid itself lays
        // out. (The smallest k with cell + k * (cell + gap) >= length is one short at an exact
        // fit, 320 / 100 / 10 giving 2 where the grid shows 3, and rows would be swapped apart.)
        float length = viewRect.Size()[across];
        float cell = grid->CellSize()[across], gap = grid->Spacing()[across];
        float step = cell + gap;
        // For the length of 320 above, (320 + 10) / 110 gives 3, and a length of 310 gives 2. A
        // step of zero or less skips the division.
        _rowMultiplier =
            step > 0 ? std::max(1, static_cast<int>(std::floor((length + gap) / step))) : 1;
    }
    virtual ~Carousel() = default;
    // `_alive` holds the address of this very object, so a copy would answer swaps through the
    // wrong carousel.
    Carousel(const Carousel&) = delete;
    Carousel& operator=(const Carousel&) = delete;

    // `swapUpdate` runs after a swap and also when an end of the data blocks one. `swapEnd` runs
    // only when a forward swap finds the last datum already shown.
    std::function<void()> swapUpdate;
    std::function<void()> swapEnd;

    int RowMultiplier() const { return _rowMultiplier; }
    const std::list<ItemPtr>& Items() const { return _items; }
    std::size_t ParkedCount() const { return _extraItems.size(); }

    // The list is shared with the caller, not copied. Null data is logged and leaves the previous
    // list in place; empty data is stored but creates no views. `cb` is passed on only together
    // with `idx`, as part of the scroll to that datum. Views from an earlier call are not removed,
    // so call `Clear` before binding another list.
    void Init(std::shared_ptr<DataList> data, bool isReversed = false,
              std::function<void()> cb = {}, std::optional<int> idx = std::nullopt) {
        _reverseItems = isReversed;
        Vantor::Gui::Carousels::CarouselScroller* s = Scroller();
        if (s) {
            // The scroller outlives a carousel that its owner dropped: the handlers then answer
            // nothing instead of reaching into a carousel that is gone.
            std::weak_ptr<Carousel*> alive = _alive;
            Vantor::Gui::Carousels::SwapHandler forward = [alive]() -> std::optional<glm::vec2> {
                if (auto self = alive.lock()) return (*self)->SwapForward();
                return std::nullopt;
            };
            Vantor::Gui::Carousels::SwapHandler backward = [alive]() -> std::optional<glm::vec2> {
                if (auto self = alive.lock()) return (*self)->SwapBackward();
                return std::nullopt;
            };
            // A reversed carousel puts later data at the first sibling's end of the content, so
            // the scroller's two directions trade places.
            if (isReversed)
                s->SetSwapHandlers(backward, forward);
            else
                s->SetSwapHandlers(forward, backward);
        }
        if (!data) {
            Vantor::Utils::VantorLog::LogError("Null argument: data");
            return;
        }
        _data = std::move(data);
        if (!_data->empty()) InitItems(idx, std::move(cb), false);
    }

    // Only the content's position goes back; the views keep the data they show.
    void ResetScroller() {
        if (Vantor::Gui::Carousels::CarouselScroller* s = Scroller()) {
            s->StopMovement();
            if (auto* c = s->Content()) c->SetAnchoredPosition({0, 0});
        }
    }

    // Gives no index when there are no data or views, or when the front view's datum is no longer
    // in the list.
    std::optional<int> GetFirstIndex() const {
        if (!_data || _data->empty() || _items.empty()) return std::nullopt;
        int i = IndexOf(_items.front()->Data());
        if (i < 0) return std::nullopt;
        return i;
    }

    // Changes the first match in the list and the first view showing it; either may be absent.
    // `oldData` must not refer into the list, because the element is overwritten before the views
    // are compared with it.
    void ReplaceData(const TData& oldData, const TData& newData) {
        if (!_data) return;
        auto it = std::find(_data->begin(), _data->end(), oldData);
        if (it != _data->end()) *it = newData;
        for (auto& v : _items)
            if (v->Data() == oldData) {
                v->Init(newData);
                break;
            }
    }

    // Returns the rectangle showing the datum, or null when the list does not hold it, and then
    // `cb` is dropped.
    platform::RectTransform* ScrollTo(const TData& data, std::function<void()> cb = {}) {
        Vantor::Gui::Carousels::CarouselScroller* s = Scroller();
        for (auto& v : _items)
            if (v->Data() == data) {
                if (s) s->ScrollTo(v->Rect(), std::move(cb));
                return &v->Rect();
            }
        int i = IndexOf(data);
        if (i < 0) return nullptr;
        // The datum has no view, so the window is rebuilt around its index instead of being
        // swapped there row by row. The index was found first and stays valid, because clearing
        // the views leaves the list alone.
        ClearItems();
        InitItems(i, std::move(cb), false);
        for (auto& v : _items)
            if (v->Data() == (*_data)[static_cast<std::size_t>(i)]) return &v->Rect();
        return nullptr;
    }

    void Clear() {
        // The handlers go first, so the scroller can no longer ask for swaps while the views are
        // discarded. `Init` is needed to install them again.
        if (Vantor::Gui::Carousels::CarouselScroller* s = Scroller()) s->SetSwapHandlers({}, {});
        ClearItems();
    }

    void UpdateCurrentItems() {
        for (auto& v : _items) {
            // A copy, since `Clear` may release the object that `Data` refers to.
            TData d = v->Data();
            v->Clear();
            v->Init(d);
        }
    }

    // Rebinds the first view with an equal datum to the object passed in; the list itself is not
    // changed.
    void UpdateItem(const TData& itemData) {
        for (auto& v : _items)
            if (v->Data() == itemData) {
                v->Clear();
                v->Init(itemData);
                return;
            }
    }

    // Moves the first row to the end; the shift the content needs, or none at the end of the data.
    std::optional<glm::vec2> SwapForward() {
        // With no views or no data there is nothing to move, and neither callback runs.
        if (_items.empty() || !_data || _data->empty()) return std::nullopt;
        int count = static_cast<int>(_data->size());
        int i = IndexOf(_items.back()->Data());
        if (!Looped() && i >= count - 1) {
            if (swapUpdate) swapUpdate();
            if (swapEnd) swapEnd();
            return std::nullopt;
        }
        // An item of no size would be swapped forever without the content moving.
        if (AxisLength(SizeOf(*_items.front())) <= 0) return std::nullopt;
        // The row leaves the front of the list before any view is bound again, so `_items` keeps
        // its data order when the views rejoin at the back.
        std::vector<ItemPtr> taken;
        for (int k = 0; k < _rowMultiplier && !_items.empty(); ++k) {
            taken.push_back(_items.front());
            _items.pop_front();
            taken.back()->Clear();
        }
        // Measured before the views take new data, because the content must shift by the length of
        // the row that left.
        glm::vec2 size = SizeOf(*taken.front());
        for (auto& v : taken) {
            PlaceLast(*v);
            // The data may end within a row. With 10 data, rows of 3 and index 8 shown last, the
            // first view takes index 9 and the other two are parked. When looped, `i` runs past
            // the end and `GetIndex` wraps it.
            if (Looped() || i < count - 1) {
                _items.push_back(v);
                ++i;
                v->Init((*_data)[static_cast<std::size_t>(GetIndex(i))]);
            } else {
                Park(v);
                ++i;
            }
        }
        if (swapUpdate) swapUpdate();
        // Both components carry the spacing: a 100 x 50 view with a gap of 10 answers 110 x 60.
        return size + glm::vec2(1, 1) * _spacing;
    }

    // Moves the last row to the front.
    virtual std::optional<glm::vec2> SwapBackward() {
        if (_items.empty() || !_data || _data->empty()) return std::nullopt;
        int i = IndexOf(_items.front()->Data());
        // Being at the start reports `swapUpdate` only. A front datum that is missing from the
        // list gives -1 and stops here too.
        if (i <= 0 && !Looped()) {
            if (swapUpdate) swapUpdate();
            return std::nullopt;
        }
        // Tests the view that `Gather` would hand out first, before anything is taken out of the
        // lists.
        if (AxisLength(SizeOf(_extraItems.empty() ? *_items.back() : *_extraItems.back())) <= 0)
            return std::nullopt;
        std::vector<ItemPtr> gathered = Gather();
        glm::vec2 size = SizeOf(*gathered.front());
        bool first = true;
        for (auto& v : gathered) {
            PlaceFirst(*v);
            // Views go in front one by one with falling indices. With rows of 3 and index 3 in
            // front they take 2, 1 and 0, which leaves them in data order. With index 2 in front,
            // two views take 1 and 0 and the third is parked.
            if (i > 0 || Looped()) {
                // A gathered view may come from the parked ones, which are inactive.
                Activate(*v, true);
                _items.push_front(v);
                --i;
                v->Init((*_data)[static_cast<std::size_t>(GetIndex(i))]);
                // The shift is that of the row coming in, so the size is read again once its first
                // view shows the new datum.
                if (first) size = SizeOf(*v);
                first = false;
            } else {
                // A grid row cut short at the start of the data: the rest wait, parked.
                Park(v);
                --i;
            }
        }
        if (swapUpdate) swapUpdate();
        return size + glm::vec2(1, 1) * _spacing;
    }

    // Sum of the rows' lengths along the scroll axis plus the spacing between them.
    float CalcSize() const {
        // The first view of a row stands for the whole row. Seven views in rows of 3, with length
        // 100 and a gap of 10, make 3 rows and 3 * 100 + 2 * 10 = 320.
        float total = 0;
        int n = 0;
        for (auto& v : _items) {
            if (n % _rowMultiplier == 0) total += Length(*v);
            ++n;
        }
        int rows = (n + _rowMultiplier - 1) / _rowMultiplier;
        if (rows >= 2) total += _spacing * static_cast<float>(rows - 1);
        return total;
    }
    // An incomplete grid row counts as not filled even when the length suffices, so that filling
    // goes on until the row is whole.
    bool ScrollVolumeFilled() const {
        return CalcSize() >= _containerSize &&
               (_rowMultiplier < 2 ||
                _items.size() % static_cast<std::size_t>(_rowMultiplier) == 0);
    }
    // Any integer onto the data, wrapping both ways (-1 is the last datum).
    int GetIndex(int i) const {
        // Of 5 data, 7 gives 2. The remainder of a negative number is not positive in C++, so -1
        // needs the added count: (-1 + 5) % 5 = 4. Without data the answer is 0, which is no valid
        // index, so callers check for an empty list first.
        int count = _data ? static_cast<int>(_data->size()) : 0;
        if (count == 0 || i == 0) return 0;
        if (i > 0) return i % count;
        return (i % count + count) % count;
    }

protected:
    // Null once the scroller is gone, which is why callers test the result.
    Vantor::Gui::Carousels::CarouselScroller* Scroller() const { return _scroller.Get(); }
    bool Looped() const {
        auto* s = Scroller();
        return s && s->Looped();
    }
    // A linear search that answers the first equal datum, or -1.
    int IndexOf(const TData& d) const {
        if (!_data) return -1;
        auto it = std::find(_data->begin(), _data->end(), d);
        return it == _data->end() ? -1 : static_cast<int>(it - _data->begin());
    }
    float Length(Item& v) const {
        platform::UiRectF r = v.Rect().Rect();
        return _isHorizontal ? r.width : r.height;
    }
    // A swap's shift along the scroll axis.
    float AxisLength(glm::vec2 size) const { return (_isHorizontal ? size.x : size.y) + _spacing; }
    // The override applies to swaps only; `CalcSize` goes on using the measured rectangles.
    glm::vec2 SizeOf(Item& v) const {
        return _overrideSwapSize ? *_overrideSwapSize : v.Rect().Rect().Size();
    }
    // Reversal affects only the order of the siblings; `_items` runs in data order either way.
    void PlaceFirst(Item& v) {
        if (_reverseItems)
            v.Rect().Owner().SetAsLastSibling();
        else
            v.Rect().Owner().SetAsFirstSibling();
    }
    void PlaceLast(Item& v) {
        if (_reverseItems)
            v.Rect().Owner().SetAsFirstSibling();
        else
            v.Rect().Owner().SetAsLastSibling();
    }
    static void Activate(Item& v, bool on) { v.Rect().Owner().SetActive(on); }
    void Park(const ItemPtr& v) {
        // The newest parked view sits at the back, where `Gather` takes from first. Being inactive
        // keeps it out of sight until it is bound again.
        _extraItems.push_back(v);
        Activate(*v, false);
    }
    // One row for a backward swap: parked views first, then views off the end.
    std::vector<ItemPtr> Gather() {
        // May return fewer views than a row holds when both lists run out. Views taken off the end
        // are still bound and are cleared here; parked ones are not.
        std::vector<ItemPtr> gathered;
        for (int k = 0; k < _rowMultiplier; ++k) {
            if (!_extraItems.empty()) {
                gathered.push_back(_extraItems.back());
                _extraItems.pop_back();
            } else if (!_items.empty()) {
                gathered.push_back(_items.back());
                _items.pop_back();
                gathered.back()->Clear();
            }
        }
        return gathered;
    }

    // Creates views around the initial index until the container is filled, then adds the spare
    // ones. With `specialInit` new views go in front of those present and no scrolling follows.
    void InitItems(std::optional<int> initialIndx, std::function<void()> cb, bool specialInit) {
        Vantor::Gui::Carousels::CarouselScroller* s = Scroller();
        platform::RectTransform* content = s ? s->Content() : nullptr;
        if (!content || !_itemFactory || !_data || _data->empty()) return;
        int count = static_cast<int>(_data->size());
        int k = initialIndx.value_or(0);
        // Reached only with data present, so a bad index throws while an empty list simply creates
        // nothing.
        if (k < 0 || k >= count)
            throw std::out_of_range("Carousel: initial index " + std::to_string(k) +
                                    " is outside the " + std::to_string(count) + " data");
        // `n` is the next data index and `spare` counts the views made beyond a full container.
        // `frontTurn` alternates the ends of a looped carousel; `goingBack` is set once the data
        // after the start have run out.
        int n = k, spare = 0;
        bool frontTurn = true, goingBack = false;
        for (;;) {
            bool filled = ScrollVolumeFilled();
            // A looped carousel that becomes full on a front turn still gets one more view in
            // front before the spares are counted.
            if ((filled && (!Looped() || !frontTurn || spare > 0)) || (!filled && spare > 0)) {
                // With rows of 3 and two extra rows, up to 6 further views follow.
                if (spare >= _rowMultiplier * _extraItemsCount) break;
                ++spare;
            }
            bool parked = false;
            if (!Looped() && n >= count) {
                // Starting near the end leaves room. With 10 data, index 8 and space for 4 views,
                // 8 and 9 are bound first, then 7 and 6 go in front, giving 6, 7, 8, 9.
                if (spare == 0 && static_cast<int>(_items.size()) < n) {
                    goingBack = true;
                    n = k - 1;
                } else if (spare == 0) {
                    break;
                } else {
                    // A spare view without a datum is created all the same and waits inactive. `n`
                    // stays as it is, so the loop ends through the spare count.
                    parked = true;
                }
            }
            ItemPtr v = _itemFactory->Create(*content);
            if (!v) break;
            if (_environmentInitializer) _environmentInitializer(*v);
            if (parked) {
                Park(v);
                continue;
            }
            // Mirrors `n` around the start on front turns: from index 5 a looped carousel binds 5,
            // 6, 4, 7, 3, which puts the start in the middle.
            int index = GetIndex(Looped() && frontTurn ? 2 * k - n : n);
            v->Init((*_data)[static_cast<std::size_t>(index)]);
            if ((Looped() && frontTurn) || goingBack || specialInit) {
                PlaceFirst(*v);
                _items.push_front(v);
            } else {
                PlaceLast(*v);
                _items.push_back(v);
            }
            // There are no more views than data, so a short looped list does not show a datum
            // twice.
            if (static_cast<int>(_items.size()) >= count) break;
            if (goingBack)
                --n;
            else if (frontTurn || !Looped())
                ++n;
            frontTurn = !frontTurn;
        }
        // Scrolling waits until the views exist and happens only when the caller named an index.
        if (initialIndx && !specialInit && s) {
            const TData& target = (*_data)[static_cast<std::size_t>(k)];
            for (auto& v : _items)
                if (v->Data() == target) {
                    s->ScrollTo(v->Rect(), std::move(cb));
                    break;
                }
        }
    }

    void ClearItems() {
        // The parked views are disposed of as well as the shown ones. `_data` is kept, because
        // `ScrollTo` fills the carousel again straight after this.
        if (Vantor::Gui::Carousels::CarouselScroller* s = Scroller()) s->Clear();
        for (auto& v : _items) v->Dispose();
        for (auto& v : _extraItems) v->Dispose();
        _items.clear();
        _extraItems.clear();
    }

    // Held only here; the scroller's swap handlers watch it through weak pointers.
    std::shared_ptr<Carousel*> _alive = std::make_shared<Carousel*>(this);
    platform::Ref<Vantor::Gui::Carousels::CarouselScroller> _scroller;
    std::shared_ptr<ICarouselFactory<TData>> _itemFactory;
    // Runs once for a new view, before it is bound or parked.
    std::function<void(Item&)> _environmentInitializer;
    std::shared_ptr<DataList> _data;
    std::list<ItemPtr> _items;
    std::vector<ItemPtr> _extraItems;
    // Length of the visible area along the scroll axis, compared with `CalcSize` to decide when
    // enough views exist.
    float _containerSize = 0;
    float _spacing = 0;
    int _rowMultiplier = 1;
    bool _isHorizontal = false;
    bool _reverseItems = false;
    std::optional<glm::vec2> _overrideSwapSize;
    // Counted in rows, not in views.
    int _extraItemsCount = 0;
};

// New messages enter at index 0 of the list, so the front view is the newest one shown.
template <class TData>
class ChatCarousel : public Carousel<TData> {
    using Base = Carousel<TData>;

public:
    using Base::Base;
    // Slack added to the container length when `InsertNewMessage` decides between adding a view
    // and rebinding those present.
    int _extraItemWidth = 400;

    std::optional<glm::vec2> SwapBackward() override {
        if (this->_items.empty() || !this->_data || this->_data->empty()) return std::nullopt;
        int i = this->IndexOf(this->_items.front()->Data());
        if (i <= 0 && !this->Looped()) {
            if (this->swapUpdate) this->swapUpdate();
            return std::nullopt;
        }
        float removed = 0, added = 0;
        std::vector<typename Base::ItemPtr> gathered = this->Gather();
        // The height is read before `Init`, which may change it for the new message.
        for (auto& v : gathered) removed = MinHeight(*v);
        glm::vec2 size = this->SizeOf(*gathered.front());
        for (auto& v : gathered) {
            this->PlaceFirst(*v);
            if (i > 0 || this->Looped()) {
                Base::Activate(*v, true);
                this->_items.push_front(v);
                --i;
                v->Init((*this->_data)[static_cast<std::size_t>(this->GetIndex(i))]);
                added = MinHeight(*v);
            } else {
                this->Park(v);
                --i;
            }
        }
        if (this->swapUpdate) this->swapUpdate();
        // Views of other heights: keep what stays on screen where it was.
        if (auto* s = this->Scroller())
            if (auto* c = s->Content())
                c->SetAnchoredPosition(c->AnchoredPosition() + glm::vec2(0, removed - added));
        return size + glm::vec2(1, 1) * this->_spacing;
    }

    void InsertNewMessage(const TData& itemData) {
        if (!this->_data) return;
        // Measured before the insertion; the views have not changed, so it is the length now on
        // screen.
        float size = this->CalcSize();
        this->_data->insert(this->_data->begin(), itemData);
        if (size - static_cast<float>(_extraItemWidth) < this->_containerSize) {
            // If two views show the whole list and leave the container unfilled, this creates a
            // third for index 0 in front, and stops because the views then match the data.
            this->InitItems(0, {}, true);
            return;
        }
        if (this->_items.empty()) return;
        int last = this->IndexOf(this->_items.back()->Data());
        // The insertion moved the shown data up by one. Five views on 0 to 4 now find 1 to 5, and
        // 5 is not above 5, so they are rebound. Views further along keep their messages, and the
        // reader's place is not disturbed.
        if (last > static_cast<int>(this->_items.size())) return;
        // One before the front view's new index, so that the views take 0 to 4 again and the new
        // message appears first.
        int i = this->IndexOf(this->_items.front()->Data()) - 1;
        for (auto& v : this->_items) {
            v->Init((*this->_data)[static_cast<std::size_t>(this->GetIndex(i))]);
            ++i;
        }
    }

    void UpdateData(const TData& oldData, const TData& newData) {
        if (!this->_data) return;
        auto it = std::find(this->_data->begin(), this->_data->end(), oldData);
        // Unlike `ReplaceData`, this leaves the views alone when the list does not hold the old
        // datum.
        if (it == this->_data->end()) return;
        *it = newData;
        for (auto& v : this->_items)
            if (v->Data() == oldData) {
                v->Init(newData);
                return;
            }
    }

    // Replaces only the list the carousel reads; the views are not refreshed.
    void UpdateDataHistory(std::shared_ptr<typename Base::DataList> newData) {
        // The next swap looks the shown data up in the new list. With a null list, swaps answer
        // nothing.
        this->_data = std::move(newData);
    }

    // Returns a copy, which stays valid when the view is bound to something else.
    std::optional<TData> GetFirstVisibleElement() const {
        if (this->_items.empty()) return std::nullopt;
        return this->_items.front()->Data();
    }

    // Advances by one row and drops the shift, so the content's position is not adjusted for it
    // here.
    void SkipItem() { (void)this->SwapForward(); }

private:
    static float MinHeight(typename Base::Item& v) {
        // A view without a layout element counts as height 0.
        auto* e = v.Rect().Owner().template GetComponent<platform::LayoutElement>();
        return e ? e->MinHeight() : 0.0f;
    }
};

}  // namespace Vantor::Gui
