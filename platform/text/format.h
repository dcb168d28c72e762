#pragma once
// Composite formatting with numbered holes: "{0} of {1}" filled with the arguments' text forms.
// "{{" and "}}" stand for single braces. Messages across the system are built this way.

#include <charconv>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

class Object;

// The text form of a value: strings as they are, booleans "True"/"False", numbers in their
// shortest round-trip form, objects by their ToString(), null pointers as the empty text.
inline std::string ToText(const std::string& s) { return s; }
inline std::string ToText(std::string_view s) { return std::string(s); }
inline std::string ToText(const char* s) { return s ? std::string(s) : std::string(); }
inline std::string ToText(char c) { return std::string(1, c); }
inline std::string ToText(bool b) { return b ? "True" : "False"; }
template <class T>
requires(std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>) std::string
    ToText(T v) {
    return std::to_string(v);
}
template <std::floating_point T>
std::string ToText(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
template <class T>
requires requires(const T& t) {
    { t.ToString() } -> std::convertible_to<std::string>;
}
std::string ToText(const T& v) { return v.ToString(); }
template <class T>
requires requires(const T& t) {
    { t.ToString() } -> std::convertible_to<std::string>;
}
std::string ToText(const T* v) { return v ? v->ToString() : std::string(); }
template <class E>
requires std::is_enum_v<E> std::string ToText(E v) {
    return std::to_string(static_cast<long long>(v));
}

// Throws std::invalid_argument for a malformed format or a hole without an argument.
std::string FormatArgs(std::string_view format, const std::vector<std::string>& args);

template <class... A>
std::string Format(std::string_view format, const A&... args) {
    return FormatArgs(format, std::vector<std::string>{ToText(args)...});
}

}  // namespace platform
