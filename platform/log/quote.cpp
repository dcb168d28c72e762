/*
 * Turns arbitrary bytes into short, printable text and checks UTF-8. Printable and Quoted both go
 * through Body, which walks the input one UTF-8 sequence at a time and escapes what cannot be
 * shown. SequenceAt is the one judge of validity, shared with IsValidUtf8.
 */
#include "platform/log/quote.h"

namespace platform {

namespace {
// The length of the UTF-8 sequence starting at `i`, or 0 when it is not a valid one.
std::size_t SequenceAt(std::string_view s, std::size_t i) {
    // char may be signed, and without the cast bytes from 0x80 up could compare as negative.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned min = 0;
    unsigned cp = 0;
    if ((c & 0xE0) == 0xC0) {
        n = 2, min = 0x80, cp = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, min = 0x800, cp = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, min = 0x10000, cp = c & 0x07u;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b(i + k) & 0x3Fu);
    }
    // min refuses overlong forms: C0 80 decodes to 0, below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

const char kHex[] = "0123456789ABCDEF";

void Escape(std::string& out, unsigned char c) {
    switch (c) {
        case '\n':
            out += "\\n";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\r':
            out += "\\r";
            return;
        default:
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
    }
}

// Escaped text and whether it was cut.
std::string Body(std::string_view text, std::size_t max, bool& cut) {
    std::string out;
    std::size_t chars = 0, i = 0;
    cut = false;
    while (i < text.size()) {
        // Tested only while input remains, so text of exactly max characters is not marked as cut.
        // An escape counts as one character.
        if (chars == max) {
            cut = true;
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t n = SequenceAt(text, i);
        if (n == 0 || c < 0x20 || c == 0x7F) {
            Escape(out, c);
            // Skipping a single byte lets decoding resume at the very next one.
            i += 1;
        } else {
            // Doubling the backslash keeps a literal \n in the text distinct from an escaped
            // newline.
            if (c == '\\') out += '\\';
            out.append(text.substr(i, n));
            i += n;
        }
        ++chars;
    }
    return out;
}

std::string CutNote(std::string_view text) {
    return "... (" + std::to_string(text.size()) + " bytes)";
}
}  // namespace

bool IsValidUtf8(std::string_view text, std::size_t* badAt) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = SequenceAt(text, i);
        if (n == 0) {
            // This is the offset where the bad sequence starts, not that of the byte inside it
            // that failed.
            if (badAt) *badAt = i;
            return false;
        }
        i += n;
    }
    return true;
}

std::string Printable(std::string_view text, std::size_t max) {
    bool cut = false;
    std::string out = Body(text, max, cut);
    if (cut) out += CutNote(text);
    return out;
}

std::string Quoted(std::string_view text, std::size_t max) {
    bool cut = false;
    std::string out = "\"" + Body(text, max, cut) + "\"";
    if (cut) out += CutNote(text);
    return out;
}

}  // namespace platform
