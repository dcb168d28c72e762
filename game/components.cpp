/*
 * Binds the component fields to their authored names and prepares spheres and enemies at creation.
 * An enemy gathers the spheres of its active subtree and switches them on; a sphere finds its mesh
 * and particle systems and shows its flag through a blend shape. The platform, player and end
 * effect need only their fields bound.
 */
#include "game/components.h"

#include "platform/content/fields.h"

using namespace Vantor::Quillet::Scripts;
using Components::CEnemy;
using Components::CFXEndGame;
using Components::CPlatform;
using Components::CPlayer;
using Components::CSphere;
using Utils::EditorPoint;
using Utils::EnemySpawnPoint;
using Utils::EnemyType;

PLATFORM_ENUM(EnemyType, "Vantor.Quillet._Scripts._Utils.EnemyType", {EnemyType::Human, "Human"},
              {EnemyType::Among, "Among"}, {EnemyType::Dinosaur, "Dinosaur"},
              {EnemyType::Robot, "Robot"})

PLATFORM_FIELDS(EnemySpawnPoint, f) {
    f.Field("health", &EnemySpawnPoint::health);
    f.Field("enemyType", &EnemySpawnPoint::enemyType);
}
PLATFORM_FIELDS(EditorPoint, f) { f.Field("color", &EditorPoint::color); }
PLATFORM_FIELDS(CSphere, f) {
    f.Field("sphereIsActive", &CSphere::sphereIsActive);
    f.Field("fx", &CSphere::fx);
}
PLATFORM_FIELDS(CEnemy, f) {
    f.Field("agent", &CEnemy::agent);
    f.Field("animator", &CEnemy::animator);
    // Not authored but set at run time; a copy of a live enemy keeps its health.
    f.CopyAlso([](CEnemy& copy, const CEnemy& original) { copy.Health = original.Health; });
}
PLATFORM_FIELDS(CPlayer, f) {
    f.Field("agent", &CPlayer::agent);
    f.Field("loseCollider", &CPlayer::loseCollider);
    f.Field("hand", &CPlayer::hand);
    f.Field("handAnimator", &CPlayer::handAnimator);
}
PLATFORM_FIELDS(CPlatform, f) {
    f.Field("order", &CPlatform::order);
    f.Field("enemySpawnPoints", &CPlatform::enemySpawnPoints);
    f.Field("playerPositions", &CPlatform::playerPositions);
}
PLATFORM_FIELDS(CFXEndGame, f) { f.Field("particles", &CFXEndGame::particles); }

namespace Vantor::Quillet::Scripts::Components {

namespace {
// Components of `root` and of the descendants whose own flags are all on. Creation hooks may run
// before the engine has marked the children active in hierarchy, so the flags are read instead.
template <class T>
std::vector<platform::Ref<T>> InActiveSubtree(const platform::SceneObject& root) {
    std::vector<platform::Ref<T>> out;
    root.Walk([&](const platform::SceneObject& o) {
        // The root's own flag is ignored, so an inactive fx holder still yields its particles.
        // Returning false leaves out an inactive child with everything below it.
        if (&o != &root && !o.ActiveSelf()) return false;
        for (auto* c : o.GetComponents<T>()) out.emplace_back(c);
        return true;
    });
    return out;
}
}  // namespace

void CSphere::OnComponentCreation() {
    Mesh = platform::Ref<platform::SkinnedMeshRenderer>(
        Owner().GetComponent<platform::SkinnedMeshRenderer>());
    if (auto* m = Mesh.Get()) {
        // Weight index 0 exists only if the mesh has at least one blend shape, hence the count
        // test; a missing mesh asset takes the error branch too.
        if (m->SharedMesh() && m->SharedMesh()->BlendShapeCount() > 0)
            m->SetBlendShapeWeight(0, sphereIsActive ? 0.0f : 100.0f);
        else
            LogError("sphere mesh has no pressed blend shape (SkinnedMeshRenderer.sharedMesh)");
    }
    // Emptied first, so without an fx object, or on a second call, no old entries remain.
    Particles.clear();
    if (auto* holder = fx.Get()) Particles = InActiveSubtree<platform::ParticleSystem>(*holder);
}

void CEnemy::OnComponentCreation() {
    Spheres = InActiveSubtree<CSphere>(Owner());
    // Authored flags are overridden: every gathered sphere starts active, while those under
    // inactive children are left as they are.
    for (auto& s : Spheres) s->sphereIsActive = true;
    Rigidbody = platform::Ref<platform::Rigidbody>(Owner().GetComponent<platform::Rigidbody>());
}

}  // namespace Vantor::Quillet::Scripts::Components
