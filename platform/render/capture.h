#pragma once
// Captures of the back buffer to PNG files, written at the end of the frame. Files go only under
// the data folder or a folder the command line allowed; a relative name lands in the data folder.
// Names that climb out of those folders are refused with an error, and so are names that would
// replace anything but an earlier capture (every capture is marked as one inside its PNG) or that
// another part of the program keeps in the data folder (the player data).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class ScreenCapture {
public:
    static void SetDataFolder(const std::string& folder);
    static const std::string& DataFolder();
    static void AllowFolder(const std::string& folder);
    // File names in the data folder that `owner` (for the error: "the player data") may use,
    // whether or not they exist yet; a capture is never written under one.
    static void ReserveNames(const std::string& owner,
                             std::function<bool(const std::string& fileName)> uses);
    // Forgets the folders, the reserved names and the pending captures.
    static void ResetFolders();
    // Whether the file at `path` is a PNG that WritePng wrote, and may be replaced by a capture.
    static bool IsCapture(const std::string& path);

    // The full path a capture of `name` would be written to; empty (with the reason in `error`)
    // when the name is refused.
    static std::string ResolvePath(const std::string& name, std::string* error = nullptr);
    // Queues a capture for the end of this frame. Answers false and logs an error naming the file
    // when the path is refused.
    static bool CaptureScreenshot(const std::string& name);
    // Writes the pending captures (the EndOfFrame hook calls this).
    static void ProcessPending();
    // Told of every queued capture once it was written (`error` empty) or failed, so that a caller
    // can count what reached the disk. Empty: nobody is told.
    using ResultHandler = std::function<void(const std::string& path, const std::string& error)>;
    static void SetResultHandler(ResultHandler handler);
    // Writes RGBA8 pixels (rows bottom-up) as a PNG marked as a capture; false with an error
    // logged on failure.
    static bool WritePng(const std::string& path, int width, int height,
                         const std::vector<std::uint8_t>& rgbaBottomUp);
    // Reads a PNG back as RGBA8 rows bottom-up; false when it cannot be read.
    static bool ReadPng(const std::string& path, int& width, int& height,
                        std::vector<std::uint8_t>& rgbaBottomUp);
};

}  // namespace platform
