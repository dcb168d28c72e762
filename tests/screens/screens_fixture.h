#pragma once
// A headless game scene for the screens: the shipped app managers (configuration, player data,
// sound, vibration) on the shipped configuration assets, and helpers to click and read the UI.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/m_config.h"
#include "app/m_data.h"
#include "core/managers.h"
#include "core/vantor_log.h"
#include "game/physics_settings.h"
#include "platform/content/resources.h"
#include "platform/object/scene_object.h"
#include "platform/testing/harness.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace ScreensTests {

struct ScreensFixture : ::testing::Test {
    platform::testing::Harness h;
    Vantor::Utils::VantorLogPassScope pass;
    Vantor::Quillet::AppManagers::MConfig* config = nullptr;
    Vantor::Quillet::AppManagers::MData* data = nullptr;
    platform::SceneObject* managers = nullptr;

    ScreensFixture() {
        platform::Resources::SetRoot(std::filesystem::path(QUILLET_SOURCE_DIR) / "assets");
        // The core configuration names the characters, which stand on the project's layers.
        Vantor::Quillet::Scripts::PhysicsProjectSettings::ApplyShipped();
    }
    // Tests may change the cached configuration assets; the next test loads them afresh.
    ~ScreensFixture() override { platform::Resources::UnloadAll(); }

    void StartManagers() {
        auto* tmpl = platform::Resources::Load<platform::SceneObject>("Managers/AppManagers");
        ASSERT_NE(tmpl, nullptr);
        platform::SceneObject& m = platform::SceneObject::Instantiate(*tmpl);
        managers = &m;
        config = m.GetComponentInChildren<Vantor::Quillet::AppManagers::MConfig>();
        data = m.GetComponentInChildren<Vantor::Quillet::AppManagers::MData>();
        h.Step();
        ASSERT_TRUE(Nimbrel::Common::ManagersCore::Managers::Resolve<
                    Vantor::Quillet::AppManagers::MData>());
    }

    // A click as the event system delivers it: down, up and click on the button's object.
    static void Click(platform::Selectable& s) {
        platform::PointerEventData ev;
        s.OnPointerDown(ev);
        s.OnPointerUp(ev);
        if (auto* c = dynamic_cast<platform::IPointerClickHandler*>(&s)) c->OnPointerClick(ev);
    }
    static std::string TextOf(const platform::Ref<platform::Text>& t) {
        return t ? t->GetText() : std::string("(none)");
    }
};

}  // namespace ScreensTests
