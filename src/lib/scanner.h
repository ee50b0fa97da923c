#pragma once

#include "velmora/lib/strings.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::lib {

/// Cuts a text into tokens and remembers them. A token's kind is one character: the delimiter itself, 'd' for a run of
/// digits, 'w' for a run of white space, or 'n' for a name, which reaches up to the next delimiter or white space.
template <class Char>
class basic_scanner {
public:
    using string_type = std::basic_string<Char>;

    basic_scanner(string_type source, string_type delimiters)
        : m_source(std::move(source)), m_delimiters(std::move(delimiters)) {}

    /// Reads and records one token. Returns its kind, or 0 at the end.
    Char next() {
        m_kind = 0;
        m_value.clear();
        if (m_position == m_source.size()) return 0;

        const Char c = m_source[m_position];
        if (m_delimiters.find(c) != string_type::npos)
            scan_up_to(m_position + 1, c);
        else if (is_digit(c))
            scan_set_as(dec_digits, 'd');
        else if (space_chars.find(c) != string_type::npos)
            scan_set_as(space_chars, 'w');
        else
            scan_up_to(m_source.find_first_of(m_delimiters + string_type(space_chars), m_position), 'n');
        m_kinds += m_kind;
        m_values.push_back(m_value);
        return m_kind;
    }

    /// Makes the run of characters of `set` at the current position the current token.
    void scan_set_as(std::basic_string_view<Char> set, Char kind) {
        scan_up_to(m_source.find_first_not_of(set, m_position), kind);
    }

    /// The kinds of the tokens recorded so far.
    const string_type& kinds() const { return m_kinds; }
    /// The text of the current token.
    const string_type& value() const { return m_value; }
    /// The text of token `i`; empty when there is none.
    string_type val_at(std::size_t i) const { return join(i, i + 1); }

    /// The texts of the tokens from `first` up to, but without, `last`.
    string_type join(std::size_t first, std::size_t last) const {
        string_type text;
        for (std::size_t i = first; i < std::min(last, m_values.size()); ++i) text += m_values[i];
        return text;
    }

private:
    void scan_up_to(std::size_t stop, Char kind) {
        m_kind = kind;
        m_value = m_source.substr(m_position, stop - m_position);
        m_position += m_value.size();
    }

    string_type m_source;
    string_type m_delimiters;
    std::size_t m_position = 0;
    Char m_kind = 0;
    string_type m_value;
    string_type m_kinds;
    std::vector<string_type> m_values;
};

}  // namespace velmora::lib
