// The camera anchor carries the scene's main camera from a template instantiated later: position
// every late frame, rotation once when the anchor wakes (if asked to).

#include "platform/render/camera_anchor.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/object/scene_object.h"
#include "platform/object/transform.h"
#include "platform/render/camera.h"
#include "platform/testing/harness.h"

namespace {

using namespace platform;

struct CameraAnchorTest : ::testing::Test {
    platform::testing::Harness h;

    Camera& MainCamera() {
        SceneObject& o = h.Make("Main Camera");
        o.SetTag("MainCamera");
        o.GetTransform().SetPosition({0, 4, -7});
        o.GetTransform().SetEulerAngles({20, 0, 0});
        return *o.AddComponent<Camera>();
    }
    // A "player" template whose anchor sits 2 m up and 1 m back, looking 6 degrees down.
    std::unique_ptr<SceneObject> Player(bool alignRotation) {
        auto t = SceneObject::CreateTemplate("Player");
        auto eye = SceneObject::CreateTemplate("Eye");
        eye->GetTransform().SetLocalPosition({0, 2, -1});
        eye->GetTransform().SetLocalEulerAngles({6, 0, 0});
        eye->AddComponent<CameraAnchor>()->alignRotation = alignRotation;
        t->AddTemplateChild(std::move(eye));
        return t;
    }
};

TEST_F(CameraAnchorTest, TheCameraFollowsTheAnchorAndTakesItsLookOnceWhenItWakes) {
    Camera& cam = MainCamera();
    auto tmpl = Player(true);
    SceneObject& player =
        SceneObject::Instantiate(*tmpl, nullptr, {3, 0, 10}, glm::quat(1, 0, 0, 0));
    // Inside the instantiation: the level's author decides where a fresh level looks.
    EXPECT_NEAR(glm::distance(cam.GetTransform().Position(), glm::vec3(3, 2, 9)), 0.0f, 1e-5f);
    EXPECT_NEAR(cam.GetTransform().EulerAngles().x, 6.0f, 1e-3f);

    // Someone else turns the camera; the anchor keeps only its position.
    cam.GetTransform().SetEulerAngles({0, 30, 0});
    player.GetTransform().SetPosition({3, 0, 14});
    h.Step();
    EXPECT_NEAR(glm::distance(cam.GetTransform().Position(), glm::vec3(3, 2, 13)), 0.0f, 1e-5f);
    EXPECT_NEAR(cam.GetTransform().EulerAngles().y, 30.0f, 1e-3f);

    // Once the level is gone the camera stays where it was left.
    Object::Destroy(&player);
    h.Step(2);
    EXPECT_NEAR(glm::distance(cam.GetTransform().Position(), glm::vec3(3, 2, 13)), 0.0f, 1e-5f);
}

TEST_F(CameraAnchorTest, WithoutAlignmentOrWithoutAMainCameraNothingElseChanges) {
    auto tmpl = Player(false);
    // No main camera yet: the anchor does nothing, and finds the camera once there is one.
    SceneObject::Instantiate(*tmpl, nullptr, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    h.Step();
    Camera& cam = MainCamera();
    EXPECT_NEAR(cam.GetTransform().EulerAngles().x, 20.0f, 1e-3f);
    h.Step();
    EXPECT_NEAR(glm::distance(cam.GetTransform().Position(), glm::vec3(0, 2, -1)), 0.0f, 1e-5f);
    EXPECT_NEAR(cam.GetTransform().EulerAngles().x, 20.0f, 1e-3f);
    // A switched-off main camera is let go; the next one is carried.
    cam.SetEnabled(false);
    Camera& other = MainCamera();
    h.Step();
    EXPECT_NEAR(glm::distance(other.GetTransform().Position(), glm::vec3(0, 2, -1)), 0.0f, 1e-5f);
}

}  // namespace
