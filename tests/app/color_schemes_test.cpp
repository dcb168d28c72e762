/*
 * Checks how MColorSchemes picks a scheme when a level loads and how the pick reaches the light,
 * the render settings and the tagged widgets. The fixture writes the scheme assets as JSON; Start
 * adds the change logic and interval, spawns the manager with its light and keeps pointers to
 * both. Tests then move the game along by setting the stored level, executing win or lose events
 * and calling LoadLevel, and read the result through Current, the log and the scene.
 * RenderSettings and Random are shared static state, so Start resets the one and the tests that
 * expect random picks seed the other.
 */
#include "app/color_schemes.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "app/m_data.h"
#include "app_fixture.h"
#include "platform/random/random.h"
#include "round_stand_ins.h"

using namespace platform;
using namespace Vantor::Quillet::AppManagers;
using namespace Vantor::Quillet::Components;
using AppTests::AppFixture;
using M = Nimbrel::Common::ManagersCore::Managers;
using Vantor::Quillet::Scripts::Managers::MGame;
using Vantor::Quillet::Scripts::Managers::MWorld;

TEST(ColorSchemeProgression, WholeIntervalsWrapOverTheSchemes) {
    struct Case {
        int level, interval, count, index;
    };
    // The index is the number of whole intervals in the level, wrapped over the count: level 11
    // with interval 3 gives 3, and level 12 gives 4, which wraps to 0 of 4. An interval of 0 or
    // below acts as 1, so level 5 gives 5, wrapped to 1. Negative levels wrap from the end: -1
    // gives 3, not -1.
    for (Case c : {Case{0, 3, 4, 0}, Case{2, 3, 4, 0}, Case{3, 3, 4, 1}, Case{5, 3, 4, 1},
                   Case{6, 3, 4, 2}, Case{8, 3, 4, 2}, Case{9, 3, 4, 3}, Case{11, 3, 4, 3},
                   Case{12, 3, 4, 0}, Case{5, 0, 4, 1}, Case{5, -2, 4, 1}, Case{-1, 1, 4, 3},
                   Case{-4, 1, 4, 0}, Case{7, 1, 1, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.level << " / " << c.interval << " / " << c.count);
        EXPECT_EQ(MColorSchemes::ProgressionIndex(c.level, c.interval, c.count), c.index);
    }
}

namespace {
struct ColorSchemesTest : AppFixture {
    MGame* game = nullptr;
    MWorld* world = nullptr;
    MColorSchemes* schemes = nullptr;
    Light* light = nullptr;

    ColorSchemesTest() {
        WriteConfigs(0, {1});
        WriteConfigManager();
        Put("Materials/Red",
            R"({"type": "Platform.MaterialAsset", "fields": {"color": [1, 0, 0, 1]}})");
        Put("Materials/Blue",
            R"({"type": "Platform.MaterialAsset", "fields": {"color": [0, 0, 1, 1]}})");
        // "A" overrides everything; "B" keeps the scene's own settings.
        Put("Schemes/A", R"({"type": "Vantor.Quillet.Configs.ColorSchemeConfig", "fields": {
            "_useDefaultLight": false, "_lightSettings": {"LightColor": [1, 0.5, 0, 1],
                "LightAngle": [30, 60, 0], "LightIntensity": 2, "LightIndirectMultiplier": 0.5},
            "_useDefaultEnvironmentLight": false,
            "_environmentLightSettings": {"AmbientIntensity": 0.25},
            "_useDefaultShadows": false, "_shadowsSettings": {"ShadowsType": "Hard",
                "ShadowsColor": [0.1, 0.2, 0.3, 1], "ShadowsStrength": 0.5},
            "_useDefaultFog": false, "_fogSettings": {"Fog": true, "FogColor": [1, 0.6, 0.4, 1],
                "FogMode": "Linear", "FogDensity": 0.05, "FogStart": 5, "FogEnd": 50},
            "_imageColorSchemes": [{"_id": "panel", "_color": [0, 1, 0, 1]},
                                   {"_id": "panel", "_color": [1, 1, 1, 1]}],
            "_textColorSchemes": [{"_id": "title", "_color": [0, 0, 1, 1]}],
            "_rendererColorSchemes": [{"_id": "ground",
                "_materials": [{"asset": "Materials/Red"}, {"asset": "Materials/Blue"}]}]}})");
        Put("Schemes/B", R"({"type": "Vantor.Quillet.Configs.ColorSchemeConfig", "fields": {
            "_imageColorSchemes": [{"_id": "panel", "_color": [1, 0, 1, 1]}]}})");
    }

    // Everything the manager refers to has to be written before it is spawned, so a test chooses
    // its logic, interval and scheme list here and cannot change them afterwards. The order of the
    // list is the order that the progression indexes.
    void Start(const std::string& logic, int interval, const std::string& list = R"(
            [{"asset": "Schemes/A"}, {"asset": "Schemes/B"}])") {
        Put("Schemes/All", R"({"type": "Vantor.Quillet.Configs.ColorSchemesConfig", "fields": {
            "changeLogic": ")" +
                               logic + R"(", "interval": )" + std::to_string(interval) +
                               R"(, "_colorSchemes": )" + list + "}}");
        Put("Managers/Schemes", R"({"root": {"name": "MColorSchemes", "components": [
            {"type": "Vantor.Quillet.AppManagers.MColorSchemes", "fields": {
                "_schemesConfig": {"asset": "Schemes/All"}, "_directionalLight": {"ref": "sun"}}}],
            "children": [
                {"name": "Sun", "components": [{"type": "Platform.Light", "id": "sun",
                    "fields": {"intensity": 1.5}}]},
                {"name": "BSColorScheme", "components": [
                    {"type": "Vantor.Quillet.Systems.BSColorScheme"}]}]}})");
        // The config and data managers are made before the scheme manager, and the game and world
        // before it too, so it finds all of them when it starts.
        MakeConfig();
        MakeData();
        game = h.Make("MGame").AddComponent<MGame>();
        world = h.Make("MWorld").AddComponent<MWorld>();
        // These stand for the scene's own settings and are set before the spawn. Fog off and
        // ambient intensity 1 are the values a scheme that keeps the defaults must bring back.
        RenderSettings::Reset();
        RenderSettings::SetFog(false);
        RenderSettings::SetAmbientIntensity(1.0f);
        SceneObject& o = Spawn("Managers/Schemes");
        schemes = o.GetComponent<MColorSchemes>();
        // The light is found by position, so "Sun" has to stay the first child in the JSON above.
        light = o.GetTransform().GetChild(0).Owner().GetComponent<Light>();
        h.Step(2);
        ASSERT_EQ(M::Resolve<MColorSchemes>(), schemes);
    }
    // The flag goes up and straight down again, so the next call makes a fresh change from false
    // to true instead of setting a value it already has. The step then gives the managers a frame
    // to react before the test looks.
    void LoadLevel() {
        world->LevelLoaded = true;
        world->LevelLoaded = false;
        h.Step();
    }
    std::string Current() {
        auto& s = schemes->CurrentScheme.Value();
        return s ? s->Name() : "none";
    }
    // Counts the messages that start with the prefix: rfind with position 0 can match only at the
    // very beginning, and each match adds 1.
    std::size_t Changes() {
        std::size_t n = 0;
        for (auto& t : h.log().Texts(LogType::Log)) n += t.rfind("Scheme changed: ", 0) == 0;
        return n;
    }
};

