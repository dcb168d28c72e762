/*
 * Builds a complete GUI scene in the constructor of GuiScene and leaves its main parts in public
 * pointers for the tests. The order matters: first the canvas with its fade group, then the pool
 * and its templates, then the manager bound to that canvas, and last one frame so that start-up
 * work is done before a test begins. Templates are owned by the scene object itself, while the
 * other objects are created in the engine and merely pointed to. The controllers made by TEST_GUI
 * differ only in name.
 */
#pragma once
// A headless GUI scene: a static canvas with a fade group, the "GuiPool" template pool with
// small controller templates built in code, and a GUI manager.

#include <memory>
#include <vector>

#include "core/vantor_log.h"
#include "gui/canvases.h"
#include "gui/gui_manager.h"
#include "gui/modal.h"
#include "platform/object/scene_object.h"
#include "platform/pool/template_pool.h"
#include "platform/testing/harness.h"
#include "platform/ui/rect_transform.h"

namespace Tests::Gui {

// Test controllers point their cross-fade at their own group (templates built in code carry no
// reference remapping).
template <class Self>
class TestController : public Vantor::Gui::GuiController {
public:
    // The base runs first so that the group assigned here is the one that stays. The group is
    // looked up on the controller's own object, which is why AddGui puts a CanvasGroup on the
    // template.
    void OnWake() override {
        GuiController::OnWake();
        m_CanvasGroup = platform::Ref<platform::CanvasGroup>(
            Owner().template GetComponent<platform::CanvasGroup>());
    }
};

// Shop, for example, gets the type name "Tests.Gui.Shop", which the log checks rely on.
// GuiController is given as the base type, so the template class in between does not appear in the
// type information.
#define TEST_GUI(Name)                                                      \
    class Name : public TestController<Name> {                              \
        PLATFORM_TYPE(Name, Vantor::Gui::GuiController, "Tests.Gui." #Name) \
    public:                                                                 \
        Name() = default;                                                   \
    };

TEST_GUI(Lobby)
TEST_GUI(Game)
TEST_GUI(TopPanel)
TEST_GUI(Cheats)
TEST_GUI(Settings)
TEST_GUI(Shop)
TEST_GUI(Rate)

struct GuiScene {
    // Declared first, so that it exists before the constructor creates scene objects and outlasts
    // the templates when the scene is torn down.
    platform::testing::Harness h;
    Vantor::Utils::VantorLogPassScope pass;
    // The pool is given references to these objects, so they must stay here for as long as it may
    // spawn from them.
    std::vector<std::unique_ptr<platform::SceneObject>> templates;
    platform::SceneObject* canvasObj = nullptr;
    platform::CanvasGroup* fade = nullptr;
    Vantor::Gui::Canvases::StaticCanvas* staticCanvas = nullptr;
    platform::TemplatePool* pool = nullptr;
    Vantor::Gui::GuiManager* manager = nullptr;

    // The constructor has already added the stock controllers without animation, and the first
    // template under a name wins. Adding Lobby again with another type therefore does not change
    // what Show returns; set _animationType on the shown instance instead.
    template <class T>
    void AddGui(Vantor::Gui::GuiController::AnimationType anim =
                    Vantor::Gui::GuiController::AnimationType::None) {
        auto t = platform::SceneObject::CreateTemplate(T::StaticType().Name());
        platform::UseRect(*t);
        t->template AddComponent<platform::CanvasGroup>();
        t->template AddComponent<T>()->_animationType = anim;
        pool->AddTemplate(*t);
        // Moving the pointer does not move the object, so the reference just given to the pool
        // stays valid.
        templates.push_back(std::move(t));
    }

    // The base order is added to the order of a dialog: with 10, a dialog of order 6 draws on a
    // canvas of order 16.
    explicit GuiScene(int baseOrder = 10) {
        canvasObj = &platform::SceneObject::Create("StaticCanvas");
        platform::UseRect(*canvasObj);
        canvasObj->AddComponent<platform::Canvas>()->SetSortingOrder(baseOrder);
        canvasObj->AddComponent<platform::CanvasScaler>();
        canvasObj->AddComponent<platform::CanvasGroup>();
        platform::SceneObject& fadeObj = canvasObj->CreateChild("Fade");
        platform::UseRect(fadeObj);
        fade = fadeObj.AddComponent<platform::CanvasGroup>();
        // The fade starts transparent and lets clicks through, so it does not disturb tests that
        // never fade.
        fade->SetAlpha(0.0f);
        fade->SetBlocksRaycasts(false);
        staticCanvas = canvasObj->AddComponent<Vantor::Gui::Canvases::StaticCanvas>();
        staticCanvas->fadeCanvasGroup = platform::Ref<platform::CanvasGroup>(fade);

        platform::SceneObject& poolObj = platform::SceneObject::Create("Pools");
        poolObj.SetActive(false);  // the pool registers its name when it wakes
        pool = poolObj.AddComponent<platform::TemplatePool>();
        pool->poolName = "GuiPool";
        poolObj.SetActive(true);
        auto modal = platform::SceneObject::CreateTemplate("Modal");
        platform::UseRect(*modal);
        modal->AddComponent<Vantor::Gui::Modal>();
        pool->AddTemplate(*modal);
        templates.push_back(std::move(modal));
        AddGui<Lobby>();
        AddGui<Game>();
        AddGui<TopPanel>();
        AddGui<Cheats>();
        AddGui<Settings>();
        AddGui<Shop>();
        AddGui<Rate>();

        platform::SceneObject& mObj = platform::SceneObject::Create("GuiManager");
        manager = mObj.AddComponent<Vantor::Gui::GuiManager>();
        // The reference has to be set before the step below gives the manager its first frame.
        // After that step tests can resolve the CGUI contract.
        manager->_staticCanvas = platform::Ref<Vantor::Gui::Canvases::StaticCanvas>(staticCanvas);
        h.Step();
    }

    platform::Transform& Root() { return staticCanvas->GetTransform(); }
};

}  // namespace Tests::Gui
