/*
 * Splits a path text into command letters and numbers, then replays them to make polylines.
 * `gpath_descr` stores for each letter exactly as many numbers as `gpath_seg_cmds_size` gives, and
 * `replay` steps through them on the strength of that. An operation of `polyline_builder` first
 * lets the base class record the numbers, then moves the pen, `m_current`. The points are
 * collected by the hook that `build_polyline_paths` hands to `replay`, which runs before each
 * operation.
 */
#include "lib/gpath_builder.h"

#include "lib/text_cursor.h"
#include "lib/value_parselets.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"

#include <cmath>
#include <memory>
#include <optional>

namespace velmora::lib {

namespace {

/// One for each pair of letters in `gpath_seg_cmds`.
constexpr std::array operations{
    &gpath_builder::close_path,
    &gpath_builder::moveto,
    &gpath_builder::lineto,
    &gpath_builder::curveto,
    &gpath_builder::quadratic_bezier_curveto,
    &gpath_builder::elliptic_arc,
    &gpath_builder::horizontal_lineto,
    &gpath_builder::vertical_lineto,
    &gpath_builder::smooth_curveto,
    &gpath_builder::truetype_quadratic_bezier_curveto,
};

/// The numbers of one segment, which blanks or a comma separate as in SVG path data; none when anything else is there.
std::optional<std::vector<double>> path_numbers(const std::string& text) {
    std::vector<double> numbers;
    text_cursor cursor(text.begin(), text.end());
    bool after_comma = false;
    for (double number = 0; cursor.read<number_p>(number);) {
        numbers.push_back(number);
        cursor.skip_blanks();
        after_comma = cursor.take(",");
    }
    // A trailing comma, as in "1,2,", leaves no text unread, so it needs a check of its own.
    if (after_comma || cursor.position() != text.end()) return std::nullopt;
    return numbers;
}

// Rounds to the nearest integer, with halves going up: 2.5 becomes 3 and -1.5 becomes -1.
point rounded(basic_point<double> p) {
    return {saturate<int>(std::floor(p.x + 0.5)), saturate<int>(std::floor(p.y + 0.5))};
}

}  // namespace

gpath_descr::gpath_descr(const std::string& text) : m_text(text) {
    for (std::size_t letter = text.find_first_of(gpath_seg_cmds); letter != std::string::npos;) {
        const std::size_t next = text.find_first_of(gpath_seg_cmds, letter + 1);
        // For the last segment `next` is `npos`; the length is then larger than what is left, and
        // `substr` stops at the end of the text.
        add_segment(text[letter], trim(text.substr(letter + 1, next - letter - 1)));
        letter = next;
    }
    if (m_errors > 0)
        logger::get_logger()->warn("Illegal path data, %d segments taken as zeros: \"%s\"", m_errors, text.c_str());
}

void gpath_descr::add_segment(char letter, const std::string& arguments) {
    const std::size_t group = gpath_seg_cmds_size[gpath_seg_cmds.find(letter)];
    const std::optional<std::vector<double>> numbers = path_numbers(arguments);
    // Several groups after one letter repeat the command: "L 1 2 3 4" has 4 / 2 = 2 groups and is
    // stored as "LL" with four numbers.
    if (group > 0 && numbers && !numbers->empty() && numbers->size() % group == 0) {
        m_commands.append(numbers->size() / group, letter);
        m_numbers.insert(m_numbers.end(), numbers->begin(), numbers->end());
        return;
    }
    // A close command without arguments also gets here, as its group is 0, and is no error.
    if (group > 0 || !arguments.empty()) {
        logger::get_logger()->trace("Illegal path segment %c %s", letter, arguments.c_str());
        ++m_errors;
    }
    m_commands += letter;
    // Keeps letters and numbers in step: an unreadable "C" still gets six zeros, or every later
    // command would read the wrong numbers.
    m_numbers.resize(m_numbers.size() + group);
}

gpath* gpath_builder::build_path(const gpath_descr* d) {
    replay(*d);
    // `polyline_builder` replays `d` a second time in here. That works because `replay` starts
    // with `reset`, so the pen is back at the origin.
    return get_builded_path(d);
}

// Only the pen and the subpath start go back; the recorded command keeps its last values.
void gpath_builder::reset() {
    m_current = m_subpath_start = {};
}

void gpath_builder::replay(const gpath_descr& d, const std::function<void(char)>& before) {
    reset();
    auto numbers = d.get_numbers().begin();
    for (const char letter : d.get_commands()) {
        // The letters stand in pairs, upper case first. "l" has index 5, so 5 / 2 = 2 picks
        // `lineto`, and the odd index makes it relative.
        const std::size_t index = gpath_seg_cmds.find(letter);
        // Has to run ahead of the operation, while the pen is still where the command starts.
        if (before) before(letter);
        (this->*operations[index / 2])(index % 2 == 0, numbers);
        numbers += gpath_seg_cmds_size[index];
    }
}

// `letters` holds the upper case letter and then the lower case one.
void gpath_builder::record(std::string_view letters, bool absolute, position end) {
    m_command = letters[absolute ? 0 : 1];
    m_end = end;
}

void gpath_builder::close_path(bool absolute, number_iterator) {
    // A close command gives no coordinates, so the recorded end stays as it was.
    record("Zz", absolute, m_end);
}

void gpath_builder::moveto(bool absolute, number_iterator numbers) {
    record("Mm", absolute, {numbers[0], numbers[1]});
}

void gpath_builder::lineto(bool absolute, number_iterator numbers) {
    record("Ll", absolute, {numbers[0], numbers[1]});
}

void gpath_builder::curveto(bool absolute, number_iterator numbers) {
    m_control1 = {numbers[0], numbers[1]};
    m_control2 = {numbers[2], numbers[3]};
    record("Cc", absolute, {numbers[4], numbers[5]});
}

void gpath_builder::quadratic_bezier_curveto(bool absolute, number_iterator numbers) {
    m_control1 = {numbers[0], numbers[1]};
    record("Qq", absolute, {numbers[2], numbers[3]});
}

void gpath_builder::elliptic_arc(bool absolute, number_iterator numbers) {
    m_arc = {numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]};
    record("Aa", absolute, {numbers[5], numbers[6]});
}

