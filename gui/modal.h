/*
 * Ties the backdrop to one dialog and its manager through references that empty on destruction, so
 * a late click finds nothing to close.
 */
#pragma once
// The full-screen backdrop beneath the topmost dialog; a click on it closes a non-modal dialog.

#include "gui/igui_manager.h"
#include "platform/object/component.h"

namespace Vantor::Gui {

class GuiControllerBase;

class Modal : public platform::Behaviour {
    PLATFORM_TYPE_DESCRIBED(Modal, platform::Behaviour, "Vantor.Gui.Modal",
                            [](platform::TypeInfo& t) {
                                // Registered by name so the click can be bound through type
                                // information; changing the string breaks such bindings.
                                t.AddMethod("OnClicked", [](platform::Object& o) {
                                    static_cast<Modal&>(o).OnClicked();
                                });
                            })
public:
    Modal() = default;

    void Init(IGuiManager* guiManager, GuiControllerBase* dialogController);
    void OnClicked();
    GuiControllerBase* DialogController() const { return _dialogController.Get(); }

private:
    GuiManagerHandle _guiManager;
    platform::Ref<GuiControllerBase> _dialogController;
};

}  // namespace Vantor::Gui
