/*
 * Gathers helpers for number text, material blending, version checks, plane geometry, strings,
 * time and UI coordinates, none of which keeps state between calls. The parsers trim whitespace
 * and throw unless the remaining text is consumed whole, so trailing characters are never silently
 * ignored. Time values are built in integer ticks from the platform clock and zone offset. UI
 * sizes come from one calculation on a reference size, which the coordinate conversion reuses so
 * that both agree.
 */
#include "core/misc_utils.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/device/calendar.h"
#include "platform/device/preferences.h"
#include "platform/physics/physics.h"
#include "platform/render/material.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace Nimbrel::Common::Misc {

namespace {

// Rounds the decimal text of `value` (its shortest round-trip digits) half away from zero to
// `decimals` places, dropping a fractional part that is all zeros.
std::string RoundDecimal(float value, int decimals) {
    // Handled first because to_chars would write "inf", which has no digits to round.
    if (std::isinf(value)) return value > 0 ? "\u221e" : "-\u221e";
    // Fixed notation takes 39 digits for the largest float and fewer than 60 characters for the
    // smallest ones, so any finite value fits.
    char buf[128];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string text(buf, r.ptr);
    bool negative = !text.empty() && text[0] == '-';
    if (negative) text.erase(0, 1);
    auto dot = text.find('.');
    std::string intPart = dot == std::string::npos ? text : text.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    // Pads with zeros so that the digit after the last kept one exists: 2 with one decimal gets
    // the fraction "00".
    frac.resize(std::max<std::size_t>(frac.size(), static_cast<std::size_t>(decimals) + 1), '0');
    // The first dropped digit alone decides. The sign is already off, so halves move away from
    // zero: 0.25 becomes 0.3 and -0.25 becomes -0.3.
    bool up = frac[static_cast<std::size_t>(decimals)] >= '5';
    std::string digits = intPart + frac.substr(0, static_cast<std::size_t>(decimals));
    if (up) {
        int i = static_cast<int>(digits.size()) - 1;
        // Carries through trailing nines: 99.96 with one decimal has the digits "999", which turn
        // into "000".
        for (; i >= 0; --i) {
            if (digits[static_cast<std::size_t>(i)] == '9') {
                digits[static_cast<std::size_t>(i)] = '0';
            } else {
                ++digits[static_cast<std::size_t>(i)];
                break;
            }
        }
        // Every digit was a nine, so the number grows by one place: "000" becomes "1000", which
        // splits below into "100" and "0" and prints as 100.
        if (i < 0) digits.insert(digits.begin(), '1');
    }
    // Split by counting from the end, because a carry may have lengthened the whole part.
    std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    std::string fraction = digits.substr(digits.size() - static_cast<std::size_t>(decimals));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::string out = negative ? "-" : "";
    out += whole.empty() ? "0" : whole;
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

// One step of the short notation: values from `threshold` up are divided by it and get `suffix`.
struct Magnitude {
    float threshold;
    const char* suffix;
};
// Twice "sp": the authored table has it so.
const std::array<Magnitude, 12> kMagnitudes{{{1e3f, "k"},
                                             {1e6f, "m"},
                                             {1e9f, "b"},
                                             {1e12f, "tr"},
                                             {1e15f, "qa"},
                                             {1e18f, "qu"},
                                             {1e21f, "sp"},
                                             {1e24f, "sp"},
                                             {1e27f, "ot"},
                                             {1e30f, "nn"},
                                             {1e33f, "dc"},
                                             {1e36f, "ud"}}};

// Callers pass the text as they received it, so the message shows the original and not the trimmed
// remainder.
[[noreturn]] void NotANumber(const std::string& text) {
    throw std::invalid_argument("The input string '" + text + "' was not in a correct format.");
}

// A fixed ASCII set, so the answer does not depend on the C locale as std::isspace does.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads one version part; `whole` serves only the error message.
int ParseInt(const std::string& part, const std::string& whole) {
    std::size_t b = 0, e = part.size();
    while (b < e && IsSpace(part[b])) ++b;
    while (e > b && IsSpace(part[e - 1])) --e;
    std::string_view s(part.data() + b, e - b);
    // from_chars accepts a leading minus but no plus, so the plus is removed by hand.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Rejects an empty part, a value beyond int and leftovers such as the "-2" in "1-2".
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        throw std::invalid_argument("Version '" + whole + "': '" + part + "' is not an integer");
    return v;
}

}  // namespace

std::string Utils::FormatFloat(float value) {
    if (std::isnan(value)) return "";
    // All negative values end here too, so they keep their full digits and never get a suffix.
    if (value < 100.0f) return RoundDecimal(value, 1);
    // No suffix is applied after rounding: 999.7 prints as "1000", not "1k".
    if (value < 1000.0f) return RoundDecimal(value, 0);
    // The loop keeps the last threshold not above the value, so the table must stay in ascending
    // order.
    const Magnitude* m = &kMagnitudes[0];
    for (auto& k : kMagnitudes)
        if (value >= k.threshold) m = &k;
    // 1500 divides to 1.5 and prints as "2k", since no decimals are kept.
    return RoundDecimal(value / m->threshold, 0) + m->suffix;
}

float Utils::StringToFloat(const std::string& value) {
    std::string s = value;
    // A comma is a decimal mark here and never groups thousands: "1,5" reads as 1.5, while
    // "1,234.5" becomes "1.234.5" and is rejected.
    for (char& c : s)
        if (c == ',') c = '.';
    std::size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    std::string t = s.substr(b, e - b);
    bool negative = false;
    // Parentheses mark a negative number, as in bookkeeping: "(5)" reads as -5.
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
        negative = true;
        t = t.substr(1, t.size() - 2);
    }
    // The invariant culture's currency sign, before or after the number.
    const std::string currency = "\u00a4";
    if (t.rfind(currency, 0) == 0) t.erase(0, currency.size());
    if (t.size() >= currency.size() &&
        t.compare(t.size() - currency.size(), currency.size(), currency) == 0)
        t.erase(t.size() - currency.size());
    // A trailing sign is read only when there is no leading one, so "5-" gives -5 while "-5-"
    // keeps its last minus and is rejected below.
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        if (t.front() == '-') negative = !negative;
        t.erase(0, 1);
    } else if (!t.empty() && (t.back() == '+' || t.back() == '-')) {
        if (t.back() == '-') negative = !negative;
        t.pop_back();
    }
    // Looked for again because the symbol may also stand between the sign and the digits, where
    // the first check could not see it.
    if (t.rfind(currency, 0) == 0) t.erase(0, currency.size());
    // from_chars would also take a second minus, "inf" or "nan"; demanding a digit or a point
    // first shuts these out.
    if (t.empty() || !(std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '.'))
        NotANumber(value);
    float v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    // Tested before the range error, because an out-of-range number still reports where it ended;
    // "1e99x" is thus refused and not read as infinity.
    if (r.ptr != t.data() + t.size()) NotANumber(value);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero, as the culture's parser does.
        double d = std::strtod(t.c_str(), nullptr);
        // from_chars reports overflow and underflow with the same code, so the size of the double
        // tells them apart: "1e40" gives infinity and "1e-50" gives 0.
        v = std::fabs(d) > 1 ? std::numeric_limits<float>::infinity() : 0.0f;
    } else if (r.ec != std::errc()) {
        NotANumber(value);
    }
    return negative ? -v : v;
}

