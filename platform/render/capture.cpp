/*
 * Turns requested file names into checked paths, queues them, and writes the back buffer to each
 * as a marked PNG. CaptureScreenshot resolves a name and queues the full path; ProcessPending
 * later reads the pixels once, resolves every path again and hands it to WritePng. The mark
 * WritePng inserts is what IsCapture looks for, and ResolvePath relies on it to decide whether an
 * existing file may be replaced. Folders, reserved names, the queue and the result handler live in
 * one shared state, so folders and reservations must be set before captures are asked for.
 */
#include "platform/render/capture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
// `owner` only words the refusal; `uses` decides it. An empty `uses` reserves nothing, because
// ResolvePath tests it before the call.
struct Reserved {
    std::string owner;
    std::function<bool(const std::string&)> uses;
};
// `pending` holds full paths that ResolvePath has already accepted, not the names callers gave.
struct State {
    std::string dataFolder;
    std::vector<std::string> allowed;
    std::vector<Reserved> reserved;
    std::vector<std::string> pending;
    ScreenCapture::ResultHandler resultHandler;
};
// Built on first use, so it is ready even for calls made during static initialization. Access is
// not locked.
State& S() {
    static State s;
    return s;
}

// Resolves links and dots in the part of the path that exists and keeps the rest, so a file not
// yet written can be compared too. On an error it falls back to the absolute path, tidied by text
// alone.
fs::path Normal(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    if (ec) abs = p;
    fs::path canon = fs::weakly_canonical(abs, ec);
    return (ec ? abs : canon).lexically_normal();
}

// Compares whole path components, not characters: /data2/a.png is not inside /data, though the
// strings share a prefix.
bool Inside(const fs::path& file, const fs::path& folder) {
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
        if (d->empty()) continue;  // a trailing separator
        if (f == file.end() || *f != *d) return false;
    }
    // Something must remain after the folder's components, so the folder itself does not count as
    // inside.
    return f != file.end();
}

// The mark every capture carries right after its header chunk, so that a later capture knows
// what it may replace: a text chunk "Software" = "screen capture".
constexpr std::size_t kHeaderEnd = 8 + 25;  // the signature and the IHDR chunk
// Built by the PNG chunk layout: big-endian length, type, data, CRC. The length counts the data
// only, 8 + 1 + 14 = 23 bytes, hence the 4 taken off for the type, while the CRC covers type and
// data. The whole chunk is 35 bytes. Changing either text makes earlier captures unrecognized and
// so no longer replaceable.
const std::string& MarkChunk() {
    static const std::string chunk = [] {
        const std::string keyword = "Software", text = "screen capture";
        std::string body = "tEXt" + keyword + '\0' + text;
        const auto len = static_cast<std::uint32_t>(body.size() - 4);
        const unsigned crc = stbiw__crc32(reinterpret_cast<unsigned char*>(body.data()),
                                          static_cast<int>(body.size()));
        std::string c;
        for (int shift = 24; shift >= 0; shift -= 8) c += static_cast<char>((len >> shift) & 0xFF);
        c += body;
        for (int shift = 24; shift >= 0; shift -= 8) c += static_cast<char>((crc >> shift) & 0xFF);
        return c;
    }();
    return chunk;
}
}  // namespace

void ScreenCapture::SetDataFolder(const std::string& folder) { S().dataFolder = folder; }
const std::string& ScreenCapture::DataFolder() { return S().dataFolder; }
void ScreenCapture::AllowFolder(const std::string& folder) { S().allowed.push_back(folder); }
void ScreenCapture::ReserveNames(const std::string& owner,
                                 std::function<bool(const std::string&)> uses) {
    S().reserved.push_back({owner, std::move(uses)});
}
// The result handler is kept. Until a data folder is set again, relative names are refused.
void ScreenCapture::ResetFolders() {
    S().dataFolder.clear();
    S().allowed.clear();
    S().reserved.clear();
    S().pending.clear();
}

