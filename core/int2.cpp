/*
 * Draws random vectors, takes absolute values, formats and divides integer pairs, and throws where
 * a quotient or an absolute value has no int to hold it.
 */
#include "core/int2.h"

#include <climits>
#include <stdexcept>

#include "platform/random/random.h"
#include "platform/text/format.h"

namespace Nimbrel::Common {

Int2 Int2::GetRandom() const {
    int rx = platform::Random::Range(0, x);
    int ry = platform::Random::Range(0, y);
    return {rx, ry};
}

Int2 Int2::Abs() const {
    // Both components are tested before either is negated, because -INT_MIN does not fit an int.
    if (x == INT_MIN || y == INT_MIN)
        throw std::overflow_error(
            "Negating the minimum value of a twos complement number is invalid.");
    return {x < 0 ? -x : x, y < 0 ? -y : y};
}

std::string Int2::ToString() const {
    return platform::Format("(<color=red><b>{0}</b></color>:<color=#00db03><b>{1}</b></color>)", x,
                            y);
}

std::string Int2::ToStringRaw() const { return platform::Format("({0}:{1})", x, y); }

Int2 operator/(Int2 a, Int2 b) {
    if (b.x == 0 || b.y == 0)
        throw std::domain_error("Int2 division by " + b.ToStringRaw() +
                                ": a divisor component is zero");
    // INT_MIN / -1 would be 2147483648, one above INT_MAX.
    if ((a.x == INT_MIN && b.x == -1) || (a.y == INT_MIN && b.y == -1))
        throw std::domain_error("Int2 division " + a.ToStringRaw() + " / " + b.ToStringRaw() +
                                " overflows");
    // Quotients truncate toward zero: (-7, 7) / (2, 2) gives (-3, 3).
    return {a.x / b.x, a.y / b.y};
}

}  // namespace Nimbrel::Common
