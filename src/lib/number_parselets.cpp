/*
 * Parses numbers and the values made of them: lists, lengths with a unit, region dimensions and
 * points. Each `parse` works on a `text_cursor` of its own and moves `it` through `consume` only
 * at the end, so a failure leaves `it` where it was. The larger parselets read their parts with
 * the smaller ones, down to `number_p`.
 */
#include "lib/text_cursor.h"
#include "lib/value_parselets.h"

#include <charconv>
#include <cmath>
#include <memory>

namespace velmora::lib {

int number_p::parse(const_iterator& it, const const_iterator& end) {
    text_cursor text(it, end);
    const int sign = text.take_sign();
    const auto first = text.position();
    const std::string_view whole = text.take_digits();
    const std::string_view fraction = text.take(".") ? text.take_digits() : std::string_view();
    // "5." and ".5" are numbers, but a lone "." is not.
    if (whole.empty() && fraction.empty()) return -1;

    // A number too small for a double is 0; only one too large is invalid.
    double magnitude = 0;
    // Starts after the sign, because `from_chars` takes no '+', and stops where the digits ended,
    // so "1e5" reads as 1 and leaves "e5".
    const auto outcome = std::from_chars(std::to_address(first), std::to_address(text.position()), magnitude);
    // On a range error `magnitude` stays 0. A non-zero digit before the point means the number was
    // too large.
    if (outcome.ec != std::errc() && whole.find_first_not_of('0') != std::string_view::npos) return -1;
    m_result = sign * magnitude;
    return consume(it, text.position());
}

int number_list_p::parse(const_iterator& it, const const_iterator& end) {
    m_result.clear();
    text_cursor text(it, end);
    for (double number = 0; text.read<number_p>(number);) m_result.push_back(number);
    return m_result.empty() ? -1 : consume(it, text.position());
}

int length_unit_p::parse(const_iterator& it, const const_iterator& end) {
    static constexpr keyword<result_type> units[] = {{"px", unit_pixels}, {"%", unit_percent}};
    text_cursor text(it, end);
    return text.read_keyword(units, m_result) ? consume(it, text.position()) : -1;
}

int coord_p::parse(const_iterator& it, const const_iterator& end) {
    // Resets the unit too, since the one read below is optional and might otherwise be left from
    // an earlier parse.
    m_result = {};
    text_cursor text(it, end);
    if (!text.read<number_p>(m_result.value)) return -1;
    // Blanks after the number belong to the match even when no unit follows.
    text.skip_blanks();
    text.read<length_unit_p>(m_result.unit);
    return consume(it, text.position());
}

int region_dim_p::parse(const_iterator& it, const const_iterator& end) {
    text_cursor text(it, end);
    coord_p::result_type coord;
    if (!text.read<coord_p>(coord)) return -1;
    m_result.is_relative = coord.unit == length_unit_p::unit_percent;
    // "25%" gives 0.25; an absolute length keeps its unrounded value here.
    m_result.relative_value = m_result.is_relative ? coord.value * 0.01 : coord.value;
    // Rounds halves upwards: 12.5 becomes 13 and -2.5 becomes -2. For a percentage
    // `absolute_value` is not touched.
    if (!m_result.is_relative && !store_if_fits(std::floor(coord.value + 0.5), m_result.absolute_value)) return -1;
    return consume(it, text.position());
}

int point_p::parse(const_iterator& it, const const_iterator& end) {
    text_cursor text(it, end);
    const auto read_coordinate = [&text](int& coordinate) {
        double number = 0;
        return text.read<number_p>(number) && store_if_fits(number, coordinate);
    };

    text.skip_blanks();
    const bool parenthesised = text.take("(");
    if (!read_coordinate(m_result.x)) return -1;
    text.skip_blanks();
    // The comma is optional, so its absence is not checked.
    text.take(",");
    if (!read_coordinate(m_result.y)) return -1;
    // A closing parenthesis is required only after an opening one; otherwise it is left unread.
    if (parenthesised) {
        text.skip_blanks();
        if (!text.take(")")) return -1;
    }
    return consume(it, text.position());
}

}  // namespace velmora::lib
