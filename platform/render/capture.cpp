/*
 * Screen captures are checked and queued when they are asked for, then written later in one batch.
 * CaptureScreenshot resolves the name through ResolvePath and stores the full path; ProcessPending
 * reads the back buffer once, passes those pixels to WritePng for each path and tells the result
 * handler how it went. Folders, queue and handler share one process-wide state without a lock, so
 * these calls belong on one thread.
 */
#include "platform/render/capture.h"

#include <filesystem>
#include <system_error>

#include "platform/log/log.h"
#include "platform/render/graphics_device.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;

namespace platform {

namespace {
struct State {
    std::string dataFolder;
    std::vector<std::string> allowed;
    std::vector<std::string> pending;
    ScreenCapture::ResultHandler resultHandler;
};
State& S() {
    static State s;
    return s;
}

// Brings a path into the form Inside compares: absolute, symlinks in its existing part resolved,
// dot segments folded. With no links involved, /data/a/../../etc becomes /etc. The file need not
// exist yet, and a failing step falls back to the result before it.
fs::path Normal(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    if (ec) abs = p;
    fs::path canon = fs::weakly_canonical(abs, ec);
    return (ec ? abs : canon).lexically_normal();
}

// Compares whole components rather than text, so /data2/x.png is not inside /data. Something of
// the file must remain after the folder's components, hence a folder is not inside itself.
bool Inside(const fs::path& file, const fs::path& folder) {
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
        if (d->empty()) continue;  // a trailing separator
        if (f == file.end() || *f != *d) return false;
    }
    return f != file.end();
}
}  // namespace

void ScreenCapture::SetDataFolder(const std::string& folder) { S().dataFolder = folder; }
const std::string& ScreenCapture::DataFolder() { return S().dataFolder; }
void ScreenCapture::AllowFolder(const std::string& folder) { S().allowed.push_back(folder); }
void ScreenCapture::ResetFolders() {
    S().dataFolder.clear();
    S().allowed.clear();
    S().pending.clear();
}

std::string ScreenCapture::ResolvePath(const std::string& name, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "Screen capture '" + name + "' refused: " + why;
        return std::string();
    };
    if (name.empty()) return fail("no file name");
    fs::path p(name);
    if (p.is_relative()) {
        if (S().dataFolder.empty()) return fail("no data folder is set");
        p = fs::path(S().dataFolder) / p;
    }
    fs::path file = Normal(p);
    std::vector<std::string> roots = S().allowed;
    if (!S().dataFolder.empty()) roots.push_back(S().dataFolder);
    // Roots are normalised like the file, so a root reached through a symlink still matches.
    for (auto& r : roots)
        if (Inside(file, Normal(r))) return file.string();
    return fail("outside the data folder and the capture folders");
}

bool ScreenCapture::CaptureScreenshot(const std::string& name) {
    std::string error;
    std::string path = ResolvePath(name, &error);
    if (path.empty()) {
        Log::Error(error);
        return false;
    }
    // The resolved path is queued, so changing the data folder later does not move this capture.
    S().pending.push_back(path);
    return true;
}

void ScreenCapture::ProcessPending() {
    if (S().pending.empty()) return;
    // Taken out first: a handler that queues another capture adds to the emptied list, for the
    // next call, and leaves the vector being looped over alone.
    auto pending = std::move(S().pending);
    S().pending.clear();
    auto* device = GraphicsDevice::Get();
    // Copied: a handler may replace itself.
    const ResultHandler told = S().resultHandler;
    if (!device) {
        Log::Error("Screen capture skipped: no graphics device");
        if (told)
            for (auto& path : pending)
                told(path, "Screen capture '" + path + "' skipped: no graphics device");
        return;
    }
    auto px = device->ReadBackBuffer();
    for (auto& path : pending) {
        const bool written = WritePng(path, device->Width(), device->Height(), px);
        if (told) told(path, written ? "" : "Screen capture '" + path + "' could not be written");
    }
}

void ScreenCapture::SetResultHandler(ResultHandler handler) {
    S().resultHandler = std::move(handler);
}

bool ScreenCapture::WritePng(const std::string& path, int width, int height,
                             const std::vector<std::uint8_t>& rgba) {
    // The cast widens the product before int could overflow; 1920x1080 needs 8294400 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        Log::Error("Screen capture '" + path + "': pixel data does not match " +
                   std::to_string(width) + "x" + std::to_string(height));
        return false;
    }
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    // A failure here is not reported by itself; it surfaces when the write below fails.
    if (!parent.empty()) fs::create_directories(parent, ec);
    // PNG rows run top-down, GL's bottom-up.
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Log::Error("Screen capture '" + path + "' could not be written");
        return false;
    }
    return true;
}

}  // namespace platform