void gpath_builder::horizontal_lineto(bool absolute, number_iterator numbers) {
    record("Hh", absolute, {numbers[0], m_end.y});
}

void gpath_builder::vertical_lineto(bool absolute, number_iterator numbers) {
    record("Vv", absolute, {m_end.x, numbers[0]});
}

void gpath_builder::smooth_curveto(bool absolute, number_iterator numbers) {
    m_control2 = {numbers[0], numbers[1]};
    record("Ss", absolute, {numbers[2], numbers[3]});
}

void gpath_builder::truetype_quadratic_bezier_curveto(bool absolute, number_iterator numbers) {
    record("Tt", absolute, {numbers[0], numbers[1]});
}

void polyline_builder::close_path(bool absolute, number_iterator numbers) {
    gpath_builder::close_path(absolute, numbers);
    m_current = m_subpath_start;
}

void polyline_builder::moveto(bool absolute, number_iterator numbers) {
    gpath_builder::moveto(absolute, numbers);
    move_pen(absolute);
    // Follows the move, since a relative moveto counts from the old pen position.
    m_subpath_start = m_current;
}

void polyline_builder::lineto(bool absolute, number_iterator numbers) {
    gpath_builder::lineto(absolute, numbers);
    move_pen(absolute);
}

void polyline_builder::curveto(bool absolute, number_iterator numbers) {
    gpath_builder::curveto(absolute, numbers);
    move_pen(absolute);
}

void polyline_builder::quadratic_bezier_curveto(bool absolute, number_iterator numbers) {
    gpath_builder::quadratic_bezier_curveto(absolute, numbers);
    move_pen(absolute);
}

void polyline_builder::elliptic_arc(bool absolute, number_iterator numbers) {
    gpath_builder::elliptic_arc(absolute, numbers);
    move_pen(absolute);
}

void polyline_builder::horizontal_lineto(bool absolute, number_iterator numbers) {
    gpath_builder::horizontal_lineto(absolute, numbers);
    // `move_pen` would not do here, because `m_end.y` is left from an earlier command. After "M 10
    // 10", "h 5" records (5, 10); adding both would take the pen to (15, 20) instead of (15, 10).
    m_current.x = absolute ? m_end.x : m_current.x + m_end.x;
}

void polyline_builder::vertical_lineto(bool absolute, number_iterator numbers) {
    gpath_builder::vertical_lineto(absolute, numbers);
    // As for the horizontal line, with `m_end.x` as the leftover.
    m_current.y = absolute ? m_end.y : m_current.y + m_end.y;
}

void polyline_builder::smooth_curveto(bool absolute, number_iterator numbers) {
    gpath_builder::smooth_curveto(absolute, numbers);
    move_pen(absolute);
}

void polyline_builder::truetype_quadratic_bezier_curveto(bool absolute, number_iterator numbers) {
    gpath_builder::truetype_quadratic_bezier_curveto(absolute, numbers);
    move_pen(absolute);
}

// For commands that give both coordinates of their end.
void polyline_builder::move_pen(bool absolute) {
    m_current = absolute ? m_end : position(m_current.x + m_end.x, m_current.y + m_end.y);
}

gpath* polyline_builder::get_builded_path(const gpath_descr* d) {
    std::vector<gpath*> paths;
    build_polyline_paths(d, paths);
    // Takes over all the paths, so that those after the first are deleted on return.
    std::vector<std::unique_ptr<gpath>> owned(paths.begin(), paths.end());
    return owned.empty() ? nullptr : owned.front().release();
}

// Every drawing command adds the point that it starts from; the end of the subpath adds the last one.
void polyline_builder::build_polyline_paths(const gpath_descr* d, std::vector<gpath*>& out) {
    // "M 0 0 L 10 0 V 10 z" collects (0, 0), (10, 0) and (10, 10) from its three drawing commands,
    // and `end_subpath` adds (0, 0), where the close has taken the pen.
    std::vector<point> points;
    const auto end_subpath = [&] {
        // A moveto with no drawing command after it makes no path.
        if (points.empty()) return;
        points.push_back(rounded(m_current));
        out.push_back(new polyline_path(points));
        points.clear();
    };
    replay(*d, [&](char letter) {
        // The moveto has not run yet, so `end_subpath` still finds the pen at the end of the old
        // subpath.
        if (to_lower(letter) == 'm')
            end_subpath();
        else
            points.push_back(rounded(m_current));
    });
    // No moveto follows the last subpath to end it.
    end_subpath();
}

}  // namespace velmora::lib
