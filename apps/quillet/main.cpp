// The game executable. For now it boots the engine headless and runs a tiny scene.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/device/preferences.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"

namespace {
class Spinner : public platform::Behaviour {
    PLATFORM_TYPE(Spinner, platform::Behaviour, "Quillet.Demo.Spinner")
public:
    int frames = 0;
    void OnFirstFrame() override { std::printf("spinner started on frame %lld\n", static_cast<long long>(platform::Time::FrameCount())); }
    void OnFrame() override {
        ++frames;
        GetTransform().Rotate({0.0f, 90.0f * static_cast<float>(platform::Time::DeltaTime()), 0.0f});
    }
};
}  // namespace

int main(int argc, char** argv) {
    int frames = 120;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (a == "--data" && i + 1 < argc) platform::Preferences::SetDataFolder(argv[++i]);
    }
    platform::Engine engine;
    Spinner* spinner = nullptr;
    engine.LoadScene("Demo", [&](platform::Scene& s) {
        spinner = s.CreateObject("Spinner").AddComponent<Spinner>();
    });
    engine.Steps(frames);
    std::printf("ran %d frames headless; spinner updated %d times, yaw %.1f degrees, scaled time %.3f s\n", frames,
                spinner->frames, spinner->GetTransform().EulerAngles().y, platform::Time::TimeSinceStart());
    engine.Quit();
    return 0;
}
