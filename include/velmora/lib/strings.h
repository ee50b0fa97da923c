#pragma once

#include "velmora/lib/api.h"

#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <limits>
#include <list>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

// Text helpers. None of them depends on the locale, which belongs to the host.

namespace velmora::lib {

/// XML's white space.
inline constexpr std::string_view space_chars = " \t\r\n";
inline constexpr std::string_view dec_digits = "0123456789";
inline constexpr std::string_view line_separator = "\n";
inline constexpr std::string_view file_separator = "/";

/// One of `space_chars`, a vertical tab or a form feed.
constexpr bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
constexpr char to_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr bool is_alpha(char c) {
    return to_lower(c) >= 'a' && to_lower(c) <= 'z';
}
constexpr bool is_alnum(char c) {
    return is_alpha(c) || is_digit(c);
}
constexpr bool is_hex_digit(char c) {
    return is_digit(c) || (to_lower(c) >= 'a' && to_lower(c) <= 'f');
}

VELMORA_API std::string to_lower(std::string_view text);

constexpr bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return to_lower(x) == to_lower(y); });
}

/// `text` as a view; null, as for an absent attribute, gives an empty one.
constexpr std::string_view view_of(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

/// The part of `text` between its leading and trailing `blanks`.
constexpr std::string_view trim_view(std::string_view text, std::string_view blanks = space_chars) {
    text.remove_prefix(std::min(text.find_first_not_of(blanks), text.size()));
    return text.substr(0, text.find_last_not_of(blanks) + 1);
}

/// Trims what `is_space` accepts. `s` may be null.
VELMORA_API std::string trim(const char* s);

/// Trims `space_chars`.
inline std::string trim(const std::string& s) {
    return std::string(trim_view(s));
}

/// Appends to `out` the trimmed pieces between the separators, leaving out the empty ones.
VELMORA_API void split_trim_list(const std::string& s, std::list<std::string>& out, char sep = ';');

/// The same pieces, as views into `text`.
VELMORA_API std::vector<std::string_view> split_trim(std::string_view text, char sep);

/// A character of UTF-8 text.
struct VELMORA_API utf8_char {
    char32_t code_point = 0;
    std::size_t length = 0;  ///< In bytes.
};

/// The character that `text` begins with; nothing when it is empty or does not begin with a well-formed character.
VELMORA_API std::optional<utf8_char> first_utf8_char(std::string_view text);

/// The UTF-8 form of a code point, which has to be a Unicode scalar value.
VELMORA_API std::string to_utf8(char32_t code_point);

/// The pieces of a text between delimiters, empty ones included: n delimiters give n + 1 tokens.
class VELMORA_API tokens_vector : public std::vector<std::string> {
public:
    /// Any character of `delims` is a delimiter. `s` may be null.
    tokens_vector(const char* s, const char* delims);

    /// The tokens from index `i` on, with `sep` between them.
    std::string join(std::size_t i, char sep) const;
};

/// Reads a decimal number after optional white space and sign, as `strtol` and `strtod` do, and removes it from the
/// front of `text`. An integer that does not fit saturates; a floating-point number has to be finite. Without a
/// number, `text` stays as it is.
template <class T>
std::optional<T> take_number(std::string_view& text) {
    const char* const end = text.data() + text.size();
    const char* first = std::find_if_not(text.data(), end, is_space);
    const bool plus = first != end && *first == '+';
    const bool minus = first != end && *first == '-';
    const char* const digits = first + (plus || minus);
    if (digits == end || !(is_digit(*digits) || *digits == '.')) return std::nullopt;

    T value{};
    const auto [last, error] = std::from_chars(first + plus, end, value);
    if (std::integral<T> && error == std::errc::result_out_of_range)
        value = minus ? std::numeric_limits<T>::lowest() : std::numeric_limits<T>::max();
    else if (error != std::errc())
        return std::nullopt;
    text = {last, end};
    return value;
}

/// The number that `text` begins with, whatever follows it. With `.value_or(0)`, this is `atoi` or `atof`.
template <class T>
std::optional<T> leading_number(std::string_view text) {
    return take_number<T>(text);
}

/// The number that is all of `text`, white space aside.
template <class T>
std::optional<T> whole_number(std::string_view text) {
    const std::optional<T> value = take_number<T>(text);
    return trim_view(text).empty() ? value : std::nullopt;
}

/// A row of a keyword table, as in `constexpr keyword<fit_t> fits[] = {{"fill", fit_fill}, {"meet", fit_meet}};`.
template <class T>
struct keyword {
    std::string_view name;
    T value;
};

/// The value of the first row that has exactly this name.
template <std::ranges::range Table>
constexpr auto lookup(const Table& table, std::string_view name)
    -> std::optional<decltype(std::ranges::begin(table)->value)> {
    for (const auto& row : table)
        if (row.name == name) return row.value;
    return std::nullopt;
}

/// Null, as for an absent attribute, matches no row.
template <std::ranges::range Table>
constexpr auto lookup(const Table& table, const char* name) {
    return name ? lookup(table, std::string_view(name)) : std::nullopt;
}

/// The name of the first row that has this value.
template <std::ranges::range Table, class T>
constexpr std::string_view name_of(const Table& table, const T& value, std::string_view otherwise = "") {
    for (const auto& row : table)
        if (row.value == value) return row.name;
    return otherwise;
}

}  // namespace velmora::lib
