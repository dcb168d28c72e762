#pragma once
// Cameras render in the Render phase by depth (lower first; equal depths in creation order),
// each right after OnPreRender of the behaviours on its object. A camera draws into its target
// texture, or into the back buffer when it has none.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>

#include "platform/object/component.h"
#include "platform/render/render_registry.h"
#include "platform/types/ray.h"

namespace platform {

class RenderTexture;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Behaviour {
    PLATFORM_TYPE(Camera, Behaviour, "Platform.Camera")
public:
    Camera();
    ~Camera() override;

    // The first enabled camera on an active object tagged "MainCamera"; null when none.
    static Camera* Main();
    // Live cameras sorted for drawing.
    static std::vector<Camera*> AllCameras();
    // The same into `out` (cleared first), for callers that keep the vector from frame to frame.
    static void AllCameras(std::vector<Camera*>& out);

    float Depth() const { return depth_; }
    void SetDepth(float d) { depth_ = d; }
    // Vertical field of view in degrees.
    float FieldOfView() const { return fov_; }
    void SetFieldOfView(float f) { fov_ = f; }
    // Width / height; follows the target's size until set.
    float Aspect() const;
    void SetAspect(float a) { aspect_ = a; }
    void ResetAspect() { aspect_ = 0; }
    float NearClipPlane() const { return near_; }
    void SetNearClipPlane(float n) { near_ = n; }
    float FarClipPlane() const { return far_; }
    void SetFarClipPlane(float f) { far_ = f; }
    bool Orthographic() const { return ortho_; }
    void SetOrthographic(bool o) { ortho_ = o; }
    float OrthographicSize() const { return ortho_size_; }
    void SetOrthographicSize(float s) { ortho_size_ = s; }

    CameraClearFlags ClearFlags() const { return clear_; }
    void SetClearFlags(CameraClearFlags c) { clear_ = c; }
    glm::vec4 BackgroundColor() const { return background_; }
    void SetBackgroundColor(glm::vec4 c) { background_ = c; }
    std::uint32_t CullingMask() const { return mask_; }
    void SetCullingMask(std::uint32_t m) { mask_ = m; }
    bool UseOcclusionCulling() const { return occlusion_; }
    void SetUseOcclusionCulling(bool b) { occlusion_ = b; }
    bool AllowHDR() const { return hdr_; }
    void SetAllowHDR(bool b) { hdr_ = b; }

    const std::shared_ptr<RenderTexture>& TargetTexture() const;
    void SetTargetTexture(std::shared_ptr<RenderTexture> rt) { target_ = std::move(rt); }

    // Size in pixels of what the camera draws into.
    int PixelWidth() const;
    int PixelHeight() const;

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    // Screen points are in pixels with (0, 0) at the bottom left; z is the distance in front of
    // the camera for WorldToScreenPoint and ignored by ScreenPointToRay.
    Ray ScreenPointToRay(glm::vec3 screen) const;
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;

    std::uint64_t CreationOrder() const { return order_; }

protected:
    void OnAttached() override;
    void OnComponentDestroying() override;

private:
    RenderRegistry::Link link_;
    float depth_ = 0;
    float fov_ = 60;
    float aspect_ = 0;
    float near_ = 0.3f;
    float far_ = 1000;
    bool ortho_ = false;
    float ortho_size_ = 5;
    CameraClearFlags clear_ = CameraClearFlags::Skybox;
    glm::vec4 background_{0.19f, 0.30f, 0.47f, 0.0f};
    std::uint32_t mask_ = 0xFFFFFFFFu;
    bool occlusion_ = true;
    bool hdr_ = false;
    mutable std::shared_ptr<RenderTexture> target_;
    std::uint64_t order_;
};

}  // namespace platform
