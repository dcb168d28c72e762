/*
 * Moves a capsule-shaped character against boxes and checks where it stops, how it slides and when
 * it counts as grounded. Each Move acts at once, so no frames are stepped, and expected positions
 * follow from box faces and capsule size.
 */
#include "platform/physics/character_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/content/document.h"
#include "platform/object/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;

namespace {

struct CharacterTest : ::testing::Test {
    Harness h;
    BoxCollider& Box(const std::string& name, glm::vec3 position, glm::vec3 size) {
        auto& o = h.Make(name);
        o.GetTransform().SetPosition(position);
        auto* b = o.AddComponent<BoxCollider>();
        b->SetSize(size);
        return *b;
    }
    // The default capsule: 2 high, radius 0.5, centred on the object.
    CharacterController& Character(glm::vec3 position) {
        auto& o = h.Make("character");
        o.GetTransform().SetPosition(position);
        return *o.AddComponent<CharacterController>();
    }
    // With the default capsule this is also the capsule's centre, so standing on a floor at y = 0
    // reads as y = 1.
    static glm::vec3 At(const CharacterController& c) {
        return c.Owner().GetTransform().Position();
    }
};

TEST_F(CharacterTest, StopsOnTheFloorAndIsGroundedThere) {
    Box("floor", {0, -0.5f, 0}, {20, 1, 20});  // top face at y = 0
    auto& c = Character({0, 2, 0});
    // Unhindered, the move would end at y = -1; the floor stops it half a capsule height above the
    // surface.
    c.Move({0, -3, 0});
    EXPECT_NEAR(At(c).y, 1.0f, 0.03f) << "the capsule's bottom rests on the floor";
    EXPECT_TRUE(c.IsGrounded());
    // Grounding reflects the latest Move alone, so a purely level move clears it and a downward
    // one is needed to regain it.
    c.Move({1, 0, 0});
    EXPECT_NEAR(At(c).x, 1.0f, 1e-4f) << "along the floor nothing is in the way";
    EXPECT_FALSE(c.IsGrounded()) << "a move that meets nothing ends in the air";
    c.Move({0, -1, 0});
    EXPECT_NEAR(At(c).y, 1.0f, 0.03f) << "starting in contact, it still cannot sink";
    EXPECT_TRUE(c.IsGrounded());
}

TEST_F(CharacterTest, SlidesAlongAWallAndPassesTriggersAndIgnoredLayers) {
    Box("wall", {2, 1, 0}, {1, 4, 40});  // face at x = 1.5
    auto& c = Character({0, 1, 0});
    // The wall's face at 1.5 less the radius of 0.5 leaves x = 1; the z part is kept in full.
    c.Move({3, 0, 3});
    EXPECT_NEAR(At(c).x, 1.0f, 0.03f) << "stopped a radius from the wall";
    EXPECT_NEAR(At(c).z, 3.0f, 0.03f) << "and slid along it with the rest of the move";
    EXPECT_FALSE(c.IsGrounded()) << "a wall is no ground";

    Box("zone", {0, 1, 6}, {4, 4, 1}).SetIsTrigger(true);
    auto& ghost = Box("ghost", {0, 1, 9}, {4, 4, 1});
    ghost.Owner().SetLayer(8);
    // This setting is shared by all physics, so it is undone right after the move, before a check
    // can fail.
    Physics::IgnoreLayerCollision(8, 0);
    c.Move({0, 0, 8});
    Physics::IgnoreLayerCollision(8, 0, false);
    // From z = 3 the full 8 units are covered, straight through both boxes.
    EXPECT_NEAR(At(c).z, 11.0f, 1e-4f);
}

TEST_F(CharacterTest, HeightRadiusAndCentreAreAuthored) {
    auto doc = Content::Build(Content::Parse(R"({"root": {"name": "Hero", "components": [
        {"type": "Platform.CharacterController",
         "fields": {"height": 1.8, "radius": 0.3, "center": [0, 0.9, 0]}}]}})",
                                             "Characters/Hero"),
                              "Characters/Hero", nullptr);
    SceneObject& hero = SceneObject::Instantiate(*doc.roots.at(0));
    auto* c = hero.GetComponent<CharacterController>();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->Height(), 1.8f);
    EXPECT_FLOAT_EQ(c->Radius(), 0.3f);
    EXPECT_EQ(c->Center(), glm::vec3(0, 0.9f, 0));
    // Centre 0.9 with half of 1.8 puts the capsule's bottom at the object's origin.
    Bounds b = c->GetBounds();
    EXPECT_NEAR(b.center.y, 0.9f, 1e-5f);
    EXPECT_NEAR(b.extents.y, 0.9f, 1e-5f);
    EXPECT_NEAR(b.extents.x, 0.3f, 1e-5f);
}

}  // namespace
