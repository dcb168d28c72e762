/*
 * Computes the easing curves that EaseValue does not handle inline. EaseValue's default branch
 * calls EaseCurve, which picks a formula by enumerator and leans on OutBounce and Elastic for the
 * longer ones. Nothing here keeps state, so a result depends on the arguments alone.
 */
#include "platform/tween/ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

constexpr double kPi = std::numbers::pi;

// Four parabolas of equal steepness. As n is d squared, the first reaches 1 at t = 1/d; the later
// ones dip to 0.75, 0.9375 and 0.984375 and return to 1 where the next begins, the last at t = 1.
double OutBounce(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// `s` shifts the sine so that the wave is exactly -1 at u = 0, whatever the amplitude: a *
// sin(-asin(1/a)) = -1. The callers rely on this to meet their end values. For a = 1 the shift is
// a quarter period.
struct Elastic {
    double a, s, period;
    Elastic(const EaseParams& p, double periodScale) {
        period = (p.period > 0 ? p.period : 0.3) * periodScale;
        a = p.amplitude;
        if (a < 1) {
            a = 1;
            s = period / 4;
        } else {
            s = period / (2 * kPi) * std::asin(1 / a);
        }
    }
    // The decaying wave before the end (u <= 0) and after the start (u >= 0).
    double Rise(double u) const {
        return a * std::pow(2.0, 10 * u) * std::sin((u - s) * 2 * kPi / period);
    }
    double Fall(double u) const {
        return a * std::pow(2.0, -10 * u) * std::sin((u - s) * 2 * kPi / period);
    }
};

}  // namespace

namespace detail {

double EaseCurve(Ease ease, double t, const EaseParams& p) {
    switch (ease) {
        case Ease::Linear:
        case Ease::InQuad:
        case Ease::OutQuad:
        case Ease::InOutQuad:
        case Ease::InCubic:
            // EaseValue must keep its own formula for each of these; one that fell to its default
            // there would recurse between the two without end.
            return EaseValue(ease, t, p);
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3);
        case Ease::InOutCubic:
            // The second half mirrors the first: t = 0.75 gives 1 - 0.5^3 / 2 = 0.9375.
            return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
        case Ease::InQuart:
            return std::pow(t, 4);
        case Ease::OutQuart:
            return 1 - std::pow(1 - t, 4);
        case Ease::InOutQuart:
            return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2;
        case Ease::InQuint:
            return std::pow(t, 5);
        case Ease::OutQuint:
            return 1 - std::pow(1 - t, 5);
        case Ease::InOutQuint:
            return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2;
        case Ease::InExpo:
            // The power alone would give 2^-10, about 0.001, at the start instead of 0.
            return t == 0 ? 0 : std::pow(2.0, 10 * t - 10);
        case Ease::OutExpo:
            return t == 1 ? 1 : 1 - std::pow(2.0, -10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            return t < 0.5 ? std::pow(2.0, 20 * t - 10) / 2 : (2 - std::pow(2.0, -20 * t + 10)) / 2;
        case Ease::InCirc:
            // The clamp keeps the root from NaN when t lies outside [0, 1]: t = 1.1 gives 1.
            return 1 - std::sqrt(std::max(0.0, 1 - t * t));
        case Ease::OutCirc:
            return std::sqrt(std::max(0.0, 1 - (t - 1) * (t - 1)));
        case Ease::InOutCirc:
            return t < 0.5 ? (1 - std::sqrt(std::max(0.0, 1 - 4 * t * t))) / 2
                           : (std::sqrt(std::max(0.0, 1 - std::pow(-2 * t + 2, 2))) + 1) / 2;
        case Ease::InElastic:
            // The wave has only decayed to about a thousandth at its far end, so both ends are
            // returned exactly.
            if (t == 0 || t == 1) return t;
            return -Elastic(p, 1).Rise(t - 1);
        case Ease::OutElastic:
            if (t == 0 || t == 1) return t;
            return Elastic(p, 1).Fall(t) + 1;
        case Ease::InOutElastic: {
            if (t == 0 || t == 1) return t;
            const Elastic e(p, 1.5);
            const double u = 2 * t;
            // Both halves give 0.5 at u = 1, since Rise(0) and Fall(0) are -1.
            return u < 1 ? -0.5 * e.Rise(u - 1) : 0.5 * e.Fall(u - 1) + 1;
        }
        case Ease::InBack: {
            const double s = p.overshoot;
            return (s + 1) * t * t * t - s * t * t;
        }
        case Ease::OutBack: {
            const double s = p.overshoot, u = t - 1;
            return 1 + (s + 1) * u * u * u + s * u * u;
        }
        case Ease::InOutBack: {
            // Each half is drawn at half height, so the larger overshoot restores a dip of about
            // 10 % for the default.
            const double s = p.overshoot * 1.525;
            return t < 0.5 ? (std::pow(2 * t, 2) * ((s + 1) * 2 * t - s)) / 2
                           : (std::pow(2 * t - 2, 2) * ((s + 1) * (t * 2 - 2) + s) + 2) / 2;
        }
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value that is no enumerator, which then acts as linear.
    return t;
}

}  // namespace detail

}  // namespace platform
