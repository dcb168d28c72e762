#pragma once
// Dialog tabs: one tab of a strip selected at a time, each tab's selected or deselected view
// shown, the tab buttons' interactivity kept in step, and the selected tab's callback run.

#include <functional>
#include <string>
#include <vector>

#include "platform/object/component.h"
#include "platform/object/scene_object.h"
#include "platform/ui/selectable.h"

namespace Vantor::Gui::Controllers::Elements {

class DialogTab : public platform::Behaviour {
    PLATFORM_TYPE(DialogTab, platform::Behaviour, "Vantor.Gui.Controllers.Elements.DialogTab")
public:
    DialogTab() = default;

    platform::Button* Button() const { return _button.Get(); }
    const std::string& Id() const { return _id; }
    virtual bool Selected() const { return _selected; }
    virtual void Selected(bool value);
    virtual bool Enabled() const { return _enabled; }
    virtual void Enabled(bool value);

private:
    friend struct platform::TypeAccess;
    std::string _id;
    platform::Ref<platform::Button> _button;
    platform::Ref<platform::SceneObject> _selectedView;
    platform::Ref<platform::SceneObject> _deselectedView;
    bool _selected = false;
    bool _enabled = true;
};

}  // namespace Vantor::Gui::Controllers::Elements

namespace Vantor::Gui::Data {

// A parameterless callback authored as an object and the name of a method registered on its
// class (the methods-by-name registry); bound once, when its owner is created.
struct ActionEntry {
    platform::Ref<platform::Object> _target;
    std::string _method;
    std::vector<std::string> _candidates;  // an authoring aid, not read at run time
    platform::Ref<platform::Object> _component;
    std::function<void()> _action;

    const std::function<void()>& Action() const { return _action; }
    // Binds `_action`; false, with `problem` set, when the object or its method is missing.
    bool Bind(std::string& problem);
};

struct TabCallbackEntry {
    platform::Ref<Vantor::Gui::Controllers::Elements::DialogTab> Tab;
    ActionEntry _callback;
    const std::function<void()>& Callback() const { return _callback.Action(); }
};

}  // namespace Vantor::Gui::Data

namespace Vantor::Gui {

class DialogTabsManager : public platform::Behaviour {
    PLATFORM_TYPE(DialogTabsManager, platform::Behaviour, "Vantor.Gui.DialogTabsManager")
public:
    DialogTabsManager() = default;

    // Selects the tab of entry `tabIndx` (its callback runs even when it was selected before).
    // Throws std::out_of_range for an index outside the list.
    void Init(int tabIndx);
    // The tab whose scene object is `selectedTabObj` becomes the selected one.
    void OnTabSelected(platform::Object* selectedTabObj);
    int SelectedTab() const { return _selectedTabIndx; }
    std::vector<Vantor::Gui::Controllers::Elements::DialogTab*> Tabs() const;

    void OnWake() override;
    void OnDestroyed() override;

private:
    friend struct platform::TypeAccess;
    std::vector<Data::TabCallbackEntry> _tabCallbacks;
    int _selectedTabIndx = -1;
    // The click listeners this manager put on the tab buttons, removed when it goes.
    std::vector<std::pair<platform::Ref<platform::Button>, platform::UiEvent<>::Listener>>
        _clickBindings;
};

}  // namespace Vantor::Gui
