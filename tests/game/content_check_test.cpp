/*
 * Runs the content checker from both sides: the shipped levels, enemies and player must give no
 * messages, and copies broken on purpose must give the expected one. The broken-content test takes
 * a fresh copy of one level per rule, damages a single field through a callback, then looks for
 * the message among the errors or warnings. Physics settings are shared state, so each test
 * applies the shipped ones before checking and resets them at the end.
 */
#include "game/content_check.h"

#include <gtest/gtest.h>

#include <string>

#include "game/components.h"
#include "game/level_data.h"
#include "game/physics_settings.h"
#include "platform/content/resources.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/physics.h"
#include "platform/testing/harness.h"

using namespace Vantor::Quillet::Scripts;
using namespace Vantor::Quillet::Scripts::Components;
using platform::Ref;
using platform::SceneObject;

namespace {

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& x : v) s += x + "\n";
    return s;
}

// Matches on a substring, so an expected text may leave out the label and object path in front. An
// empty list gives false.
bool Has(const std::vector<std::string>& v, const std::string& part) {
    for (auto& x : v)
        if (x.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

// Every shipped level, enemy and player passes; no level holds an enemy that can never die.
TEST(RoundContent, ShippedLevelsAreValid) {
    platform::testing::Harness h;
    PhysicsProjectSettings::ApplyShipped();
    auto report = RoundContentCheck::CheckShipped();
    EXPECT_TRUE(report.errors.empty()) << Joined(report.errors);
    EXPECT_TRUE(report.warnings.empty()) << Joined(report.warnings);
    auto* levels =
        platform::Resources::Load<Vantor::Quillet::Configs::LevelsConfig>("Configs/LevelsConfig");
    ASSERT_NE(levels, nullptr);
    // A lower bound, so adding levels does not break the test.
    EXPECT_GE(levels->levels, 10);
    platform::Physics::ResetSettings();
}

// Each rule, broken once: the message names the file, the object and the field.
TEST(RoundContent, BrokenLevelsAreReported) {
    platform::testing::Harness h;
    PhysicsProjectSettings::ApplyShipped();
    auto* core =
        platform::Resources::Load<Vantor::Quillet::Configs::CoreConfig>("Configs/CoreConfig");
    ASSERT_NE(core, nullptr);
    struct Case {
        const char* name;
        void (*breakIt)(SceneObject& level);
        const char* expected;
        bool warning;
    };
    // Each row changes one value of an otherwise valid level. Platform0 already holds order 0, so
    // giving Platform1 order 0 makes two of them, while moving Platform0 to 7 leaves none.
    const Case cases[] = {
        {"second order 0",
         [](SceneObject& l) { l.Find("Platform1")->GetComponent<CPlatform>()->order = 0; },
         "2 platforms of order 0", false},
        {"no order 0",
         [](SceneObject& l) { l.Find("Platform0")->GetComponent<CPlatform>()->order = 7; },
         "0 platforms of order 0", false},
        {"repeated order",
         [](SceneObject& l) { l.Find("Platform2")->GetComponent<CPlatform>()->order = 1; },
         "2 platforms of order 1", false},
        {"no player position",
         [](SceneObject& l) {
             // An empty list is reported as its missing element 0. This row spells out the whole
             // message: label, object path, component and field.
             l.Find("Platform1")->GetComponent<CPlatform>()->playerPositions.clear();
         },
         "T: Level 3(Clone)/Platform1: CPlatform.playerPositions[0]: not set", false},
        {"unknown enemy type",
         [](SceneObject& l) {
             l.Find("Platform0/Spawn0")->GetComponent<Utils::EnemySpawnPoint>()->enemyType =
                 static_cast<Utils::EnemyType>(9);
         },
         "Platform0/Spawn0: EnemySpawnPoint.enemyType: no enemy template", false},
        {"too healthy",
         [](SceneObject& l) {
             l.Find("Platform0/Spawn0")->GetComponent<Utils::EnemySpawnPoint>()->health = 9;
         },
         "EnemySpawnPoint.health: 9 exceeds the", true},
    };
    auto* tmpl = platform::Resources::Load<SceneObject>("Levels/3");
    ASSERT_NE(tmpl, nullptr);
    for (const auto& c : cases) {
        // A new copy per case keeps one case's damage out of the next and leaves the loaded
        // template untouched.
        auto& level = SceneObject::Instantiate(*tmpl, nullptr, false);
        level.SetActive(false);
        c.breakIt(level);
        ContentReport r;
        RoundContentCheck::CheckLevel(level, "T", *core, r);
        const auto& list = c.warning ? r.warnings : r.errors;
        EXPECT_TRUE(Has(list, c.expected)) << c.name << ":\n" << Joined(list);
        // A warning case must also leave the errors empty, which pins the severity as well as the
        // text.
        if (c.warning) {
            EXPECT_TRUE(r.errors.empty()) << c.name << ":\n" << Joined(r.errors);
        }
        platform::Object::Destroy(&level);
        h.Step();
    }

    // An enemy with a collider on "Sphere" but no CSphere.
    auto& enemy = SceneObject::Instantiate(*core->enemyHuman, nullptr, false);
    enemy.SetActive(false);
    auto& stray = enemy.CreateChild("Stray");
    // The rule goes by the collider's layer, so the stray child needs this layer to be reported.
    stray.SetLayer(platform::Layers::NameToLayer("Sphere"));
    stray.AddComponent<platform::SphereCollider>();
    ContentReport r;
    RoundContentCheck::CheckEnemy(enemy, "E", r);
    EXPECT_TRUE(
        Has(r.errors, "E: Human(Clone)/Stray: CSphere: a collider on \"Sphere\" without CSphere"))
        << Joined(r.errors);
    platform::Physics::ResetSettings();
}
