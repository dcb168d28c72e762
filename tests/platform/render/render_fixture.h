/*
 * Gives pixel tests a small scene kit and a copy of the back buffer to look into. A test builds
 * cameras and meshes, calls Frame, then reads At or Centre. Both look at the copy made by the
 * latest Grab, not at the live screen, so a change to the scene shows up only after another Frame.
 */
#pragma once
// Shared set-up of the pixel tests: one headless device for the process, a harness and a render
// system per test, and helpers to read the back buffer. A machine without EGL fails every pixel
// test loudly in SetUp; nothing is skipped.

#include <gtest/gtest.h>

#include <memory>

#include "platform/object/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/capture.h"
#include "platform/render/graphics_device.h"
#include "platform/render/lighting.h"
#include "platform/render/material.h"
#include "platform/render/quality.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/testing/harness.h"

namespace render_test {

using namespace platform;

// Ints rather than bytes, so that differences between channels can go below zero.
struct Px {
    int r, g, b, a;
};

// The tolerance applies to each channel by itself and is inclusive.
inline bool Near(Px p, Px q, int tol = 3) {
    return std::abs(p.r - q.r) <= tol && std::abs(p.g - q.g) <= tol && std::abs(p.b - q.b) <= tol &&
           std::abs(p.a - q.a) <= tol;
}

inline std::ostream& operator<<(std::ostream& os, Px p) {
    return os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

class RenderTest : public ::testing::Test {
protected:
    static constexpr int kW = 64, kH = 64;
    platform::testing::Harness h;
    std::unique_ptr<RenderSystem> rs;
    std::vector<std::uint8_t> frame;
    int fw = 0, fh = 0;

    // Settings, shader globals and the active target are static and outlive a test, so they are
    // reset before the render system is built.
    void SetUp() override {
        GraphicsDevice::InitHeadless(kW, kH);
        RenderSettings::Reset();
        QualitySettings::Reset();
        Shader::ClearGlobals();
        RenderTexture::SetActive(nullptr);
        rs = std::make_unique<RenderSystem>(h.engine());
    }
    // The render system was built on h's engine, so it goes first.
    void TearDown() override { rs.reset(); }

    // With no rotation the camera looks along +Z, so the default place faces the origin.
    Camera& MakeCamera(glm::vec3 pos = {0, 0, -5}, glm::vec4 bg = {0, 0, 0, 1},
                       const std::string& name = "Camera") {
        auto& o = h.Make(name);
        o.GetTransform().SetPosition(pos);
        auto* c = o.AddComponent<Camera>();
        c->SetClearFlags(CameraClearFlags::SolidColor);
        c->SetBackgroundColor(bg);
        return *c;
    }
    static std::shared_ptr<Material> Colour(glm::vec4 c, const std::string& shader = "Unlit") {
        auto m = Material::Create(Shader::Find(shader));
        m->SetColor("_Color", c);
        return m;
    }
    MeshRenderer& MakeMesh(PrimitiveType type, std::shared_ptr<Material> m,
                           glm::vec3 pos = {0, 0, 0}, const std::string& name = "Mesh") {
        auto& o = h.Make(name);
        o.GetTransform().SetPosition(pos);
        o.AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreatePrimitive(type));
        auto* r = o.AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::move(m));
        return *r;
    }
    // Steps one frame and keeps its back buffer.
    void Frame() {
        h.Step();
        Grab();
    }
    // Size and pixels are taken together, because At uses the width to find a row.
    void Grab() {
        auto& d = GraphicsDevice::Require();
        fw = d.Width();
        fh = d.Height();
        frame = d.ReadBackBuffer();
    }
    // Four bytes per pixel, row by row from the bottom: with a width of 64, At(1, 1) starts at
    // byte (64 + 1) * 4 = 260. There is no range check, and a Grab must have come before.
    Px At(int x, int y) const {
        const auto* p = &frame[(static_cast<std::size_t>(y) * fw + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    Px Centre() const { return At(fw / 2, fh / 2); }
};

}  // namespace render_test
