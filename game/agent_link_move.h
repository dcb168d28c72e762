#pragma once
// Crosses off-mesh links with a parabolic hop instead of the agent's straight traversal.

#include <glm/glm.hpp>

#include "platform/nav/nav_agent.h"
#include "platform/object/component.h"
#include "platform/routines/routine.h"

namespace Vantor::Quillet::Scripts::Utils {

class AgentLinkMove : public platform::Behaviour {
    PLATFORM_TYPE(AgentLinkMove, platform::Behaviour,
                  "Vantor.Quillet._Scripts._Utils.AgentLinkMove")
public:
    AgentLinkMove() = default;

    // The hop's point at progress t (clamped to 0..1 for the line), h above the line at t = 0.5.
    static glm::vec3 HopPoint(glm::vec3 start, glm::vec3 end, float height, float t);

    void OnFirstFrame() override;

private:
    friend struct platform::TypeAccess;
    platform::Routine Run();
    platform::Routine Parabola(platform::NavMeshAgent& agent);

    float _height = 3.0f;
    float _duration = 1.0f;
};

}  // namespace Vantor::Quillet::Scripts::Utils
