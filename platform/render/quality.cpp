/*
 * Answers quality queries from two function-local statics: a constant table of levels, and one
 * mutable record of the current level index, the vsync count and the frame rate. The getters for
 * the current level index the table without a check, which holds because SetQualityLevel stores
 * nothing but indices inside it. Both statics are built on first use, so code that runs during
 * static initialisation finds them ready.
 */
#include "platform/render/quality.h"

#include <stdexcept>

namespace platform {

namespace {
struct Level {
    std::string name;
    int aa;
    ShadowQuality shadows;
    int shadowResolution;
    float shadowDistance;
};
const std::vector<Level>& Levels() {
    static const std::vector<Level> levels = {{"Low", 0, ShadowQuality::HardOnly, 1024, 15},
                                              {"Medium", 2, ShadowQuality::All, 1024, 20},
                                              {"High", 4, ShadowQuality::All, 2048, 30},
                                              {"Ultra", 8, ShadowQuality::All, 2048, 40}};
    return levels;
}
struct State {
    // An index into Levels(), so a fresh or reset state starts at "High".
    int current = 2;
    int vsync = 1;
    int fps = -1;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

// Copied from the table in its order, so a name's position here is the index SetQualityLevel
// takes.
const std::vector<std::string>& QualitySettings::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (auto& l : Levels()) n.push_back(l.name);
        return n;
    }();
    return names;
}

int QualitySettings::GetQualityLevel() { return S().current; }

void QualitySettings::SetQualityLevel(int index) {
    if (index < 0 || index >= static_cast<int>(Levels().size()))
        throw std::out_of_range("Quality level " + std::to_string(index) + " does not exist (0.." +
                                std::to_string(Levels().size() - 1) + ")");
    // Reached only after the range check, so a rejected index leaves the previous level in force.
    S().current = index;
}

int QualitySettings::AntiAliasing() { return Levels()[static_cast<std::size_t>(S().current)].aa; }
int QualitySettings::AntiAliasingOf(int index) {
    if (index < 0 || index >= static_cast<int>(Levels().size()))
        throw std::out_of_range("Quality level " + std::to_string(index) + " does not exist");
    return Levels()[static_cast<std::size_t>(index)].aa;
}
ShadowQuality QualitySettings::Shadows() {
    return Levels()[static_cast<std::size_t>(S().current)].shadows;
}
int QualitySettings::ShadowResolution() {
    return Levels()[static_cast<std::size_t>(S().current)].shadowResolution;
}
float QualitySettings::ShadowDistance() {
    return Levels()[static_cast<std::size_t>(S().current)].shadowDistance;
}
int QualitySettings::VSyncCount() { return S().vsync; }
void QualitySettings::SetVSyncCount(int n) {
    if (n < 0 || n > 4)
        throw std::out_of_range("VSync count " + std::to_string(n) + " is not in 0..4");
    S().vsync = n;
}
int QualitySettings::TargetFrameRate() { return S().fps; }
// Zero and negative rates fold into -1: 0 and -5 both store -1, while 60 stays 60.
void QualitySettings::SetTargetFrameRate(int fps) { S().fps = fps <= 0 ? -1 : fps; }
void QualitySettings::Reset() { S() = State{}; }

}  // namespace platform
