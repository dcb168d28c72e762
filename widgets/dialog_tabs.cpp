/*
 * Each tab entry pairs a tab with a callback named in data. OnWake binds those names to methods
 * and listens to the tab buttons; a click or Init then leads to OnTabSelected, which sets the
 * buttons, decides whether the selection changed, switches the views and runs the callback last.
 * The manager's index and each tab's own selected flag are separate state, and both are needed to
 * tell a repeated selection from a renewed one. OnDestroyed takes the listeners off again.
 */
#include "widgets/dialog_tabs.h"

#include <stdexcept>

#include "core/vantor_log.h"
#include "platform/content/fields.h"
#include "widgets/gui_effect.h"

namespace Vantor::Gui::Controllers::Elements {

// The flag is set even when a view is missing, so selection logic does not depend on the views.
void DialogTab::Selected(bool value) {
    _selected = value;
    if (auto* v = _selectedView.Get()) v->SetActive(value);
    if (auto* v = _deselectedView.Get()) v->SetActive(!value);
}

// The tab itself is the effect owner, so enabling removes only the desaturation this tab added.
// Enabling does not select the tab again.
void DialogTab::Enabled(bool value) {
    _enabled = value;
    if (value) {
        if (auto* v = _deselectedView.Get()) Utils::GuiEffect::GuiEffect::Reset(*v, *this);
    } else {
        // Deselecting first brings up the deselected view, the one that is then desaturated. The
        // manager is not told and keeps its index.
        Selected(false);
        if (auto* v = _deselectedView.Get())
            Utils::GuiEffect::GuiEffect::Desaturate(*v, *this, true);
    }
    if (auto* b = _button.Get()) b->SetInteractable(value);
}

}  // namespace Vantor::Gui::Controllers::Elements

namespace Vantor::Gui::Data {

bool ActionEntry::Bind(std::string& problem) {
    // Cleared first, so a failed bind leaves an empty function, which OnTabSelected tests for
    // before calling.
    _action = nullptr;
    // A live _component takes precedence; _target is the fallback.
    platform::Object* o = _component.IsAlive() ? _component.Get() : _target.Get();
    if (!o) {
        problem = "no target object for method \"" + _method + "\"";
        return false;
    }
    const platform::TypeInfo::Method* m = o->GetType().FindMethod(_method);
    if (!m) {
        problem = "no method \"" + _method + "\" registered on " + o->GetType().FullName();
        return false;
    }
    // The lambda holds a reference and its own copy of the method, nothing of this entry. Once the
    // target is gone the call does nothing.
    platform::Ref<platform::Object> target(o);
    platform::TypeInfo::Method call = *m;
    _action = [target, call] {
        if (platform::Object* t = target.Get()) call(*t);
    };
    return true;
}

}  // namespace Vantor::Gui::Data