// Sets bit i when the given layer does collide with layer i, the inverse of the platform's ignore
// flag. Colliding with layers 0 and 3 alone gives 1 + 8 = 9.
std::uint32_t Utils::GetPhysicsLayerMask(int currentLayer) {
    std::uint32_t mask = 0;
    for (int i = 0; i < 32; ++i)
        if (!platform::Physics::GetIgnoreLayerCollision(currentLayer, i)) mask |= 1u << i;
    return mask;
}

void Utils::ChangeRenderMode(platform::Material& material, BlendMode blendMode) {
    struct Setup {
        int src, dst, zwrite;
        bool alphaTest, alphaBlend, premultiply;
        int queue;
    };
    Setup s{};
    switch (blendMode) {
        case BlendMode::Opaque:
            s = {1, 0, 1, false, false, false, -1};
            break;
        case BlendMode::Cutout:
            s = {1, 0, 1, true, false, false, 2450};
            break;
        case BlendMode::Fade:
            s = {5, 10, 0, false, true, false, 3000};
            break;
        case BlendMode::Transparent:
            s = {1, 10, 0, false, false, true, 3000};
            break;
        default:
            // An unknown mode returns before the first write, so the material stays as it was.
            return;
    }
    material.SetInt("_SrcBlend", s.src);
    material.SetInt("_DstBlend", s.dst);
    material.SetInt("_ZWrite", s.zwrite);
    // Keywords are switched off as well as on, so none of these three survives from the previous
    // mode.
    auto keyword = [&](const char* k, bool on) {
        if (on)
            material.EnableKeyword(k);
        else
            material.DisableKeyword(k);
    };
    keyword("_ALPHATEST_ON", s.alphaTest);
    keyword("_ALPHABLEND_ON", s.alphaBlend);
    keyword("_ALPHAPREMULTIPLY_ON", s.premultiply);
    material.SetRenderQueue(s.queue);
}

