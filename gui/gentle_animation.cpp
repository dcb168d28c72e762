/*
 * Plays an animation clip in fixed steps by sampling poses itself. Play and PlayClipByIndex both
 * end in PlayState, which shows the first frame; OnFrame then counts down unscaled time and
 * samples the next one. A null _clipState means nothing is playing.
 */
#include "gui/gentle_animation.h"

#include <cmath>

#include "core/animation_extensions.h"
#include "core/vantor_log.h"
#include "platform/loop/time.h"
#include "platform/object/scene_object.h"

using namespace platform;

namespace Vantor::Utils {

void GentleAnimation::OnWake() {
    Behaviour::OnWake();
    _animation = Ref<Animation>(Owner().GetComponent<Animation>());
}

void GentleAnimation::Forget() {
    _onPercentPlayedValue = 0.0f;
    _clipState = nullptr;
    _currentFrame = 0;
    _changeFrameDuration = 0.0f;
    _onFinish = nullptr;
    _onPercentPlayed = nullptr;
}

void GentleAnimation::OnDestroyed() {
    Forget();
    Behaviour::OnDestroyed();
}

// Drops both callbacks without calling them; the last sampled pose stays.
void GentleAnimation::Stop() {
    _clipState = nullptr;
    _onFinish = nullptr;
    _onPercentPlayed = nullptr;
}

// The value is a fraction of the clip, so 0.5 means halfway. PlayState leaves this callback alone,
// so it can be set before Play.
void GentleAnimation::SetOnPercentPlayed(FinishCallback onPercentPlayed, float value) {
    _onPercentPlayed = std::move(onPercentPlayed);
    _onPercentPlayedValue = value;
}

void GentleAnimation::Play(const std::string& clipName, FinishCallback onFinish) {
    Animation* a = _animation.Get();
    PlayState(a ? a->GetState(clipName) : nullptr, std::move(onFinish));
}

void GentleAnimation::PlayClipByIndex(int index, FinishCallback onFinish) {
    Animation* a = _animation.Get();
    PlayState(a ? AnimationExtensions::GetClipByIndex(*a, index) : nullptr, std::move(onFinish));
}

void GentleAnimation::PlayState(AnimationState* state, FinishCallback onFinish) {
    // A missing clip reports nullopt at once and leaves a running clip untouched.
    if (!state) {
        if (onFinish) onFinish(std::nullopt);
        return;
    }
    _clipState = state;
    _currentFrame = 0;
    // With a step of 0.25, a clip of length 1.1 has 4 steps, sampled at 0, 0.25, 0.5, 0.75 and 1
    // of its length.
    _framesCount = static_cast<int>(std::floor(state->Length() / _cFpsFrameRate));
    _changeFrameDuration = _cFpsFrameRate;
    _onFinish = std::move(onFinish);
    SampleAnimFrame();
}

void GentleAnimation::SampleAnimFrame() {
    Animation* a = _animation.Get();
    if (!_clipState || !a) {
        VantorLog::LogWarning("Call SampleAnimFrame before initialization");
        return;
    }
    // A clip shorter than one frame has a single frame: show its start.
    const float t = _framesCount > 0 ? static_cast<float>(_currentFrame) / _framesCount : 0.0f;
    _clipState->SetNormalizedTime(t);
    // Enabled just for this one sample.
    _clipState->SetEnabled(true);
    _clipState->SetWeight(1.0f);
    a->Sample();
    _clipState->SetEnabled(false);
}

void GentleAnimation::OnFrame() {
    if (!_clipState || !_animation) return;
    _changeFrameDuration -= static_cast<float>(Time::UnscaledDeltaTime());
    // Steps up to half a frame early, to land on the nearest frame: at a smoothed 0.016, a
    // remaining 0.007 steps now.
    if (_changeFrameDuration > static_cast<float>(Time::SmoothDeltaTime()) * 0.5f) return;
    ++_currentFrame;
    _changeFrameDuration = _cFpsFrameRate;
    // Strictly greater, so the last pose gets its full step before the finish.
    if (_currentFrame > _framesCount) {
        const std::string name = _clipState->Name();
        auto finish = std::move(_onFinish);
        _onFinish = nullptr;
        if (finish) finish(name);
        _clipState = nullptr;
        return;
    }
    SampleAnimFrame();
    if (_onPercentPlayed && _framesCount > 0 &&
        static_cast<float>(_currentFrame) / _framesCount >= _onPercentPlayedValue) {
        // Moved out first, so it fires once and may itself set a new callback.
        auto cb = std::move(_onPercentPlayed);
        _onPercentPlayed = nullptr;
        if (_clipState) cb(_clipState->Name());
    }
}

}  // namespace Vantor::Utils
