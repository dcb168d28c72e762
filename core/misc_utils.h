#pragma once
// Small stateless utilities: number formatting with magnitude suffixes, tolerant float parsing,
// physics layer masks, version strings, the stored consent flag, plane distances and a clamped
// remap, a Cyrillic test, random codes, calendar conversions and the virtual UI resolution.

#include <cstdint>
#include <glm/glm.hpp>

namespace platform {
class Material;
class RectTransform;
}  // namespace platform
#include <string>
#include <tuple>

namespace Nimbrel::Common::Misc {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

// A calendar instant: 100-nanosecond ticks since 0001-01-01 00:00, with what the ticks mean.
struct DateTime {
    std::int64_t Ticks = 0;
    DateTimeKind Kind = DateTimeKind::Unspecified;
    static constexpr std::int64_t TicksPerMillisecond = 10000;
    static constexpr std::int64_t TicksPerSecond = 10000000;
    // 1970-01-01 00:00.
    static constexpr std::int64_t UnixEpochTicks = 621355968000000000LL;
};

class Utils {
public:
    enum class BlendMode { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };

    // "0.#" below 100, "0" below 1,000, else the value over the largest power of a thousand not
    // above it, in "0", with that power's suffix. Not a number gives the empty text.
    static std::string FormatFloat(float value);
    // Commas become points; then the text is read in the invariant culture with every number
    // style allowed. A text that is no number is std::invalid_argument.
    static float StringToFloat(const std::string& value);
    // Bit i set when layer `currentLayer` collides with layer i.
    static std::uint32_t GetPhysicsLayerMask(int currentLayer);
    // Blend factors, depth writing, keywords and queue of the standard lit shader for the mode.
    static void ChangeRenderMode(platform::Material& material, BlendMode blendMode);

    class App {
    public:
        // Latin letters and spaces removed, split at points: (major, minor, 0); any further
        // part is ignored. Fewer than two parts, or a major or minor that is no integer, is
        // std::invalid_argument.
        static std::tuple<int, int, int> ParseVersion(const std::string& version);
        // The app's version is at least the needed one, comparing (major, minor, patch) in order.
        static bool IsVersionPlayable(const std::string& neededVersion,
                                      const std::string& appVersion);
        static bool GdprConsent();
        static void SetGdprConsent(bool value);
    };

    class Math {
    public:
        static float PlaneDistSquared(glm::vec3 a, glm::vec3 b);
        static float PlaneDistSquared2D(glm::vec3 a, glm::vec3 b);
        static bool IsPlaneDistCloser(glm::vec3 a, glm::vec3 b, float dist);
        static bool IsPlaneDistFarther(glm::vec3 a, glm::vec3 b, float dist);
        static glm::vec2 GetProjection(glm::vec2 point, glm::vec2 a, glm::vec2 b);
        // Clamped with from2 as the lower and to2 as the upper bound. An empty source range
        // (from1 = to1) answers from2.
        static float Remap(float val, float from1, float to1, float from2, float to2);
        static glm::vec3 Remap(glm::vec3 val, glm::vec3 from1, glm::vec3 to1, glm::vec3 from2,
                               glm::vec3 to2);
    };

    class String {
    public:
        // Basic Cyrillic letters (both cases) and the capital Io; the small io is not counted.
        static bool DoesContainCyrillicSymbols(const std::string& utf8Text);
        // Characters from A-Z and 0-9 by a fresh generator seeded from the clock (not for
        // secrets).
        static std::string RandomString(int length);
    };

    class Time {
    public:
        // Seconds from 0001-01-01 00:00 to the current local date and time.
        static double SecondsNow();
        // 1970-01-01 00:00 UTC plus the milliseconds the text gives.
        static DateTime UnixTimestampToDateTime(const std::string& timestamp);
        // Milliseconds from 1970-01-01 00:00 UTC to the instant, rounded down.
        static double ConvertDateTimeToUnixTimestamp(DateTime dateTime);
        static DateTime Now();
        static DateTime UtcNow();
    };

    class UI {
    public:
        static constexpr float kReferenceShort = 750.0f;
        static constexpr float kReferenceLong = 1334.0f;
        // The virtual UI resolution for a screen of that many pixels, and for the screen.
        static glm::vec2 UIScreenSize(int screenWidth, int screenHeight);
        static glm::vec2 UIScreenSize();
        static glm::vec2 InputToVirtualCoords(glm::vec2 input, int screenWidth, int screenHeight);
        static glm::vec2 InputToVirtualCoords(glm::vec2 input);
        static glm::vec2 InputToVirtualCoords(float x, float y) {
            return InputToVirtualCoords(glm::vec2(x, y));
        }
        // The anchored position in `to` that puts its pivot where `from`'s pivot is on screen.
        static glm::vec2 SwitchToUiRect(const platform::RectTransform& from,
                                        const platform::RectTransform& to);
    };
};

}  // namespace Nimbrel::Common::Misc
