/*
 * Checks the rectangle overlap and coordinate helpers, the virtual screen size and the material
 * settings of each blend mode against numbers worked out by hand. The geometry tests build their
 * rectangles through Box, so positions and sizes read directly as corners and extents.
 */
#include <gtest/gtest.h>

#include "core/misc_utils.h"
#include "core/ui_rect_extension.h"
#include "platform/render/material.h"
#include "platform/testing/harness.h"
#include "platform/ui/canvas.h"

using namespace platform;
using Nimbrel::Common::Extensions::UiRectExtension;
using Nimbrel::Common::Misc::Utils;

namespace {
RectTransform& Box(platform::testing::Harness& h, const char* name, glm::vec2 pos, glm::vec2 size) {
    auto& rt = UseRect(h.Make(name));
    rt.SetSizeDelta(size);
    rt.SetPivot({0, 0});
    // Set last, so the pivot, here the lower-left corner, ends up at pos. A 10 by 10 box at (5, 5)
    // therefore spans 5 to 15 on both axes.
    rt.SetPosition({pos.x, pos.y, 0});
    return rt;
}
}  // namespace

TEST(UiRectExtensionTest, OverlapIsStrict) {
    platform::testing::Harness h;
    auto& a = Box(h, "A", {0, 0}, {10, 10});
    auto& touching = Box(h, "B", {10, 0}, {10, 10});
    auto& inside = Box(h, "C", {5, 5}, {10, 10});
    EXPECT_FALSE(UiRectExtension::CheckOverlap(a, touching));
    EXPECT_TRUE(UiRectExtension::CheckOverlap(a, inside));
    // The centre of C, (10, 10), is a corner of A, and the centre of A, (5, 5), is a corner of C,
    // so a centre on the border still counts here.
    EXPECT_TRUE(UiRectExtension::CheckCenterOverlap(inside, a));
    EXPECT_FALSE(UiRectExtension::CheckCenterOverlap(touching, a));
    a.SetLocalScale({2, 2, 1});
    // The given scale multiplies the object's own: 10 * 2 * 0.5 = 10 wide and 10 * 2 * 1 = 20
    // high.
    UiRectF w = UiRectExtension::GetWorldRect(a, {0.5f, 1.0f});
    EXPECT_EQ(w, (UiRectF{0, 0, 10, 20}));
}

TEST(UiRectExtensionTest, SwitchToUiRectLandsOnTheSameScreenPoint) {
    platform::testing::Harness h;
    auto& from = Box(h, "From", {300, 400}, {50, 50});
    auto& to = Box(h, "To", {100, 100}, {500, 500});
    glm::vec2 anchored = Utils::UI::SwitchToUiRect(from, to);
    // Placing `to` at that anchored position puts its pivot on `from`'s pivot.
    to.SetAnchoredPosition(anchored);
    EXPECT_NEAR(to.Position().x, 300.0f, 1e-3f);
    EXPECT_NEAR(to.Position().y, 400.0f, 1e-3f);
}

TEST(MiscUtilsScreenTest, VirtualResolutionOfTheScreen) {
    platform::testing::Harness h;
    UiScreen::Set({1080, 1920});
    // The width 1080 maps to 750, and 1920 * 750 / 1080 = 1333.3 is expected as 1333.
    EXPECT_EQ(Utils::UI::UIScreenSize(), glm::vec2(750, 1333));
    EXPECT_EQ(Utils::UI::InputToVirtualCoords(1080, 0), glm::vec2(750, 0));
}

TEST(MiscUtilsScreenTest, RenderModeTable) {
    auto m = Material::Create(Shader::Find("Lit"), "M");
    struct Case {
        Utils::BlendMode mode;
        int src, dst, zwrite;
        bool test, blend, pre;
        int queue;
    };
    // One material goes through all rows, so each mode must also undo the one before. Opaque comes
    // again at the end to check that Transparent's keyword, depth write and queue are reset.
    for (Case c : {Case{Utils::BlendMode::Opaque, 1, 0, 1, false, false, false, -1},
                   Case{Utils::BlendMode::Cutout, 1, 0, 1, true, false, false, 2450},
                   Case{Utils::BlendMode::Fade, 5, 10, 0, false, true, false, 3000},
                   Case{Utils::BlendMode::Transparent, 1, 10, 0, false, false, true, 3000},
                   Case{Utils::BlendMode::Opaque, 1, 0, 1, false, false, false, -1}}) {
        Utils::ChangeRenderMode(*m, c.mode);
        EXPECT_EQ(m->GetInt("_SrcBlend"), c.src);
        EXPECT_EQ(m->GetInt("_DstBlend"), c.dst);
        EXPECT_EQ(m->GetInt("_ZWrite"), c.zwrite);
        EXPECT_EQ(m->IsKeywordEnabled("_ALPHATEST_ON"), c.test);
        EXPECT_EQ(m->IsKeywordEnabled("_ALPHABLEND_ON"), c.blend);
        EXPECT_EQ(m->IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"), c.pre);
        EXPECT_EQ(m->RawRenderQueue(), c.queue);
    }
}
