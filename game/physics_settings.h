#pragma once
// The project's physics settings as a shipped asset ("Settings/Physics"): layer names and the
// pairs of layers that never collide. Applied once before the first scene loads.

#include <string>
#include <vector>

#include "platform/content/document.h"

namespace Vantor::Quillet::Scripts {

class PhysicsProjectSettings : public platform::Asset {
    PLATFORM_TYPE(PhysicsProjectSettings, platform::Asset,
                  "Vantor.Quillet._Scripts.PhysicsProjectSettings")
public:
    struct LayerName {
        int index = 0;
        std::string name;
    };
    struct LayerPair {
        std::string a;
        std::string b;
    };

    PhysicsProjectSettings() = default;

    std::vector<LayerName> layers;
    std::vector<LayerPair> ignoreCollisions;

    void Apply() const;
    // Loads and applies the shipped settings; bad content throws naming the file and field.
    static void ApplyShipped();
};

}  // namespace Vantor::Quillet::Scripts
