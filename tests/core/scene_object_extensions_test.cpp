/*
 * Checks the helpers for instancing, child lists, hierarchy searches, materials and timers. Every
 * test builds its own Harness, makes objects in it, calls the static helpers and compares parents,
 * poses, counts or callback counters. Time moves only when a test calls h.Step, which makes the
 * timer counts repeatable. Marker components carry an id so that a test can tell which one a copy
 * or search returned, and a static initializer at the end registers their fields before main runs.
 */
#include "core/scene_object_extensions.h"

#include <gtest/gtest.h>

#include "core/vantor_log.h"
#include "platform/content/fields.h"
#include "platform/loop/time.h"
#include "platform/render/renderer.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;

namespace {
class Marker : public Behaviour {
    PLATFORM_TYPE(Marker, Behaviour, "Tests.Core.Marker")
public:
    int id = 0;
};
}  // namespace

PLATFORM_FIELDS(Marker, f) { f.Field("id", &Marker::id); }

TEST(SceneObjectExtensionsTest, InstantiateInParentResetsThePose) {
    Harness h;
    auto tmpl = SceneObject::CreateTemplate("Cell");
    // The template is switched off, so the active copy expected below shows that the helper turns
    // the copy on itself.
    tmpl->SetActive(false);
    // Position and scale both differ from the defaults, so the zero and one expected below can
    // only come from a reset. A template left at its default pose would pass without one.
    tmpl->GetTransform().SetLocalPosition({5, 5, 5});
    tmpl->GetTransform().SetLocalScale({2, 2, 2});
    tmpl->AddComponent<Marker>()->id = 7;
    auto& parent = h.Make("Parent");
    parent.GetTransform().SetPosition({1, 2, 3});
    auto& copy = SceneObjectExtensions::InstantiateInParent(*tmpl, &parent);
    EXPECT_TRUE(copy.ActiveInHierarchy());
    EXPECT_EQ(copy.Parent(), &parent);
    EXPECT_EQ(copy.GetTransform().LocalPosition(), glm::vec3(0));
    EXPECT_EQ(copy.GetTransform().LocalScale(), glm::vec3(1));
    // This overload takes a Transform as parent and returns the copy's component; the 7 shows that
    // the template's field value came along.
    EXPECT_EQ(SceneObjectExtensions::InstantiateInParent<Marker>(*tmpl, &parent.GetTransform())->id,
              7);
    // A true third argument asks for rect handling. Neither object has been given a rect here, so
    // the call throws.
    EXPECT_THROW(SceneObjectExtensions::InstantiateInParent(*tmpl, &parent, true), std::bad_cast);

    auto rectTmpl = SceneObject::CreateTemplate("RectCell");
    auto& rt = UseRect(*rectTmpl);
    // With anchors at 0 and 1 the rect stretches over its parent, and the offsets are distances
    // from the parent's edges. They must survive instancing, unlike the plain pose above, which is
    // reset.
    rt.SetAnchorMin({0, 0});
    rt.SetAnchorMax({1, 1});
    rt.SetOffsetMin({3, 4});
    rt.SetOffsetMax({-5, -6});
    auto& canvas = h.Make("Canvas");
    UseRect(canvas);
    auto& rcopy = SceneObjectExtensions::InstantiateInParent(*rectTmpl, &canvas, true);
    EXPECT_EQ(RectOf(rcopy)->OffsetMin(), glm::vec2(3, 4));
    EXPECT_EQ(RectOf(rcopy)->OffsetMax(), glm::vec2(-5, -6));
}

TEST(SceneObjectExtensionsTest, ChildrenFromLastToFirst) {
    Harness h;
    auto& root = h.Make("Root");
    for (const char* n : {"a", "b", "c"})
        SceneObjectExtensions::CreateEmptyChild(root.GetTransform(), n);
    std::vector<std::string> seen;
    // A null second argument means no filter. Walking from the last child lets a callback remove
    // the current one without shifting those still to be visited.
    SceneObjectExtensions::GetChildren(&root.GetTransform(), nullptr,
                                       [&](SceneObject& c) { seen.push_back(c.Name()); });
    EXPECT_EQ(seen, (std::vector<std::string>{"c", "b", "a"}));

    SceneObjectExtensions::RemoveAllChildren(&root.GetTransform(),
                                             [](SceneObject& c) { return c.Name() == "b"; });
    EXPECT_EQ(root.ChildCount(), 2);
    // The count must be 0 before the next Step, so children have to leave the parent within the
    // call and not at the end of the frame.
    SceneObjectExtensions::RemoveAllChildren(&root.GetTransform());
    EXPECT_EQ(root.ChildCount(), 0);
    h.Step();
    SceneObjectExtensions::GetChildren(nullptr, nullptr, [](SceneObject&) { FAIL(); });
}

