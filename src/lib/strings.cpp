/*
 * Cuts, trims and lower-cases byte strings, and converts single characters between UTF-8 and code
 * points. One splitting loop serves both ways of splitting: the token vector keeps empty pieces,
 * while the trimming split drops blank ones, and its list variant copies what the view variant
 * finds. The views point into the caller's text, so that text must outlive them.
 */
#include "velmora/lib/strings.h"

namespace velmora::lib {
namespace {

/// Calls `use` with each of the pieces of `text` between the characters of `delimiters`.
template <class Function>
void for_each_piece(std::string_view text, std::string_view delimiters, Function use) {
    // Each delimiter ends a piece, so n delimiters give n + 1 pieces: "a,,b" yields "a", "" and
    // "b", and an empty text yields one empty piece.
    for (std::size_t end; (end = text.find_first_of(delimiters)) != text.npos; text.remove_prefix(end + 1))
        use(text.substr(0, end));
    use(text);
}

}  // namespace

std::string to_lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = to_lower(c);
    return result;
}

std::string trim(const char* s) {
    return std::string(trim_view(view_of(s), " \t\n\v\f\r"));
}

void split_trim_list(const std::string& s, std::list<std::string>& out, char sep) {
    for (const std::string_view piece : split_trim(s, sep)) out.emplace_back(piece);
}

std::vector<std::string_view> split_trim(std::string_view text, char sep) {
    std::vector<std::string_view> pieces;
    for_each_piece(text, {&sep, 1}, [&](std::string_view piece) {
        if (const std::string_view trimmed = trim_view(piece); !trimmed.empty()) pieces.push_back(trimmed);
    });
    return pieces;
}

std::optional<utf8_char> first_utf8_char(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0x80) return utf8_char{lead, 1};
    // The lead byte tells the length and the first bits; the least code point of each length rules out overlong forms.
    struct form {
        unsigned char lead_mask, lead_bits;
        char32_t least;
    };
    constexpr form forms[] = {{0xE0, 0xC0, 0x80}, {0xF0, 0xE0, 0x800}, {0xF8, 0xF0, 0x10000}};
    for (std::size_t length = 2; const form& f : forms) {
        // For 0xC3 0xA9, 0xC3 & 0xE0 is 0xC0, so the two-byte form fits; the lead leaves 3, and 3
        // << 6 | 0x29 makes 0xE9. A lead such as 0x80 fits no form and ends in nullopt.
        if ((lead & f.lead_mask) == f.lead_bits) {
            if (text.size() < length) return std::nullopt;
            char32_t code_point = lead & static_cast<unsigned char>(~f.lead_mask);
            for (const char c : text.substr(1, length - 1)) {
                const auto byte = static_cast<unsigned char>(c);
                if ((byte & 0xC0) != 0x80) return std::nullopt;
                code_point = code_point << 6 | (byte & 0x3F);
            }
            const bool is_surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
            if (code_point < f.least || code_point > 0x10FFFF || is_surrogate) return std::nullopt;
            return utf8_char{code_point, length};
        }
        ++length;
    }
    return std::nullopt;
}

std::string to_utf8(char32_t code_point) {
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    const auto follower = [&](int shift) { return byte(0x80 | (code_point >> shift & 0x3F)); };
    if (code_point < 0x80) return {byte(code_point)};
    if (code_point < 0x800) return {byte(0xC0 | code_point >> 6), follower(0)};
    // 0x20AC becomes 0xE2 0x82 0xAC: its top four bits go into the lead, then six bits into each
    // follower.
    if (code_point < 0x10000) return {byte(0xE0 | code_point >> 12), follower(6), follower(0)};
    return {byte(0xF0 | code_point >> 18), follower(12), follower(6), follower(0)};
}

tokens_vector::tokens_vector(const char* s, const char* delims) {
    for_each_piece(view_of(s), delims, [this](std::string_view token) { emplace_back(token); });
}

std::string tokens_vector::join(std::size_t i, char sep) const {
    // Joins from piece `i` to the last, so "a:b:c" split at colons gives "b:c" for 1; an index
    // past the end gives an empty string.
    if (i >= size()) return {};
    std::string result = at(i);
    while (++i < size()) result += sep + at(i);
    return result;
}

}  // namespace velmora::lib
