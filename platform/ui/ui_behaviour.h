#pragma once
// The base of the canvas UI's behaviours, and of widgets built like them.

#include "platform/object/component.h"

namespace platform {

class UIBehaviour : public Behaviour {
    PLATFORM_TYPE(UIBehaviour, Behaviour, "Platform.UI.UIBehaviour")
public:
    // Enabled on an active object.
    virtual bool IsActive() const { return IsActiveAndEnabled(); }

protected:
    UIBehaviour() = default;
};

}  // namespace platform