// Gives a braced list its type inside EXPECT_EQ; the call's parentheses also keep the macro from
// splitting the list at its commas.
std::vector<std::string> Names(const std::vector<std::string>& in) { return in; }
}  // namespace

TEST_F(ColorSchemesTest, ProgressionFollowsTheStoredLevel) {
    Start("ChangeWithLevelProgression", 2);
    // Starting the manager picks nothing; the first scheme comes with the first loaded level.
    EXPECT_EQ(Current(), "none");
    std::vector<std::string> seen;
    for (int level : {0, 1, 2, 3, 4}) {
        M::Resolve<MData>()->Level = level;
        LoadLevel();
        seen.push_back(Current());
    }
    // With interval 2, levels 0 and 1 give index 0, levels 2 and 3 give index 1, and level 4 gives
    // index 2, which wraps to 0. That makes three changes: to A, to B and back to A.
    EXPECT_EQ(seen, Names({"A", "A", "B", "B", "A"}));
    EXPECT_EQ(Changes(), 3u);  // the same scheme again logs nothing
}

TEST_F(ColorSchemesTest, EveryXCompletedLevelsWaitsForTheWins) {
    Start("RandomEveryXCompletedLevels", 2);
    Random::InitState(3);
    // No round has been won yet, so this load must leave the scheme unset. After the single win
    // below, the next load must do so as well, and only the second win lets a load choose.
    LoadLevel();
    game->WinConditionReached.Execute();
    game->LoseConditionReached.Execute();  // a lost round counts nothing
    LoadLevel();
    EXPECT_EQ(Current(), "none");
    game->WinConditionReached.Execute();
    LoadLevel();
    EXPECT_NE(Current(), "none");
    std::string chosen = Current();
    // The count restarted: one win is not enough for the next change.
    game->WinConditionReached.Execute();
    // One load could redraw the same scheme by chance and hide a mistake. If each of the ten
    // redrew evenly between two schemes, the chance of all matching would be 1 in 1024.
    for (int i = 0; i < 10; ++i) LoadLevel();
    EXPECT_EQ(Current(), chosen);
}

