/*
 * Implements the backdrop's click and supplies GUI objects, the backdrop included, from the
 * template pool under their short class names.
 */
#include "core/vantor_log.h"
#include "gui/gui_controller.h"
#include "gui/gui_factory.h"
#include "gui/igui_manager.h"
#include "gui/modal.h"
#include "platform/object/scene_object.h"
#include "platform/pool/template_pool.h"

using namespace platform;

namespace Vantor::Gui {

void Modal::Init(IGuiManager* guiManager, GuiControllerBase* dialogController) {
    _guiManager = HandleOf(guiManager);
    _dialogController = Ref<GuiControllerBase>(dialogController);
}

void Modal::OnClicked() {
    GuiControllerBase* dialog = _dialogController.Get();
    if (!dialog) return;
    // A GuiController closes itself, and only if it is not modal. Other controllers have no such
    // flag here and are closed through the manager.
    if (auto* controller = dynamic_cast<GuiController*>(dialog)) {
        if (!controller->IsModal) controller->Close();
        return;
    }
    if (_guiManager) _guiManager->Close(dialog, true);
}

// Looked up once; if no pool is found, every later creation throws.
GuiFactory::GuiFactory() : pool_(TemplatePool::Find("GuiPool")) {}

SceneObject& GuiFactory::CreateGuiObject(const TypeInfo& type) {
    const std::string& full = type.FullName();
    // Keeps what follows the last dot: "Vantor.Gui.Modal" gives "Modal". A name without a dot is
    // used whole.
    const std::string name =
        full.substr(full.rfind('.') == std::string::npos ? 0 : full.rfind('.') + 1);
    Transform* t = pool_ ? pool_->Spawn(name) : nullptr;
    if (!t) {
        Vantor::Utils::VantorLog::LogErrorFormat("No such gui in GuiPool: {0}", full);
        throw std::runtime_error("No such gui in GuiPool: " + full);
    }
    return t->Owner();
}

SceneObject& GuiFactory::CreateModalObject() { return CreateGuiObject(Modal::StaticType()); }

}  // namespace Vantor::Gui
