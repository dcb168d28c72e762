#include "game/components.h"

#include <gtest/gtest.h>

#include "platform/render/mesh.h"
#include "platform/testing/harness.h"

using namespace Vantor::Quillet::Scripts::Components;
using platform::SceneObject;

namespace {

std::shared_ptr<platform::Mesh> PressableMesh() {
    auto m = platform::Mesh::Create("Pressable");
    m->SetVertices({glm::vec3(0, 1, 0)});
    m->AddBlendShapeFrame("Pressed", 100, {glm::vec3(0, -1, 0)});
    return m;
}

CSphere& AddSphere(SceneObject& parent, const std::string& name, bool active, bool authoredFlag) {
    auto& s = parent.CreateChild(name);
    s.SetActive(active);
    s.AddComponent<platform::SkinnedMeshRenderer>()->SetSharedMesh(PressableMesh());
    auto* c = s.AddComponent<CSphere>();
    c->sphereIsActive = authoredFlag;
    return *c;
}

}  // namespace

// An enemy takes the spheres of its active subtree and marks them pressable; each sphere's shape
// follows its own flag when its creation hook runs.
TEST(RoundComponents, EnemyAndSphereCreation) {
    platform::testing::Harness h;
    auto tmpl = SceneObject::CreateTemplate("Enemy");
    tmpl->AddComponent<platform::Rigidbody>()->SetIsKinematic(true);
    auto& body = tmpl->CreateChild("Body");
    AddSphere(body, "S1", true, false);
    AddSphere(body, "S2", true, true);
    AddSphere(body, "Hidden", false, true);
    tmpl->AddComponent<CEnemy>();

    auto& e = SceneObject::Instantiate(*tmpl, nullptr, glm::vec3(0), glm::quat(1, 0, 0, 0));
    auto* enemy = e.GetComponent<CEnemy>();
    ASSERT_EQ(enemy->Spheres.size(), 2u);
    for (auto& s : enemy->Spheres) EXPECT_TRUE(s->sphereIsActive);
    EXPECT_TRUE(enemy->Rigidbody.IsAlive());
    auto* s1 = enemy->Spheres[0].Get();
    // Authored pressed: its shape follows its own flag if it woke first, else the enemy's.
    float w = s1->Mesh->GetBlendShapeWeight(0);
    EXPECT_TRUE(w == 0.0f || w == 100.0f);
    EXPECT_FLOAT_EQ(enemy->Spheres[1]->Mesh->GetBlendShapeWeight(0), 0.0f);
    EXPECT_FALSE(e.Find("Body/Hidden")->GetComponent<CSphere>()->Mesh.IsAlive());
}

// A sphere without a pressed shape says so, naming the renderer field.
TEST(RoundComponents, SphereWithoutBlendShapeIsReported) {
    platform::testing::Harness h;
    auto& s = h.Make("Flat");
    s.AddComponent<platform::SkinnedMeshRenderer>()->SetSharedMesh(platform::Mesh::Create("m"));
    s.AddComponent<CSphere>();
    EXPECT_TRUE(h.log().ContainsSubstring("no pressed blend shape"));
}