// -------------------------------------------------------------------------------------------------

std::tuple<int, int, int> Utils::App::ParseVersion(const std::string& version) {
    // Letters and spaces go first, so "v1.2b" is read as "1.2" and yields (1, 2, 0).
    std::string cleaned;
    for (char c : version)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ')) cleaned += c;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Splits at every dot and keeps empty parts: "1." gives "1" and "", and the empty one then
    // fails in ParseInt.
    while (true) {
        auto dot = cleaned.find('.', start);
        parts.push_back(
            cleaned.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (parts.size() < 2)
        throw std::invalid_argument("Version '" + version + "' needs at least two parts");
    // Only major and minor count: a third part is neither read nor checked.
    return {ParseInt(parts[0], version), ParseInt(parts[1], version), 0};
}

bool Utils::App::IsVersionPlayable(const std::string& neededVersion,
                                   const std::string& appVersion) {
    // Tuples compare major first, then minor, as numbers: "1.10" satisfies "1.9", which a text
    // comparison would deny. With the third part fixed at 0, "1.2.0" also satisfies "1.2.9".
    return ParseVersion(appVersion) >= ParseVersion(neededVersion);
}

bool Utils::App::GdprConsent() {
    // A choice never stored counts as no consent, as does any stored value other than 1.
    return platform::Preferences::HasKey("GDPRConsent") &&
           platform::Preferences::GetInt("GDPRConsent") == 1;
}

void Utils::App::SetGdprConsent(bool value) {
    platform::Preferences::SetInt("GDPRConsent", value ? 1 : 0);
}

// -------------------------------------------------------------------------------------------------

float Utils::Math::PlaneDistSquared(glm::vec3 a, glm::vec3 b) {
    // Measures on the ground plane of x and z and ignores height. The result stays squared, which
    // spares a root when distances are only compared.
    return (a.z - b.z) * (a.z - b.z) + (b.x - a.x) * (b.x - a.x);
}

float Utils::Math::PlaneDistSquared2D(glm::vec3 a, glm::vec3 b) {
    // The same measure for the x-y plane, leaving z out.
    return (a.y - b.y) * (a.y - b.y) + (b.x - a.x) * (b.x - a.x);
}

bool Utils::Math::IsPlaneDistCloser(glm::vec3 a, glm::vec3 b, float dist) {
    // `dist` is squared to match the squared distance. The comparison is strict, so a point
    // exactly at `dist` is not closer.
    return PlaneDistSquared(a, b) < dist * dist;
}

bool Utils::Math::IsPlaneDistFarther(glm::vec3 a, glm::vec3 b, float dist) {
    // Being the plain negation, this includes equality: points 5 apart with a `dist` of 5 count as
    // farther.
    return !IsPlaneDistCloser(a, b, dist);
}

glm::vec2 Utils::Math::GetProjection(glm::vec2 point, glm::vec2 a, glm::vec2 b) {
    glm::vec2 d = b - a;
    float dd = glm::dot(d, d);
    // When a and b coincide there is no direction to project on, and the division below would be
    // by zero.
    if (dd == 0.0f) return a;
    // The factor is not limited to 0..1, so the result lies on the endless line: (3, 4) on the
    // line from (0, 0) to (2, 0) has the factor 6 / 4 = 1.5 and gives (3, 0), beyond b.
    return a + d * (glm::dot(point - a, d) / dd);
}

float Utils::Math::Remap(float val, float from1, float to1, float from2, float to2) {
    // An empty source range would divide by zero.
    if (to1 == from1) return from2;
    float r = from2 + (val - from1) / (to1 - from1) * (to2 - from2);
    // Clamps the result, with from2 as the lower and to2 as the upper limit: 15 mapped from 0..10
    // to 0..100 gives 150 and returns 100.
    if (r < from2) return from2;
    if (r > to2) return to2;
    return r;
}

glm::vec3 Utils::Math::Remap(glm::vec3 val, glm::vec3 from1, glm::vec3 to1, glm::vec3 from2,
                             glm::vec3 to2) {
    return {Remap(val.x, from1.x, to1.x, from2.x, to2.x),
            Remap(val.y, from1.y, to1.y, from2.y, to2.y),
            Remap(val.z, from1.z, to1.z, from2.z, to2.z)};
}

// -------------------------------------------------------------------------------------------------

bool Utils::String::DoesContainCyrillicSymbols(const std::string& text) {
    // Decodes UTF-8 and tests code points; malformed bytes are skipped.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char c = p[i];
        std::uint32_t cp = 0;
        std::size_t len = 0;
        // ASCII bytes cannot be Cyrillic and are stepped over without decoding.
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // The lead byte's top bits tell the sequence length, and its remaining low bits begin
            // the code point.
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text ends the scan, which also keeps the loop below
        // from reading past the buffer.
        if (i + len > n) break;
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) ok = false;
            // Each continuation byte adds six bits: D0 81 starts as 0x10 and becomes 0x401.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (!ok) {
            // Moves on by one byte only, so a valid character that starts inside the broken
            // sequence is still found.
            ++i;
            continue;
        }
        i += len;
        // The range runs from capital A to small ya of the Russian alphabet; U+0401, capital Yo,
        // lies outside it and is tested apart.
        if ((cp >= 0x0410 && cp <= 0x044F) || cp == 0x0401) return true;
    }
    return false;
}