namespace Vantor::Gui {

using Controllers::Elements::DialogTab;

void DialogTabsManager::OnWake() {
    for (std::size_t i = 0; i < _tabCallbacks.size(); ++i) {
        Data::TabCallbackEntry& e = _tabCallbacks[i];
        std::string problem;
        // A failed bind is only logged; the tab still gets its click listener and can be selected.
        if (!e._callback.Bind(problem))
            Vantor::Utils::VantorLog::LogError(
                "[DialogTabsManager] " + ObjectName() + ": _tabCallbacks[" + std::to_string(i) +
                    "]._callback: " + problem + "; the tab has no callback",
                &Owner());
        // Each tab button selects its own tab.
        DialogTab* tab = e.Tab.Get();
        platform::Button* button = tab ? tab->Button() : nullptr;
        if (!button) continue;
        // The listener holds references instead of raw pointers, so a click after the manager is
        // gone is ignored.
        platform::Ref<DialogTabsManager> self(this);
        platform::Ref<platform::SceneObject> tabObject(&tab->Owner());
        auto listener = button->OnClick().AddListener([self, tabObject] {
            if (DialogTabsManager* m = self.Get()) m->OnTabSelected(tabObject.Get());
        });
        _clickBindings.emplace_back(platform::Ref<platform::Button>(button), listener);
    }
}

// Buttons may already be gone at this point, hence the check on each one.
void DialogTabsManager::OnDestroyed() {
    for (auto& [button, listener] : _clickBindings)
        if (platform::Button* b = button.Get()) b->OnClick().RemoveListener(listener);
    _clickBindings.clear();
}

// Entries without a tab stay in the list as null, so positions match the entry indices.
std::vector<DialogTab*> DialogTabsManager::Tabs() const {
    std::vector<DialogTab*> tabs;
    for (const auto& e : _tabCallbacks) tabs.push_back(e.Tab.Get());
    return tabs;
}

// An object that matches no tab gives index -1: buttons follow their tabs' enabled state, the
// stored index becomes -1, and views and callbacks are left alone.
void DialogTabsManager::OnTabSelected(platform::Object* selectedTabObj) {
    auto* selected = dynamic_cast<platform::SceneObject*>(selectedTabObj);
    int index = -1;
    for (std::size_t i = 0; i < _tabCallbacks.size(); ++i) {
        DialogTab* tab = _tabCallbacks[i].Tab.Get();
        if (!tab) continue;
        platform::Button* button = tab->Button();
        if (selected && &tab->Owner() == selected) {
            if (button) button->SetInteractable(false);
            // Set only for an existing tab, which lets the repeat test below dereference it
            // without a null check.
            index = static_cast<int>(i);
        } else if (button) {
            button->SetInteractable(tab->Enabled());
        }
    }
    // The same tab again changes nothing, unless it lost its selection meanwhile (it was
    // disabled, which deselects it but keeps the index) and is now chosen once more.
    if (index == _selectedTabIndx &&
        (index < 0 || _tabCallbacks[static_cast<std::size_t>(index)].Tab.Get()->Selected()))
        return;
    // Stored before the callback runs, so a callback that reads SelectedTab gets the new index,
    // and one that selects another tab is not overwritten afterwards.
    _selectedTabIndx = index;
    if (index < 0) return;
    for (std::size_t i = 0; i < _tabCallbacks.size(); ++i)
        if (DialogTab* tab = _tabCallbacks[i].Tab.Get())
            tab->Selected(static_cast<int>(i) == index);
    if (const auto& cb = _tabCallbacks[static_cast<std::size_t>(index)].Callback()) cb();
}

void DialogTabsManager::Init(int tabIndx) {
    if (tabIndx < 0 || static_cast<std::size_t>(tabIndx) >= _tabCallbacks.size())
        throw std::out_of_range("DialogTabsManager.Init: tab index " + std::to_string(tabIndx) +
                                " is outside the " + std::to_string(_tabCallbacks.size()) +
                                " tabs");
    // Forgetting the old index gets past the repeat test in OnTabSelected. If the entry has no
    // tab, the index stays -1 and nothing is selected.
    _selectedTabIndx = -1;
    if (DialogTab* tab = _tabCallbacks[static_cast<std::size_t>(tabIndx)].Tab.Get())
        OnTabSelected(&tab->Owner());
}

}  // namespace Vantor::Gui

PLATFORM_FIELDS(Vantor::Gui::Controllers::Elements::DialogTab, f) {
    using T = Vantor::Gui::Controllers::Elements::DialogTab;
    f.Field("_id", &T::_id);
    f.Field("_button", &T::_button);
    f.Field("_selectedView", &T::_selectedView);
    f.Field("_deselectedView", &T::_deselectedView);
}

// The bound _action is not listed, because Bind builds it from these fields at run time.
PLATFORM_RECORD(Vantor::Gui::Data::ActionEntry, "Vantor.Gui.Data.ActionEntry", f) {
    using T = Vantor::Gui::Data::ActionEntry;
    f.Field("_target", &T::_target);
    f.Field("_method", &T::_method);
    f.Field("_candidates", &T::_candidates);
    f.Field("_component", &T::_component);
}

PLATFORM_RECORD(Vantor::Gui::Data::TabCallbackEntry, "Vantor.Gui.Data.TabCallbackEntry", f) {
    using T = Vantor::Gui::Data::TabCallbackEntry;
    f.Field("Tab", &T::Tab);
    f.Field("_callback", &T::_callback);
}

PLATFORM_FIELDS(Vantor::Gui::DialogTabsManager, f) {
    f.Field("_tabCallbacks", &Vantor::Gui::DialogTabsManager::_tabCallbacks);
}
