// Writes the game's sounds as WAV files into a folder (the build's assets), so that no recorded
// audio lives in the repository: a click, a win and a fail jingle, a collision and a music loop.
//   quillet_audiogen <output folder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/wav.h"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Adds a tone at `start` seconds: a sine with a little third harmonic, attack and decay.
void Tone(Samples& out, double start, double seconds, double freq, double gain,
          double decay = 6.0) {
    auto first = static_cast<std::size_t>(start * kRate);
    auto n = static_cast<std::size_t>(seconds * kRate);
    if (out.size() < first + n) out.resize(first + n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double attack = std::min(1.0, t / 0.005);
        double release = std::min(1.0, (seconds - t) / 0.01);
        double env = attack * release * std::exp(-decay * t);
        double w = std::sin(2 * kPi * freq * t) + 0.2 * std::sin(6 * kPi * freq * t);
        out[first + i] += gain * env * w;
    }
}

platform::WavData ToWav(const Samples& s) {
    platform::WavData w;
    w.frequency = kRate;
    w.channels = 1;
    w.samples.reserve(s.size());
    for (double v : s) {
        double c = std::clamp(v, -1.0, 1.0);
        w.samples.push_back(static_cast<std::int16_t>(std::lround(c * 32000.0)));
    }
    return w;
}

Samples Click() {
    Samples s;
    Tone(s, 0.0, 0.03, 2000.0, 0.6, 120.0);
    return s;
}

Samples Win() {
    Samples s;
    const int notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) Tone(s, 0.12 * i, i == 3 ? 0.45 : 0.14, Note(notes[i]), 0.4, 4.0);
    return s;
}

Samples Fail() {
    Samples s;
    const int notes[] = {-2, -4, -7, -10};  // G4 F4 D4 B3
    for (int i = 0; i < 4; ++i) Tone(s, 0.18 * i, i == 3 ? 0.6 : 0.2, Note(notes[i]), 0.4, 3.0);
    return s;
}

Samples Collision() {
    Samples s(static_cast<std::size_t>(0.15 * kRate), 0.0);
    std::uint32_t x = 2463534242u;
    double low = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        double noise = static_cast<double>(x) / 4294967295.0 * 2.0 - 1.0;
        low += 0.25 * (noise - low);
        double t = static_cast<double>(i) / kRate;
        s[i] = 0.7 * low * std::exp(-30.0 * t);
    }
    Tone(s, 0.0, 0.15, 80.0, 0.5, 25.0);
    return s;
}

// Eight seconds at 120 beats per minute: a bass line and a melody that end where they begin.
Samples Music() {
    Samples s(static_cast<std::size_t>(8.0 * kRate), 0.0);
    const int bass[] = {-21, -21, -16, -16, -19, -19, -14, -17};
    const int tune[] = {3, 7, 10, 7, 5, 8, 12, 8, 3, 7, 10, 15, 14, 10, 7, 5};
    for (int bar = 0; bar < 8; ++bar) Tone(s, bar * 1.0, 0.95, Note(bass[bar]), 0.3, 1.5);
    for (int i = 0; i < 16; ++i) Tone(s, i * 0.5, 0.45, Note(tune[i]), 0.18, 4.0);
    s.resize(static_cast<std::size_t>(8.0 * kRate));
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quillet_audiogen <output folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    try {
        fs::path dir = argv[1];
        fs::create_directories(dir);
        const std::pair<const char*, std::function<Samples()>> clips[] = {
            {"UIButtonClick", Click}, {"LevelCompleted", Win}, {"LevelFailed", Fail},
            {"Collision", Collision}, {"DefaultMusic", Music},
        };
        for (auto& [name, make] : clips)
            platform::WriteWavFile(dir / (std::string(name) + ".wav"), ToWav(make()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillet_audiogen: %s\n", e.what());
        return 1;
    }
    return 0;
}
