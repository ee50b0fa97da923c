/*
 * Reads SMIL time values and turns them into whole milliseconds. Each parselet works on its own
 * cursor and moves the caller's iterator only after the whole form has matched; a mismatch returns
 * -1. A clock value is one of three forms; offsets and npt values build on it, and media clipping
 * takes npt first and smpte second. Sums are done in double, so a total too large for `int` can be
 * noticed before it is stored.
 */
#include "lib/text_cursor.h"
#include "lib/value_parselets.h"
#include "velmora/lib/geometry.h"
#include "velmora/lib/logger.h"

#include <algorithm>
#include <cmath>

namespace velmora::lib {

namespace {

constexpr double ms_per_hour = 3'600'000;
constexpr double ms_per_minute = 60'000;
constexpr double ms_per_second = 1000;

double to_ms(int hours, int minutes, int seconds) {
    return hours * ms_per_hour + minutes * ms_per_minute + seconds * ms_per_second;
}

double to_ms(const full_clock_value_p::result_type& clock) {
    return to_ms(clock.hours, clock.minutes, clock.seconds) + std::max(clock.fraction, 0);
}

double to_ms(const partial_clock_value_p::result_type& clock) {
    return to_ms(0, clock.minutes, clock.seconds) + std::max(clock.fraction, 0);
}

double to_ms(const timecount_value_p::result_type& count) {
    // The unit is the index here, so this order must follow the values of the unit enumerators. A
    // value of 1.5 in minutes gives 90000.
    constexpr double ms_per_unit[] = {ms_per_hour, ms_per_minute, ms_per_second, 1};
    return std::floor(count.value * ms_per_unit[count.unit] + 0.5);
}

double to_ms(const smpte_p::result_type& code) {
    // The length of one frame in seconds; a sub-frame counts as half a frame. At 25 frames per
    // second, 10 frames and 1 sub-frame make 0.4 + 0.02 seconds, which is 420 ms.
    const double frame = code.frames_per_second == 25 ? 0.04 : 0.03336666666666666;
    const double within_second = code.frames * frame + code.subframes * frame * 0.5;
    return to_ms(code.hours, code.minutes, code.seconds) + std::floor(within_second * ms_per_second + 0.5);
}

/// Reads "minutes:seconds" and an optional fraction.
template <class Clock>
bool read_from_minutes(text_cursor& text, Clock& clock) {
    // -1 marks a clock without a fraction, which `to_ms` counts as 0. A point must be followed by
    // a readable fraction, or the whole form fails.
    clock.fraction = -1;
    return text.read<int_p>(clock.minutes) && text.take(":") && text.read<int_p>(clock.seconds) &&
           (!text.take(".") || text.read<fraction_p>(clock.fraction));
}

/// Whether a shorter form has won only because the next field is too large to read, as in "1:99999999999".
bool oversized_field_follows(text_cursor text) {
    // The cursor is passed by value, so this look ahead does not move the caller's. The digits
    // still being there after the failed read is what tells an oversized number from a missing
    // one.
    int field = 0;
    return text.take(":") && !text.read<int_p>(field) && !text.take_digits().empty();
}

/// Reads optional digits; without them, or above `highest`, the value is 0.
int read_smpte_field(text_cursor& text, const char* name, int highest) {
    // All the digits are taken even when the value is then replaced by 0, so reading goes on
    // behind the field.
    const int value = leading_number<int>(text.take_digits()).value_or(0);
    if (value <= highest) return value;
    logger::get_logger()->trace("Failed to parse smpte %s. Value out of range [0,%d]", name, highest);
    return 0;
}

bool digit_follows(text_cursor text) {
    return !text.take_digits().empty();
}

void read_frame_rate(text_cursor& text, smpte_p::result_type& code) {
    // "-drop" has to be tried before the bare "-", which would match its first character and leave
    // "drop" behind. A rate other than 25 keeps the default, and a second "-drop" may follow the
    // rate.
    code.drop_frame = text.take("-drop");
    if (code.drop_frame || !text.take("-")) return;
    if (leading_number<int>(text.take_digits()) == 25) code.frames_per_second = 25;
    code.drop_frame = text.take("-drop");
}

}  // namespace

int time_unit_p::parse(const_iterator& it, const const_iterator& end) {
    static constexpr keyword<result_type> units[] = {
        {"h", unit_hours}, {"min", unit_minutes}, {"ms", unit_milliseconds}, {"s", unit_seconds}};
    text_cursor text(it, end);
    return text.read_keyword(units, m_result) ? consume(it, text.position()) : -1;
}

int full_clock_value_p::parse(const_iterator& it, const const_iterator& end) {
    text_cursor text(it, end);
    if (!text.read<int_p>(m_result.hours) || !text.take(":") || !read_from_minutes(text, m_result)) return -1;
    return consume(it, text.position());
}

int partial_clock_value_p::parse(const_iterator& it, const const_iterator& end) {
    text_cursor text(it, end);
    return read_from_minutes(text, m_result) ? consume(it, text.position()) : -1;
}

int timecount_value_p::parse(const_iterator& it, const const_iterator& end) {
    // Clears the unit of an earlier run, because the unit is optional and a failed read below
    // leaves the field as it is.
    m_result = {};
    text_cursor text(it, end);
    if (!text.read<number_p>(m_result.value)) return -1;
    text.read<time_unit_p>(m_result.unit);
    return consume(it, text.position());
}

int clock_value_p::parse(const_iterator& it, const const_iterator& end) {
    text_cursor text(it, end);
    // The longest form comes first, since "1:02:03" also starts with the partial clock "1:02" and
    // the plain count "1". Read in full, it makes 3600000 + 120000 + 3000 = 3723000 ms.
    auto forms = make_or_trio_p(full_clock_value_p(), partial_clock_value_p(), timecount_value_p());
    if (!text.take(forms) || oversized_field_follows(text)) return -1;
    const auto& [full, partial, timecount] = forms.m_result;
    const double ms = full.matched      ? to_ms(full.value)
                      : partial.matched ? to_ms(partial.value)
                                        : to_ms(timecount.value);
    // A total beyond `int` is a mismatch and not clipped: 596 hours still fit, 597 hours
    // (2149200000 ms) do not.
    return store_if_fits(ms, m_result) ? consume(it, text.position()) : -1;
}

int offset_value_p::parse(const_iterator& it, const const_iterator& end) {
    text_cursor text(it, end);
    // Being a double, the sign makes the product below a double too, so it cannot overflow before
    // the range check.
    const double sign = text.take_sign();
    int ms = 0;
    if (!text.read<clock_value_p>(ms) || !store_if_fits(sign * ms, m_result)) return -1;
    return consume(it, text.position());
}

int smpte_p::parse(const_iterator& it, const const_iterator& end) {
    m_result = {};
    text_cursor text(it, end);
    text.skip_blanks();
    if (!text.take("smpte")) return -1;
    read_frame_rate(text, m_result);
    text.take("=");

    if (!text.read<int_p>(m_result.hours)) return -1;
    for (int* field : {&m_result.minutes, &m_result.seconds}) {
        text.take(":");
        // Minutes and seconds need at least one digit, though the colon before them is optional.
        // Frames and sub-frames may be missing and then count as 0.
        if (!digit_follows(text)) return -1;
        *field = read_smpte_field(text, "minutes/seconds", 59);
    }
    text.take(":");
    m_result.frames = read_smpte_field(text, "frames", m_result.frames_per_second - 1);
    text.take(".");
    m_result.subframes = read_smpte_field(text, "sub-frames", 1);
    return to_ms(m_result) <= std::numeric_limits<int>::max() ? consume(it, text.position()) : -1;
}

int smpte_p::get_time() const {
    return saturate<int>(to_ms(m_result));
}

int npt_p::parse(const_iterator& it, const const_iterator& end) {
    // Stays -1 unless a clock value is read. Both "npt" and "=" are optional, so a bare clock
    // value is accepted as well.
    m_result = -1;
    text_cursor text(it, end);
    text.skip_blanks();
    text.take("npt");
    text.take("=");
    return text.read<clock_value_p>(m_result) ? consume(it, text.position()) : -1;
}

int mediaclipping_p::parse(const_iterator& it, const const_iterator& end) {
    m_result = -1;
    text_cursor text(it, end);
    // A failed read leaves the cursor in place, so the smpte attempt starts from the same point.
    if (text.read<npt_p>(m_result)) return consume(it, text.position());
    smpte_p smpte;
    if (!text.take(smpte)) return -1;
    m_result = smpte.get_time();
    return consume(it, text.position());
}

}  // namespace velmora::lib