TEST_F(ColorSchemesTest, EveryLevelDrawsAmongAllSchemes) {
    Start("RandomEveryLevel", 1);
    Random::InitState(11);
    std::set<std::string> seen;
    // Thirty even draws between two schemes would miss one of them about twice in a thousand
    // million runs, and the fixed seed keeps the outcome the same from run to run.
    for (int i = 0; i < 30; ++i) {
        LoadLevel();
        seen.insert(Current());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"A", "B"}));
}

TEST_F(ColorSchemesTest, ASchemeOverridesTheSceneAndTheDefaultsRestoreIt) {
    Start("ChangeWithLevelProgression", 1);
    // Read before any scheme is applied, since scheme A overwrites both values on this same light.
    const glm::vec4 sceneColor = light->Color();
    const glm::vec3 sceneAngles = light->GetTransform().EulerAngles();
    LoadLevel();  // level 0: scheme A
    ASSERT_EQ(Current(), "A");
    EXPECT_EQ(light->Color(), glm::vec4(1, 0.5f, 0, 1));
    EXPECT_FLOAT_EQ(light->Intensity(), 2.0f);
    EXPECT_FLOAT_EQ(light->BounceIntensity(), 0.5f);
    EXPECT_EQ(light->Shadows(), LightShadows::Hard);
    EXPECT_FLOAT_EQ(light->ShadowStrength(), 0.5f);
    // The angles are compared with a tolerance because a rotation need not give back its Euler
    // angles bit for bit.
    EXPECT_NEAR(light->GetTransform().EulerAngles().x, 30.0f, 1e-3f);
    EXPECT_NEAR(light->GetTransform().EulerAngles().y, 60.0f, 1e-3f);
    EXPECT_FLOAT_EQ(RenderSettings::AmbientIntensity(), 0.25f);
    EXPECT_TRUE(RenderSettings::Fog());
    EXPECT_EQ(RenderSettings::GetFogMode(), FogMode::Linear);
    EXPECT_FLOAT_EQ(RenderSettings::FogDensity(), 0.05f);
    EXPECT_FLOAT_EQ(RenderSettings::FogStartDistance(), 5.0f);
    EXPECT_FLOAT_EQ(RenderSettings::FogEndDistance(), 50.0f);
    // The shadow colour goes to the render settings, while the shadow type and strength go to the
    // light.
    EXPECT_EQ(RenderSettings::SubtractiveShadowColor(), glm::vec4(0.1f, 0.2f, 0.3f, 1));

    M::Resolve<MData>()->Level = 1;
    LoadLevel();  // scheme B: every setting the scene's own
    ASSERT_EQ(Current(), "B");
    EXPECT_EQ(light->Color(), sceneColor);
    // 1.5 is the intensity written for the light in Start; scheme A had raised it to 2.
    EXPECT_FLOAT_EQ(light->Intensity(), 1.5f);
    EXPECT_EQ(light->Shadows(), schemes->DefaultShadowsSettings().ShadowsType);
    EXPECT_NEAR(glm::distance(light->GetTransform().EulerAngles(), sceneAngles), 0.0f, 1e-3f);
    // Scheme B names no ambient or fog settings, so the values set in Start must return rather
    // than those of scheme A stay behind.
    EXPECT_FLOAT_EQ(RenderSettings::AmbientIntensity(), 1.0f);
    EXPECT_FALSE(RenderSettings::Fog());
    EXPECT_EQ(Changes(), 2u);
    EXPECT_TRUE(h.log().Contains("Scheme changed: B (Vantor.Quillet.Configs.ColorSchemeConfig)"));
}

