/*
 * Holds the runner's pointer state and turns the command line and script files into checked data
 * before a run starts. ParseOptions fills an Options or throws std::invalid_argument, which main
 * answers with the usage text. LoadScript reads a whole file under a size cap and hands its text
 * to ParseScript, which returns the events in time order or throws a std::runtime_error naming the
 * file and line. Bad input ends the parse at the first problem, so no partly filled result reaches
 * the caller.
 */
#include "runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "platform/log/quote.h"

namespace quillet::runner {

// The UI's event system reads the engine input's touches itself (finger 0 is the mouse and the
// script), so nothing here forwards to it.
void InputState::Down(glm::vec2 p) {
    pointer = p;
    // Held lasts until Up, while pressedThisFrame marks just the press itself.
    held = pressedThisFrame = true;
}
void InputState::Move(glm::vec2 p) { pointer = p; }
void InputState::Up(glm::vec2 p) {
    pointer = p;
    // An up without a press before it moves the pointer but reports no release, so a second up in
    // a row adds nothing.
    if (!held) return;
    held = false;
    releasedThisFrame = true;
}

// One instance for the whole process, created at the first call; window events and script events
// both write to it.
InputState& Input() {
    static InputState s;
    return s;
}

std::string Usage() {
    return "usage: quillet [--headless] [--frames N] [--capture DIR] [--capture-every N] [--size "
           "WxH]\n"
           "               [--data DIR] [--script FILE] [--check-content] [--demo]\n";
}

namespace {
// The whole text must be the number: for "12x" stoi stops after 2 of 3 characters, so it is
// refused.
int PositiveInt(const std::string& flag, const std::string& v) {
    std::size_t used = 0;
    int n = 0;
    try {
        n = std::stoi(v, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // Empty text passes the length test (0 equals 0) and is caught by n still being 0. A number
    // too big for int makes stoi throw and ends here too.
    if (used != v.size() || n <= 0)
        throw std::invalid_argument(flag + ": '" + v + "' is not a positive whole number");
    return n;
}
}  // namespace

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so it may be called just once per option;
        // --size keeps the result in v for that reason.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + ": a value is missing");
            return argv[++i];
        };
        // An empty path would quietly mean a default folder (or none at all).
        auto path = [&]() -> std::string {
            std::string v = value();
            if (v.empty()) throw std::invalid_argument(a + ": the path is empty");
            return v;
        };
        if (a == "--headless")
            o.headless = true;
        else if (a == "--frames")
            o.frames = PositiveInt(a, value());
        else if (a == "--capture")
            o.captureDir = path();
        else if (a == "--capture-every")
            o.captureEvery = PositiveInt(a, value());
        else if (a == "--data")
            o.dataDir = path();
        else if (a == "--script")
            o.scriptFile = path();
        else if (a == "--demo")
            o.demo = true;
        else if (a == "--check-content")
            o.checkContent = true;
        else if (a == "--size") {
            std::string v = value();
            auto x = v.find('x');
            if (x == std::string::npos)
                throw std::invalid_argument("--size: '" + v + "' is not WIDTHxHEIGHT");
            // The split is at the first x: "540x960" gives 540 and 960, while "1x2x3" leaves "2x3"
            // as the height, which PositiveInt refuses.
            o.width = PositiveInt("--size", v.substr(0, x));
            o.height = PositiveInt("--size", v.substr(x + 1));
            if (o.width > 8192 || o.height > 8192)
                throw std::invalid_argument("--size: '" + v + "' is too large");
        } else if (a == "--help" || a == "-h") {
            // The empty message marks a request for help: main then prints the usage alone and
            // exits with 0 instead of 2.
            throw std::invalid_argument("");
        } else {
            throw std::invalid_argument("unknown option '" + a + "'");
        }
    }
    // Checked after the loop so that the two options may come in either order.
    if (o.captureEvery > 0 && o.captureDir.empty())
        throw std::invalid_argument("--capture-every: needs --capture DIR");
    return o;
}

