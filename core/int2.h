/*
 * Pairs two ints into a small value type with bounds tests, component-wise arithmetic, conversions
 * to float vectors and a hash that lets it key unordered containers. Sums, differences and
 * products are computed in 64 bits and then narrowed by one shared helper, which is what makes
 * them wrap. Abs and division throw instead of wrapping.
 */
#pragma once
// A two-component integer vector. Arithmetic wraps like unchecked 32-bit integers; division by
// a zero component (or the one overflowing quotient) is a domain error, never undefined.

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "core/array2d.h"

namespace Nimbrel::Common {

struct Int2 {
    int x = 0;
    int y = 0;

    // Only declared here, because the struct is still incomplete at this point; the constexpr
    // definitions follow it.
    static const Int2 zero;
    static const Int2 right;
    static const Int2 up;
    static const Int2 one;

    constexpr Int2() = default;
    constexpr Int2(int x_, int y_) : x(x_), y(y_) {}

    // (a draw in [0, x), a draw in [0, y)), in that order; 0 for a zero component.
    Int2 GetRandom() const;
    // An overflow error for the one component value without a positive twin.
    Int2 Abs() const;
    // Widened before multiplying, since signed int overflow is undefined: (65536, 65536) yields
    // 2^32, which wraps to 0.
    int GetAmount() const { return Wrap(static_cast<std::int64_t>(x) * y); }
    // Upper limits are exclusive, so bounds with a zero or negative component contain nothing.
    bool CheckIfInBounds(Int2 bounds) const {
        return x >= 0 && x < bounds.x && y >= 0 && y < bounds.y;
    }
    template <class T>
    bool CheckIfInBounds(const Array2D<T>& bounds) const {
        return x >= 0 && x < bounds.GetLength(0) && y >= 0 && y < bounds.GetLength(1);
    }

    explicit operator glm::vec2() const { return {static_cast<float>(x), static_cast<float>(y)}; }
    explicit operator glm::vec3() const {
        return {static_cast<float>(x), static_cast<float>(y), 0.0f};
    }
    glm::vec2 ToVector2() const { return static_cast<glm::vec2>(*this); }
    glm::vec3 ToVector3() const { return static_cast<glm::vec3>(*this); }

    std::string ToString() const;
    std::string ToStringRaw() const;

    friend constexpr bool operator==(Int2 a, Int2 b) { return a.x == b.x && a.y == b.y; }
    // Negating INT_MIN wraps back to INT_MIN here, where Abs throws.
    friend Int2 operator-(Int2 a) {
        return {Wrap(-static_cast<std::int64_t>(a.x)), Wrap(-static_cast<std::int64_t>(a.y))};
    }
    friend Int2 operator+(Int2 a, Int2 b) {
        return {Wrap(static_cast<std::int64_t>(a.x) + b.x),
                Wrap(static_cast<std::int64_t>(a.y) + b.y)};
    }
    friend Int2 operator-(Int2 a, Int2 b) {
        return {Wrap(static_cast<std::int64_t>(a.x) - b.x),
                Wrap(static_cast<std::int64_t>(a.y) - b.y)};
    }
    friend Int2 operator*(Int2 a, Int2 b) {
        return {Wrap(static_cast<std::int64_t>(a.x) * b.x),
                Wrap(static_cast<std::int64_t>(a.y) * b.y)};
    }
    friend Int2 operator*(Int2 a, int k) {
        return {Wrap(static_cast<std::int64_t>(a.x) * k), Wrap(static_cast<std::int64_t>(a.y) * k)};
    }
    friend glm::vec2 operator*(Int2 a, glm::vec2 v) {
        return {static_cast<float>(a.x) * v.x, static_cast<float>(a.y) * v.y};
    }
    friend Int2 operator/(Int2 a, Int2 b);

private:
    // Keeps the low 32 bits: 2147483647 + 1 arrives as 2147483648 and leaves as -2147483648.
    static int Wrap(std::int64_t v) {
        return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
    }
};

inline constexpr Int2 Int2::zero{0, 0};
inline constexpr Int2 Int2::right{1, 0};
inline constexpr Int2 Int2::up{0, 1};
inline constexpr Int2 Int2::one{1, 1};

}  // namespace Nimbrel::Common

template <>
struct std::hash<Nimbrel::Common::Int2> {
    // Packs x into the high half and y into the low half. Each passes through uint32 first, as a
    // sign-extended negative y would overwrite x's bits: (1, -1) packs to 0x00000001FFFFFFFF.
    std::size_t operator()(Nimbrel::Common::Int2 v) const noexcept {
        return std::hash<std::uint64_t>()(
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(v.x)) << 32) |
            static_cast<std::uint32_t>(v.y));
    }
};
