// The game's identity for the engine layer: its store id, its data folder and where this build
// keeps its content. Every executable carries this object; set before main runs.

#include <utility>

#include "platform/identity/app_identity.h"

namespace {

[[maybe_unused]] const bool kStated = [] {
    platform::AppIdentity id;
    id.packageId = "com.vantor.quillet";
    id.dataFolderName = "quillet";
    id.contentRoot = std::filesystem::path(QUILLET_SOURCE_DIR) / "assets";
    id.generatedContentRoot = QUILLET_GENERATED_ASSETS_DIR;
    id.fontFolder = QUILLET_FONT_DIR;
    platform::SetAppIdentity(std::move(id));
    return true;
}();

}  // namespace
