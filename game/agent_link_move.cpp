#include "game/agent_link_move.h"

#include <algorithm>

#include "platform/content/fields.h"
#include "platform/loop/time.h"
#include "platform/object/scene_object.h"
#include "platform/object/transform.h"

using Vantor::Quillet::Scripts::Utils::AgentLinkMove;

PLATFORM_FIELDS(AgentLinkMove, f) {
    f.Field("_height", &AgentLinkMove::_height);
    f.Field("_duration", &AgentLinkMove::_duration);
}

namespace Vantor::Quillet::Scripts::Utils {

namespace {
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);
}

glm::vec3 AgentLinkMove::HopPoint(glm::vec3 start, glm::vec3 end, float height, float t) {
    float line = std::clamp(t, 0.0f, 1.0f);
    return start + (end - start) * line + kUp * (height * 4.0f * (t - t * t));
}

void AgentLinkMove::OnFirstFrame() { StartRoutine(Run()); }

platform::Routine AgentLinkMove::Run() {
    platform::Ref<platform::NavMeshAgent> agent(GetComponent<platform::NavMeshAgent>());
    if (!agent.IsAlive()) co_return;
    agent->SetAutoTraverseOffMeshLink(false);
    for (;;) {
        if (!agent.IsAlive()) co_return;
        if (agent->IsOnOffMeshLink()) {
            co_yield Parabola(*agent);
            if (!agent.IsAlive()) co_return;
            agent->CompleteOffMeshLink();
        }
        co_yield platform::WaitForNextFrame{};
    }
}

platform::Routine AgentLinkMove::Parabola(platform::NavMeshAgent& agentNow) {
    platform::Ref<platform::NavMeshAgent> agent(&agentNow);
    platform::Ref<platform::Transform> t(&agentNow.GetTransform());
    glm::vec3 start = t->Position();
    glm::vec3 end = agentNow.CurrentOffMeshLinkData().endPos + kUp * agentNow.BaseOffset();
    float height = _height, duration = _duration;
    // A duration of zero or less is the instant hop: one position at the start, then done,
    // instead of a step of infinity (or of NaN when time stands still).
    if (!(duration > 0.0f)) {
        t->SetPosition(HopPoint(start, end, height, 0.0f));
        co_yield platform::WaitForNextFrame{};
        co_return;
    }
    float progress = 0.0f;
    while (progress < 1.0f) {
        if (!t.IsAlive() || !agent.IsAlive()) co_return;
        t->SetPosition(HopPoint(start, end, height, progress));
        progress += static_cast<float>(platform::Time::DeltaTime()) / duration;
        co_yield platform::WaitForNextFrame{};
    }
}

}  // namespace Vantor::Quillet::Scripts::Utils
