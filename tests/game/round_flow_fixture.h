/*
 * Runs the round manager against a real GUI manager whose pool holds simple substitutes for the
 * screens. The constructor builds the static canvas, the fade group, the pool and the GUI manager;
 * Start then adds the game's managers and counts fades through the GUI contract. Tests write their
 * levels before Start, because the configuration is made there, and afterwards read the open
 * screens by class name.
 */
#pragma once
// The round manager with its managers, a GUI root and stand-ins for the game's screens under
// their registered class names (the screens library stands above this one and is not linked).

#include <memory>
#include <vector>

#include "app/m_rate_us.h"
#include "core/container.h"
#include "game/app_parameters.h"
#include "game/m_game.h"
#include "game_fixture.h"
#include "gui/canvases.h"
#include "gui/gui_manager.h"
#include "gui/modal.h"
#include "platform/pool/template_pool.h"
#include "platform/ui/rect_transform.h"

namespace GameTests {

template <class Self>
class StandIn : public Vantor::Gui::GuiController {
public:
    // The canvas group is looked up on the same object, so a template must carry one before its
    // screen wakes.
    void OnWake() override {
        GuiController::OnWake();
        m_CanvasGroup = platform::Ref<platform::CanvasGroup>(
            this->Owner().template GetComponent<platform::CanvasGroup>());
    }
};

// The full name is what the type is registered under, and the short one is what Stack reports. The
// declared base is GuiController, which leaves StandIn out of the type chain.
#define GAME_STAND_IN(Name, Full)                             \
    class Name : public StandIn<Name> {                       \
        PLATFORM_TYPE(Name, Vantor::Gui::GuiController, Full) \
    public:                                                   \
        Name() = default;                                     \
    };

GAME_STAND_IN(TopPanel, "Vantor.Quillet.TopPanel")
GAME_STAND_IN(LobbyScreen, "Vantor.Quillet.Gui.LobbyScreen")
GAME_STAND_IN(GameScreen, "Vantor.Quillet.Gui.GameScreen")
GAME_STAND_IN(WinScreen, "Vantor.Quillet.Gui.WinScreen")
GAME_STAND_IN(FailScreen, "Vantor.Quillet.Gui.FailScreen")
GAME_STAND_IN(CheatsScreen, "Vantor.Quillet.Gui.CheatsScreen")

// The stand-ins' templates, for a pool named "GuiPool".
inline std::vector<std::unique_ptr<platform::SceneObject>> StandInTemplates() {
    std::vector<std::unique_ptr<platform::SceneObject>> out;
    // The argument is a null pointer that carries just the type; it is never dereferenced.
    auto add = [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        auto t = platform::SceneObject::CreateTemplate(T::StaticType().Name());
        platform::UseRect(*t);
        t->template AddComponent<platform::CanvasGroup>();
        // Without an animation a screen can open and close with no transition to wait for.
        t->template AddComponent<T>()->_animationType =
            Vantor::Gui::GuiController::AnimationType::None;
        out.push_back(std::move(t));
    };
    add(static_cast<TopPanel*>(nullptr));
    add(static_cast<LobbyScreen*>(nullptr));
    add(static_cast<GameScreen*>(nullptr));
    add(static_cast<WinScreen*>(nullptr));
    add(static_cast<FailScreen*>(nullptr));
    add(static_cast<CheatsScreen*>(nullptr));
    // The modal is the GUI library's own class, so it needs no substitute.
    auto modal = platform::SceneObject::CreateTemplate("Modal");
    platform::UseRect(*modal);
    modal->AddComponent<Vantor::Gui::Modal>();
    out.push_back(std::move(modal));
    return out;
}

struct RoundFlowFixture : GameFixture {
    // The fixture keeps ownership and passes the pool references, so these stay here for the whole
    // test.
    std::vector<std::unique_ptr<platform::SceneObject>> templates = StandInTemplates();
    Vantor::Gui::GuiManager* gui = nullptr;
    Vantor::Quillet::Scripts::Managers::MWorld* world = nullptr;
    Vantor::Quillet::Scripts::Managers::MGame* game = nullptr;
    Vantor::Quillet::AppManagers::MData* data = nullptr;
    Vantor::Quillet::AppManagers::MRateUs* rateUs = nullptr;
    int fadeIns = 0, fadeOuts = 0;

    RoundFlowFixture() {
        // A static flag that would carry over into later tests; the destructor sets it back to
        // false.
        Vantor::Quillet::AppCore::AppParameters::LoadLevelInMenu = true;
        platform::SceneObject& canvas = platform::SceneObject::Create("StaticCanvas");
        platform::UseRect(canvas);
        canvas.AddComponent<platform::Canvas>();
        canvas.AddComponent<platform::CanvasGroup>();
        platform::SceneObject& fadeObj = canvas.CreateChild("Fade");
        platform::UseRect(fadeObj);
        auto* fade = fadeObj.AddComponent<platform::CanvasGroup>();
        // Starts fully transparent, as if no fade had happened yet.
        fade->SetAlpha(0.0f);
        auto* sc = canvas.AddComponent<Vantor::Gui::Canvases::StaticCanvas>();
        sc->fadeCanvasGroup = platform::Ref<platform::CanvasGroup>(fade);
        platform::SceneObject& poolObj = platform::SceneObject::Create("Pools");
        // Kept inactive while the component is added, so the pool has its name by the time it
        // wakes.
        poolObj.SetActive(false);
        auto* pool = poolObj.AddComponent<platform::TemplatePool>();
        pool->poolName = "GuiPool";
        poolObj.SetActive(true);
        for (auto& t : templates) pool->AddTemplate(*t);
        gui = h.Make("GuiManager").AddComponent<Vantor::Gui::GuiManager>();
        gui->_staticCanvas = platform::Ref<Vantor::Gui::Canvases::StaticCanvas>(sc);
    }
    ~RoundFlowFixture() override {
        Vantor::Quillet::AppCore::AppParameters::LoadLevelInMenu = false;
    }

    // The managers of the main scene that the round manager needs, registered.
    void Start() {
        MakeConfig();
        data = MakeData();
        world = MakeWorld();
        rateUs = h.Make("MRateUs").AddComponent<Vantor::Quillet::AppManagers::MRateUs>();
        game = h.Make("MGame").AddComponent<Vantor::Quillet::Scripts::Managers::MGame>();
        // Gives the managers frames to register before they are resolved below.
        h.Step(3);
        ASSERT_NE(Nimbrel::Common::ManagersCore::Managers::Resolve<
                      Vantor::Quillet::Scripts::Managers::MGame>(),
                  nullptr);
        auto contract = Nimbrel::Common::Modules::Modules::All().Resolve<Vantor::Gui::CGUI>();
        ASSERT_NE(contract, nullptr);
        // Tied to the game manager, so the callbacks, which capture the fixture, end with it.
        contract->DoFadeIn.Subscribe([this](const auto&) { ++fadeIns; }).AddTo(game);
        contract->DoFadeOut.Subscribe([this](const auto&) { ++fadeOuts; }).AddTo(game);
    }

    // Class short names of the GUIs on the stack, bottom first.
    std::vector<std::string> Stack() const {
        std::vector<std::string> out;
        for (auto& e : gui->Stack())
            if (auto* c = e.Controller.Get()) out.push_back(c->GetType().Name());
        return out;
    }
    // True at any depth of the stack, not just on top; the name must match exactly.
    bool Open(const std::string& name) const {
        for (auto& n : Stack())
            if (n == name) return true;
        return false;
    }
};

}  // namespace GameTests