TEST_F(ColorSchemesTest, TagsTakeTheFirstRowOfTheirExactClassAndId) {
    Start("ChangeWithLevelProgression", 1);
    // A plain tag, an image whose id differs only in case, and one tag of each kind.
    Put("Tags", R"({"root": {"name": "Tags", "children": [
        {"name": "Panel", "components": [
            {"type": "Platform.UI.Image", "id": "img", "fields": {"color": [0.3, 0.3, 0.3, 1]}},
            {"type": "Vantor.Quillet.Components.CImageColorScheme",
             "fields": {"_id": "panel", "_targetImage": {"ref": "img"}}}]},
        {"name": "Other", "components": [
            {"type": "Platform.UI.Image", "id": "img2", "fields": {"color": [0.3, 0.3, 0.3, 1]}},
            {"type": "Vantor.Quillet.Components.CImageColorScheme",
             "fields": {"_id": "Panel", "_targetImage": {"ref": "img2"}}}]},
        {"name": "Plain", "components": [
            {"type": "Platform.UI.Image", "fields": {"color": [0.3, 0.3, 0.3, 1]}},
            {"type": "Vantor.Quillet.Components.CColorScheme", "fields": {"_id": "panel"}}]},
        {"name": "Title", "components": [
            {"type": "Platform.UI.Text", "id": "txt"},
            {"type": "Vantor.Quillet.Components.CTextColorScheme",
             "fields": {"_id": "title", "_targetText": {"ref": "txt"}}}]},
        {"name": "Ground", "components": [
            {"type": "Platform.MeshRenderer", "id": "rnd", "fields": {"sharedMaterials": [
                {"asset": "Materials/Blue"}, {"asset": "Materials/Blue"}, {"asset": "Materials/Blue"}]}},
            {"type": "Vantor.Quillet.Components.CRendererColorScheme",
             "fields": {"_id": "ground", "_targetRenderer": {"ref": "rnd"}}}]}]}})");
    // The tuple follows the order of the children in the JSON, and check unpacks it in the same
    // order, so a new tag has to be added in all three places.
    auto spawn = [&] {
        SceneObject& tags = Spawn("Tags");
        auto child = [&](int i) -> SceneObject& { return tags.GetTransform().GetChild(i).Owner(); };
        return std::tuple{child(0).GetComponent<Image>(), child(1).GetComponent<Image>(),
                          child(2).GetComponent<Image>(), child(3).GetComponent<Text>(),
                          child(4).GetComponent<Renderer>()};
    };
    auto check = [&](auto parts) {
        auto [panel, other, plain, title, ground] = parts;
        EXPECT_EQ(panel->Color(), glm::vec4(0, 1, 0, 1));  // the first of the two "panel" rows
        // "Panel" is not "panel", so the authored grey stays. The next image keeps it too: its id
        // matches, but its tag is the plain class, which image rows do not serve.
        EXPECT_EQ(other->Color(), glm::vec4(0.3f, 0.3f, 0.3f, 1));
        EXPECT_EQ(plain->Color(), glm::vec4(0.3f, 0.3f, 0.3f, 1));
        EXPECT_EQ(title->Color(), glm::vec4(0, 0, 1, 1));
        // The renderer starts with three blue materials and ends with red and blue, so the row
        // replaces the array instead of filling its first slots.
        ASSERT_EQ(ground->SharedMaterials().size(), 2u);  // the row's array, whole
        EXPECT_EQ(ground->SharedMaterials()[0]->Color(), glm::vec4(1, 0, 0, 1));
        EXPECT_EQ(ground->SharedMaterials()[1]->Color(), glm::vec4(0, 0, 1, 1));
    };
    // These tags exist before a scheme is chosen and must be recoloured by the change itself,
    // unlike the second set, which is spawned when the scheme is already current.
    auto first = spawn();
    LoadLevel();
    ASSERT_EQ(Current(), "A");
    check(first);
    // A level loaded with the same scheme: no new message, and its tags take the scheme as they
    // register.
    LoadLevel();
    auto second = spawn();
    check(second);
    EXPECT_EQ(Changes(), 1u);
}

