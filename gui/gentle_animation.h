#pragma once
// Plays a legacy clip by sampling it at a fixed 30 frames per second of real time, whatever the
// game's time scale, and reports its end with the clip's name.

#include <functional>
#include <optional>
#include <string>

#include "gui/display_mode.h"
#include "platform/anim/animation.h"
#include "platform/object/component.h"

namespace Vantor::Utils {

class GentleAnimation : public platform::Behaviour, public Vantor::Gui::GuiPool::IPoolable {
    PLATFORM_TYPE(GentleAnimation, platform::Behaviour, "Vantor.Utils.GentleAnimation")
public:
    // The name is none when the clip was missing.
    using FinishCallback = std::function<void(const std::optional<std::string>&)>;
    static constexpr float _cFpsFrameRate = 0.03333333f;

    GentleAnimation() = default;

    void Play(const std::string& clipName, FinishCallback onFinish);
    void PlayClipByIndex(int index, FinishCallback onFinish);
    void Stop();
    void SetOnPercentPlayed(FinishCallback onPercentPlayed, float onPercentPlayedValue);

    virtual void Dispose() { Forget(); }
    void OnSpawn() override {}
    void OnUnspawn() override { Forget(); }

    int FramesCount() const { return _framesCount; }
    int CurrentFrame() const { return _currentFrame; }
    bool IsPlaying() const { return _clipState != nullptr; }

    void OnWake() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void PlayState(platform::AnimationState* state, FinishCallback onFinish);
    void SampleAnimFrame();
    void Forget();

    platform::Ref<platform::Animation> _animation;
    // Owned by _animation; only used while _animation lives.
    platform::AnimationState* _clipState = nullptr;
    int _framesCount = 0;
    int _currentFrame = 0;
    float _changeFrameDuration = 0.0f;
    FinishCallback _onFinish;
    FinishCallback _onPercentPlayed;
    float _onPercentPlayedValue = 0.0f;
};

}  // namespace Vantor::Utils
