/*
 * Checks the scene side of rendering: which cameras and renderers draw, in what order, with which
 * materials and targets, and how UI and particles are laid over the result. Picture tests set up a
 * scene, call Frame() and sample it, while the mesh and quality tests work on data alone. Several
 * tests switch one thing at a time between frames, so the order of their steps matters. Shader
 * globals, render targets and lighting belong to the running engine, which a nested engine is used
 * to show; UI screen size and quality levels are put back at the end of the tests that change
 * them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/font.h"
#include "platform/render/ui_draw.h"
#include "platform/render/ui_painter.h"
#include "platform/ui/draw_list.h"
#include "platform/ui_test_util.h"
#include "render_fixture.h"

namespace render_test {

namespace {
// Points at the vector of the test that is listening. While it is null the probes stay silent.
std::vector<std::string>* g_log = nullptr;

struct PreRenderProbe : Behaviour {
    std::string tag;
    void OnPreRender() override {
        // The frame number shows when a call came, so a repeat in the same frame or a call from
        // another one would stand out in the log.
        if (g_log) g_log->push_back(tag + "@" + std::to_string(Time::FrameCount()));
    }
};
// An effect shader that tints the input sampler by its size vector, as an image effect would.
std::shared_ptr<Shader> InputTintShader() {
    // The vertex stage passes positions straight through, as a full-screen blit needs. The
    // fragment stage scales green by the size vector's x / 4: an x of 4 keeps the texture's colour
    // and an x of 2 halves its green.
    return Shader::Create("Test/Input", R"(
in vec3 a_Position; in vec2 a_UV; out vec2 v_UV;
void main() { v_UV = a_UV; gl_Position = vec4(a_Position.xy, 0.0, 1.0); })",
                          R"(
precision highp float; in vec2 v_UV; uniform sampler2D _InputSampler0; uniform vec4 _InputSampler0Size;
out vec4 o; void main() { o = texture(_InputSampler0, v_UV) * vec4(1.0, _InputSampler0Size.x / 4.0, 1.0, 1.0); })");
}
}  // namespace

TEST_F(RenderTest, CamerasRenderByDepthEachAfterItsOwnObjectsPreRender) {
    std::vector<std::string> log;
    g_log = &log;
    // The camera that renders last is made first, so creation order cannot produce the expected
    // log by accident.
    auto& late = MakeCamera({0, 0, -5}, {0, 0, 1, 1}, "Late");
    late.SetDepth(5);
    late.SetClearFlags(CameraClearFlags::Depth);
    auto& early = MakeCamera({0, 0, -5}, {0, 1, 0, 1}, "Early");
    early.SetDepth(-1);
    late.Owner().AddComponent<PreRenderProbe>()->tag = "late";
    early.Owner().AddComponent<PreRenderProbe>()->tag = "early";
    // A second probe on the same camera object, switched off: being on the right object is not
    // enough, the behaviour must be enabled too.
    auto* disabledProbe = early.Owner().AddComponent<PreRenderProbe>();
    disabledProbe->tag = "disabled";
    disabledProbe->SetEnabled(false);
    // A behaviour elsewhere never hears a camera's pre-render.
    h.Make("Bystander").AddComponent<PreRenderProbe>()->tag = "bystander";
    Frame();
    // The log is a local of this test, so the pointer is cleared before the vector goes out of
    // scope.
    g_log = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"early@1", "late@1"}));
    // The later camera cleared only depth, so the earlier one's colour shows.
    EXPECT_TRUE(Near(Centre(), {0, 255, 0, 255})) << Centre();
    EXPECT_EQ(rs->LastFrame().cameras, 2);
}

TEST_F(RenderTest, ClearFlagsAndBackgroundAlpha) {
    // Alpha 0.25 x 255 = 63.75 is stored as 64, so the clear writes alpha as well as colour.
    auto& cam = MakeCamera({0, 0, -5}, {1, 0, 0, 0.25f});
    Frame();
    EXPECT_TRUE(Near(Centre(), {255, 0, 0, 64}, 1)) << "solid colour keeps its alpha";
    cam.SetClearFlags(CameraClearFlags::Nothing);
    // A new background colour that must not show: with clearing off, the previous frame's red
    // stays on the screen.
    cam.SetBackgroundColor({0, 1, 0, 1});
    Frame();
    EXPECT_TRUE(Near(Centre(), {255, 0, 0, 64}, 1)) << "nothing cleared";
    auto sky = Material::Create(Shader::Find("Skybox"));
    for (const char* band : {"_TopColor", "_HorizonColor", "_BottomColor"})
        sky->SetColor(band, {0, 0, 1, 1});
    RenderSettings::SetSkybox(sky);
    cam.SetClearFlags(CameraClearFlags::Skybox);
    Frame();
    EXPECT_TRUE(Near(Centre(), {0, 0, 255, 255})) << Centre();
    // The camera still asks for a skybox here. With none set it falls back to its background, the
    // green chosen above.
    RenderSettings::SetSkybox(nullptr);
    Frame();
    EXPECT_TRUE(Near(Centre(), {0, 255, 0, 255})) << "no skybox: the background colour";
}

TEST_F(RenderTest, CullingMaskSkipsOtherLayersAndDisabledThingsDrawNothing) {
    auto& cam = MakeCamera();
    auto& box = MakeMesh(PrimitiveType::Cube, Colour({1, 0, 0, 1}));
    box.Owner().SetLayer(8);
    // One bit per layer: this mask shows every layer but 8, the box's own, and the next one shows
    // layer 8 alone.
    cam.SetCullingMask(~(1u << 8));
    Frame();
    EXPECT_TRUE(Near(Centre(), {0, 0, 0, 255}));
    cam.SetCullingMask(1u << 8);
    Frame();
    EXPECT_TRUE(Near(Centre(), {255, 0, 0, 255}));
    box.SetEnabled(false);
    Frame();
    EXPECT_TRUE(Near(Centre(), {0, 0, 0, 255})) << "disabled renderer";
    // The renderer is switched on again first, so the next black picture can only come from the
    // inactive object.
    box.SetEnabled(true);
    box.Owner().SetActive(false);
    Frame();
    EXPECT_TRUE(Near(Centre(), {0, 0, 0, 255})) << "inactive object";
    box.Owner().SetActive(true);
    cam.SetEnabled(false);
    // This camera sees no layer and merely clears to blue. The box is active again, so red in the
    // middle would mean the disabled camera had still drawn.
    MakeCamera({0, 0, -5}, {0, 0, 1, 1}, "Other").SetCullingMask(0);
    Frame();
    EXPECT_TRUE(Near(Centre(), {0, 0, 255, 255})) << "a disabled camera renders nothing";
}

TEST_F(RenderTest, BlendModesFollowTheMaterialProperties) {
    // The four modes of a material switcher, drawn at half alpha over blue.
    struct Mode {
        // Opaque ignores the alpha of 0.5 and stores 255. The cutout rows put the limit between
        // 0.4, dropped, and 0.6, kept. Fade and Transparent differ in source factor and keyword
        // but must meet at the same pixel: red 1 x 0.5 and blue 1 x (1 - 0.5), about 128 each.
        const char* name;
        int src, dst, zwrite;
        const char* keyword;
        int queue;
        float alpha;
        Px expected;
    } modes[] = {
        {"Opaque", 1, 0, 1, nullptr, -1, 0.5f, {255, 0, 0, 255}},
        {"Cutout kept", 1, 0, 1, "_ALPHATEST_ON", 2450, 0.6f, {255, 0, 0, 255}},
        {"Cutout dropped", 1, 0, 1, "_ALPHATEST_ON", 2450, 0.4f, {0, 0, 255, 255}},
        {"Fade", 5, 10, 0, "_ALPHABLEND_ON", 3000, 0.5f, {128, 0, 128, 255}},
        {"Transparent", 1, 10, 0, "_ALPHAPREMULTIPLY_ON", 3000, 0.5f, {128, 0, 128, 255}},
    };
    MakeCamera({0, 0, -5}, {0, 0, 1, 1});
    auto& quad = MakeMesh(PrimitiveType::Quad, Colour({1, 0, 0, 1}));
    for (auto& m : modes) {
        // A fresh material per mode, so a keyword enabled for one row cannot carry over into the
        // next.
        auto mat = Colour({1, 0, 0, m.alpha});
        mat->SetInt("_SrcBlend", m.src);
        mat->SetInt("_DstBlend", m.dst);
        mat->SetInt("_ZWrite", m.zwrite);
        if (m.keyword) mat->EnableKeyword(m.keyword);
        mat->SetRenderQueue(m.queue);
        quad.SetSharedMaterial(mat);
        Frame();
        EXPECT_TRUE(Near(Centre(), m.expected, 2)) << m.name << " " << Centre();
    }
}

TEST_F(RenderTest, TransparentQueueDrawsAfterOpaqueAndBackToFront) {
    MakeCamera({0, 0, -5}, {0, 0, 0, 1});
    // Builds a material that blends by its alpha and leaves depth unwritten, so quads at different
    // distances can all contribute to a pixel.
    auto fade = [](glm::vec4 c) {
        auto m = Colour(c);
        m->SetInt("_SrcBlend", 5);
        m->SetInt("_DstBlend", 10);
        m->SetInt("_ZWrite", 0);
        m->EnableKeyword("_ALPHABLEND_ON");
        m->SetRenderQueue(3000);
        return m;
    };
    // Created near first: a sort by creation would draw the far one over it.
    MakeMesh(PrimitiveType::Quad, fade({0, 1, 0, 0.5f}), {0, 0, -1});
    // With the near green drawn first and this red over it, the centre would be (128, 64, 64)
    // instead of (64, 128, 64).
    MakeMesh(PrimitiveType::Quad, fade({1, 0, 0, 0.5f}), {0, 0, 1});
    // Created last and farthest away, yet it has to be drawn first because it is opaque.
    auto& back = MakeMesh(PrimitiveType::Quad, Colour({0, 0, 1, 1}), {0, 0, 2});
    back.GetTransform().SetLocalScale({10, 10, 1});
    // Blue 255 under half red becomes (128, 0, 128); half green over that gives (64, 128, 64).
    Frame();
    // blue, then red at half, then green at half.
    EXPECT_TRUE(Near(Centre(), {64, 128, 64, 255}, 3)) << Centre();
}

TEST_F(RenderTest, OwnMaterialsAreCopiesAndSharedOnesAreShared) {
    MakeCamera();
    auto shared = Colour({1, 0, 0, 1});
    auto& a = MakeMesh(PrimitiveType::Quad, shared, {-1, 0, 0}, "A");
    auto& b = MakeMesh(PrimitiveType::Quad, shared, {1, 0, 0}, "B");
    // GetMaterial() copies the shared material on the first call and installs the copy in this
    // renderer. Later calls return the same copy, so code that just wants to read should use
    // SharedMaterial().
    auto own = a.GetMaterial();
    EXPECT_NE(own, shared);
    EXPECT_EQ(a.GetMaterial(), own) << "made once";
    EXPECT_EQ(a.SharedMaterial(), own) << "the copy is now what it draws";
    // Changes the copy alone; the other quad still draws with the shared material and must stay
    // red.
    own->SetColor("_Color", {0, 1, 0, 1});
    EXPECT_EQ(shared->GetColor("_Color"), glm::vec4(1, 0, 0, 1));
    Frame();
    // With a 64-pixel picture these are columns 21 and 43, one on each quad.
    int ax = fw / 2 - 11, bx = fw / 2 + 11;
    EXPECT_TRUE(Near(At(ax, fh / 2), {0, 255, 0, 255})) << At(ax, fh / 2);
    EXPECT_TRUE(Near(At(bx, fh / 2), {255, 0, 0, 255})) << At(bx, fh / 2);
    // A change to the shared material reaches its renderer at the next frame without being
    // assigned again.
    shared->SetColor("_Color", {0, 0, 1, 1});
    Frame();
    EXPECT_TRUE(Near(At(bx, fh / 2), {0, 0, 255, 255}));
    // A copied renderer shares its source's materials.
    auto& copy = SceneObject::Instantiate(b.Owner());
    EXPECT_EQ(copy.GetComponent<MeshRenderer>()->SharedMaterial(), shared);
}

TEST_F(RenderTest, SecondMaterialDrawsTheSecondSubMesh) {
    MakeCamera();
    auto mesh = Mesh::Create("Two halves");
    // Vertices 2 and 3 lie on the line x = 0 and are used by both halves, so the two sub-meshes
    // share one vertex list.
    mesh->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {0, 1, 0}, {0, -1, 0}, {1, 1, 0}, {1, -1, 0}});
    mesh->SetSubMeshCount(2);
    // The corners run clockwise as seen from the camera on the -Z side, which makes this the
    // front. The reverse order would be culled.
    mesh->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    mesh->SetTriangles({3, 2, 4, 3, 4, 5}, 1);
    mesh->RecalculateNormals();
    auto& o = h.Make("Halves");
    o.AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    // Materials pair with sub-meshes by position: the first draws the left half in red and the
    // second the right half in green.
    o.AddComponent<MeshRenderer>()->SetSharedMaterials(
        {Colour({1, 0, 0, 1}), Colour({0, 1, 0, 1})});
    Frame();
    EXPECT_TRUE(Near(At(fw / 2 - 4, fh / 2), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(fw / 2 + 4, fh / 2), {0, 255, 0, 255}));
}

TEST_F(RenderTest, BlendShapeWeightsMoveTheDrawnMesh) {
    MakeCamera();
    auto mesh = Mesh::CreatePrimitive(PrimitiveType::Quad);
    // One offset per vertex, all the same, so the shape shifts the whole quad up by 2 without
    // bending it.
    std::vector<glm::vec3> up(mesh->Vertices().size(), glm::vec3(0, 2, 0));
    mesh->AddBlendShapeFrame("Lift", 100, up);
    auto& o = h.Make("Skinned");
    auto* skin = o.AddComponent<SkinnedMeshRenderer>();
    skin->SetSharedMesh(mesh);
    skin->SetSharedMaterial(Colour({1, 1, 0, 1}));
    Frame();
    EXPECT_TRUE(Near(Centre(), {255, 255, 0, 255}));
    // The frame was added at weight 100, so this weight applies its full offset.
    skin->SetBlendShapeWeight(mesh->GetBlendShapeIndex("Lift"), 100);
    Frame();
    EXPECT_TRUE(Near(Centre(), {0, 0, 0, 255})) << "the quad moved up out of the middle";
    // The mesh has a single shape, so index 3 does not exist and is refused rather than ignored.
    EXPECT_THROW(skin->SetBlendShapeWeight(3, 10), std::out_of_range);
}

TEST(MeshData, BlendShapeFramesInterpolate) {
    auto mesh = Mesh::Create("m");
    mesh->SetVertices({{0, 0, 0}});
    // Two frames under one name form one shape with two key weights, which is why the shape count
    // below is 1 and the frame count 2.
    mesh->AddBlendShapeFrame("s", 50, {{1, 0, 0}});
    mesh->AddBlendShapeFrame("s", 100, {{3, 0, 0}});
    EXPECT_EQ(mesh->BlendShapeCount(), 1);
    EXPECT_EQ(mesh->GetBlendShapeFrameCount(0), 2);
    EXPECT_EQ(mesh->GetBlendShapeIndex("nope"), -1);
    // Weight 25 is half-way from rest to the first frame: 0.5 x 1 = 0.5. Weight 75 is half-way
    // from 50 to 100, so x goes from 1 towards 3 and reaches 2.
    struct Case {
        float weight, x;
    } cases[] = {{0, 0}, {25, 0.5f}, {50, 1}, {75, 2}, {100, 3}};
    // The same output vectors serve every case, so each call must replace their contents; adding
    // to them would spoil the second result.
    std::vector<glm::vec3> p, n;
    for (auto c : cases) {
        mesh->ApplyBlendShapes({c.weight}, p, n);
        EXPECT_FLOAT_EQ(p[0].x, c.x) << c.weight;
    }
    // The last frame of this shape is at 100, so a frame at 80 would break the rising order that
    // interpolation relies on.
    EXPECT_THROW(mesh->AddBlendShapeFrame("s", 80, {{0, 0, 0}}), std::invalid_argument)
        << "weights must increase";
    EXPECT_THROW(mesh->AddBlendShapeFrame("t", 10, {}), std::invalid_argument)
        << "one offset per vertex";
    // The mesh has one vertex, so 0 is the only valid index.
    EXPECT_THROW(mesh->SetTriangles({0, 0, 1}), std::out_of_range) << "index past the vertices";
}

TEST(MeshData, PrimitivesFaceOutwards) {
    for (auto type : {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule,
                      PrimitiveType::Cylinder, PrimitiveType::Plane, PrimitiveType::Quad}) {
        auto m = Mesh::CreatePrimitive(type);
        const auto& v = m->Vertices();
        const auto& n = m->Normals();
        const auto& t = m->Triangles();
        ASSERT_FALSE(t.empty());
        for (std::size_t i = 0; i < t.size(); i += 3) {
            // The cross product points out of the side from which the corners run in front-face
            // order, so it ties winding to the stored normals.
            glm::vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
            // The strict comparison also rejects a triangle without area, whose cross product is
            // zero.
            ASSERT_GT(glm::dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]), 0)
                << m->Name() << " triangle " << i / 3;
        }
    }
    auto cube = Mesh::CreatePrimitive(PrimitiveType::Cube);
    EXPECT_EQ(cube->GetBounds().extents, glm::vec3(0.5f));
}

TEST_F(RenderTest, GlobalShaderTexturesAndVectorsReachProjectShaders) {
    auto shader = InputTintShader();
    auto tex = Texture2D::Create(4, 4, {255, 0, 255, 255});
    // The shader reads this name although no material sets it, so the texture must come from the
    // globals.
    Shader::SetGlobalTexture("_InputSampler0", tex);
    Shader::SetGlobalVector("_InputSampler0Size", {2, 2, 0.5f, 0.5f});
    EXPECT_EQ(Shader::GetGlobalVector("_InputSampler0Size"), glm::vec4(2, 2, 0.5f, 0.5f));
    EXPECT_EQ(Shader::GetGlobalTexture("_InputSampler0"), tex);
    h.Step();
    // Neither a source nor a destination: the material supplies the picture and the screen
    // receives it. Magenta passes the tint unchanged because its green is 0.
    Graphics::Blit(nullptr, nullptr, Material::Create(shader));
    Grab();
    EXPECT_TRUE(Near(Centre(), {255, 0, 255, 255})) << Centre();
    // Setting null removes the texture, and the getter then answers null.
    Shader::SetGlobalTexture("_InputSampler0", nullptr);
    EXPECT_EQ(Shader::GetGlobalTexture("_InputSampler0"), nullptr);
}

// The render state belongs to one engine's run: its render system, its render targets (the
// current one and the pooled ones), its lighting and its shader globals are not another
// engine's, and a nested run's teardown leaves the outer run's GL objects alone.
TEST_F(RenderTest, ARunSeesOnlyItsOwnRenderSystemTargetsLightingAndShaderGlobals) {
    auto shader = InputTintShader();
    // Draws with the globals of whichever engine is current and returns the middle pixel, so the
    // same call can be compared outside, inside and after the nested run.
    auto blit = [&] {
        Graphics::Blit(nullptr, nullptr, Material::Create(shader));
        Grab();
        return Centre();
    };
    Shader::SetGlobalTexture("_InputSampler0", Texture2D::Create(1, 1, {0, 255, 255, 255}));
    // An x of 4 makes the green factor 1, so the texture's cyan arrives unchanged.
    Shader::SetGlobalVector("_InputSampler0Size", {4, 4, 0, 0});
    EXPECT_EQ(RenderSystem::Current(), rs.get());
    EXPECT_TRUE(Near(blit(), {0, 255, 255, 255}));
    auto pooled = RenderTexture::GetTemporary(8, 8);
    RenderTexture::ReleaseTemporary(pooled);
    // A different size from the released 8 x 8 target, which therefore stays free in the pool for
    // the counts below.
    auto target = RenderTexture::GetTemporary(4, 4);
    RenderTexture::SetActive(target);
    RenderSettings::SetFog(true);
    {
        // From here to the end of the block the inner engine is the current one, and the static
        // calls answer for it.
        Engine inner;
        EXPECT_FALSE(RenderSettings::Fog());
        EXPECT_EQ(RenderTexture::Active(), nullptr);
        EXPECT_EQ(RenderTexture::PooledFreeCount(), 0u);
        // The outer pool has a free target of exactly this size; the inner run must make its own.
        EXPECT_NE(RenderTexture::GetTemporary(8, 8), pooled);
        EXPECT_EQ(RenderSystem::Current(), nullptr);
        EXPECT_EQ(Shader::FindGlobal("_InputSampler0Size"), nullptr);
        // The outer vector is not visible here, so it is set again to keep the green factor at 1.
        Shader::SetGlobalVector("_InputSampler0Size", {4, 4, 0, 0});
        // No texture: white.
        EXPECT_TRUE(Near(blit(), {255, 255, 255, 255})) << Centre();
        {
            // A render system becomes current when constructed and stops being so when destroyed,
            // hence the block of its own.
            RenderSystem own(inner);
            EXPECT_EQ(RenderSystem::Current(), &own);
        }
        EXPECT_EQ(RenderSystem::Current(), nullptr);
    }
    EXPECT_EQ(RenderSystem::Current(), rs.get());
    // The inner engine is gone. The target, the free pooled one, the fog and the globals must be
    // as they were left, and the blit shows that the outer texture still works on the GPU.
    EXPECT_EQ(RenderTexture::Active(), target);
    EXPECT_EQ(RenderTexture::PooledFreeCount(), 1u);
    EXPECT_TRUE(RenderSettings::Fog());
    EXPECT_TRUE(Near(blit(), {0, 255, 255, 255})) << Centre();
    // Releasing the fixture's render system must also clear the current pointer, or it would be
    // left dangling.
    rs.reset();
    EXPECT_EQ(RenderSystem::Current(), nullptr);
}

TEST_F(RenderTest, ABrokenShaderLogsOnceAndDrawsNothing) {
    MakeCamera();
    // Each broken shader goes before the next is made, which the allocator likely puts at the
    // same address: every one still reports its own error, once.
    for (std::size_t i = 1; i <= 3; ++i) {
        // Names the round in a failure message, as the same checks run three times.
        SCOPED_TRACE(i);
        auto bad = Shader::Create("Test/Broken" + std::to_string(i),
                                  "void main() { gl_Position = vec4(0); }", "this is not glsl");
        MeshRenderer& r = MakeMesh(PrimitiveType::Cube, Material::Create(bad));
        Frame();
        // The second frame meets the same broken shader again and must not log it again: after
        // round i the total is i errors, not 2 x i.
        Frame();
        EXPECT_EQ(h.log().Count(LogType::Error), i);
        EXPECT_TRUE(h.log().ContainsSubstring("Shader 'Test/Broken" + std::to_string(i) + "'"));
        EXPECT_TRUE(Near(Centre(), {0, 0, 0, 255}));
        // Removed at once, so this box is not drawn again in the next round, where the errors are
        // counted anew.
        Object::DestroyImmediate(&r.Owner());
    }
}

TEST_F(RenderTest, ShaderVariantCollectionWarmsItsVariants) {
    auto lit = Shader::Find("Lit");
    ShaderVariantCollection svc;
    // A shader without keywords and the same shader with one are two variants. Lit counts twice
    // and UI once, which makes 2 shaders and 3 variants.
    EXPECT_TRUE(svc.Add(lit));
    EXPECT_TRUE(svc.Add(lit, {"_ALPHABLEND_ON"}));
    EXPECT_TRUE(svc.Add(Shader::Find("UI")));
    EXPECT_FALSE(svc.Add(lit, {"_ALPHABLEND_ON"})) << "already there";
    EXPECT_EQ(svc.ShaderCount(), 2);
    EXPECT_EQ(svc.VariantCount(), 3);
    // A shader made here cannot have been compiled by earlier drawing, so it is certain to start
    // cold.
    auto fresh = Shader::Create(
        "Test/Cold", "in vec3 a_Position; void main() { gl_Position = vec4(a_Position, 1.0); }",
        "precision mediump float; out vec4 o; void main() { o = vec4(1.0); }");
    ShaderVariantCollection cold;
    cold.Add(fresh);
    EXPECT_FALSE(cold.IsWarmedUp());
    cold.WarmUp();
    EXPECT_TRUE(cold.IsWarmedUp());
    // Warming compiles the one variant that was added and nothing more.
    EXPECT_EQ(fresh->CompiledVariantCount(), 1u);
    svc.WarmUp();
    EXPECT_TRUE(svc.IsWarmedUp());
}

TEST_F(RenderTest, ScreenPointsAndRaysRoundTrip) {
    auto& cam = MakeCamera({1, 2, -10});
    cam.GetTransform().SetEulerAngles({10, 20, 0});
    glm::vec3 world(0.5f, 0.25f, 3);
    // The z of a screen point carries its depth. ScreenToWorldPoint() needs it to get back to the
    // same point and not merely to the same line of sight.
    glm::vec3 sp = cam.WorldToScreenPoint(world);
    Ray r = cam.ScreenPointToRay(sp);
    // Measured from the ray's own origin, so the check holds wherever along the line of sight the
    // ray starts.
    glm::vec3 toWorld = glm::normalize(world - r.origin);
    EXPECT_NEAR(glm::dot(toWorld, r.direction), 1.0f, 1e-4f);
    glm::vec3 back = cam.ScreenToWorldPoint(sp);
    EXPECT_NEAR(glm::distance(back, world), 0.0f, 1e-3f);
    // The centre of the screen looks straight ahead.
    Ray mid = cam.ScreenPointToRay({kW / 2.0f, kH / 2.0f, 0});
    EXPECT_NEAR(glm::dot(mid.direction, cam.GetTransform().Forward()), 1.0f, 1e-5f);
    // The aspect follows the square screen until SetAspect() overrides it.
    EXPECT_FLOAT_EQ(cam.Aspect(), 1.0f);
    cam.SetAspect(2);
    EXPECT_FLOAT_EQ(cam.Aspect(), 2.0f);
}

TEST_F(RenderTest, MainCameraIsTheFirstTaggedEnabledOne) {
    EXPECT_EQ(Camera::Main(), nullptr);
    auto& a = MakeCamera({0, 0, 0}, {0, 0, 0, 1}, "A");
    EXPECT_EQ(Camera::Main(), nullptr) << "untagged";
    auto& b = MakeCamera({0, 0, 0}, {0, 0, 0, 1}, "B");
    // The second camera is tagged before the first, yet the first wins: the order of tagging does
    // not decide.
    b.Owner().SetTag("MainCamera");
    a.Owner().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), &a);
    a.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &b);
}

TEST_F(RenderTest, DestroyedTargetTextureFallsBackToTheScreen) {
    auto& cam = MakeCamera({0, 0, -5}, {0, 1, 0, 1});
    auto rt = RenderTexture::Create(16, 16);
    cam.SetTargetTexture(rt);
    // The camera has a target, so this step draws into the texture; its pixels are read directly
    // instead of grabbing the screen.
    h.Step();
    auto px = rt->ReadPixels();
    // Pixel (8, 8) of a 16-pixel row, four bytes each, plus 1 for green: byte 545.
    EXPECT_EQ(px[(8 * 16 + 8) * 4 + 1], 255) << "drew into the texture";
    // The test still holds a pointer to the texture, so the camera has to notice that the object
    // was destroyed, not that the pointer is gone.
    Object::DestroyImmediate(rt.get());
    EXPECT_EQ(cam.TargetTexture(), nullptr);
    Frame();
    EXPECT_TRUE(Near(Centre(), {0, 255, 0, 255}));
}

TEST_F(RenderTest, TemporaryTargetsComeBackFromThePool) {
    auto a = RenderTexture::GetTemporary(32, 32, 0, 1);
    // The first target is still in use, so an equal request must get another one.
    auto b = RenderTexture::GetTemporary(32, 32, 0, 1);
    EXPECT_NE(a, b);
    RenderTexture::ReleaseTemporary(a);
    EXPECT_EQ(RenderTexture::GetTemporary(32, 32, 0, 1), a);
    // A pooled target is reused only for a matching request; here the width differs.
    EXPECT_NE(RenderTexture::GetTemporary(16, 32, 0, 1), a);
    // Unsupported depth bits, an odd sample count and a zero width are refused when the texture is
    // described, before a GPU target is made.
    EXPECT_THROW(RenderTexture::Create(8, 8, 32), std::invalid_argument);
    EXPECT_THROW(RenderTexture::Create(8, 8, 24, 3), std::invalid_argument);
    EXPECT_THROW(RenderTexture::Create(0, 8), std::invalid_argument);
    a->CreateTarget();
    EXPECT_TRUE(a->IsCreated());
    // Frees the GPU target while the texture object itself stays valid.
    a->Release();
    EXPECT_FALSE(a->IsCreated());
    RenderTexture::SetActive(b);
    EXPECT_EQ(RenderTexture::Active(), b);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(RenderTexture::Active(), nullptr) << "none: the screen";
}

TEST_F(RenderTest, AmbientFromTheSkyChangesOnlyOnRefresh) {
    auto sky = Material::Create(Shader::Find("Skybox"));
    for (const char* band : {"_TopColor", "_HorizonColor", "_BottomColor"})
        sky->SetColor(band, {0.5f, 0, 0, 1});
    RenderSettings::SetSkybox(sky);
    RenderSettings::RefreshEnvironment();
    // All bands have the same colour, so the ambient is 0.5 however the bands are weighted.
    EXPECT_NEAR(RenderSettings::EffectiveAmbient().r, 0.5f, 1e-6f);
    for (const char* band : {"_TopColor", "_HorizonColor", "_BottomColor"})
        sky->SetColor(band, {0, 0.5f, 0, 1});
    EXPECT_NEAR(RenderSettings::EffectiveAmbient().r, 0.5f, 1e-6f) << "not refreshed yet";
    // Intensity multiplies the ambient: the refreshed green of 0.5 becomes 1.0.
    RenderSettings::SetAmbientIntensity(2);
    RenderSettings::RefreshEnvironment();
    EXPECT_NEAR(RenderSettings::EffectiveAmbient().g, 1.0f, 1e-6f);
    RenderSettings::SetAmbientMode(AmbientMode::Flat);
    RenderSettings::SetAmbientLight({0.1f, 0.2f, 0.3f, 1});
    // Flat mode takes the new colour without a refresh, and the intensity of 2 still applies: 0.3
    // x 2 = 0.6.
    EXPECT_NEAR(RenderSettings::EffectiveAmbient().b, 0.6f, 1e-6f);
}

TEST(Quality, LevelsAntiAliasingVsyncAndFrameRate) {
    // The settings are static, so they are reset here and again at the end; otherwise this test
    // would depend on others and change them.
    QualitySettings::Reset();
    EXPECT_EQ(QualitySettings::Names(),
              (std::vector<std::string>{"Low", "Medium", "High", "Ultra"}));
    QualitySettings::SetVSyncCount(0);
    QualitySettings::SetTargetFrameRate(30);
    // Starts below zero so that the first level may have 0 samples and still count as an increase.
    int last = -1;
    for (int i = 0; i < 4; ++i) {
        QualitySettings::SetQualityLevel(i);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), i);
        EXPECT_GT(QualitySettings::AntiAliasing(), last) << "more samples up the list";
        last = QualitySettings::AntiAliasing();
    }
    EXPECT_EQ(QualitySettings::VSyncCount(), 0) << "levels leave vsync alone";
    EXPECT_EQ(QualitySettings::TargetFrameRate(), 30) << "and the frame rate";
    EXPECT_THROW(QualitySettings::SetQualityLevel(4), std::out_of_range);
    EXPECT_THROW(QualitySettings::SetQualityLevel(-1), std::out_of_range);
    // The two refused calls leave the last valid level, 3, in place.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
    QualitySettings::Reset();
}

TEST_F(RenderTest, TextDrawsInsideItsRectangleAndDesaturateGreys) {
    rs->AddOverlay(0, [](UiPainter& p) {
        // The rectangle starts at y 32, and y grows upwards, so the text belongs in the upper half
        // of the picture.
        p.Text("Hi", {0, 32, 64, 32}, 24, {1, 0, 0, 1}, TextAnchor::MiddleCenter);
        auto grey = Material::Create(Shader::Find("UI"));
        grey->SetFloat("_Desaturate", 1);
        p.Quad({0, 0, 32, 16}, {1, 0, 0, 1}, nullptr, {0, 0, 1, 1}, grey);
    });
    Frame();
    int lit = 0;
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) {
            if (At(x, y).r > 128) {
                // The desaturated quad below is about 76 in red, under the limit of 128, so it
                // cannot be mistaken for a glyph.
                if (y >= 32) ++lit;
            }
        }
    EXPECT_GT(lit, 20) << "glyph pixels in the upper half";
    // Red keeps its luminance weight of 0.299: 0.299 x 255 is about 76.
    int grey = static_cast<int>(0.299 * 255 + 0.5);
    EXPECT_TRUE(Near(At(8, 8), {grey, grey, grey, 255}, 2)) << At(8, 8);
    EXPECT_GT(Font::Default().MeasureWidth("Hi", 24), Font::Default().MeasureWidth("i", 24));
    // The bytes C3 A9 are the UTF-8 form of U+00E9. FF can never start a character, so it turns
    // into U+FFFD instead of ending the text.
    EXPECT_EQ(Font::DecodeUtf8("a\xC3\xA9\xFF"), (std::vector<std::uint32_t>{'a', 0xE9, 0xFFFD}));
}

TEST_F(RenderTest, UiDrawListQuadsAndTextAreDrawnInOrder) {
    UiDrawList list;
    list.screenSize = {kW / 2, kH / 2};  // built for a smaller screen: coordinates scale
    UiDrawCanvas canvas;
    UiDrawItem under;
    // In the list's 32-unit space this covers the whole screen; scaled by 2 it fills all 64
    // pixels.
    under.corners = {glm::vec2(0, 0), glm::vec2(0, 32), glm::vec2(32, 32), glm::vec2(32, 0)};
    under.color = {0, 0, 1, 1};
    UiDrawItem over = under;
    // 8 to 24 units become pixels 16 to 48, so (4, 4) shows the blue quad alone and the centre
    // shows half white over it, (128, 128, 255).
    over.corners = {glm::vec2(8, 8), glm::vec2(8, 24), glm::vec2(24, 24), glm::vec2(24, 8)};
    over.color = {1, 1, 1, 0.5f};
    canvas.items = {under, over};
    list.canvases.push_back(canvas);
    rs->AddOverlay(0, [&](UiPainter& p) { PaintUiDrawList(list, p); });
    Frame();
    EXPECT_TRUE(Near(At(4, 4), {0, 0, 255, 255})) << At(4, 4);
    EXPECT_TRUE(Near(Centre(), {128, 128, 255, 255}, 2)) << Centre();
}

}  // namespace render_test

namespace render_test {

TEST_F(RenderTest, OverlayCanvasesOfTheSceneAreDrawnOverTheCameras) {
    MakeCamera({0, 0, -5}, {0, 0, 1, 1});
    auto& canvas = uitest::MakeCanvas(h);
    // The UI screen is made as large as the picture before the canvas is fitted to it, so canvas
    // units equal pixels.
    UiScreen::Set({kW, kH});
    canvas.FitToScreen();
    auto& img = uitest::MakeImage(canvas.Owner(), "Box", {16, 16}, {32, 32});
    img.SetColor({1, 0, 0, 1});
    auto& label = uitest::MakeRect(canvas.Owner(), "Label", {0, 0}, {64, 16});
    auto* text = label.Owner().AddComponent<Text>();
    text->SetColor({1, 1, 1, 1});
    // The bold markup goes through the text path as well; the check below asks for glyph pixels
    // and not for their weight.
    text->SetText("<b>Hi</b>");
    text->SetFontSize(14);
    Frame();
    EXPECT_TRUE(Near(Centre(), {255, 0, 0, 255})) << Centre();
    EXPECT_TRUE(Near(At(60, 60), {0, 0, 255, 255})) << "outside the image, the camera's picture";
    // Counts by green, which is 0 in both the blue background and the red image, so the white
    // label is what adds to the sum.
    int white = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) white += At(x, y).g > 200;
    EXPECT_GT(white, 5) << "the label's glyphs";
    // The UI screen size outlives this test, so it is put back for the ones that follow.
    UiScreen::Set({1080, 1920});
}

// An opaque full-screen plain quad hides the world: the cameras do not draw and the items under
// it are dropped; anything less (a translucent or partial backdrop) keeps them.
TEST_F(RenderTest, AnOpaqueFullScreenQuadHidesTheCamerasAndTheItemsUnderIt) {
    MakeCamera({0, 0, -5}, {0, 0, 1, 1});
    auto& canvas = uitest::MakeCanvas(h);
    UiScreen::Set({kW, kH});
    canvas.FitToScreen();
    auto& under = uitest::MakeImage(canvas.Owner(), "Under", {0, 0}, {16, 16});
    under.SetColor({1, 0, 0, 1});
    // Added between the other two images, because siblings are painted in the order they were
    // made: Under, Cover, Over.
    auto& cover = uitest::MakeImage(canvas.Owner(), "Cover", {0, 0}, {kW, kH});
    auto& over = uitest::MakeImage(canvas.Owner(), "Over", {48, 48}, {16, 16});
    over.SetColor({1, 1, 1, 1});
    struct Case {
        glm::vec4 cover;
        bool hidden;
        Px centre;
    };
    const Case cases[] = {
        {{0, 1, 0, 1}, true, {0, 255, 0, 255}},
        {{0, 1, 0, 0.5f}, false, {0, 128, 128, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cover.a);
        cover.SetColor(c.cover);
        Frame();
        // Hiding the cameras is reported by the frame itself, since an opaque cover would look the
        // same with the world drawn behind it.
        EXPECT_EQ(rs->LastFrame().camerasHidden, c.hidden);
        EXPECT_TRUE(Near(Centre(), c.centre, 4)) << Centre();
        EXPECT_TRUE(Near(At(56, 56), {255, 255, 255, 255})) << "the item above stays";
        // Half green over the red item leaves red near 128, above the limit of 100. Under the
        // opaque cover it is 0.
        EXPECT_EQ(At(4, 4).r > 100, !c.hidden) << "the item under it";
    }
    // Not the whole screen: the world shows beside it.
    cover.SetColor({0, 1, 0, 1});
    // Eight units short in height leaves a strip uncovered, so the cover is opaque but no longer
    // hides everything.
    uitest::UseRect(cover.Owner()).SetSizeDelta({kW, kH - 8});
    Frame();
    EXPECT_FALSE(rs->LastFrame().camerasHidden);
    UiScreen::Set({1080, 1920});
}

}  // namespace render_test

#include "platform/anim/particle_system.h"

namespace render_test {

TEST_F(RenderTest, ParticlesDrawAsCameraFacingQuadsThatFade) {
    auto& cam = MakeCamera({0, 0, -5});
    cam.GetTransform().SetEulerAngles({0, 30, 0});
    // Moves the camera back along its own view direction, so after the 30 degree turn it still
    // looks at the origin from 5 away.
    cam.GetTransform().SetPosition(glm::vec3(0) - cam.GetTransform().Forward() * 5.0f);
    auto& o = h.Make("Sparks");
    auto* ps = o.AddComponent<ParticleSystem>();
    // No automatic emission, so the picture holds just the one particle emitted below.
    ps->playOnAwake = false;
    // Without speed the particle stays at the origin, in the middle of the picture, and equal
    // lifetime limits of 1 second take chance out of its fading.
    ps->startSpeed = 0;
    ps->startLifetimeMin = ps->startLifetimeMax = 1;
    auto* pr = o.AddComponent<ParticleSystemRenderer>();
    pr->size = 2;
    pr->color = {0, 1, 0, 1};
    ps->Emit(1);
    Frame();
    EXPECT_NEAR(Centre().g, 255, 8)
        << "seen from the side the quad still faces the camera " << Centre();
    // Half a second of a one-second life leaves about half the alpha, 128 over black. The
    // tolerance of 12 also covers the frame already drawn.
    h.StepSeconds(0.5);
    Grab();
    EXPECT_NEAR(Centre().g, 128, 12) << "half its life gone: half alpha " << Centre();
    // More than 1.1 seconds have now passed, beyond the lifetime, so the particle must be gone and
    // not just faint.
    h.StepSeconds(0.6);
    Grab();
    EXPECT_TRUE(Near(Centre(), {0, 0, 0, 255})) << "gone " << Centre();
}

}  // namespace render_test

namespace render_test {

TEST_F(RenderTest, MeshesOutsideTheViewAreSkippedAndEdgesStay) {
    MakeCamera();
    // At z -20 this cube is behind the camera at z -5; the next one is far off to the side.
    // Neither may cost a draw call.
    auto& behind = MakeMesh(PrimitiveType::Cube, Colour({1, 0, 0, 1}), {0, 0, -20});
    auto& aside = MakeMesh(PrimitiveType::Cube, Colour({1, 0, 0, 1}), {40, 0, 0});
    // Centre outside the view, corner inside: still drawn.
    auto& edge = MakeMesh(PrimitiveType::Cube, Colour({0, 1, 0, 1}), {3.3f, 0, 0});
    // Doubled in size, the cube reaches from x 2.3 to 4.3. A test of its centre alone would drop
    // it, although its inner part is in view.
    edge.GetTransform().SetLocalScale({2, 2, 2});
    Frame();
    EXPECT_EQ(rs->LastFrame().drawCalls, 1);
    EXPECT_EQ(At(fw - 1, fh / 2).g, 255) << "the edge cube reaches the right border";
    // The two skipped cubes are moved into view to show that visibility is decided anew each
    // frame, from the current position.
    behind.GetTransform().SetPosition({0, 0, 0});
    aside.GetTransform().SetPosition({-1, 0, 0});
    Frame();
    EXPECT_EQ(rs->LastFrame().drawCalls, 3);
}

}  // namespace render_test
