/*
 * Writes configurations and manager templates as JSON under a temporary resource root, then spawns
 * managers from them inside a harness. WriteConfigs comes first, because it collects the page
 * references that WriteConfigManager puts into the MConfig template, and MakeConfig needs that
 * template on disk. The resource root is shared beyond the fixture: the constructor points it at
 * the temporary folder, and the destructor points it back at the source tree's assets.
 */
#pragma once
// A harness with the app's configuration assets written into a temporary content root, and the
// managers made from an authored template, as the main scene would hold them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/m_config.h"
#include "app/m_data.h"
#include "core/managers.h"
#include "platform/content/resources.h"
#include "platform/testing/harness.h"

namespace AppTests {

namespace fs = std::filesystem;

struct AppFixture : ::testing::Test {
    platform::testing::Harness h;
    // Must stay below h: members are initialised in declaration order, and this one asks h for its
    // folder.
    fs::path root = h.DataFolder() / "res";

    AppFixture() { platform::Resources::SetRoot(root); }
    ~AppFixture() override {
        platform::Resources::SetRoot(fs::path(QUILLET_SOURCE_DIR) / "assets");
    }

    // Takes the path as assets refer to it, without the extension: "Configs/Dev" lands in
    // Configs/Dev.json under the root. Missing folders are created and an existing file is
    // replaced, so a test can write the same asset again.
    void Put(const std::string& path, const std::string& json) {
        fs::path p = root / (path + ".json");
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << json;
    }

    // Configuration assets with `upgrades` upgrades and one page per entry of `pageSizes`.
    void WriteConfigs(int upgrades, const std::vector<int>& pageSizes) {
        Put("Configs/Dev", R"({"type": "Vantor.Quillet.Configs.DevConfig", "fields": {}})");
        Put("Configs/Core", R"({"type": "Vantor.Quillet.Configs.CoreConfig", "fields": {}})");
        Put("Configs/Levels", R"({"type": "Vantor.Quillet.Configs.LevelsConfig", "fields": {}})");
        std::string items;
        for (int i = 0; i < upgrades; ++i)
            items += std::string(i ? "," : "") + R"({"baseValue": 1, "upgradeStep": 0.5})";
        Put("Configs/Upgrades", R"({"type": "Vantor.Quillet.Configs.UpgradesConfig", "fields": {
            "upgrades": [)" + items +
                                    "]}}");
        pages_.clear();
        // For pageSizes {3, 1} this writes Configs/Page0 with three skins and Configs/Page1 with
        // one, and leaves two comma-separated asset references in pages_.
        for (std::size_t p = 0; p < pageSizes.size(); ++p) {
            std::string skins;
            for (int i = 0; i < pageSizes[p]; ++i)
                skins += std::string(i ? "," : "") + R"({"weight": 1})";
            std::string name = "Configs/Page" + std::to_string(p);
            Put(name, R"({"type": "Vantor.Quillet.Configs.CollectionConfig", "fields": {
                "skinItemConfigs": [)" +
                          skins + R"(], "skinPrices": [100]}})");
            pages_ += std::string(p ? "," : "") + R"({"asset": ")" + name + R"("})";
        }
    }

    // The MConfig template; `omit` drops fields by name.
    void WriteConfigManager(const std::vector<std::string>& omit = {}) {
        std::vector<std::pair<std::string, std::string>> fields = {
            {"_devConfig", R"({"asset": "Configs/Dev"})"},
            {"_coreConfig", R"({"asset": "Configs/Core"})"},
            {"_levelsConfig", R"({"asset": "Configs/Levels"})"},
            {"_upgradesConfig", R"({"asset": "Configs/Upgrades"})"},
            {"_collectionPages", "[" + pages_ + "]"}};
        std::string body;
        for (auto& [k, v] : fields) {
            bool skip = false;
            for (auto& o : omit) skip = skip || o == k;
            if (skip) continue;
            // The comma depends on what body already holds, not on the field's index, so omitting
            // _devConfig leaves no leading comma.
            body += std::string(body.empty() ? "" : ",") + "\"" + k + "\": " + v;
        }
        Put("Managers/Config", R"({"root": {"name": "MConfig", "components": [
            {"type": "Vantor.Quillet.AppManagers.MConfig", "fields": {)" +
                                   body + "}}]}}");
    }

    platform::SceneObject& Spawn(const std::string& path) {
        auto* tmpl = platform::Resources::Load<platform::SceneObject>(path);
        // A mistyped path ends the test with that path in the message instead of a null
        // dereference.
        if (!tmpl) throw std::runtime_error("no template " + path);
        return platform::SceneObject::Instantiate(*tmpl);
    }

    Vantor::Quillet::AppManagers::MConfig* MakeConfig() {
        return Spawn("Managers/Config").GetComponent<Vantor::Quillet::AppManagers::MConfig>();
    }
    Vantor::Quillet::AppManagers::MData* MakeData() {
        return h.Make("MData").AddComponent<Vantor::Quillet::AppManagers::MData>();
    }

    // What the next start of the game sees: the store read afresh from its file.
    void Restart(platform::SceneObject& dataObject) {
        // A frame runs before the folder is set again, so that the old data object's teardown
        // comes ahead of the fresh read.
        platform::Object::Destroy(&dataObject);
        h.Step();
        platform::Preferences::SetDataFolder(h.DataFolder());
    }

    std::vector<std::string> Errors() { return h.log().Texts(platform::LogType::Error); }

private:
    std::string pages_;
};

}  // namespace AppTests
