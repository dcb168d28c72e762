/*
 * Expands numbered holes in one pass from left to right. Arguments are appended as they are, so
 * braces inside them are never read as holes.
 */
#include "platform/text/format.h"

#include <stdexcept>

namespace platform {

std::string FormatArgs(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size() + 16);
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '{') {
            if (i + 1 < format.size() && format[i + 1] == '{') {
                out += '{';
                ++i;
                continue;
            }
            std::size_t close = format.find('}', i);
            if (close == std::string_view::npos)
                throw std::invalid_argument("Input string was not in a correct format: " +
                                            std::string(format));
            std::string_view hole = format.substr(i + 1, close - i - 1);
            // Alignment and format specifiers are not used by the system; the index is enough.
            std::size_t cut = hole.find_first_of(",:");
            // Without a separator `cut` is npos and the whole hole is taken; "0:F2" gives "0".
            std::string_view num = hole.substr(0, cut);
            std::size_t index = 0;
            auto r = std::from_chars(num.data(), num.data() + num.size(), index);
            // from_chars stops at the first non-digit and skips no spaces, so the end check
            // rejects "{0x}", and "{ 0}" or "{-1}" fail to parse.
            if (num.empty() || r.ec != std::errc() || r.ptr != num.data() + num.size())
                throw std::invalid_argument("Input string was not in a correct format: " +
                                            std::string(format));
            if (index >= args.size())
                throw std::invalid_argument(
                    "Index (zero based) must be less than the size of the argument list: " +
                    std::string(format));
            out += args[index];
            // Lands on the closing brace; the loop's increment then steps past it.
            i = close;
        } else if (c == '}') {
            // A lone "}" is accepted and gives the same output as "}}".
            if (i + 1 < format.size() && format[i + 1] == '}') ++i;
            out += '}';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace platform