std::string Utils::String::RandomString(int length) {
    // Tested before the cast below, which would turn a negative length into a huge size.
    if (length < 0) throw std::invalid_argument("RandomString: the length must not be negative");
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::mt19937 gen(
        static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Both ends are inclusive, so 0..35 covers the 36 characters of kChars; change the two
    // together, or the terminating zero could be picked.
    std::uniform_int_distribution<int> pick(0, 35);
    std::string out(static_cast<std::size_t>(length), 'A');
    for (auto& c : out) c = kChars[pick(gen)];
    return out;
}

// -------------------------------------------------------------------------------------------------

DateTime Utils::Time::UtcNow() {
    return {
        DateTime::UnixEpochTicks + platform::Calendar::NowUnixMs() * DateTime::TicksPerMillisecond,
        DateTimeKind::Utc};
}

DateTime Utils::Time::Now() {
    std::int64_t ms = platform::Calendar::NowUnixMs();
    // The zone offset is looked up for this very instant, in seconds, so it follows daylight
    // saving time.
    std::int64_t offset = platform::Calendar::UtcOffsetSeconds(ms / 1000);
    return {DateTime::UnixEpochTicks + ms * DateTime::TicksPerMillisecond +
                offset * DateTime::TicksPerSecond,
            DateTimeKind::Local};
}

double Utils::Time::SecondsNow() {
    // Counts local clock seconds from tick zero, not from the Unix epoch, so the value jumps when
    // the zone's offset changes.
    return static_cast<double>(Now().Ticks) / static_cast<double>(DateTime::TicksPerSecond);
}

DateTime Utils::Time::UnixTimestampToDateTime(const std::string& timestamp) {
    double ms = 0;
    std::size_t b = 0, e = timestamp.size();
    while (b < e && IsSpace(timestamp[b])) ++b;
    while (e > b && IsSpace(timestamp[e - 1])) --e;
    std::string_view s(timestamp.data() + b, e - b);
    // Spaces around the number and one leading plus are allowed; from_chars itself would refuse
    // both.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    auto r = std::from_chars(s.data(), s.data() + s.size(), ms);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) NotANumber(timestamp);
    // Whole milliseconds, the half away from zero.
    double ticks = std::round(ms) * static_cast<double>(DateTime::TicksPerMillisecond);
    double total = static_cast<double>(DateTime::UnixEpochTicks) + ticks;
    // Written as a negated range so that NaN, which from_chars can produce, fails too. It must
    // precede the cast below, as converting an out-of-range double to an integer is undefined.
    if (!(total >= 0 && total <= 3155378975999999999.0))
        throw std::out_of_range("Timestamp '" + timestamp + "' lies outside the calendar");
    // Summed again in integers: beyond 2^53 a double cannot hold every whole number, so `total`
    // serves only the range test.
    return {DateTime::UnixEpochTicks + static_cast<std::int64_t>(ticks), DateTimeKind::Utc};
}

double Utils::Time::ConvertDateTimeToUnixTimestamp(DateTime dateTime) {
    std::int64_t utc = dateTime.Ticks;
    if (dateTime.Kind != DateTimeKind::Utc) {
        // Local (and unspecified, read as local) instants move by the zone's offset at that time.
        std::int64_t approxUnix = (utc - DateTime::UnixEpochTicks) / DateTime::TicksPerSecond;
        // Local time is ahead of UTC by the offset, so the offset is subtracted: 12:00 in a zone
        // of +7200 s becomes 10:00.
        utc -= platform::Calendar::UtcOffsetSeconds(approxUnix) * DateTime::TicksPerSecond;
    }
    double ms = static_cast<double>(utc - DateTime::UnixEpochTicks) /
                static_cast<double>(DateTime::TicksPerMillisecond);
    // Rounds down and not toward zero, so half a millisecond before the epoch gives -1.
    return std::floor(ms);
}

// -------------------------------------------------------------------------------------------------

glm::vec2 Utils::UI::UIScreenSize(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0)
        throw std::invalid_argument("UIScreenSize: the screen size must be positive, got " +
                                    std::to_string(screenWidth) + " x " +
                                    std::to_string(screenHeight));
    const bool portrait = screenWidth < screenHeight;
    const float longer = static_cast<float>(std::max(screenWidth, screenHeight));
    const float shorter = static_cast<float>(std::min(screenWidth, screenHeight));
    const float ratio = longer / shorter;
    float s = 0, l = 0;
    // From a ratio of 1.5 up the short side is fixed and the long one grows with the ratio; below
    // it the long side is fixed and the short one follows. A 1920 x 1080 screen has a ratio of
    // about 1.78 and takes the first branch.
    if (ratio >= 1.5f) {
        s = kReferenceShort;
        l = kReferenceShort * ratio;
    } else {
        l = kReferenceLong;
        s = kReferenceLong / ratio;
    }
    // Halves go to the even neighbour.
    s = std::nearbyint(s);
    l = std::nearbyint(l);
    // Puts the sides back in the screen's own orientation.
    return portrait ? glm::vec2(s, l) : glm::vec2(l, s);
}

