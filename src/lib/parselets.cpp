/*
 * Matches literals, digits and run-time combinations of other parselets. The parsers work on a
 * cursor or a copy of the position, so `it` moves only once the whole match is known.
 */
#include "lib/parselets.h"

#include "lib/text_cursor.h"

#include <charconv>

namespace velmora::lib {

int literal_cstr_p::parse(const_iterator& it, const const_iterator& end) {
    text_cursor text(it, end);
    if (!text.take(m_literal)) return -1;
    m_result += m_literal;
    return consume(it, text.position());
}

int delimiter_p::parse(const_iterator& it, const const_iterator& end) {
    if (it == end || m_characters.find(*it) == std::string::npos) return -1;
    m_result = *it++;
    return 1;
}

int int_p::parse(const_iterator& it, const const_iterator& end) {
    text_cursor text(it, end);
    const std::string_view digits = text.take_digits();
    // No digits at all, or a value too large for an `int`, is an error here and leaves `m_result`
    // unchanged.
    if (std::from_chars(digits.data(), digits.data() + digits.size(), m_result).ec != std::errc()) return -1;
    return consume(it, text.position());
}

int fraction_p::parse(const_iterator& it, const const_iterator& end) {
    text_cursor text(it, end);
    const std::string_view digits = text.take_digits();
    if (digits.empty()) return -1;
    m_result = 0;
    // Pads with zeros and drops digits after the third: "5" gives 500 and "1239" gives 123.
    for (std::size_t i = 0; i < 3; ++i) m_result = m_result * 10 + (i < digits.size() ? digits[i] - '0' : 0);
    return consume(it, text.position());
}

int list_p::parse(const_iterator& it, const const_iterator& end) {
    text_cursor text(it, end);
    // When a later element fails, `it` stays put, but the elements that matched keep their new
    // results.
    for (const auto& element : m_elements)
        if (!text.take(*element)) return -1;
    return consume(it, text.position());
}

int options_p::parse(const_iterator& it, const const_iterator& end) {
    int longest = -1;
    for (const auto& element : m_elements) {
        auto pos = it;
        // Starting from -1 lets an empty match win but never a failure, and `>` keeps the first of
        // equals.
        if (const int count = element->parse(pos, end); count > longest) {
            longest = count;
            m_result = element.get();
        }
    }
    return longest < 0 ? -1 : consume(it, it + longest);
}

}  // namespace velmora::lib