TEST_F(ColorSchemesTest, NoSchemesMeansNoChange) {
    // An empty list leaves nothing to draw from, which is a valid setup: the scheme stays unset
    // and no error is logged.
    Start("RandomEveryLevel", 1, "[]");
    LoadLevel();
    EXPECT_EQ(Current(), "none");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ColorSchemesTest, AMissingLightOrConfigAbortsTheRegistration) {
    // Added directly instead of being spawned from JSON, so neither reference is filled in. Both
    // absences are reported, the config first, and the manager cannot be resolved.
    auto* m = h.Make("MColorSchemes").AddComponent<MColorSchemes>();
    EXPECT_EQ(M::Resolve<MColorSchemes>(), nullptr);
    EXPECT_EQ(
        Errors(),
        (std::vector<std::string>{
            "<b>[MColorSchemes]:</b> [ColorSchemesManager]: Schemes config is not stated",
            "<b>[MColorSchemes]:</b> [ColorSchemesManager]: Directional light is not stated"}));
    (void)m;
}

#include "platform/object/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/graphics_device.h"
#include "platform/render/mesh.h"
#include "platform/render/render_system.h"

// Two schemes that differ only in their light's colour, drawn: the lit face of a white box takes
// each scheme's colour, so the one light the schemes drive is the one the renderer lights with.
TEST_F(ColorSchemesTest, TheSchemesLightColourShowsOnLitPixels) {
    constexpr int kSize = 32;
    // The headless device comes first, because the render system and the later read of the back
    // buffer work on it.
    GraphicsDevice::InitHeadless(kSize, kSize);
    auto render = std::make_unique<RenderSystem>(h.engine());
    for (const char* name : {"Warm", "Cool"})
        Put(std::string("Schemes/") + name,
            std::string(R"({"type": "Vantor.Quillet.Configs.ColorSchemeConfig", "fields": {
            "_useDefaultLight": false, "_lightSettings": {"LightColor": )") +
                (std::string(name) == "Warm" ? "[1, 0.4, 0.1, 1]" : "[0.1, 0.4, 1, 1]") +
                R"(, "LightAngle": [0, 0, 0], "LightIntensity": 1}}})");
    Start("ChangeWithLevelProgression", 1,
          R"([{"asset": "Schemes/Warm"}, {"asset": "Schemes/Cool"}])");
    // With flat black ambient light, the scheme's light alone decides the pixel. This has to
    // follow Start, which resets the render settings.
    RenderSettings::SetAmbientMode(AmbientMode::Flat);
    RenderSettings::SetAmbientLight({0, 0, 0, 1});
    auto& cam = h.Make("Camera");
    cam.GetTransform().SetPosition({0, 0, -5});
    cam.AddComponent<Camera>()->SetClearFlags(CameraClearFlags::SolidColor);
    auto& box = h.Make("Box");
    box.AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreatePrimitive(PrimitiveType::Cube));
    auto mat = Material::Create(Shader::Find("Lit"));
    box.AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
    std::vector<std::array<int, 3>> centre;
    for (int level : {0, 1}) {
        M::Resolve<MData>()->Level = level;
        LoadLevel();
        // One more frame is drawn with the new colour in place before the pixels are read.
        h.Step();
        const auto px = GraphicsDevice::Require().ReadBackBuffer();
        // Four bytes per pixel, row by row: the centre of the 32 by 32 image is (16 * 32 + 16) * 4
        // = byte 2112, which lies on the box.
        const std::uint8_t* p = &px[(static_cast<std::size_t>(kSize / 2) * kSize + kSize / 2) * 4];
        centre.push_back({p[0], p[1], p[2]});
    }
    EXPECT_EQ(Light::Sun(), light);
    // A channel of 1 reads as 255 and one of 0.1 as 25.5, about 26; red and blue swap places
    // between the schemes. Green is 0.4 in both, so its two readings are compared with each other.
    EXPECT_NEAR(centre[0][0], 255, 3);
    EXPECT_NEAR(centre[0][2], 26, 3);
    EXPECT_NEAR(centre[1][0], 26, 3);
    EXPECT_NEAR(centre[1][2], 255, 3);
    EXPECT_NEAR(centre[0][1], centre[1][1], 2);
    // The render system goes while the engine it was built on is still alive.
    render.reset();
}
