#pragma once
// Easing functions (Penner's set) over normalised time: 0 at the start, 1 at the end. Back and
// elastic eases leave [0, 1] on purpose; callers interpolate with the value unclamped.

#include "platform/types/type_info.h"

namespace platform {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The classic back overshoot: about 10 % past the end for OutBack.
inline constexpr double kBackOvershoot = 1.70158;

struct EaseParams {
    double overshoot = kBackOvershoot;  // back eases
    double amplitude = 1.0;             // elastic eases (values below 1 act as 1)
    double period = 0.3;                // elastic eases
};

namespace detail {
double EaseCurve(Ease ease, double t, const EaseParams& params);
// A named default: a temporary would be built for every call, even the inline ones.
inline constexpr EaseParams kPlainEase{};
}  // namespace detail

// `t` is normally in [0, 1]; values outside are passed through the formula as they are.
// The plain polynomials are inline: a loop over thousands of tweens then calls nothing for them.
inline double EaseValue(Ease ease, double t, const EaseParams& params = detail::kPlainEase) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5 ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
        case Ease::InCubic:
            return t * t * t;
        default:
            return detail::EaseCurve(ease, t, params);
    }
}

}  // namespace platform

PLATFORM_ENUM(platform::Ease, "Platform.Ease", {platform::Ease::Linear, "Linear"},
              {platform::Ease::InSine, "InSine"}, {platform::Ease::OutSine, "OutSine"},
              {platform::Ease::InOutSine, "InOutSine"}, {platform::Ease::InQuad, "InQuad"},
              {platform::Ease::OutQuad, "OutQuad"}, {platform::Ease::InOutQuad, "InOutQuad"},
              {platform::Ease::InCubic, "InCubic"}, {platform::Ease::OutCubic, "OutCubic"},
              {platform::Ease::InOutCubic, "InOutCubic"}, {platform::Ease::InQuart, "InQuart"},
              {platform::Ease::OutQuart, "OutQuart"}, {platform::Ease::InOutQuart, "InOutQuart"},
              {platform::Ease::InQuint, "InQuint"}, {platform::Ease::OutQuint, "OutQuint"},
              {platform::Ease::InOutQuint, "InOutQuint"}, {platform::Ease::InExpo, "InExpo"},
              {platform::Ease::OutExpo, "OutExpo"}, {platform::Ease::InOutExpo, "InOutExpo"},
              {platform::Ease::InCirc, "InCirc"}, {platform::Ease::OutCirc, "OutCirc"},
              {platform::Ease::InOutCirc, "InOutCirc"}, {platform::Ease::InElastic, "InElastic"},
              {platform::Ease::OutElastic, "OutElastic"},
              {platform::Ease::InOutElastic, "InOutElastic"}, {platform::Ease::InBack, "InBack"},
              {platform::Ease::OutBack, "OutBack"}, {platform::Ease::InOutBack, "InOutBack"},
              {platform::Ease::InBounce, "InBounce"}, {platform::Ease::OutBounce, "OutBounce"},
              {platform::Ease::InOutBounce, "InOutBounce"})
