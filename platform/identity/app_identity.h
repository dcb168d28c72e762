#pragma once
// Who the running application is. The engine layer serves any application, so it names none:
// the executable (and each test binary) states its identity once, before its first engine.

#include <filesystem>
#include <string>

namespace platform {

struct AppIdentity {
    // The store's id of the application (its details page is found by it).
    std::string packageId;
    // The player-data folder's name under $XDG_DATA_HOME (or ~/.local/share).
    std::string dataFolderName = "app";
    // Authored content: the default root of Resources.
    std::filesystem::path contentRoot;
    // Content made at build time, looked up after the authored content (may be empty).
    std::filesystem::path generatedContentRoot;
    // Where the UI font ships beside the build (may be empty: the system's fonts are tried).
    std::filesystem::path fontFolder;
};

// For the whole process, not per run: the application does not change between engines.
const AppIdentity& CurrentAppIdentity();
void SetAppIdentity(AppIdentity identity);

}  // namespace platform
