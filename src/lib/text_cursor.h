#pragma once

#include "lib/parselets.h"
#include "velmora/lib/strings.h"

#include <limits>
#include <string_view>

namespace velmora::lib {

/// A parselet's private position in its text. A step that does not match leaves it where it was.
class text_cursor {
public:
    using const_iterator = parselet::const_iterator;

    text_cursor(const_iterator it, const_iterator end) : m_position(it), m_end(end) {}

    const_iterator position() const { return m_position; }

    bool take(parselet& p) { return p.parse(m_position, m_end) >= 0; }

    bool take(std::string_view literal) {
        if (!rest().starts_with(literal)) return false;
        advance(literal.size());
        return true;
    }

    /// Runs a fresh `P` and stores what it read.
    template <class P>
    bool read(typename P::result_type& value) {
        P p;
        if (!take(p)) return false;
        value = p.m_result;
        return true;
    }

    /// Takes the first name of the table that matches, and stores its value.
    template <class Table, class T>
    bool read_keyword(const Table& table, T& value) {
        for (const keyword<T>& row : table) {
            if (!take(row.name)) continue;
            value = row.value;
            return true;
        }
        return false;
    }

    std::string_view take_digits() { return advance(rest().find_first_not_of(dec_digits)); }
    void skip_blanks() { advance(rest().find_first_not_of(space_chars)); }

    /// Takes an optional sign with the blanks around it, and returns 1 or -1.
    int take_sign() {
        skip_blanks();
        const bool negative = !take("+") && take("-");
        skip_blanks();
        return negative ? -1 : 1;
    }

private:
    std::string_view rest() const { return {m_position, m_end}; }

    std::string_view advance(std::size_t count) {
        const std::string_view taken = rest().substr(0, count);
        m_position += std::ssize(taken);
        return taken;
    }

    const_iterator m_position;
    const_iterator m_end;
};

/// Stores `value`, less its fraction, and returns true if that fits an `int`.
inline bool store_if_fits(double value, int& out) {
    if (!(value > std::numeric_limits<int>::min() - 1.0 && value < std::numeric_limits<int>::max() + 1.0)) return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace velmora::lib
