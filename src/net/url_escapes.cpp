/*
 * Translates between plain text and percent escapes. One loop decodes and another escapes, and
 * each public function hands them a rule for which characters to touch. string2uri() runs both,
 * decoding first, so that needless escapes vanish before the missing ones are added.
 */
#include "net/url_escapes.h"

#include "velmora/lib/strings.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace velmora::net {

namespace {

constexpr std::string_view file_url_escape = " <>{}|\\^[]`%";
constexpr std::size_t escape_length = 3;

bool is_in(std::string_view set, char c) {
    return set.find(c) != std::string_view::npos;
}

bool is_unreserved(char c) {
    return lib::is_alnum(c) || is_in("-._~", c);
}

/// The character whose escape `text` begins with.
std::optional<char> leading_escape(std::string_view text) {
    if (text.size() < escape_length || text[0] != '%') return std::nullopt;
    const char* const end = text.data() + escape_length;
    unsigned char value = 0;
    // Both digits must be read: "%4G" stops early and so is no escape.
    if (std::from_chars(text.data() + 1, end, value, 16).ptr != end) return std::nullopt;
    return static_cast<char>(value);
}

/// Whether one more hexadecimal digit would join a "%" that begins no escape.
bool ends_in_stray_percent(std::string_view text) {
    // Only the last two places matter, as in "%" or "%3"; the minimum keeps a shorter text from
    // underflowing.
    return is_in(text.substr(text.size() - std::min(text.size(), escape_length - 1)), '%');
}

/// Where "%25" is not wanted the result is still a URL, in which "%%32F" must not turn into the escape "%2F".
template <class Predicate>
std::string decode_if(std::string_view text, Predicate wanted) {
    std::string result;
    while (!text.empty()) {
        const std::optional<char> escaped = leading_escape(text);
        // In "%%32F" the result ends in "%" when "%32" comes up, so that escape is copied as it
        // stands.
        const bool forges = escaped && lib::is_hex_digit(*escaped) && !wanted('%') && ends_in_stray_percent(result);
        const bool decode = escaped && wanted(*escaped) && !forges;
        result += decode ? *escaped : text.front();
        text.remove_prefix(decode ? escape_length : 1);
    }
    return result;
}

template <class Predicate>
std::string escape_if(std::string_view text, Predicate wanted) {
    constexpr std::string_view hex_digits = "0123456789ABCDEF";
    std::string result;
    for (const char c : text) {
        // A negative char would index outside the digits.
        const auto byte = static_cast<unsigned char>(c);
        if (wanted(c))
            result += {'%', hex_digits[byte / 16], hex_digits[byte % 16]};
        else
            result += c;
    }
    return result;
}

}  // namespace

std::string uri2string(std::string_view text, std::string_view keep) {
    return decode_if(text, [keep](char c) { return !is_in(keep, c); });
}

std::string string2uri(std::string_view text) {
    // As "%" is significant, the escapes that survive are not escaped again: "%41 %2F" becomes
    // "A%20%2F".
    return escape_if(decode_if(text, is_unreserved),
                     [](char c) { return !is_unreserved(c) && !is_in(significant_escapes, c); });
}

std::string filepath2urlpath(std::string_view name, bool handle_frag) {
    // Since "%" is escaped too, a file named "a%20b" becomes "a%2520b" and decodes back to its own
    // name.
    return escape_if(name, [handle_frag](char c) { return is_in(file_url_escape, c) || (handle_frag && c == '#'); });
}

}  // namespace velmora::net
