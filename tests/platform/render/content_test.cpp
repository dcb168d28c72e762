/*
 * Writes small JSON assets into a temporary resource root and loads them through the normal
 * content path, once as a good scene that is rendered and once as a faulty one that is only
 * checked. The fixture adds this root to the render set-up, and Put must have written a file
 * before the test loads or checks it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/content/resources.h"
#include "platform/content/scenes.h"
#include "platform/render/render_content.h"
#include "render_fixture.h"

namespace render_test {

namespace fs = std::filesystem;

struct RenderContentTest : RenderTest {
    fs::path root;
    void SetUp() override {
        RenderTest::SetUp();
        root = h.DataFolder() / "res";
        Resources::SetRoot(root);
    }
    void TearDown() override {
        // The resource root is shared by the whole process, so loaded assets are dropped and the
        // root is pointed back at the source tree's assets before the next test.
        Resources::UnloadAll();
        Resources::SetRoot(fs::path(QUILLET_SOURCE_DIR) / "assets");
        RenderTest::TearDown();
    }
    // The path comes without its ending and may hold folders, which are created. The stream is a
    // temporary, so the file is closed and complete when Put returns.
    void Put(const std::string& path, const std::string& json) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / (path + ".json")) << json;
    }
};

TEST_F(RenderContentTest, AuthoredSceneRendersWithSharedMaterialAssets) {
    Put("Materials/Red",
        R"({"type": "Platform.MaterialAsset", "fields": {"shader": "Unlit", "color": [1, 0, 0, 1]}})");
    // A and B name the same material asset, which is what the pointer comparison below relies on.
    // Fog starts at 50, far behind the box about 5 units from the camera, so the red stays pure.
    Put("Scenes/Box", R"({"objects": [
      {"name": "Env", "components": [{"type": "Platform.EnvironmentSettings",
        "fields": {"fog": true, "fogMode": "Linear", "fogStart": 50, "fogEnd": 60}}]},
      {"name": "Cam", "transform": {"position": [0, 0, -5]},
       "components": [{"type": "Platform.Camera", "fields": {"clearFlags": "SolidColor", "backgroundColor": [0, 0, 1, 1]}}]},
      {"name": "A", "components": [{"type": "Platform.MeshFilter", "fields": {"mesh": "Cube"}},
        {"type": "Platform.MeshRenderer", "fields": {"sharedMaterials": [{"asset": "Materials/Red"}]}}]},
      {"name": "B", "transform": {"position": [0, 5, 0]}, "components": [{"type": "Platform.MeshFilter", "fields": {"mesh": "Cube"}},
        {"type": "Platform.MeshRenderer", "fields": {"sharedMaterials": [{"asset": "Materials/Red"}]}}]}
    ]})");
    Scene& s = Scenes::Load("Box");
    EXPECT_TRUE(RenderSettings::Fog()) << "the environment applies when the scene loads";
    EXPECT_EQ(RenderSettings::FogStartDistance(), 50);
    std::shared_ptr<Material> a, b;
    for (auto* o : s.RootObjects()) {
        if (o->Name() == "A") a = o->GetComponent<MeshRenderer>()->SharedMaterial();
        if (o->Name() == "B") b = o->GetComponent<MeshRenderer>()->SharedMaterial();
    }
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b) << "one material asset, one material";
    Frame();
    EXPECT_TRUE(Near(Centre(), {255, 0, 0, 255})) << Centre();
    EXPECT_TRUE(Near(At(1, 1), {0, 0, 255, 255}));
}

TEST_F(RenderContentTest, BadRenderFieldsNameTheFileObjectAndField) {
    // Three faults in three components: an unknown mesh, an unknown shader and an unknown clear
    // flag. The check must report them all instead of stopping at the first.
    Put("Scenes/Bad", R"({"objects": [
      {"name": "A", "components": [{"type": "Platform.MeshFilter", "fields": {"mesh": "Teapot"}},
        {"type": "Platform.MeshRenderer", "fields": {"sharedMaterials": [{"shader": "Nope"}]}}]},
      {"name": "Cam", "components": [{"type": "Platform.Camera", "fields": {"clearFlags": "Sometimes"}}]}
    ]})");
    auto problems = Resources::CheckAll();
    ASSERT_EQ(problems.size(), 3u) << ::testing::PrintToString(problems);
    EXPECT_NE(problems[0].find("Scenes/Bad.json: A"), std::string::npos) << problems[0];
    std::string all = ::testing::PrintToString(problems);
    // PrintToString escapes the quotes inside each string, so the search text needs a backslash
    // before each quote.
    EXPECT_NE(all.find("\\\"Teapot\\\""), std::string::npos) << all;
    EXPECT_NE(all.find("unknown shader \\\"Nope\\\""), std::string::npos) << all;
    EXPECT_NE(all.find("clearFlags"), std::string::npos) << all;
}

}  // namespace render_test
