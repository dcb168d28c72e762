/*
 * Sets up a round in code: managers and systems come first, then levels, enemies and a player are
 * built from templates. The constructor steps frames until the systems have initialised and then
 * points the shared config at its own enemy and player templates; the destructor undoes that. A
 * test builds a level, settles so that the spawned objects can join, starts the round and acts on
 * enemies through a direct press or a simulated finger. The level reaches the systems through the
 * world's CurrentLevel, and the player comes back through the game manager.
 */
#pragma once
// The managers the round systems wait for, the systems themselves, and levels, enemies and a
// player built in code, on the shipped physics layers.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/m_config.h"
#include "app/m_input.h"
#include "core/container.h"
#include "ecs/systems_container.h"
#include "game/components.h"
#include "game/cs_platform.h"
#include "game/cs_pressing.h"
#include "game/cs_round.h"
#include "game/m_game.h"
#include "game/m_world.h"
#include "game/physics_settings.h"
#include "gui/cgui.h"
#include "platform/content/resources.h"
#include "platform/input/input.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/testing/harness.h"

namespace GameTests {

using namespace Vantor::Quillet::Scripts;
using namespace Vantor::Quillet::Scripts::Components;
using platform::Ref;
using platform::SceneObject;

struct RoundFixture : ::testing::Test {
    platform::testing::Harness h;
    Ref<Managers::MGame> game;
    Ref<Managers::MWorld> world;
    Ref<Vantor::Quillet::AppManagers::MConfig> config;
    Ref<Systems::CSPlayerPressing> pressing;
    Ref<Systems::CSPlatform> platforms;
    Ref<Systems::CSCameraMovement> camera;
    platform::Disposable guiRegistration;
    // Owns the enemy and player templates that the config refers to during a test.
    std::vector<std::unique_ptr<SceneObject>> templates;
    // The config's own templates. The destructor puts them back before the vector above is freed,
    // so the config is not left referring to dead objects.
    Ref<SceneObject> savedHuman, savedPlayer;

    RoundFixture() {
        // Comes first because the layer lookups and the bodies made later depend on these
        // settings.
        PhysicsProjectSettings::ApplyShipped();
        auto* managers = platform::Resources::Load<SceneObject>("Managers/AppManagers");
        SceneObject::Instantiate(*managers);
        // The managers template brings MInput and MRateUs along.
        auto& m = h.Make("Managers");
        world = Ref<Managers::MWorld>(m.AddComponent<Managers::MWorld>());
        game = Ref<Managers::MGame>(m.AddComponent<Managers::MGame>());
        guiRegistration = Nimbrel::Common::Modules::Modules::All().Register(
            Vantor::Gui::CGUI::Get(&h.Make("Gui"), ""));
        auto& s = h.Make("Systems");
        s.AddComponent<Systems::CSSpawn>();
        platforms = Ref<Systems::CSPlatform>(s.AddComponent<Systems::CSPlatform>());
        pressing = Ref<Systems::CSPlayerPressing>(s.AddComponent<Systems::CSPlayerPressing>());
        s.AddComponent<Systems::CSSphereCollision>();
        camera = Ref<Systems::CSCameraMovement>(s.AddComponent<Systems::CSCameraMovement>());
        s.AddComponent<Systems::CSEnemyMovement>();
        s.AddComponent<Systems::CSPlayerCollisions>();
        s.AddComponent<Systems::CSFXEndGame>();
        auto all = Zonder::Core::Systems::AllSystemsInitialization();
        // The wait is bounded, so an initialisation that never completes ends as a failed
        // expectation after 600 frames and not as a hang. It is an EXPECT because a fatal
        // assertion cannot return from a constructor.
        for (int i = 0; i < 600 && !all.IsCompleted(); ++i) h.Step();
        EXPECT_TRUE(all.IsCompleted());
        config = Ref<Vantor::Quillet::AppManagers::MConfig>(
            Nimbrel::Common::ManagersCore::Managers::Resolve<
                Vantor::Quillet::AppManagers::MConfig>());
        auto* core = config->Core();
        savedHuman = core->enemyHuman;
        savedPlayer = core->player;
        // Swapped in before a test can build a level, so the enemies and player spawned for it
        // come from these templates.
        core->enemyHuman = Ref<SceneObject>(&EnemyTemplate(3));
        core->player = Ref<SceneObject>(&PlayerTemplate());
        auto& cam = h.Make("Main Camera");
        // The press helpers find the camera through Camera::Main, which goes by this tag.
        cam.SetTag("MainCamera");
        cam.AddComponent<platform::Camera>();
        // Within the shipped reach of a press of the enemies 2.5 m beyond platform 0.
        cam.GetTransform().SetPosition({0, 3, -3});
        cam.GetTransform().LookAt({0, 1, 2});
    }
    ~RoundFixture() override {
        // The body runs before the members are destroyed, so the config and the templates are both
        // still there while the references are put back.
        auto* core = config->Core();
        core->enemyHuman = savedHuman;
        core->player = savedPlayer;
        guiRegistration.Dispose();
        // The physics settings outlast the fixture, so they are reset for the tests that follow.
        platform::Physics::ResetSettings();
    }

