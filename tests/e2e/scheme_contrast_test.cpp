// Every shipped colour scheme keeps what a player must see apart from what is behind it: the press
// spheres of every enemy from the platforms (top and edge) they stand on, and the GUI's panels
// (look.md's #1E2A38) from the scheme's sky at the horizon, where the top panel sits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/color_schemes.h"
#include "game/components.h"
#include "game/physics_settings.h"
#include "platform/content/resources.h"
#include "platform/object/scene_object.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/testing/harness.h"

namespace {

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double Luminance(glm::vec4 c) {
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

// Lightness (0..100) and hue angle (degrees) in CIE L*a*b* under D65.
struct Lch {
    double L, hue;
};
Lch ToLch(glm::vec4 c) {
    const double r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    const double a = 500 * (f(x) - f(y)), bb = 200 * (f(y) - f(z));
    return {116 * f(y) - 16, std::fmod(std::atan2(bb, a) * 180.0 / M_PI + 360.0, 360.0)};
}

// Apart: a lightness step of 20 or a hue turn of 60 degrees (orange on orange has neither).
bool Apart(glm::vec4 p, glm::vec4 q) {
    const Lch a = ToLch(p), b = ToLch(q);
    const double turn = std::min(std::fabs(a.hue - b.hue), 360.0 - std::fabs(a.hue - b.hue));
    return std::fabs(a.L - b.L) >= 20.0 || turn >= 60.0;
}

double ContrastRatio(glm::vec4 p, glm::vec4 q) {
    const double a = Luminance(p), b = Luminance(q);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST(SchemeContrast, SpheresStandApartFromPlatformsAndPanelsFromTheSky) {
    // The rule itself: the pairs that prompted it fail, clear ones pass.
    EXPECT_FALSE(Apart({1.0f, 0.42f, 0.24f, 1}, {0.98f, 0.7f, 0.52f, 1})) << "orange on peach";
    EXPECT_TRUE(Apart({1.0f, 0.42f, 0.24f, 1}, {0.45f, 0.74f, 0.53f, 1})) << "orange on green";
    EXPECT_LT(ContrastRatio({0.118f, 0.165f, 0.22f, 1}, {0.212f, 0.314f, 0.478f, 1}), 3.0)
        << "a dark panel on a dark sky";

    platform::testing::Harness h;
    Vantor::Quillet::Scripts::PhysicsProjectSettings::ApplyShipped();  // the templates' layers
    std::vector<std::pair<std::string, glm::vec4>> spheres;
    for (const char* enemy :
         {"Enemies/Human", "Enemies/Among", "Enemies/Dinosaur", "Enemies/Robot"}) {
        auto* t = platform::Resources::Load<platform::SceneObject>(enemy);
        ASSERT_NE(t, nullptr) << enemy << ": "
                              << ::testing::PrintToString(h.log().Texts(platform::LogType::Error));
        for (auto* s :
             t->GetComponentsInChildren<Vantor::Quillet::Scripts::Components::CSphere>(true)) {
            auto* r = s->Owner().GetComponent<platform::Renderer>();
            ASSERT_NE(r, nullptr) << enemy;
            ASSERT_FALSE(r->SharedMaterials().empty()) << enemy;
            spheres.emplace_back(enemy, r->SharedMaterials()[0]->GetColor("_Color"));
        }
    }
    ASSERT_FALSE(spheres.empty());

    auto* all = platform::Resources::Load<Vantor::Quillet::Configs::ColorSchemesConfig>(
        "Configs/ColorSchemesConfig");
    ASSERT_NE(all, nullptr);
    ASSERT_FALSE(all->ColorSchemes().empty());
    const glm::vec4 panel(0x1E / 255.0f, 0x2A / 255.0f, 0x38 / 255.0f, 1);
    for (const auto& ref : all->ColorSchemes()) {
        ASSERT_TRUE(ref.IsAlive());
        const auto& scheme = *ref;
        SCOPED_TRACE(scheme.Name());
        int grounds = 0;
        for (const auto& row : scheme.RendererColorSchemes()) {
            if (row.ID() != "platform" && row.ID() != "platformEdge") continue;
            ASSERT_FALSE(row.Materials().empty()) << row.ID();
            const glm::vec4 ground = row.Materials()[0]->GetColor("_Color");
            ++grounds;
            for (const auto& [enemy, sphere] : spheres)
                EXPECT_TRUE(Apart(sphere, ground)) << enemy << "'s sphere on " << row.ID();
        }
        EXPECT_EQ(grounds, 2);
        ASSERT_FALSE(scheme.UseDefaultEnvironmentLight());
        const auto& sky = scheme.EnvironmentLightSettings().SkyBoxMaterial;
        ASSERT_NE(sky, nullptr);
        EXPECT_GE(ContrastRatio(panel, sky->GetColor("_HorizonColor")), 3.0);
    }
}

}  // namespace
