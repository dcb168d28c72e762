/*
 * Draws small scenes and compares pixels of the finished picture with colours worked out by hand.
 * Most tests place a camera and meshes, set materials or RenderSettings, call Frame() and then
 * sample with Centre() or At(x, y); where a test draws by itself after h.Step(), it calls Grab()
 * before sampling. Render settings, capture folders and the quality level are reached through
 * static calls, so a test sets what it depends on before drawing. The shadow tests extend the same
 * fixture with a fixed scene and change just the light between pictures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/render/ui_painter.h"
#include "render_fixture.h"

namespace render_test {

TEST_F(RenderTest, RedBoxInTheMiddleOverTheBackground) {
    MakeCamera();
    MakeMesh(PrimitiveType::Cube, Colour({1, 0, 0, 1}));
    Frame();
    EXPECT_TRUE(Near(Centre(), {255, 0, 0, 255})) << Centre();
    // One pixel in from two opposite corners lies off the box, so the background must still show
    // there.
    EXPECT_TRUE(Near(At(1, 1), {0, 0, 0, 255})) << At(1, 1);
    EXPECT_TRUE(Near(At(fw - 2, fh - 2), {0, 0, 0, 255}));
    EXPECT_EQ(rs->LastFrame().cameras, 1);
}

TEST_F(RenderTest, TheSkyFillsOnlyWhatOpaqueGeometryLeavesAndTransparentsBlendOverIt) {
    auto& cam = MakeCamera();
    cam.SetClearFlags(CameraClearFlags::Skybox);
    auto sky = Material::Create(Shader::Find("Skybox"));
    // With the three bands in one blue, the sky's colour does not depend on the direction a pixel
    // looks in.
    for (const char* band : {"_TopColor", "_HorizonColor", "_BottomColor"})
        sky->SetColor(band, {0, 0, 1, 1});
    RenderSettings::SetSkybox(sky);
    MakeMesh(PrimitiveType::Cube, Colour({1, 0, 0, 1}));
    // Half-transparent green in front of the sky only, off the box.
    auto glass = Colour({0, 1, 0, 0.5f});
    // The late queue puts the glass after the box and the sky. Drawn earlier it would have no sky
    // beneath it to blend with.
    glass->SetRenderQueue(3000);
    glass->SetFloat("_SrcBlend", 5);
    glass->SetFloat("_DstBlend", 10);
    glass->SetFloat("_ZWrite", 0);
    glass->EnableKeyword("_ALPHABLEND_ON");
    MakeMesh(PrimitiveType::Quad, glass, {1.6f, 1.6f, 0});
    Frame();
    EXPECT_TRUE(Near(Centre(), {255, 0, 0, 255})) << Centre();
    EXPECT_TRUE(Near(At(1, 1), {0, 0, 255, 255})) << At(1, 1);
    // Half green over full blue gives 0.5 x 255, about 128, in both channels; red stays 0 because
    // the quad sits clear of the box.
    EXPECT_TRUE(Near(At(fw * 3 / 4 + 4, fh * 3 / 4 + 4), {0, 128, 128, 255}, 2))
        << At(fw * 3 / 4 + 4, fh * 3 / 4 + 4);
    // The box, the sky and the glass are one draw call apiece.
    EXPECT_EQ(rs->LastFrame().drawCalls, 3);
}

TEST_F(RenderTest, LitBoxFacesTheLightBrighterThanAway) {
    MakeCamera({0, 0, -5});
    // A flat ambient of 0.1 gives the unlit side a known value, 0.1 x 255 = 25.5, instead of one
    // that follows a sky.
    RenderSettings::SetAmbientMode(AmbientMode::Flat);
    RenderSettings::SetAmbientLight({0.1f, 0.1f, 0.1f, 1});
    auto& sun = h.Make("Sun");
    auto* light = sun.AddComponent<Light>();
    light->SetColor({1, 1, 1, 1});
    // Light travelling along +Z hits the faces that look at the camera.
    sun.GetTransform().SetRotation(glm::quat(1, 0, 0, 0));
    MakeMesh(PrimitiveType::Cube, Colour({1, 0, 0, 1}, "Lit"));
    Frame();
    // Full sunlight already brings red to 1.0, and the ambient on top cannot push the stored value
    // past 255.
    EXPECT_NEAR(Centre().r, 255, 3) << Centre();
    EXPECT_EQ(Centre().g, 0);
    // Half a turn sends the light along -Z, so it now strikes the far side of the box and the
    // visible face keeps its ambient share alone.
    sun.GetTransform().SetEulerAngles({0, 180, 0});
    Frame();
    EXPECT_NEAR(Centre().r, 255 * 0.1, 2) << "only ambient reaches the face away from the light";
}

TEST_F(RenderTest, BackFacesAreCulled) {
    MakeCamera();
    auto& quad = MakeMesh(PrimitiveType::Quad, Colour({0, 1, 0, 1}));
    Frame();
    EXPECT_TRUE(Near(Centre(), {0, 255, 0, 255})) << "a quad faces -Z, towards the camera";
    // The material needs no light, so a black centre after the turn means the back was skipped,
    // not that it was badly lit.
    quad.GetTransform().SetEulerAngles({0, 180, 0});
    Frame();
    EXPECT_TRUE(Near(Centre(), {0, 0, 0, 255})) << Centre();
}

TEST_F(RenderTest, FogReachesItsColourAtTheFarEnd) {
    MakeCamera();
    RenderSettings::SetFog(true);
    RenderSettings::SetFogColor({0, 0, 1, 1});
    RenderSettings::SetFogMode(FogMode::Linear);
    RenderSettings::SetFogStartDistance(2);
    RenderSettings::SetFogEndDistance(20);
    // The camera stands at z -5, so this quad is 30 away, past the end distance of 20, where
    // linear fog has to stop at full strength.
    auto& far = MakeMesh(PrimitiveType::Quad, Colour({1, 0, 0, 1}), {0, 0, 25});
    // Scaled up so that the quad covers the centre at both distances used here.
    far.GetTransform().SetLocalScale({100, 100, 1});
    Frame();
    EXPECT_TRUE(Near(Centre(), {0, 0, 255, 255})) << Centre();
    // Half-way between start and end the colours mix evenly.
    far.GetTransform().SetPosition({0, 0, 6});  // 11 from the camera
    Frame();
    // At distance 11 the part of the quad's colour that remains is (20 - 11) / (20 - 2) = 0.5,
    // hence half red and half blue.
    EXPECT_TRUE(Near(Centre(), {128, 0, 128, 255}, 6)) << Centre();
    RenderSettings::SetFog(false);
    Frame();
    EXPECT_TRUE(Near(Centre(), {255, 0, 0, 255})) << Centre();
}

TEST_F(RenderTest, ExponentialFogModes) {
    // With the camera at the origin, the quad's z of 10 is also its fog distance.
    MakeCamera({0, 0, 0});
    RenderSettings::SetFog(true);
    // Black fog over a white quad makes the red channel read directly as the fraction of colour
    // that gets through.
    RenderSettings::SetFogColor({0, 0, 0, 1});
    RenderSettings::SetFogDensity(0.1f);
    auto& q = MakeMesh(PrimitiveType::Quad, Colour({1, 1, 1, 1}), {0, 0, 10});
    q.GetTransform().SetLocalScale({50, 50, 1});
    // Density 0.1 times distance 10 is 1, and 1 squared is still 1, so both curves leave exp(-1),
    // about 0.368, which is roughly 94 of 255.
    struct Case {
        FogMode mode;
        double factor;
    } cases[] = {{FogMode::Exponential, std::exp(-1.0)},
                 {FogMode::ExponentialSquared, std::exp(-1.0)}};
    for (auto c : cases) {
        RenderSettings::SetFogMode(c.mode);
        Frame();
        EXPECT_NEAR(Centre().r, 255 * c.factor, 3) << static_cast<int>(c.mode);
    }
}

TEST_F(RenderTest, UiQuadBlendsWithItsAlphaOverTheScene) {
    MakeCamera();
    auto& box = MakeMesh(PrimitiveType::Cube, Colour({1, 0, 0, 1}));
    // Widened so that the red also reaches (4, 4), the sample taken outside the overlay quad.
    box.GetTransform().SetLocalScale({10, 10, 1});
    // The rectangle is x, y, width, height: it spans 16 to 48 on both axes. White at half alpha
    // keeps red at 255 and lifts green and blue to about 128.
    rs->AddOverlay(0, [](UiPainter& p) { p.Quad({16, 16, 32, 32}, {1, 1, 1, 0.5f}); });
    Frame();
    EXPECT_TRUE(Near(Centre(), {255, 128, 128, 255}, 2)) << Centre();
    EXPECT_TRUE(Near(At(4, 4), {255, 0, 0, 255})) << "outside the quad";
}

// Game logic may make a target before any device exists (headless runs, tests): creating it
// early answers false and it is made at its first use. ctest runs each test alone, so no device
// exists yet there.
TEST(RenderTarget, MadeBeforeAnyDeviceWaitsForItsFirstUse) {
    platform::testing::Harness h;
    auto rt = RenderTexture::Create(8, 8, 24, 4);
    // The checks before a device exists run only if no earlier test in this process has made one;
    // the rest holds either way.
    if (!GraphicsDevice::Get()) {
        EXPECT_FALSE(rt->CreateTarget());
        EXPECT_FALSE(rt->IsCreated());
        EXPECT_THROW(rt->BindableTexture(), std::logic_error) << "using it still needs a device";
    }
    GraphicsDevice::InitHeadless(64, 64);
    // Asking for the texture is the first use, and it creates the target without a call to
    // CreateTarget().
    EXPECT_NE(rt->BindableTexture(), 0u);
    EXPECT_TRUE(rt->IsCreated());
    // For a target that already exists the call answers true.
    EXPECT_TRUE(rt->CreateTarget());
}

TEST_F(RenderTest, HalfSizeTargetBlitsToTheScreenInTwoByTwoBlocks) {
    auto& main = MakeCamera();
    auto rt = RenderTexture::Create(kW / 2, kH / 2, 24);
    // Point sampling copies one texel into a whole 2 x 2 block. Bilinear filtering would mix
    // neighbours and the exact comparison below would fail.
    rt->SetFilter(FilterMode::Point);
    main.SetTargetTexture(rt);
    auto& box = MakeMesh(PrimitiveType::Sphere, Colour({1, 0, 0, 1}));
    (void)box;

    // The effects camera draws nothing itself and copies the target in its pre-render step.
    struct Copier : Behaviour {
        std::shared_ptr<RenderTexture> src;
        // A null destination means the screen.
        void OnPreRender() override { Graphics::Blit(src, nullptr); }
    };
    auto& fx = MakeCamera({0, 0, -5}, {0, 1, 0, 1}, "Effects");
    // The higher depth makes this camera render after the main one, so the target already holds
    // the current picture when it is copied.
    fx.SetDepth(1);
    // An empty mask and no clearing leave the blit as this camera's sole contribution; its green
    // background must not appear.
    fx.SetCullingMask(0);
    fx.SetClearFlags(CameraClearFlags::Nothing);
    fx.Owner().AddComponent<Copier>()->src = rt;
    Frame();
    EXPECT_TRUE(Near(Centre(), {255, 0, 0, 255})) << Centre();
    int edges = 0;
    for (int y = 0; y < fh; y += 2)
        for (int x = 0; x < fw; x += 2) {
            Px a = At(x, y);
            // Tolerance 0: the four pixels of a block have to be identical, including along the
            // sphere's outline.
            ASSERT_TRUE(Near(a, At(x + 1, y), 0) && Near(a, At(x, y + 1), 0) &&
                        Near(a, At(x + 1, y + 1), 0))
                << "block at " << x << "," << y;
            // An empty picture would also consist of equal blocks, so fully red blocks are counted
            // to show that the sphere arrived.
            if (a.r == 255) ++edges;
        }
    EXPECT_GT(edges, 0);
    // Pixel-exact against the target itself.
    auto small = rt->ReadPixels();
    // The target is 32 pixels wide with four bytes per pixel, so this is the red byte of pixel
    // (16, 16), at offset 2112.
    EXPECT_EQ(small[((16 * 32) + 16) * 4], 255);
}

TEST_F(RenderTest, BilinearBlitScalesSmoothly) {
    auto src = Texture2D::Create(2, 1);
    src->SetPixel(0, 0, {0, 0, 0, 255});
    src->SetPixel(1, 0, {255, 255, 255, 255});
    src->Apply();
    h.Step();
    // Drawn by hand after the step, so the picture is fetched with Grab() and no further frame is
    // rendered over it.
    Graphics::Blit(src, nullptr);
    Grab();
    EXPECT_LT(At(0, 32).r, 10);
    EXPECT_GT(At(fw - 1, 32).r, 245);
    // The texel centres lie at 0.25 and 0.75 of the width. Column 32 of 64 samples at 32.5 / 64 =
    // 0.508, a white share of about 0.52 or a value near 132, inside the tolerance of 8.
    EXPECT_NEAR(At(fw / 2, 32).r, 128, 8) << "the middle interpolates";
}

// Counts pixels of a hard red/black edge that are neither.
static int MixedPixels(const std::vector<std::uint8_t>& px) {
    // Looks at the red byte of each four-byte pixel. Values up to 20 count as black and from 235
    // as red, so slight rounding is not taken for a blend.
    int n = 0;
    for (std::size_t i = 0; i < px.size(); i += 4)
        if (px[i] > 20 && px[i] < 235) ++n;
    return n;
}

TEST_F(RenderTest, MultisamplingSmoothsAnEdge) {
    auto& cam = MakeCamera();
    auto& quad = MakeMesh(PrimitiveType::Quad, Colour({1, 0, 0, 1}));
    // The tilt makes the edges cut across pixels; edges lined up with the pixel grid might show no
    // blending even with four samples.
    quad.GetTransform().SetEulerAngles({0, 0, 17});
    quad.GetTransform().SetLocalScale({3, 3, 1});
    int mixed[2];
    int samples[2] = {1, 4};
    for (int i = 0; i < 2; ++i) {
        auto rt = RenderTexture::Create(64, 64, 24, samples[i]);
        cam.SetTargetTexture(rt);
        h.Step();
        mixed[i] = MixedPixels(rt->ReadPixels());
    }
    // With one sample a pixel is either on the quad or off it, so no in-between values can occur.
    EXPECT_EQ(mixed[0], 0);
    EXPECT_GT(mixed[1], 20);
}

TEST_F(RenderTest, CaptureDecodesBackToTheSamePixels) {
    // The process id keeps test processes that run at the same time out of one another's folder.
    auto dir =
        std::filesystem::temp_directory_path() / ("render_capture_" + std::to_string(::getpid()));
    // A file left by an earlier run would defeat the check that nothing is written before the
    // frame ends.
    std::filesystem::remove_all(dir);
    ScreenCapture::ResetFolders();
    ScreenCapture::SetDataFolder(dir.string());
    MakeCamera({0, 0, -5}, {0.2f, 0.4f, 0.6f, 1});
    MakeMesh(PrimitiveType::Sphere, Colour({1, 0.5f, 0, 1}));
    // The relative name is resolved against the data folder. A true result means the request was
    // accepted; the file appears later.
    ASSERT_TRUE(ScreenCapture::CaptureScreenshot("shots/one.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "shots/one.png"))
        << "written at the end of the frame";
    Frame();
    int w = 0, hh = 0;
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(ScreenCapture::ReadPng((dir / "shots/one.png").string(), w, hh, back));
    EXPECT_EQ(w, kW);
    EXPECT_EQ(hh, kH);
    // Compares every byte with the grabbed frame, so row order, channel order and alpha must
    // survive the round trip too.
    EXPECT_EQ(back, frame);
    std::filesystem::remove_all(dir);
    ScreenCapture::ResetFolders();
}

TEST_F(RenderTest, CapturePathsOutsideTheAllowedFoldersAreRefused) {
    ScreenCapture::ResetFolders();
    EXPECT_FALSE(ScreenCapture::CaptureScreenshot("a.png")) << "no data folder yet";
    ScreenCapture::SetDataFolder("/tmp/quillet-data");
    ScreenCapture::AllowFolder("/tmp/quillet-shots");
    // Relative names resolve under the data folder and absolute ones must lie in an allowed
    // folder. In sub/../../escape.png the first step up returns to the data folder and the second
    // leaves it. The folder ending in -evil merely begins with the allowed folder's text, so a
    // plain prefix comparison is not enough.
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"a.png", true},
                 {"sub/b.png", true},
                 {"/tmp/quillet-shots/c.png", true},
                 {"../escape.png", false},
                 {"sub/../../escape.png", false},
                 {"/etc/passwd.png", false},
                 {"/tmp/quillet-shots-evil/d.png", false},
                 {"", false}};
    for (auto c : cases) {
        std::string err;
        // ResolvePath() reports refusal as an empty result and puts the reason in err.
        bool ok = !ScreenCapture::ResolvePath(c.name, &err).empty();
        EXPECT_EQ(ok, c.ok) << c.name << ": " << err;
        if (!c.ok) {
            EXPECT_NE(err.find(c.name), std::string::npos) << "the error names the file";
        }
    }
    EXPECT_FALSE(ScreenCapture::CaptureScreenshot("../x.png"));
    EXPECT_TRUE(h.log().ContainsSubstring("Screen capture '../x.png' refused"));
    ScreenCapture::ResetFolders();
}

}  // namespace render_test

namespace render_test {

// A camera drawing into a lower-resolution stand-in for the screen still answers in the screen's
// pixels, so a touch finds what is drawn under it.
TEST_F(RenderTest, ScreenPointsOfACameraWithAHalfSizeTargetAreTheScreens) {
    auto& cam = MakeCamera({0, 0, -5});
    cam.SetTargetTexture(RenderTexture::Create(kW / 2, kH / 2, 24, 1));
    // The origin lies on the camera's axis, so it must land at (32, 32), the middle of the
    // 64-pixel screen, and not at (16, 16), the middle of the target.
    const glm::vec3 p = cam.WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(p.x, kW / 2.0f, 1e-3f);
    EXPECT_NEAR(p.y, kH / 2.0f, 1e-3f);
    const glm::vec3 corner = cam.WorldToScreenPoint(cam.ScreenToWorldPoint({kW, kH, 5}));
    EXPECT_NEAR(corner.x, static_cast<float>(kW), 1e-2f);
    EXPECT_NEAR(corner.y, static_cast<float>(kH), 1e-2f);
    const Ray ray = cam.ScreenPointToRay({kW / 2.0f, kH / 2.0f, 0});
    EXPECT_GT(glm::dot(ray.direction, glm::vec3(0, 0, 1)), 0.9999f);
}

}  // namespace render_test

namespace render_test {

// A box over a floor, seen from above, under a slanted sun: the box's shadow on the floor follows
// the light's kind and strength, never goes below the subtractive shadow colour, and the tier
// decides whether a soft light's shadow is drawn soft.
struct ShadowTest : RenderTest {
    // Kept by the fixture so that Look() can change the shadow settings between pictures of the
    // same scene.
    Light* light = nullptr;
    void SetUp() override {
        RenderTest::SetUp();
        auto& cam = MakeCamera({0, 6, 0}, {0, 0, 0, 1});
        // Pitched 90 degrees, the camera looks straight down from a height of 6.
        cam.GetTransform().SetEulerAngles({90, 0, 0});
        RenderSettings::SetAmbientMode(AmbientMode::Flat);
        // No ambient light, so the darkest floor pixels come from the shadow colour alone.
        RenderSettings::SetAmbientLight({0, 0, 0, 1});
        RenderSettings::SetSubtractiveShadowColor({0.5f, 0.1f, 0.1f, 1});
        auto& sun = h.Make("Sun");
        light = sun.AddComponent<Light>();
        light->SetColor({1, 1, 1, 1});
        // At 60 degrees the floor receives sin 60 = 0.866 of the light, about 221 of 255.
        sun.GetTransform().SetEulerAngles({60, 0, 0});
        // Centred at -0.1 and 0.2 thick, the floor has its top at height 0.
        auto& floor = MakeMesh(PrimitiveType::Cube, Colour({1, 1, 1, 1}, "Lit"), {0, -0.1f, 0});
        floor.GetTransform().SetLocalScale({12, 0.2f, 12});
        // The box spans z -1 to 0, so its unlit +Z side lies in the camera's own plane and is seen
        // edge-on. Moving it further back would show that side, and Look() would count its dark
        // pixels as shadow.
        MakeMesh(PrimitiveType::Cube, Colour({1, 1, 1, 1}, "Lit"), {0, 1.2f, -0.5f});
    }
    // The floor's lit green is 0.866 x 255; the shadow's ends at the colour's 0.1 x 255.
    struct Count {
        int shadowed = 0, partial = 0, darkestGreen = 255;
        Px darkest{255, 255, 255, 255};
    };
    // Renders one picture with the given light settings and sorts its pixels by green. Lit floor
    // is near 221 and full shadow near 26, so below 210 counts as shadowed and the range between
    // 40 and 210 as partial; partial pixels are therefore also in the shadowed count.
    Count Look(LightShadows kind, float strength) {
        light->SetShadows(kind);
        light->SetShadowStrength(strength);
        Frame();
        Count c;
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x) {
                const Px p = At(x, y);
                if (p.g < 210) ++c.shadowed;
                if (p.g > 40 && p.g < 210) ++c.partial;
                if (p.g < c.darkestGreen) {
                    c.darkestGreen = p.g;
                    c.darkest = p;
                }
            }
        return c;
    }
};

TEST_F(ShadowTest, KindStrengthColourAndTier) {
    const Count none = Look(LightShadows::None, 1);
    EXPECT_EQ(none.shadowed, 0) << none.darkest;
    EXPECT_FALSE(rs->LastFrame().shadowsDrawn);

    const Count hard = Look(LightShadows::Hard, 1);
    EXPECT_TRUE(rs->LastFrame().shadowsDrawn);
    EXPECT_GT(hard.shadowed, 40);
    EXPECT_TRUE(Near(hard.darkest, {128, 26, 26, 255}, 6)) << hard.darkest;

    const Count half = Look(LightShadows::Hard, 0.5f);
    // Strength changes how dark the shadow is and not its outline; at half strength green is about
    // 123, still under the limit of 210.
    EXPECT_EQ(half.shadowed, hard.shadowed);
    // Half-way from the lit 221 to the full shadow: (221 + 128) / 2 is about 174 for red and (221
    // + 26) / 2 about 123 for the others.
    EXPECT_TRUE(Near(half.darkest, {174, 123, 123, 255}, 6)) << half.darkest;

    const Count soft = Look(LightShadows::Soft, 1);
    EXPECT_GT(soft.partial, hard.partial) << "a soft edge fades over more pixels";
    const auto softFrame = frame;

    // The Low tier draws every shadow hard.
    QualitySettings::SetQualityLevel(0);
    ASSERT_EQ(QualitySettings::Shadows(), ShadowQuality::HardOnly);
    // The hard picture is drawn again on this tier, so the comparison with the soft light is
    // between two pictures made under the same quality settings.
    Look(LightShadows::Hard, 1);
    const auto hardOnLow = frame;
    Look(LightShadows::Soft, 1);
    EXPECT_EQ(frame, hardOnLow);
    EXPECT_NE(frame, softFrame);
}

}  // namespace render_test