    static int Layer(const char* name) { return platform::Layers::NameToLayer(name); }

    // Built on first use and shared by the spheres of every enemy template.
    static std::shared_ptr<platform::Mesh> PressableMesh() {
        static auto mesh = [] {
            auto m = platform::Mesh::Create("Pressable");
            m->SetVertices({glm::vec3(0, 0.5f, 0)});
            // At weight 100 the vertex drops from 0.5 to 0.1, and halfway, at weight 50, it lies
            // at 0.3.
            m->AddBlendShapeFrame("Pressed", 100, {glm::vec3(0, -0.4f, 0)});
            return m;
        }();
        return mesh;
    }

    // An enemy with `spheres` pressable spheres across its front, 0.6 m apart.
    SceneObject& EnemyTemplate(int spheres) {
        auto t = SceneObject::CreateTemplate("Enemy");
        t->SetLayer(Layer("Enemy"));
        auto* agent = t->AddComponent<platform::NavMeshAgent>();
        agent->SetSpeed(2.0f);
        agent->SetStoppingDistance(0.5f);
        // A kinematic body is not pulled by gravity, which leaves the agent to place the living
        // enemy.
        t->AddComponent<platform::Rigidbody>()->SetIsKinematic(true);
        t->AddComponent<platform::BoxCollider>();
        for (int i = 0; i < spheres; ++i) {
            auto& s = t->CreateChild("Sphere" + std::to_string(i));
            s.SetLayer(Layer("Sphere"));
            // Centres the row on the enemy: three spheres stand at x = -0.6, 0 and 0.6, a single
            // one at 0. With a radius of 0.25 neighbours keep a gap of 0.1.
            s.GetTransform().SetLocalPosition({(i - (spheres - 1) * 0.5f) * 0.6f, 1.0f, 0.0f});
            s.AddComponent<platform::SphereCollider>()->SetRadius(0.25f);
            s.AddComponent<platform::SkinnedMeshRenderer>()->SetSharedMesh(PressableMesh());
            s.AddComponent<CSphere>();
        }
        auto* e = t->AddComponent<CEnemy>();
        e->agent = Ref<platform::NavMeshAgent>(agent);
        // Moving the pointer leaves the object where it is, so references returned earlier stay
        // valid when the vector grows.
        templates.push_back(std::move(t));
        return *templates.back();
    }

    SceneObject& PlayerTemplate() {
        auto t = SceneObject::CreateTemplate("Player");
        t->SetLayer(Layer("Player"));
        auto* agent = t->AddComponent<platform::NavMeshAgent>();
        agent->SetSpeed(4.0f);
        agent->SetStoppingDistance(0.2f);
        auto& lose = t->CreateChild("LoseTrigger");
        auto* box = lose.AddComponent<platform::BoxCollider>();
        // A trigger reports contacts without blocking, so the player can pass into a body and
        // still have it noticed.
        box->SetIsTrigger(true);
        box->SetSize({1.2f, 2.0f, 1.2f});
        auto& hand = t->CreateChild("Hand");
        hand.GetTransform().SetLocalPosition({0.4f, 1.2f, 0.3f});
        auto* p = t->AddComponent<CPlayer>();
        p->agent = Ref<platform::NavMeshAgent>(agent);
        p->loseCollider = Ref<platform::Collider>(box);
        p->hand = Ref<SceneObject>(&hand);
        templates.push_back(std::move(t));
        return *templates.back();
    }

