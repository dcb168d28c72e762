/*
 * Carries the physics settings from their asset to the engine. The field tables let the content
 * loader fill the layer and pair lists, ApplyShipped loads the asset, and Apply rewrites the lists
 * as the JSON document that the physics module takes.
 */
#include "game/physics_settings.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/content/fields.h"
#include "platform/content/resources.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/physics/physics.h"

using Vantor::Quillet::Scripts::PhysicsProjectSettings;

PLATFORM_RECORD(PhysicsProjectSettings::LayerName,
                "Vantor.Quillet._Scripts.PhysicsProjectSettings.LayerName", f) {
    f.Field("index", &PhysicsProjectSettings::LayerName::index);
    f.Field("name", &PhysicsProjectSettings::LayerName::name);
}
PLATFORM_RECORD(PhysicsProjectSettings::LayerPair,
                "Vantor.Quillet._Scripts.PhysicsProjectSettings.LayerPair", f) {
    f.Field("a", &PhysicsProjectSettings::LayerPair::a);
    f.Field("b", &PhysicsProjectSettings::LayerPair::b);
}
PLATFORM_FIELDS(PhysicsProjectSettings, f) {
    f.Field("layers", &PhysicsProjectSettings::layers);
    f.Field("ignoreCollisions", &PhysicsProjectSettings::ignoreCollisions);
}

namespace Vantor::Quillet::Scripts {

namespace {
constexpr const char* kPath = "Settings/Physics";
}

void PhysicsProjectSettings::Apply() const {
    nlohmann::json doc = nlohmann::json::object();
    // Both members start as empty containers, so an empty list is passed as {} or [] and not as
    // null. Layer indices become string keys; of two entries with the same index the later name
    // wins.
    doc["layers"] = nlohmann::json::object();
    for (const auto& l : layers) doc["layers"][std::to_string(l.index)] = l.name;
    doc["ignoreCollisions"] = nlohmann::json::array();
    for (const auto& p : ignoreCollisions) doc["ignoreCollisions"].push_back({p.a, p.b});
    platform::Physics::ApplySettings(doc, kPath);
}

void PhysicsProjectSettings::ApplyShipped() {
    // Called for its errors alone, ahead of the typed load whose pointer is used.
    platform::Resources::LoadChecked(kPath);
    auto* s = platform::Resources::Load<PhysicsProjectSettings>(kPath);
    if (!s) throw std::invalid_argument(std::string(kPath) + ": not a physics settings asset");
    s->Apply();
}

}  // namespace Vantor::Quillet::Scripts
