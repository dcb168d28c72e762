/*
 * Walks the authored templates and collects text messages for what the spawning, platform and
 * sphere code would trip over. CheckShipped loads the two configurations, then passes each enemy,
 * the player and each numbered level to its own check, all adding to one report. A check goes on
 * after a finding where it can, so one run lists as many problems as possible; it stops early only
 * where later tests would need the missing object. Template choice and sphere counting follow the
 * rules used at spawn time.
 */
#include "game/content_check.h"

#include <map>
#include <set>

#include "game/components.h"
#include "game/level_data.h"
#include "platform/content/resources.h"
#include "platform/nav/nav_mesh.h"

namespace Vantor::Quillet::Scripts {

using namespace Components;
using platform::SceneObject;

namespace {

// Climbs from the object up to and including root, and stops before root's own parent. A point
// under a platform reads "Level/Platform/Point"; the root itself gives just its name.
std::string PathOf(const SceneObject& o, const SceneObject& root) {
    std::string p = o.Name();
    for (const SceneObject* q = o.Parent(); q && &o != &root && q != root.Parent(); q = q->Parent())
        p = q->Name() + "/" + p;
    return p;
}

std::string At(const std::string& file, const SceneObject& o, const SceneObject& root,
               const std::string& field, const std::string& what) {
    return file + ": " + PathOf(o, root) + ": " + field + ": " + what;
}

// Makes the same choice as CSSpawn::EnemyTemplate without writing to the point. A known type with
// an unset template gives null, with no fall back to p.Enemy; only a value outside the enum
// reaches the last line.
const SceneObject* TemplateFor(const Utils::EnemySpawnPoint& p, const Configs::CoreConfig& core) {
    switch (p.enemyType) {
        case Utils::EnemyType::Human:
            return core.enemyHuman.Get();
        case Utils::EnemyType::Among:
            return core.enemyAmong.Get();
        case Utils::EnemyType::Dinosaur:
            return core.enemyDinosaur.Get();
        case Utils::EnemyType::Robot:
            return core.enemyRobot.Get();
    }
    return p.Enemy.IsAlive() ? &p.Enemy->Owner() : nullptr;
}

// The spheres an enemy takes at creation: those of its active subtree.
int SphereCount(const SceneObject& enemy) {
    int n = 0;
    enemy.Walk([&](const SceneObject& o) {
        // The same rule as InActiveSubtree in components.cpp: the root's flag is ignored and an
        // inactive child hides its whole subtree.
        if (&o != &enemy && !o.ActiveSelf()) return false;
        n += static_cast<int>(o.GetComponents<CSphere>().size());
        return true;
    });
    return n;
}

}  // namespace

void RoundContentCheck::CheckLevel(const SceneObject& level, const std::string& file,
                                   const Configs::CoreConfig& core, ContentReport& r) {
    if (!level.GetComponent<DataContainers::LevelData>())
        r.errors.push_back(At(file, level, level, "LevelData", "missing at the root"));
    if (!level.GetComponentInChildren<platform::NavMeshSurface>(true))
        r.errors.push_back(At(file, level, level, "NavMeshSurface", "no navigation surface"));
    auto platforms = level.GetComponentsInChildren<CPlatform>(true);
    if (platforms.empty()) r.errors.push_back(At(file, level, level, "CPlatform", "no platforms"));
    std::map<int, int> orders;
    for (CPlatform* p : platforms) ++orders[p->order];
    // Reading orders[0] adds a zero entry if there is none, so a level without such a platform
    // reports 0. There must be exactly one because each platform of order 0 spawns a player and
    // makes itself the active one.
    if (orders[0] != 1)
        r.errors.push_back(At(file, level, level, "CPlatform.order",
                              std::to_string(orders[0]) + " platforms of order 0, expected 1"));
    // Order 0 is dealt with above. Equal orders elsewhere would leave the choice of the next
    // platform to the order of iteration, since CSPlatform picks the lowest.
    for (auto& [order, count] : orders)
        if (order != 0 && count > 1)
            r.errors.push_back(
                At(file, level, level, "CPlatform.order",
                   std::to_string(count) + " platforms of order " + std::to_string(order)));
    std::size_t links = level.GetComponentsInChildren<platform::OffMeshLink>(true).size();
    // Four platforms need at least three links. The size test comes first because size() - 1 is
    // unsigned and would wrap to a huge number for an empty list. Only the number is compared, not
    // which platforms the links join.
    if (platforms.size() > 1 && links < platforms.size() - 1)
        r.errors.push_back(At(file, level, level, "OffMeshLink",
                              std::to_string(links) + " links for " +
                                  std::to_string(platforms.size()) + " platforms"));
    for (CPlatform* p : platforms) {
        const SceneObject& o = p->Owner();
        if (p->playerPositions.empty() || !p->playerPositions[0].IsAlive())
            r.errors.push_back(At(file, o, level, "CPlatform.playerPositions[0]", "not set"));
        for (std::size_t i = 0; i < p->enemySpawnPoints.size(); ++i) {
            std::string field = "CPlatform.enemySpawnPoints[" + std::to_string(i) + "]";
            const Utils::EnemySpawnPoint* s = p->enemySpawnPoints[i].Get();
            if (!s) {
                r.errors.push_back(At(file, o, level, field, "not set"));
                continue;
            }
            const SceneObject* t = TemplateFor(*s, core);
            if (!t || !t->GetComponent<CEnemy>()) {
                r.errors.push_back(At(file, s->Owner(), level, "EnemySpawnPoint.enemyType",
                                      "no enemy template for this type"));
                continue;
            }
            int spheres = SphereCount(*t);
            // Only active spheres count: health 4 against 3 spheres is warned about, 3 against 3
            // is not.
            if (s->health > spheres)
                r.warnings.push_back(At(file, s->Owner(), level, "EnemySpawnPoint.health",
                                        std::to_string(s->health) + " exceeds the " +
                                            std::to_string(spheres) + " spheres of " + t->Name() +
                                            ": it can never die"));
        }
    }
}

void RoundContentCheck::CheckEnemy(const SceneObject& enemy, const std::string& file,
                                   ContentReport& r) {
    const int sphereLayer = platform::Layers::NameToLayer("Sphere");
    CEnemy* e = enemy.GetComponent<CEnemy>();
    // No early return: the tests below check e themselves, so the body, collider and sphere tests
    // still run without it.
    if (!e) r.errors.push_back(At(file, enemy, enemy, "CEnemy", "missing at the root"));
    if (enemy.Layer() != platform::Layers::NameToLayer("Enemy"))
        r.errors.push_back(At(file, enemy, enemy, "layer", "the root must be on \"Enemy\""));
    if (e && !e->agent.IsAlive())
        r.errors.push_back(At(file, enemy, enemy, "CEnemy.agent", "not set"));
    if (e && !e->animator.IsAlive())
        r.errors.push_back(At(file, enemy, enemy, "CEnemy.animator", "not set"));
    auto* body = enemy.GetComponent<platform::Rigidbody>();
    if (!body || !body->IsKinematic())
        r.errors.push_back(At(file, enemy, enemy, "Rigidbody", "a kinematic body is needed"));
    if (!enemy.GetComponent<platform::Collider>())
        r.errors.push_back(At(file, enemy, enemy, "Collider", "no collider at the root"));
    // Returns true throughout, so spheres under inactive children are checked as well, although
    // SphereCount leaves them out.
    enemy.Walk([&](const SceneObject& o) {
        for (auto* c : o.GetComponents<platform::Collider>()) {
            (void)c;
            // From collider to sphere: a collider on this layer must have its CSphere on the same
            // object and a CEnemy up the hierarchy.
            if (o.Layer() != sphereLayer) continue;
            if (!o.GetComponent<CSphere>())
                r.errors.push_back(
                    At(file, o, enemy, "CSphere", "a collider on \"Sphere\" without CSphere"));
            else if (!o.GetComponentInParent<CEnemy>())
                r.errors.push_back(At(file, o, enemy, "CEnemy", "a sphere under no CEnemy"));
        }
        for (auto* s : o.GetComponents<CSphere>()) {
            (void)s;
            // The reverse test, from sphere to collider; without it a sphere that has no collider
            // would go unnoticed.
            if (o.Layer() != sphereLayer || !o.GetComponent<platform::Collider>())
                r.errors.push_back(
                    At(file, o, enemy, "CSphere", "needs its own collider on \"Sphere\""));
            auto* mesh = o.GetComponent<platform::SkinnedMeshRenderer>();
            if (!mesh || !mesh->SharedMesh() || mesh->SharedMesh()->BlendShapeCount() < 1)
                r.errors.push_back(At(file, o, enemy, "SkinnedMeshRenderer.sharedMesh",
                                      "needs a pressed blend shape"));
            if (!s->Fx()) r.errors.push_back(At(file, o, enemy, "CSphere.fx", "not set"));
        }
        return true;
    });
    // Can fail even when the walk found spheres, if all of them lie under inactive children.
    if (SphereCount(enemy) == 0)
        r.errors.push_back(At(file, enemy, enemy, "CSphere", "no spheres"));
}

void RoundContentCheck::CheckPlayer(const SceneObject& player, const std::string& file,
                                    ContentReport& r) {
    CPlayer* p = player.GetComponent<CPlayer>();
    if (!p) {
        r.errors.push_back(At(file, player, player, "CPlayer", "missing at the root"));
        // All later tests read p, so unlike CheckEnemy this one ends here.
        return;
    }
    if (!p->agent.IsAlive())
        r.errors.push_back(At(file, player, player, "CPlayer.agent", "not set"));
    if (!p->loseCollider.IsAlive() || !p->loseCollider->IsTrigger())
        r.errors.push_back(At(file, player, player, "CPlayer.loseCollider", "needs a trigger"));
    if (!p->hand.IsAlive()) r.errors.push_back(At(file, player, player, "CPlayer.hand", "not set"));
    if (!p->handAnimator.IsAlive())
        r.errors.push_back(At(file, player, player, "CPlayer.handAnimator", "not set"));
}

ContentReport RoundContentCheck::CheckShipped() {
    ContentReport r;
    auto* core = platform::Resources::Load<Configs::CoreConfig>("Configs/CoreConfig");
    auto* levels = platform::Resources::Load<Configs::LevelsConfig>("Configs/LevelsConfig");
    if (!core || !levels) {
        r.errors.push_back("Configs/CoreConfig, Configs/LevelsConfig: not loadable");
        return r;
    }
    const std::pair<const char*, const platform::Ref<SceneObject>*> enemies[] = {
        {"CoreConfig.enemyHuman", &core->enemyHuman},
        {"CoreConfig.enemyAmong", &core->enemyAmong},
        {"CoreConfig.enemyDinosaur", &core->enemyDinosaur},
        {"CoreConfig.enemyRobot", &core->enemyRobot}};
    for (auto& [field, ref] : enemies) {
        if (!ref->IsAlive()) {
            r.errors.push_back(std::string("Configs/CoreConfig: ") + field + ": not set");
            continue;
        }
        // Where the template has no resource path, the field name stands in for the file in
        // messages.
        CheckEnemy(**ref, platform::Resources::PathOf(**ref).value_or(field), r);
    }
    if (core->player.IsAlive())
        CheckPlayer(*core->player, platform::Resources::PathOf(*core->player).value_or("player"),
                    r);
    else
        r.errors.push_back("Configs/CoreConfig: player: not set");
    // With levels at 3 this loads Levels/1, Levels/2 and Levels/3; a missing one is reported and
    // the rest are still checked. Zero loads none.
    for (int n = 1; n <= levels->levels; ++n) {
        std::string path = "Levels/" + std::to_string(n);
        auto* level = platform::Resources::Load<SceneObject>(path);
        if (!level) {
            r.errors.push_back(path + ": no such level template");
            continue;
        }
        CheckLevel(*level, path, *core, r);
    }
    return r;
}

}  // namespace Vantor::Quillet::Scripts