    // The order also names the object, "Platform0" for order 0, which is how tests find it; two
    // specs with the same order would share a name. An empty health list gives a platform without
    // enemies.
    struct PlatformSpec {
        int order;
        float z;
        std::vector<int> healths;  // one enemy per entry
    };

    // A level on one walkable ground: platforms along +z, enemies 2 m beyond each player spot.
    SceneObject& Level(const std::vector<PlatformSpec>& specs, bool showHand = true) {
        auto& root = h.Make("Level");
        auto* data = root.AddComponent<DataContainers::LevelData>();
        data->ShowHand = showHand;
        root.AddComponent<platform::NavMeshSurface>();
        auto& ground = root.CreateChild("Ground");
        // A box 0.6 thick centred at -0.3 has its top at height 0, where the platforms stand. Its
        // length of 40 around z = 10 covers -10 to 30, so a platform's z has to stay inside that.
        ground.GetTransform().SetLocalPosition({0, -0.3f, 10});
        auto* src = ground.AddComponent<platform::NavMeshSource>();
        src->size = {8, 0.6f, 40};
        for (const auto& spec : specs) {
            auto& p = root.CreateChild("Platform" + std::to_string(spec.order));
            p.GetTransform().SetLocalPosition({0, 0, spec.z});
            auto& spot = p.CreateChild("PlayerPosition");
            auto* cp = p.AddComponent<CPlatform>();
            cp->order = spec.order;
            cp->playerPositions.emplace_back(&spot.GetTransform());
            for (std::size_t i = 0; i < spec.healths.size(); ++i) {
                auto& sp = p.CreateChild("Spawn" + std::to_string(i));
                // Spreads the spawns 1.5 m apart around the middle, 2.5 m past the platform's
                // origin: two enemies stand at x = -0.75 and 0.75, a single one at 0.
                sp.GetTransform().SetLocalPosition(
                    {(static_cast<float>(i) - (spec.healths.size() - 1) * 0.5f) * 1.5f, 0, 2.5f});
                auto* point = sp.AddComponent<Utils::EnemySpawnPoint>();
                point->health = spec.healths[i];
                cp->enemySpawnPoints.emplace_back(point);
            }
        }
        // Published last, so whoever reacts to the new level finds its platforms and spawn points
        // complete.
        world->CurrentLevel.SetValue(Ref<DataContainers::LevelData>(data));
        return root;
    }

    // Null until a player has been spawned, so tests settle first and then check it.
    CPlayer* Player() { return game->Player.Value().Get(); }

    // Lets entities join, the spawned enemies and player too.
    void Settle() { h.Step(4); }

    // Call after Settle, once the player and enemies have joined.
    void StartRound() { game->OnRoundStarted.Execute(); }

    // Presses whatever lies under the screen point of `world` through the pressing system.
    void PressAt(glm::vec3 worldPoint) {
        auto* cam = platform::Camera::Main();
        glm::vec3 screen = cam->WorldToScreenPoint(worldPoint);
        platform::Input::System()->PointerMove({screen.x, screen.y});
        // The frame lets the input system take in the new pointer position before the hit is
        // tested.
        h.Step();
        // Calls the pressing system directly, past the finger handling that Tap goes through.
        pressing->Hit();
    }

    // A finger down and up at the screen point of `worldPoint`, through the touch input.
    void Tap(glm::vec3 worldPoint) {
        glm::vec3 screen = platform::Camera::Main()->WorldToScreenPoint(worldPoint);
        auto* input = platform::Input::System();
        input->FingerDown(0, {screen.x, screen.y});
        // Down and up fall in separate frames, so the press and the release can each be noticed.
        h.Step();
        input->FingerUp(0, {screen.x, screen.y});
        h.Step();
    }
};

}  // namespace GameTests