namespace {
// Digits with at most one point: no sign, exponent, hexadecimal, nan or inf.
bool PlainDecimal(const std::string& s) {
    bool digit = false, point = false;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    // Requires a digit, so "" and "." are refused while "5." and ".5" pass.
    return digit;
}
}  // namespace

std::vector<ScriptEvent> ParseScript(const std::string& text, const std::string& fileName) {
    std::vector<ScriptEvent> out;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    double last = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Builds the exception without throwing it; the callers write the throw. It reads lineNo,
        // which also counts blank and comment lines, so the number matches an editor's.
        auto fail = [&](const std::string& why) {
            return std::runtime_error("Script '" + fileName + "' line " + std::to_string(lineNo) +
                                      ": " + why);
        };
        if (line.size() > kMaxLineBytes)
            throw fail("the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
        // A # starts a comment anywhere in the line, even inside a capture name.
        auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::string timeText, action;
        if (!(ls >> timeText)) continue;
        ScriptEvent e{};
        try {
            if (!PlainDecimal(timeText)) throw std::invalid_argument("");
            e.time = std::stod(timeText);
            if (!std::isfinite(e.time)) throw std::invalid_argument("");
        } catch (const std::exception&) {
            throw fail("'" + platform::Printable(timeText) + "' is not a time in seconds");
        }
        // Equal times are allowed and keep their file order. RunScript stops at the first event
        // not yet due, so an earlier time after a later one would be played late.
        if (e.time < last) throw fail("times must not go backwards");
        last = e.time;
        if (!(ls >> action)) throw fail("an action is missing");
        if (action == "down" || action == "move" || action == "up" || action == "tap") {
            e.kind = action == "down"   ? ScriptEvent::Kind::Down
                     : action == "move" ? ScriptEvent::Kind::Move
                     : action == "up"   ? ScriptEvent::Kind::Up
                                        : ScriptEvent::Kind::Tap;
            if (!(ls >> e.pos.x >> e.pos.y) || !std::isfinite(e.pos.x) || !std::isfinite(e.pos.y))
                throw fail(action + " needs X and Y in pixels");
        } else if (action == "key") {
            e.kind = ScriptEvent::Kind::Key;
            if (!(ls >> e.arg)) throw fail("key needs a key name");
            // RunScript turns any name other than space and return into Escape, so an unknown name
            // must not get past this point.
            if (e.arg != "escape" && e.arg != "back" && e.arg != "space" && e.arg != "return")
                throw fail("unknown key '" + platform::Printable(e.arg) +
                           "' (escape, back, space, return)");
        } else if (action == "capture") {
            e.kind = ScriptEvent::Kind::Capture;
            if (!(ls >> e.arg)) throw fail("capture needs a file name");
        } else if (action == "quit") {
            e.kind = ScriptEvent::Kind::Quit;
        } else {
            throw fail("unknown action '" + platform::Printable(action) + "'");
        }
        std::string extra;
        // Also refuses a capture name with a space in it, since the second word is left over.
        if (ls >> extra) throw fail("unexpected '" + platform::Printable(extra) + "'");
        out.push_back(e);
    }
    return out;
}

std::vector<ScriptEvent> LoadScript(const std::string& path) {
    // Not blocking on the open, so that a pipe nobody writes to is refused rather than waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("Script '" + path + "' cannot be opened");
    // Asks about the open descriptor, not the path, so the file checked is the one read even if
    // the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error("Script '" + path + "' is not a regular file");
    }
    // Read one byte past the cap, so that a file that grows while it is read stops here.
    std::string text;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal can interrupt the read before any data arrives; that is no failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            throw std::runtime_error("Script '" + path + "' cannot be read");
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // The text may pass the cap by up to one buffer, 65536 bytes; the test after the loop then
        // refuses it.
        if (text.size() > kMaxScriptBytes) break;
    }
    ::close(fd);
    if (text.size() > kMaxScriptBytes)
        throw std::runtime_error("Script '" + path + "' is larger than " +
                                 std::to_string(kMaxScriptBytes) + " bytes");
    return ParseScript(text, path);
}

}  // namespace quillet::runner