TEST(SceneObjectExtensionsTest, HierarchyNamesAndSearches) {
    Harness h;
    auto& r = h.Make("R");
    auto& a = SceneObjectExtensions::CreateEmptyChild(r.GetTransform(), "A");
    auto& b = SceneObjectExtensions::CreateEmptyChild(a.GetTransform(), "B");
    EXPECT_EQ(SceneObjectExtensions::GetFullHierarchyName(&b.GetTransform()), "R->A->B");
    EXPECT_EQ(SceneObjectExtensions::GetFullHierarchyName(&r.GetTransform()), "R");
    EXPECT_EQ(SceneObjectExtensions::GetFullHierarchyName(&b.GetTransform(), "/"), "R/A/B");
    Vantor::Utils::VantorLogPassScope open;
    h.log().Clear();
    EXPECT_EQ(SceneObjectExtensions::GetFullHierarchyName(nullptr), "");
    EXPECT_TRUE(h.log().Contains("Target transrom is null"));

    // The ids follow depth, but b gets its Marker before a does. Finding 2 at index 1 therefore
    // proves tree order, not the order of adding.
    r.AddComponent<Marker>()->id = 1;
    b.AddComponent<Marker>()->id = 3;
    a.AddComponent<Marker>()->id = 2;
    a.SetActive(false);
    auto all = SceneObjectExtensions::GetComponentsInChildHierarchy<Marker>(&r);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1]->id, 2);
    // The search starts at the given object itself. With a inactive, b below it counts as inactive
    // too, so false finds nothing, while true meets a's own Marker first.
    EXPECT_EQ(SceneObjectExtensions::FindComponentInChildren<Marker>(a, false), nullptr);
    EXPECT_EQ(SceneObjectExtensions::FindComponentInChildren<Marker>(a, true)->id, 2);
    // Nobody switched b off; the answer comes from its inactive parent.
    EXPECT_FALSE(SceneObjectExtensions::GetActive(b));
    EXPECT_NE(SceneObjectExtensions::EnsureComponent<Marker>(b), nullptr);
    EXPECT_EQ(b.GetComponents<Marker>().size(), 1u);
}

TEST(BehaviourExtensionsTest, TimersInScaledAndRealTime) {
    Harness h(0.1);
    auto* m = h.Make("M").AddComponent<Marker>();
    int scaled = 0, real = 0, now = 0;
    // The two flags are repeat, then real time. This timer starts before the scale drops to 0 and
    // must stand still while the real-time one runs.
    auto hs = BehaviourExtensions::StartBehaviourTimer(m, 0.25f, true, false, [&] { ++scaled; });
    Time::SetTimeScale(0);
    auto hr = BehaviourExtensions::StartBehaviourTimer(m, 0.25f, true, true, [&] { ++real; });
    BehaviourExtensions::StartBehaviourTimer(m, 0.0f, false, true, [&] { ++now; });
    EXPECT_EQ(now, 1);  // a zero real-time delay runs in the starting call
    h.Step(10);
    EXPECT_EQ(scaled, 0);
    // Ten frames of 0.1 s make 1 s. A 0.25 s delay that restarts at each firing ends on every
    // third frame, at 0.3, 0.6 and 0.9, hence a lower bound of 3 and not 4.
    EXPECT_GE(real, 3);
    Time::SetTimeScale(1);
    h.Step(10);
    EXPECT_GE(scaled, 3);
    // Stopping also clears the caller's handle, which is what makes the second stop harmless.
    BehaviourExtensions::StopBehaviourTimer(m, hs);
    EXPECT_FALSE(hs.IsSet());
    BehaviourExtensions::StopBehaviourTimer(m, hs);  // a cleared handle does nothing
    int before = scaled;
    h.Step(10);
    EXPECT_EQ(scaled, before);
    EXPECT_FALSE(BehaviourExtensions::StartBehaviourTimer(Ref<Behaviour>(), 1.0f, [] {}).IsSet());

    int spin = 0;
    // The first call happens inside the start and three frames add one each: 1 + 3 = 4. A repeat
    // that did not wait for the next frame would never return.
    BehaviourExtensions::StartBehaviourTimer(m, 0.0f, true, true, [&] { ++spin; });
    EXPECT_EQ(spin, 1);
    h.Step(3);
    EXPECT_EQ(spin, 4);  // once per frame at most
}

TEST(SceneObjectExtensionsTest, MaterialCopiesAreDestroyedOnceAndAssetsNever) {
    Harness h;
    auto shader = Shader::Find("Unlit");
    ASSERT_TRUE(shader);
    auto asset = Material::Create(shader, "Asset");
    auto& o = h.Make("Mesh");
    auto* r = o.AddComponent<MeshRenderer>();
    // One asset fills both slots, yet each slot gets its own copy. Holding the copies here keeps
    // them readable after ClearMaterials has destroyed them.
    r->SetSharedMaterials(std::vector<std::shared_ptr<Material>>{asset, asset});
    auto copies = r->Materials();  // two "(Instance)" copies
    EXPECT_TRUE(SceneObjectExtensions::checkMaterialIsCloneOrInstance(copies[0].get()));
    SceneObjectExtensions::ClearMaterials(o);
    EXPECT_TRUE(copies[0]->IsDestroyed());
    EXPECT_TRUE(copies[1]->IsDestroyed());
    EXPECT_FALSE(asset->IsDestroyed());
    EXPECT_FALSE(SceneObjectExtensions::checkMaterialIsCloneOrInstance(asset.get()));
    EXPECT_FALSE(SceneObjectExtensions::checkMaterialIsCloneOrInstance(nullptr));
}

namespace {
// This file's classes, registered before main runs (main registers the libraries').
[[maybe_unused]] const bool kLocalTypesRegistered = (platform::RegisterFields<Marker>(), true);
}  // namespace
