/*
 * Packs a date-time into one signed 64-bit number for the preference store, unpacks it again, and
 * logs stored values that cannot be used. Reading goes through ParseSerial and then FromSerial,
 * while writing needs ToSerial alone.
 */
#include "app/data_manager.h"

#include <charconv>

#include "platform/log/log.h"

namespace Nimbrel::Common::Modules::Data::detail {

void LogSerializedError(const std::string& prefKey, const std::string& reason) {
    std::string message =
        "[DataManager]: couldn't get correct data for serializable from key \"" + prefKey + "\"";
    if (!reason.empty()) message += ": " + reason;
    platform::Log::Error(message);
}

namespace {
constexpr std::uint64_t kTicksMask = (std::uint64_t{1} << 62) - 1;
}

std::int64_t ToSerial(const Misc::DateTime& value) {
    // The mask keeps ticks from spilling into the kind bits. Kind 1 with 5 ticks gives 2^62 + 5;
    // kind 2 sets the sign bit, so that serial is negative.
    auto bits = (static_cast<std::uint64_t>(value.Ticks) & kTicksMask) |
                (static_cast<std::uint64_t>(value.Kind) << 62);
    return static_cast<std::int64_t>(bits);
}

Misc::DateTime FromSerial(std::int64_t serial) {
    auto bits = static_cast<std::uint64_t>(serial);
    Misc::DateTime d;
    d.Ticks = static_cast<std::int64_t>(bits & kTicksMask);
    // The fourth kind value is a local time too (one in a repeated hour).
    auto kind = bits >> 62;
    d.Kind = kind == 0   ? Misc::DateTimeKind::Unspecified
             : kind == 1 ? Misc::DateTimeKind::Utc
                         : Misc::DateTimeKind::Local;
    return d;
}

std::optional<std::int64_t> ParseSerial(const std::string& text) {
    std::int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    // from_chars stops at the first character it cannot use, so the end check is what rejects
    // "12x"; empty text and overflow set ec.
    if (ec != std::errc() || p != end) return std::nullopt;
    return v;
}

}  // namespace Nimbrel::Common::Modules::Data::detail
