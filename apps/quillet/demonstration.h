#pragma once
// The headless demonstration: what the game does when it is started without a display and without
// a script or a frame count. The automated player wins two rounds, opens the collection and loses
// a round, through touches at the on-screen places of buttons and spheres, and the frames a
// player would remember are written as PNG files.

#include <functional>
#include <string>

namespace quillet::runner {

struct DemonstrationResult {
    bool ok = false;
    // One line: what was played, or where and why it stopped.
    std::string summary;
};

// `step` runs one frame of the game; `capture` writes the screen at the end of the next frame to
// the file name it is given (relative names go into `folder`, which is shown in the summary).
DemonstrationResult PlayDemonstration(const std::function<void()>& step,
                                      const std::function<void(const std::string&)>& capture,
                                      const std::string& folder);

}  // namespace quillet::runner
