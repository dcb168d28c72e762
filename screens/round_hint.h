#pragma once
// The round's first-time hint (the pointing hand and "TAP THE SPHERES") on the game screen. It
// shows until the player has won a round: a win is what raises the stored level above the first,
// so a stored level of 0 means no round was won yet. It reads the level each time the game screen
// shows and leaves the tutorial flag of the player data alone.

#include "platform/object/component.h"
#include "platform/object/object.h"

namespace Vantor::Quillet::Gui {

class RoundHint : public platform::Behaviour {
    PLATFORM_TYPE(RoundHint, platform::Behaviour, "Vantor.Quillet.Gui.RoundHint")
public:
    RoundHint() = default;

    // Authored: the hint's object, shown or hidden.
    platform::Ref<platform::SceneObject> hint;

    void OnEnabled() override;
};

}  // namespace Vantor::Quillet::Gui
