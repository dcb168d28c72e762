#pragma once
// Legacy animation clips addressed by their position instead of their name.

#include <stdexcept>
#include <string>

#include "platform/anim/animation.h"

class AnimationExtensions {
public:
    // The clip state at `index` in authored order, or null when there are not that many.
    static platform::AnimationState* GetClipByIndex(platform::Animation& animation, int index) {
        if (index < 0) return nullptr;
        return animation.StateAt(index);
    }
    // These need the index of an existing clip (std::out_of_range otherwise).
    static bool PlayClipByIndex(platform::Animation& animation, int index) {
        return animation.Play(Existing(animation, index).Name());
    }
    static bool PlayClipByIndex(platform::Animation& animation, int index,
                                platform::PlayMode mode) {
        return animation.Play(Existing(animation, index).Name(), mode);
    }
    static bool IsPlayingByIndex(platform::Animation& animation, int index) {
        return animation.IsPlaying(Existing(animation, index).Name());
    }

private:
    static platform::AnimationState& Existing(platform::Animation& animation, int index) {
        platform::AnimationState* s = GetClipByIndex(animation, index);
        if (!s)
            throw std::out_of_range("Animation on '" + animation.ObjectName() +
                                    "' has no clip at index " + std::to_string(index));
        return *s;
    }
};
