#pragma once
// The runner's own pieces: command-line options, the timed input script, and the input state the
// window or the script feeds (the mouse is the finger, Escape the back key).

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quillet::runner {

struct Options {
    bool headless = false;
    int frames = -1;  // -1: until the window closes (headless: 120)
    std::string captureDir;
    int captureEvery = 0;       // 0: only the last frame
    int width = 0, height = 0;  // 0: the mode's default
    std::string dataDir;
    std::string scriptFile;
    bool checkContent = false;  // load every shipped asset, report, and exit
    bool demo = false;          // the engine demo scene instead of the game
};

// Parses argv; throws std::invalid_argument naming the flag and the value on bad input.
Options ParseOptions(int argc, char** argv);
std::string Usage();

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Tap, Key, Capture, Quit } kind;
    double time = 0;      // seconds since the start of the run
    glm::vec2 pos{0, 0};  // screen pixels, (0, 0) at the lower left
    std::string arg;      // key name or capture file name
};

// Reads a script: one event per line, "<seconds> <action> [args]" with actions down/move/up/tap X
// Y, key NAME (escape, back, space, return), capture FILE, quit; '#' starts a comment. Seconds are
// plain decimals ("1", "0.25"). Throws std::runtime_error naming the file and the line on anything
// it does not understand. A script holds at most kMaxScriptBytes, a line at most kMaxLineBytes.
inline constexpr std::size_t kMaxScriptBytes = 1 << 20;
inline constexpr std::size_t kMaxLineBytes = 4096;
std::vector<ScriptEvent> ParseScript(const std::string& text, const std::string& fileName);
std::vector<ScriptEvent> LoadScript(const std::string& path);

// This frame's pointer and keys, as the demo reads them.
struct InputState {
    glm::vec2 pointer{0, 0};
    bool held = false;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
    bool backPressed = false;
    // The finger's events: they update this state and go to the UI's event system as pointer 0.
    void Down(glm::vec2 p);
    void Move(glm::vec2 p);
    void Up(glm::vec2 p);
    void EndFrame() { pressedThisFrame = releasedThisFrame = backPressed = false; }
};
InputState& Input();

}  // namespace quillet::runner
