#pragma once
// One navigation world per engine (an Engine service): the Detour mesh built from the enabled
// surfaces, a query object and the crowd that moves the agents (Timers phase, hook 100).
// The crowd is only ever given corridors that end before an off-mesh link; at the link the agent
// leaves the crowd and either waits for CompleteOffMeshLink or crosses it here in a straight line.
// (Letting the crowd run its own link animation would leave that animation behind in the crowd
// slot if the agent were removed on the way, to be replayed by the next agent in that slot.)

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
class dtQueryFilter;

namespace platform {

struct NavMeshHit {
    glm::vec3 position{0.0f};
    float distance = 0.0f;
};

class NavWorld {
public:
    static constexpr int kAgentOrder = 100;
    static constexpr int kMaxAgents = 256;

    explicit NavWorld(Engine& engine);
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    static NavWorld* Current();

    void Add(NavMeshAgent& a);
    void Remove(NavMeshAgent& a);
    void MarkDirty() { dirty_ = true; }
    // Builds the mesh now if a surface changed; false when no mesh exists afterwards.
    bool EnsureBuilt();
    bool HasMesh() const { return mesh_ != nullptr; }
    int PolyCount() const;

    // The nearest mesh point within `maxDistance` of `point`.
    bool SamplePosition(glm::vec3 point, float maxDistance, NavMeshHit& hit);
    // Length of the path between two points, or a negative number when there is none.
    float PathLength(glm::vec3 from, glm::vec3 to);

    // Agent orders (see NavMeshAgent).
    bool SetDestination(NavMeshAgent& a, glm::vec3 point);
    bool Warp(NavMeshAgent& a, glm::vec3 position);
    void CompleteOffMeshLink(NavMeshAgent& a);
    void ResetPath(NavMeshAgent& a);

    // Moves every agent by one frame of `dt` seconds.
    void Update(float dt);

private:
    struct Path;
    bool FindPath(glm::vec3 from, glm::vec3 to, Path& out);
    void Build();
    void Place(NavMeshAgent& a, glm::vec3 meshPos);
    void Unplace(NavMeshAgent& a);
    void StartMoving(NavMeshAgent& a);
    void StopMoving(NavMeshAgent& a);
    void UpdateRemaining(NavMeshAgent& a);
    void WriteTransform(NavMeshAgent& a, float dt);
    void Halt(NavMeshAgent& a);
    void Traverse(NavMeshAgent& a, float dt);
    void ApplyParams(NavMeshAgent& a);

    Engine& engine_;
    HookId hook_ = 0;
    bool dirty_ = true;
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh_;
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query_;
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd_;
    std::unique_ptr<dtQueryFilter> filter_;
    NavMeshBuildSettings settings_;
    std::vector<NavMeshAgent*> agents_;
};

}  // namespace platform