glm::vec2 Utils::UI::InputToVirtualCoords(glm::vec2 input, int screenWidth, int screenHeight) {
    // Each axis is scaled by virtual size over screen size, so the origin stays put and the far
    // screen corner lands on UIScreenSize. A screen size that is not positive throws here, before
    // the divisions.
    glm::vec2 size = UIScreenSize(screenWidth, screenHeight);
    return {input.x * size.x / static_cast<float>(screenWidth),
            input.y * size.y / static_cast<float>(screenHeight)};
}

glm::vec2 Utils::UI::UIScreenSize() {
    return UIScreenSize(platform::UiScreen::Width(), platform::UiScreen::Height());
}

glm::vec2 Utils::UI::InputToVirtualCoords(glm::vec2 input) {
    return InputToVirtualCoords(input, platform::UiScreen::Width(), platform::UiScreen::Height());
}

namespace {
glm::vec2 PivotOffset(const platform::RectTransform& rt) {
    platform::UiRectF r = rt.Rect();
    // Finds the pivot's place inside the rectangle, as the pivot is a fraction of its size: x 0,
    // width 100 and pivot 0.25 give 25.
    return {r.x + r.width * rt.Pivot().x, r.y + r.height * rt.Pivot().y};
}
}  // namespace

// Computes the anchored position at which `to` would cover the place of `from`, going through
// screen space because the two may have different parents. Neither transform is moved; the caller
// applies the result.
glm::vec2 Utils::UI::SwitchToUiRect(const platform::RectTransform& from,
                                    const platform::RectTransform& to) {
    glm::vec2 screen =
        platform::RectTransform::WorldToScreenPoint(nullptr, from.Position()) + PivotOffset(from);
    glm::vec2 local(0.0f);
    platform::RectTransform::ScreenPointToLocalPointInRectangle(to, screen, nullptr, local);
    // `local` is measured within `to`, so it is added as a shift to the current anchored position,
    // less the pivot's own offset.
    return to.AnchoredPosition() + local - PivotOffset(to);
}

}  // namespace Nimbrel::Common::Misc
