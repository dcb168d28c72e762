/*
 * Brings the authored "Demo" scene to life with moving objects and an overlay panel that counts
 * taps. BuildDemoScene loads the scene, attaches a Spinner to some of its root objects and a Panel
 * to another, then hands the renderer a callback that paints the panel. Each frame the components
 * update their state from time and input, and the paint callback only reads it.
 */
#include "demo.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/content/scenes.h"
#include "platform/loop/time.h"
#include "platform/object/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/graphics_device.h"
#include "platform/render/lighting.h"
#include "platform/render/material.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_painter.h"
#include "runner.h"

namespace quillet::demo {

using namespace platform;

namespace {

class Spinner : public Behaviour {
    PLATFORM_TYPE(Spinner, Behaviour, "Quillet.Demo.Spinner")
public:
    glm::vec3 degreesPerSecond{0, 45, 0};
    float bob = 0;
    void OnFrame() override {
        // Scaling by the frame time keeps the speed independent of the frame rate: 45 degrees per
        // second over a 0.02 s frame turns 0.9 degrees.
        GetTransform().Rotate(degreesPerSecond * static_cast<float>(Time::DeltaTime()));
        if (bob > 0) {
            auto p = GetTransform().Position();
            // Computed from base_y and not from the current height, so the motion cannot drift.
            // The sine's argument grows by 2 per second, which makes one full swing last about
            // 3.14 seconds.
            p.y = base_y + bob * std::sin(static_cast<float>(Time::TimeSinceStart()) * 2.0f);
            GetTransform().SetPosition(p);
        }
    }
    // The height the swing is centred on; it has to be set along with bob, or the object jumps to
    // swing around 0.
    float base_y = 0;
};

// The panel: title, live figures and a button that counts taps. The back key hides and shows it.
class Panel : public Behaviour {
    PLATFORM_TYPE(Panel, Behaviour, "Quillet.Demo.Panel")
public:
    int taps = 0;
    bool visible = true;
    bool pressed = false;
    double fps = 0;
    std::shared_ptr<Material> buttonMaterial;

    void OnFrame() override {
        auto& in = runner::Input();
        if (in.backPressed) visible = !visible;
        double dt = Time::UnscaledDeltaTime();
        // A running average: 0 means no reading yet, so the first is taken whole, and later ones
        // weigh a tenth. From 60, a 0.05 s frame gives 54 + 2 = 56. A frame time of zero is
        // skipped to avoid the division.
        if (dt > 0) fps = fps == 0 ? 1.0 / dt : fps * 0.9 + 0.1 / dt;
        UiRect b = Button();
        bool inside = in.pointer.x >= b.x && in.pointer.x <= b.x + b.width && in.pointer.y >= b.y &&
                      in.pointer.y <= b.y + b.height;
        // A tap has to start and end on the button; sliding off before the release cancels it. The
        // press is tested before the release, so a tap that fits within one frame still counts.
        if (visible && in.pressedThisFrame && inside) pressed = true;
        if (in.releasedThisFrame) {
            if (pressed && inside) ++taps;
            pressed = false;
        }
    }

    UiRect Area() const {
        auto& d = GraphicsDevice::Require();
        float w = static_cast<float>(d.Width()), h = static_cast<float>(d.Height());
        return {w * 0.06f, h * 0.04f, w * 0.88f, h * 0.24f};
    }
    // Used for both the hit test and the painting, so the two cannot disagree. On a 1000 by 2000
    // screen the panel is 880 by 480 at (60, 80), and the button 440 by 144 at (280, 137.6).
    UiRect Button() const {
        UiRect a = Area();
        return {a.x + a.width * 0.25f, a.y + a.height * 0.12f, a.width * 0.5f, a.height * 0.3f};
    }

    void Paint(UiPainter& p) const {
        if (!visible) return;
        UiRect a = Area();
        float unit = a.height / 10.0f;
        p.Quad(a, {0.08f, 0.1f, 0.16f, 0.72f});
        p.Quad({a.x, a.y + a.height - unit * 0.25f, a.width, unit * 0.25f},
               {1.0f, 0.55f, 0.2f, 0.9f});
        p.Text("Quillet engine demo", {a.x + unit, a.y, a.width - 2 * unit, a.height - unit * 0.6f},
               unit * 1.5f, {1, 1, 1, 1}, TextAnchor::UpperCenter);
        char info[128];
        std::snprintf(info, sizeof info, "frame %lld   %.0f fps   taps %d",
                      static_cast<long long>(Time::FrameCount()), fps, taps);
        p.Text(info, {a.x + unit, a.y, a.width - 2 * unit, a.height - unit * 2.6f}, unit * 0.9f,
               {0.8f, 0.85f, 0.95f, 1}, TextAnchor::UpperCenter);
        UiRect b = Button();
        glm::vec4 col =
            pressed ? glm::vec4(0.95f, 0.45f, 0.15f, 1) : glm::vec4(0.2f, 0.6f, 0.95f, 1);
        // The shadow goes in before the button, so that the button covers all but its offset edge.
        p.Quad({b.x + unit * 0.15f, b.y - unit * 0.15f, b.width, b.height}, {0, 0, 0, 0.35f});
        p.Quad(b, col);
        p.Text(pressed ? "Release!" : "Tap me", b, unit * 1.2f, {1, 1, 1, 1},
               TextAnchor::MiddleCenter, false);
    }
};

}  // namespace

void BuildDemoScene(Engine&, RenderSystem& render) {
    // The scene itself is authored content; the demo only adds its motion and the panel.
    Scene& scene = Scenes::Load("Demo");
    // Looks at root objects only and answers the first match; an object nested under another is
    // not found.
    auto find = [&](const std::string& name) -> SceneObject* {
        for (auto* root : scene.RootObjects())
            if (root->Name() == name) return root;
        return nullptr;
    };
    // An object missing from the scene is skipped without a message, whereas a missing "Panel"
    // throws below.
    auto spin = [&](const char* name, glm::vec3 dps, float bob) {
        if (auto* o = find(name)) {
            auto* sp = o->AddComponent<Spinner>();
            sp->degreesPerSecond = dps;
            sp->bob = bob;
            sp->base_y = o->GetTransform().Position().y;
        }
    };
    spin("Cube", {20, 60, 0}, 0);
    spin("Sphere", {0, 0, 0}, 0.3f);
    spin("Capsule", {0, 90, 25}, 0);
    spin("Glass", {0, 0, 0}, 0.2f);
    SceneObject* panelObject = find("Panel");
    if (!panelObject) throw std::runtime_error("Scene 'Demo' has no object 'Panel'");
    Ref<Panel> ref(panelObject->AddComponent<Panel>());
    // The callback may still be called after the panel is destroyed, so it holds a Ref and checks
    // it before each paint.
    render.AddOverlay(0, [ref](UiPainter& p) {
        if (ref.IsAlive()) ref->Paint(p);
    });
}

}  // namespace quillet::demo
