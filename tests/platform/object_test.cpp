/*
 * Checks scene objects from the outside: component lookup, sibling order and parenting,
 * instantiating templates, and transform arithmetic. The small behaviours at the top exist to be
 * looked up, refused as duplicates, or to note what they see while waking. Derived has its field
 * registered because the instantiate test depends on that reference being copied and redirected.
 * Most expected positions are worked out by hand from a parent's position, rotation and scale, so
 * changing one set-up value changes the numbers after it.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/content/fields.h"
#include "platform/loop/engine.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;

namespace {
class Base : public Behaviour {
    PLATFORM_TYPE(Base, Behaviour, "Tests.Objects.Base")
};
class Derived : public Base {
    PLATFORM_TYPE(Derived, Base, "Tests.Objects.Derived")
public:
    Ref<SceneObject> target;
};
// Carries the attribute that limits it to one per object; it is attached to the type description,
// so AddComponent can refuse before a second one exists on the object.
class Single : public Behaviour {
    PLATFORM_TYPE_DESCRIBED(Single, Behaviour, "Tests.Objects.Single",
                            [](TypeInfo& t) { t.AddAttribute<DisallowMultipleComponent>(); })
};

// Records what its callbacks see of the pose and the parent.
class PoseProbe : public Behaviour {
    PLATFORM_TYPE(PoseProbe, Behaviour, "Tests.Objects.PoseProbe")
public:
    struct Seen {
        glm::vec3 position{};
        glm::quat rotation{};
        SceneObject* parent = nullptr;
    };
    // Kept apart because the pose has to be right in both callbacks, and the first one runs before
    // the caller of Instantiate gets the copy back.
    Seen atWake, atEnable;
    void OnWake() override { atWake = Look(); }
    void OnEnabled() override { atEnable = Look(); }

private:
    Seen Look() const {
        auto& t = Owner().GetTransform();
        return {t.Position(), t.Rotation(), Owner().Parent()};
    }
};

// Compares component by component, so each axis may be off by eps; it is not a limit on the
// distance between the points.
bool Near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    return glm::all(glm::epsilonEqual(a, b, eps));
}
}  // namespace

PLATFORM_FIELDS(Derived, f) { f.Field("target", &Derived::target); }

TEST(Objects, ComponentQueries) {
    Harness h;
    auto& root = h.Make("root");
    auto& mid = h.Make("mid");
    auto& leaf = h.Make("leaf");
    mid.SetParent(&root);
    leaf.SetParent(&mid);
    // Added before the Derived so that a lookup by Base has two matches and must return the
    // earlier one, while the exact lookup has to pass over it.
    auto* b = root.AddComponent<Base>();
    auto* d = root.AddComponent<Derived>();
    auto* leafD = leaf.AddComponent<Derived>();
    EXPECT_EQ(root.GetComponent<Base>(), b) << "first in order, by base type";
    EXPECT_EQ(root.GetComponents<Base>().size(), 2u);
    EXPECT_EQ(root.GetComponentExact(Derived::StaticType()), d);
    EXPECT_EQ(root.GetComponent(Base::StaticType()), b);
    EXPECT_EQ(leaf.GetComponentInParent<Base>(), leafD) << "self counts";
    // mid has no component of its own, so the search climbs to root and takes the first match
    // there.
    EXPECT_EQ(mid.GetComponentInParent<Base>(), b);
    EXPECT_EQ(root.GetComponentsInChildren<Derived>().size(), 2u);
    // Only mid is switched off. leaf keeps its own flag but counts as inactive through its parent,
    // which leaves root's component as the single match.
    mid.SetActive(false);
    EXPECT_EQ(root.GetComponentsInChildren<Derived>().size(), 1u) << "inactive descendants skipped";
    EXPECT_EQ(root.GetComponentsInChildren<Derived>(true).size(), 2u);
    // The path is relative to root and goes by name; it still finds leaf although mid is inactive.
    EXPECT_EQ(root.Find("mid/leaf"), &leaf);
    EXPECT_EQ(root.Find("mid/none"), nullptr);
    EXPECT_NE(root.AddComponent(Derived::StaticType()), nullptr) << "add by TypeInfo";
}

TEST(Objects, OnePerObjectClassRefusesASecond) {
    Harness h;
    auto& o = h.Make();
    EXPECT_NE(o.AddComponent<Single>(), nullptr);
    // Refusal is a null result and one warning in the log, not an exception, so callers have to
    // check the pointer.
    EXPECT_EQ(o.AddComponent<Single>(), nullptr);
    EXPECT_EQ(o.GetComponents<Single>().size(), 1u);
    EXPECT_EQ(h.log().Count(LogType::Warning), 1u);
}

TEST(Objects, SiblingOrderAndReparenting) {
    Harness h;
    auto& p = h.Make("p");
    auto& a = h.Make("a");
    auto& b = h.Make("b");
    auto& c = h.Make("c");
    for (auto* o : {&a, &b, &c}) o->SetParent(&p);
    // The order runs a b c, then c a b after this call, c b a once a is made last, and c a b again
    // when b is sent to index 99.
    c.SetAsFirstSibling();
    EXPECT_EQ(p.Child(0).Name(), "c");
    EXPECT_EQ(a.SiblingIndex(), 1);
    a.SetAsLastSibling();
    EXPECT_EQ(p.Child(2).Name(), "a");
    b.SetSiblingIndex(99);
    EXPECT_EQ(b.SiblingIndex(), 2) << "clamped";
    EXPECT_THROW(p.SetParent(&a), std::invalid_argument) << "no cycles";
    EXPECT_THROW(p.Child(5), std::out_of_range);

    p.GetTransform().SetPosition({10, 0, 0});
    p.GetTransform().SetLocalScale({2, 2, 2});
    auto& free = h.Make("free");
    free.GetTransform().SetPosition({1, 2, 3});
    // Keeps the world pose: under a parent at x 10 with scale 2, position and world scale read the
    // same as before.
    free.SetParent(&p, true);
    EXPECT_TRUE(Near(free.GetTransform().Position(), {1, 2, 3}));
    EXPECT_TRUE(Near(free.GetTransform().LossyScale(), {1, 1, 1}));
    auto& local = h.Make("local");
    local.GetTransform().SetPosition({1, 0, 0});
    // Keeps the local values instead, so the parent's transform now applies to them: 10 + 2 * 1 =
    // 12 along x.
    local.SetParent(&p, false);
    EXPECT_TRUE(Near(local.GetTransform().Position(), {12, 0, 0}));
    local.Detach();
    EXPECT_EQ(local.Parent(), nullptr);
    EXPECT_TRUE(Near(local.GetTransform().Position(), {12, 0, 0}));
}

TEST(Objects, InstantiateCopiesTreeAndRemapsInnerReferences) {
    Harness h;
    auto& parent = h.Make("Level");
    auto tpl = SceneObject::CreateTemplate("Enemy");
    tpl->SetLayer(3);
    tpl->SetTag("Foe");
    auto& hand = tpl->CreateChild("Hand");
    // Switched off on its own, so the copy's child must come out with the same flag although the
    // copy itself is active.
    hand.SetActive(false);
    auto* d = tpl->AddComponent<Derived>();
    auto* handD = hand.AddComponent<Derived>();
    // Points outside the template, so the copy must keep it as it is. The reference set next
    // points at the template's root and must be redirected to the new root.
    handD->target = Ref<SceneObject>(&parent);
    // The template keeps a reference to an outside object and one to itself.
    d->target = Ref<SceneObject>(tpl.get());
    auto& copy = SceneObject::Instantiate(*tpl, &parent.GetTransform(), glm::vec3(1, 2, 3),
                                          glm::quat(1, 0, 0, 0));
    EXPECT_EQ(copy.Name(), "Enemy(Clone)");
    EXPECT_EQ(copy.Layer(), 3);
    EXPECT_EQ(copy.Tag(), "Foe");
    EXPECT_EQ(copy.Parent(), &parent);
    EXPECT_TRUE(Near(copy.GetTransform().Position(), {1, 2, 3}));
    auto* dc = copy.GetComponent<Derived>();
    // Stops the test here on failure, since the lines below dereference the pointer.
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->target.Get(), &copy) << "reference inside the template points at the copy";
    EXPECT_TRUE(dc->IsWoken());
    EXPECT_FALSE(d->IsWoken()) << "templates never wake";
    ASSERT_EQ(copy.ChildCount(), 1);
    EXPECT_FALSE(copy.Child(0).ActiveSelf());
    EXPECT_EQ(copy.Child(0).GetComponent<Derived>()->target.Get(), &parent)
        << "outside references stay";
}

TEST(Objects, InstantiatedCopyHasItsParentAndPoseBeforeAnyCallback) {
    Harness h;
    auto& parent = h.Make("Level");
    // Away from the origin, so that a local pose and a world pose give different numbers in the
    // cases below.
    parent.GetTransform().SetPosition({10, 0, 0});
    auto tpl = SceneObject::CreateTemplate("Enemy");
    tpl->GetTransform().SetLocalPosition({0, 5, 0});
    tpl->AddComponent<PoseProbe>();
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    struct Case {
        const char* name;
        // Called inside the loop, so a copy is made under the trace that names its case.
        std::function<SceneObject&()> make;
        glm::vec3 position;
        glm::quat rotation;
    };
    const Case cases[] = {
        {"world pose under a parent",
         [&]() -> SceneObject& {
             return SceneObject::Instantiate(*tpl, &parent.GetTransform(), {1, 2, 3}, turned);
         },
         {1, 2, 3},
         turned},
        {"world pose at the root",
         [&]() -> SceneObject& {
             return SceneObject::Instantiate(*tpl, nullptr, {4, 5, 6}, turned);
         },
         {4, 5, 6},
         turned},
        {"template's local pose under a parent",
         [&]() -> SceneObject& { return SceneObject::Instantiate(*tpl, &parent.GetTransform()); },
         {10, 5, 0},
         glm::quat(1, 0, 0, 0)},
        {"template's world pose kept",
         [&]() -> SceneObject& {
             return SceneObject::Instantiate(*tpl, &parent.GetTransform(), true);
         },
         {0, 5, 0},
         glm::quat(1, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& copy = c.make();
        auto* probe = copy.GetComponent<PoseProbe>();
        ASSERT_NE(probe, nullptr);
        for (const auto* seen : {&probe->atWake, &probe->atEnable}) {
            EXPECT_TRUE(Near(seen->position, c.position));
            // q and -q are the same rotation, so the absolute dot product is compared with 1
            // instead of the components with each other.
            EXPECT_NEAR(std::abs(glm::dot(seen->rotation, c.rotation)), 1.0f, 1e-4f);
            EXPECT_EQ(seen->parent, copy.Parent());
        }
    }
}

TEST(Transforms, EulerConventionAndDirections) {
    struct Case {
        glm::vec3 euler;
        glm::vec3 forward;
    };
    // Degrees, Y up, +Z forward; yaw 90 turns forward to +X; pitch 90 turns it down.
    const Case cases[] = {{{0, 0, 0}, {0, 0, 1}},
                          {{0, 90, 0}, {1, 0, 0}},
                          {{90, 0, 0}, {0, -1, 0}},
                          {{0, 180, 0}, {0, 0, -1}},
                          {{0, 0, 90}, {0, 0, 1}}};
    Harness h;
    auto& o = h.Make();
    for (auto& c : cases) {
        o.GetTransform().SetEulerAngles(c.euler);
        EXPECT_TRUE(Near(o.GetTransform().Forward(), c.forward))
            << c.euler.x << "," << c.euler.y << "," << c.euler.z;
    }
    o.GetTransform().SetEulerAngles({30, 45, 60});
    // Three different non-zero angles only come back unchanged if setting and reading apply the
    // axes in the same order.
    EXPECT_TRUE(Near(o.GetTransform().EulerAngles(), {30, 45, 60}, 1e-3f));
    o.GetTransform().SetEulerAngles({-30, 0, 0});
    EXPECT_TRUE(Near(o.GetTransform().EulerAngles(), {330, 0, 0}, 1e-3f)) << "wrapped into 0..360";
    o.GetTransform().SetEulerAngles({0, 90, 0});
    EXPECT_TRUE(Near(o.GetTransform().Right(), {0, 0, -1}));
    EXPECT_TRUE(Near(o.GetTransform().Up(), {0, 1, 0}));
}

TEST(Transforms, LookAtAndPointConversions) {
    Harness h;
    auto& p = h.Make("p");
    auto& c = h.Make("c");
    c.SetParent(&p);
    p.GetTransform().SetPosition({0, 0, 5});
    p.GetTransform().SetEulerAngles({0, 90, 0});
    p.GetTransform().SetLocalScale({2, 2, 2});
    c.GetTransform().SetLocalPosition({0, 0, 1});
    // The local offset of 1 along z is scaled to 2, turned by the yaw onto +X and then moved by
    // the parent's z of 5, giving {2, 0, 5}. The conversions below go the same way and back.
    EXPECT_TRUE(Near(c.GetTransform().Position(), {2, 0, 5}));
    EXPECT_TRUE(Near(p.GetTransform().TransformPoint({0, 0, 1}), {2, 0, 5}));
    EXPECT_TRUE(Near(p.GetTransform().InverseTransformPoint({2, 0, 5}), {0, 0, 1}));
    // The fourth component is 1 so that the matrix applies its translation; with 0 it would treat
    // the vector as a direction.
    glm::vec4 viaMatrix = p.GetTransform().WorldToLocalMatrix() * glm::vec4(2, 0, 5, 1);
    EXPECT_TRUE(Near(glm::vec3(viaMatrix), {0, 0, 1}));
    auto& eye = h.Make("eye");
    eye.GetTransform().SetPosition({0, 10, 0});
    eye.GetTransform().LookAt({0, 10, 10});
    EXPECT_TRUE(Near(eye.GetTransform().Forward(), {0, 0, 1}));
    eye.GetTransform().LookAt({10, 0, 0});
    EXPECT_TRUE(Near(eye.GetTransform().Forward(), glm::normalize(glm::vec3(10, -10, 0))));
    eye.GetTransform().LookAt(
        {0, 0, 0});  // straight down along the world up: still a valid rotation
    EXPECT_TRUE(Near(eye.GetTransform().Forward(), {0, -1, 0}));
}

namespace {
// This file's classes, registered before main runs (main registers the libraries').
[[maybe_unused]] const bool kLocalTypesRegistered = (platform::RegisterFields<Derived>(), true);
}  // namespace
