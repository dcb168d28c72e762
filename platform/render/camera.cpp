#include "platform/render/camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/loop/engine.h"
#include "platform/object/scene_object.h"
#include "platform/render/graphics_device.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"

namespace platform {

namespace {
// Numbers rise and are not reused, which gives cameras of equal depth a fixed order.
std::uint64_t NextOrder() {
    static std::uint64_t n = 0;
    return ++n;
}
}  // namespace

Camera::Camera() : order_(NextOrder()) {}
Camera::~Camera() { RenderRegistry::Leave(*this, link_); }

void Camera::OnAttached() {
    Behaviour::OnAttached();
    RenderRegistry::Join(*this, link_);
}

void Camera::OnComponentDestroying() {
    Behaviour::OnComponentDestroying();
    RenderRegistry::Leave(*this, link_);
}

std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> out;
    AllCameras(out);
    return out;
}

void Camera::AllCameras(std::vector<Camera*>& out) {
    out.clear();
    if (auto* r = RenderRegistry::Current())
        for (auto* c : r->Cameras())
            if (c->IsActiveAndEnabled()) out.push_back(c);
    // Cameras created first to third with depths 1, 0, 0 come out as second, third, first.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) {
        if (a->depth_ != b->depth_) return a->depth_ < b->depth_;
        return a->order_ < b->order_;
    });
}

Camera* Camera::Main() {
    Camera* best = nullptr;
    if (auto* r = RenderRegistry::Current())
        for (auto* c : r->Cameras())
            if (c->IsActiveAndEnabled() && c->Owner().CompareTag("MainCamera")) {
                // The first in creation order wins, so the answer is stable from frame to frame.
                if (!best || c->order_ < best->order_) best = c;
            }
    return best;
}

const std::shared_ptr<RenderTexture>& Camera::TargetTexture() const {
    // Drops a destroyed texture on first sight, so the camera falls back to the screen size.
    // target_ is mutable to allow this in a const getter.
    if (target_ && target_->IsDestroyed()) target_.reset();
    return target_;
}

// Without a graphics device (headless runs that draw nothing) the camera still sees the screen
// the UI is laid out on, so screen points of the world and of the UI agree.
int Camera::PixelWidth() const {
    if (auto& t = TargetTexture()) return t->Width();
    auto* d = GraphicsDevice::Get();
    return d ? d->Width() : UiScreen::Width();
}
int Camera::PixelHeight() const {
    if (auto& t = TargetTexture()) return t->Height();
    auto* d = GraphicsDevice::Get();
    return d ? d->Height() : UiScreen::Height();
}

float Camera::Aspect() const {
    // Zero, the default and what ResetAspect stores, means not set, so the ratio is then derived
    // from the pixel size.
    if (aspect_ > 0) return aspect_;
    return static_cast<float>(PixelWidth()) / static_cast<float>(std::max(PixelHeight(), 1));
}

glm::mat4 Camera::ViewMatrix() const {
    // Rotation and position only: a scaled camera object does not scale the picture.
    const Transform& t = GetTransform();
    glm::mat4 world = glm::translate(glm::mat4(1), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix() const {
    float aspect = Aspect();
    if (ortho_) {
        // ortho_size_ is half the visible height: size 5 with aspect 2 shows an area 20 wide and
        // 10 high.
        float h = ortho_size_, w = ortho_size_ * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, near_, far_);
    }
    // Both projections are left-handed with depth from -1 to 1. ScreenPointToRay relies on that
    // range for its near and far points.
    return glm::perspectiveLH_NO(glm::radians(fov_), aspect, near_, far_);
}

namespace {
// Screen points are the screen's pixels also for a camera that draws into a texture: such a
// target stands for the screen (the image-effects camera scales a lower-resolution one onto it),
// so a touch and the point of a world position agree whatever resolution the world is drawn at.
glm::vec2 ScreenPixels() {
    auto* d = GraphicsDevice::Get();
    return d ? glm::vec2(d->Width(), d->Height())
             : glm::vec2(UiScreen::Width(), UiScreen::Height());
}
}  // namespace

Ray Camera::ScreenPointToRay(glm::vec3 screen) const {
    glm::mat4 inv = glm::inverse(ProjectionMatrix() * ViewMatrix());
    const glm::vec2 size = ScreenPixels();
    float nx = screen.x / size.x * 2 - 1;
    float ny = screen.y / size.y * 2 - 1;
    glm::vec4 n = inv * glm::vec4(nx, ny, -1, 1);
    glm::vec4 f = inv * glm::vec4(nx, ny, 1, 1);
    glm::vec3 a = glm::vec3(n) / n.w, b = glm::vec3(f) / f.w;
    return {a, glm::normalize(b - a)};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    glm::vec4 view = ViewMatrix() * glm::vec4(world, 1);
    glm::vec4 clip = ProjectionMatrix() * view;
    if (clip.w == 0) return {0, 0, view.z};
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    const glm::vec2 size = ScreenPixels();
    return {(ndc.x + 1) * 0.5f * size.x, (ndc.y + 1) * 0.5f * size.y, view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    Ray r = ScreenPointToRay(screen);
    // The ray already starts near_ in front of the camera: for z = 10 and near 0.3 it runs 9.7
    // further.
    if (ortho_) return r.origin + r.direction * (screen.z - near_);
    // z is the depth along the view axis, not along the ray.
    glm::vec3 fwd = GetTransform().Forward();
    // Dividing by the cosine stretches depth to ray length: at 60 degrees off the axis the cosine
    // is 0.5, so depth 10 lies 20 along the ray, measured from the camera's position.
    float cosA = glm::dot(fwd, r.direction);
    return GetTransform().Position() + r.direction * (cosA != 0 ? screen.z / cosA : 0.0f);
}

}  // namespace platform