// Reads the first 33 + 35 = 68 bytes; a shorter file fails the read and is no capture. The mark
// counts only directly after the header chunk, so a capture saved again by a tool that drops or
// moves it is not replaced.
bool ScreenCapture::IsCapture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(kHeaderEnd + MarkChunk().size(), '\0');
    if (!in.read(head.data(), static_cast<std::streamsize>(head.size()))) return false;
    return head.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && head.compare(12, 4, "IHDR") == 0 &&
           head.compare(kHeaderEnd, MarkChunk().size(), MarkChunk()) == 0;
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
    // Normalized before the folder test, so that with /data as data folder "../x.png" becomes
    // /x.png and is refused.
    fs::path file = Normal(p);
    std::vector<std::string> roots = S().allowed;
    if (!S().dataFolder.empty()) roots.push_back(S().dataFolder);
    bool inside = false;
    for (auto& r : roots) inside = inside || Inside(file, Normal(r));
    if (!inside) return fail("outside the data folder and the capture folders");
    // Reservations cover files directly in the data folder; the same file name in a subfolder
    // passes.
    if (!S().dataFolder.empty() && file.parent_path() == Normal(S().dataFolder))
        for (auto& r : S().reserved)
            if (r.uses && r.uses(file.filename().string()))
                return fail(r.owner + " keeps files of that name in the data folder");
    // A player's file, a folder, a link that leads nowhere: only an earlier capture is replaced.
    std::error_code ec;
    // Does not follow links, so a dangling one is seen as existing. When the status cannot be read
    // the type is not `not_found` either, and the name is refused.
    const auto st = fs::symlink_status(file, ec);
    if (st.type() != fs::file_type::not_found &&
        !(fs::is_regular_file(st) && IsCapture(file.string())))
        return fail(file.string() + " exists and is no screen capture, so it is not replaced");
    return file.string();
}

// True means queued, not written. A name refused here is logged but never reaches the result
// handler.
bool ScreenCapture::CaptureScreenshot(const std::string& name) {
    std::string error;
    std::string path = ResolvePath(name, &error);
    if (path.empty()) {
        Log::Error(error);
        return false;
    }
    S().pending.push_back(path);
    return true;
}

void ScreenCapture::ProcessPending() {
    if (S().pending.empty()) return;
    // The queue is emptied before any handler runs, so a capture requested from a handler waits
    // for the next call and does not disturb the loop.
    auto pending = std::move(S().pending);
    S().pending.clear();
    auto* device = GraphicsDevice::Get();
    // Copied: a handler may replace itself.
    const ResultHandler told = S().resultHandler;
    // Without a device the queued captures are dropped, not kept for a later frame.
    if (!device) {
        Log::Error("Screen capture skipped: no graphics device");
        if (told)
            for (auto& path : pending)
                told(path, "Screen capture '" + path + "' skipped: no graphics device");
        return;
    }
    // One read serves every queued path, so they all show the same picture.
    auto px = device->ReadBackBuffer();
    for (auto& path : pending) {
        // Asked again: something may have taken the name since the capture was queued.
        std::string refused;
        if (ResolvePath(path, &refused).empty()) {
            Log::Error(refused);
            if (told) told(path, refused);
            continue;
        }
        const bool written = WritePng(path, device->Width(), device->Height(), px);
        if (told) told(path, written ? "" : "Screen capture '" + path + "' could not be written");
    }
}

void ScreenCapture::SetResultHandler(ResultHandler handler) {
    S().resultHandler = std::move(handler);
}

// Applies no folder or name rules and truncates an existing file; callers resolve the path first.
bool ScreenCapture::WritePng(const std::string& path, int width, int height,
                             const std::vector<std::uint8_t>& rgba) {
    // Four bytes per pixel: 2x2 needs exactly 16. The cast makes the product a size_t, not an int.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        Log::Error("Screen capture '" + path + "': pixel data does not match " +
                   std::to_string(width) + "x" + std::to_string(height));
        return false;
    }
    // The error is not examined here: if the folder is missing, opening the file fails and `ok`
    // turns false below.
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    // PNG rows run top-down, GL's bottom-up.
    stbi_flip_vertically_on_write(1);
    int len = 0;
    unsigned char* png = stbi_write_png_to_mem(rgba.data(), width * 4, width, height, 4, &len);
    // Guarantees that the insert position lies within the encoded bytes.
    bool ok = png && static_cast<std::size_t>(len) > kHeaderEnd;
    if (ok) {
        std::string bytes(reinterpret_cast<const char*>(png), static_cast<std::size_t>(len));
        bytes.insert(kHeaderEnd, MarkChunk());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the check because buffered data may fail to reach the disk only at this
        // point.
        out.close();
        ok = !out.fail();
    }
    std::free(png);
    if (!ok) {
        Log::Error("Screen capture '" + path + "' could not be written");
        return false;
    }
    return true;
}

}  // namespace platform
