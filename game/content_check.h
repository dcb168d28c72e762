#pragma once
// What the round systems need of authored levels, enemies and the player, checked before play:
// errors make a level unplayable, warnings flag a level that can never be won.

#include <string>
#include <vector>

#include "app/configs.h"
#include "platform/object/scene_object.h"

namespace Vantor::Quillet::Scripts {

struct ContentReport {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

class RoundContentCheck {
public:
    // A level template against the enemy and player templates of the core configuration.
    static void CheckLevel(const platform::SceneObject& level, const std::string& file,
                           const Configs::CoreConfig& core, ContentReport& report);
    static void CheckEnemy(const platform::SceneObject& enemy, const std::string& file,
                           ContentReport& report);
    static void CheckPlayer(const platform::SceneObject& player, const std::string& file,
                            ContentReport& report);
    // Every shipped level ("Levels/1" to "Levels/<levels>") and the templates they use.
    static ContentReport CheckShipped();
};

}  // namespace Vantor::Quillet::Scripts
