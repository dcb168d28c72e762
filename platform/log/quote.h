#pragma once
// Outside text (authored values, file contents, names read from disk) shown in messages: cut to a
// short prefix, so that a huge value cannot flood the log, and with control characters and bytes
// that are no UTF-8 escaped as \xNN, so that a message is always printable text.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Valid UTF-8 (overlong forms and surrogates refused); `badAt` gets the first bad byte's offset.
bool IsValidUtf8(std::string_view text, std::size_t* badAt = nullptr);

// The text, escaped, cut after `max` characters with "..." and the full length appended.
std::string Printable(std::string_view text, std::size_t max = 64);
// The same in double quotes: "\"" + Printable(text, max) + "\"" (the cut note stays outside).
std::string Quoted(std::string_view text, std::size_t max = 64);

}  // namespace platform
