/*
 * Turns the progress of each kind of transition into geometry within the current area: a
 * rectangle, a list of them, or polygons. The base class calls compute in every step, after
 * setting m_progress, so shapes are rebuilt from scratch and lists must be cleared first. Most
 * kinds also set m_step_count, usually to the pixels an edge travels, which decides how often
 * steps follow. The fade has no shape and sets only that count.
 */
#include "velmora/smil2/transition_types.h"

#include "smil2/transition/pixels.h"

#include <cmath>
#include <numbers>
#include <span>

namespace velmora::smil2 {
namespace {

constexpr int grid_size = 8;
constexpr int fade_steps = 256;

/// A rectangle's measures, ready for arithmetic.
struct frame {
    // `right` and `bottom` use `x`, `y`, `w` and `h`, which must therefore stay declared before
    // them. The middle is cut to a whole pixel: 50 for a width of 101 at 0.
    explicit frame(const lib::rect& r)
        : x(r.x), y(r.y), w(r.w), h(r.h), right(x + w), bottom(y + h), mid_x(centre_of(r).x), mid_y(centre_of(r).y) {}

    double x, y, w, h;
    double right, bottom;
    double mid_x, mid_y;
};

/// One step for each pixel that an edge travels.
int steps_over(double pixels) {
    return lib::saturate<int>(pixels);
}

/// How much of a grid is filled: whole lines, and cells of the next line.
struct grid_fill {
    explicit grid_fill(double progress) {
        // Progress 0.4 fills 25 of the 64 cells: 3 lines and 1 cell. Full progress gives 8 lines
        // and no cell, so callers that stop at zero cells never draw a ninth line.
        const int filled = static_cast<int>(progress * grid_size * grid_size);
        lines = filled / grid_size;
        cells = filled % grid_size;
    }

    int lines;
    int cells;
};

/// The pixels that `cells` cells take of a side that is `length` long.
double grid_span(int cells, double length) {
    // Rounding the distance from the start, not each cell, leaves no gaps: for a length of 100,
    // one cell ends at 12, two at 25 and all eight at exactly 100.
    return std::floor(cells * length / grid_size);
}

}  // namespace

void transition_engine_barwipe::compute() {
    const frame f(area());
    m_step_count = steps_over(f.w);
    m_rect = make_rect(f.x, f.y, to_pixel(f.w * m_progress), f.h);
}

void transition_engine_boxwipe::compute() {
    const frame f(area());
    m_step_count = steps_over(f.w);
    m_rect = make_rect(f.x, f.y, to_pixel(f.w * m_progress), to_pixel(f.h * m_progress));
}

void transition_engine_fourboxwipe::compute() {
    const frame f(area());
    m_step_count = steps_over(f.w / 2);
    const int w = to_pixel((f.mid_x - f.x) * m_progress);
    const int h = to_pixel((f.mid_y - f.y) * m_progress);
    clear();
    for (const double y : {f.y, f.bottom - h})
        for (const double x : {f.x, f.right - w}) m_rects.push_back(make_rect(x, y, w, h));
}

void transition_engine_barndoorwipe::compute() {
    const frame f(area());
    m_step_count = steps_over(f.w / 2);
    // Rounded once and used for both sides, so the opening stays symmetrical. At progress 0.25 a
    // width of 200 gives 25, an opening from 75 to 125.
    const double door = to_pixel((f.mid_x - f.x) * m_progress);
    m_rect = make_rect(f.mid_x - door, f.y, 2 * door, f.h);
}

void transition_engine_diagonalwipe::compute() {
    const frame f(area());
    m_step_count = steps_over(2 * f.w);
    // The shape is 2w wide at the top and w at the bottom, and slides in from the left over 2w. At
    // progress 0 its slanted edge only touches the top left corner, at 0.5 it runs from the top
    // right to the bottom left corner, and at 1 the whole area is inside.
    const double left = f.x - 2 * f.w + std::trunc(2 * m_progress * f.w);
    m_polygon = {make_point(left, f.y), make_point(left + 2 * f.w, f.y), make_point(left + f.w, f.bottom),
                 make_point(left, f.bottom)};
}

void transition_engine_bowtiewipe::compute() {
    const frame f(area());
    clear();
    // Up to half progress two triangles grow from the top and bottom edges until their tips meet
    // in the middle. From then on they are one outline, whose points must stay in order around it.
    if (m_progress <= 0.5) {
        const int left = to_pixel(f.mid_x - f.w * m_progress);
        const int right = to_pixel(f.mid_x + f.w * m_progress);
        const auto add_triangle = [&](double base, double apex) {
            m_polygons.push_back(
                {make_point(left, base), make_point(right, base), make_point(f.mid_x, to_pixel(apex))});
        };
        add_triangle(f.y, f.y + f.h * m_progress);
        add_triangle(f.bottom, f.bottom - f.h * m_progress);
        return;
    }
    // What stays covered is a notch in each side.
    const double closed = (m_progress - 0.5) * f.w;
    const int notch_top = to_pixel(f.y + closed);
    const int notch_bottom = to_pixel(f.bottom - closed);
    m_polygons.push_back({make_point(f.x, f.y), make_point(f.x, notch_top),
                          make_point(to_pixel(f.mid_x - closed), f.mid_y), make_point(f.x, notch_bottom),
                          make_point(f.x, f.bottom), make_point(f.right, f.bottom), make_point(f.right, notch_bottom),
                          make_point(to_pixel(f.mid_x + closed), f.mid_y), make_point(f.right, notch_top),
                          make_point(f.right, f.y)});
}

void transition_engine__iris::compute() {
    const frame f(area());
    m_step_count = steps_over(f.w / 2);
    // Half the diagonal, so a template point at distance 1 from the origin ends as far out as the
    // area's corners. An area of 300 by 400 gives 250.
    const double radius = std::sqrt(f.w * f.w + f.h * f.h) / 2;
    int count = 0;
    const iris_point* corners = get_template(&count);
    clear();
    for (const iris_point& corner : std::span(corners, count)) {
        m_polygon.push_back(make_point(m_progress * corner.x * radius + (f.x + f.w / 2),
                                       m_progress * corner.y * radius + (f.y + f.h / 2)));
    }
}

void transition_engine_clockwipe::compute() {
    const lib::rect r = area();
    const frame f(r);
    // A full turn would be taken for none.
    if (m_progress > 0.999) {
        m_polygon = {make_point(f.x, f.y), make_point(f.right, f.y), make_point(f.right, f.bottom),
                     make_point(f.x, f.bottom)};
        return;
    }
    // The corner angles depend on the area alone, so they are worked out again only when it has
    // changed.
    if (!m_angle_computer.matches(r)) m_angle_computer = detail::angle_computer(r);
    m_step_count = steps_over(2 * (f.w + f.h));
    clear();
    // Subtracting makes the hand turn clockwise from the top: progress 0.25 points right and 0.5
    // straight down. The clear before it is needed because angle2poly appends.
    m_angle_computer.angle2poly(m_polygon, std::numbers::pi / 2 - 2 * m_progress * std::numbers::pi, true);
}

void transition_engine_snakewipe::compute() {
    const frame f(area());
    m_step_count = grid_size * grid_size;
    const auto [rows, cells] = grid_fill(m_progress);
    const double full_height = grid_span(rows, f.h);
    clear();
    if (rows != 0) m_rects.push_back(make_rect(f.x, f.y, f.w, full_height));
    if (cells == 0) return;
    const double w = grid_span(cells, f.w);
    // Even rows fill from the left and odd ones from the right, so each row starts on the side
    // where the last one ended.
    const double x = rows % 2 == 0 ? f.x : f.right - w;
    // The height is the difference of two rounded positions, so the row ends exactly where the
    // next begins.
    m_rects.push_back(make_rect(x, f.y + full_height, w, grid_span(rows + 1, f.h) - full_height));
}

void transition_engine_waterfallwipe::compute() {
    const frame f(area());
    m_step_count = grid_size * grid_size;
    const auto [columns, cells] = grid_fill(m_progress);
    const double full_width = grid_span(columns, f.w);
    clear();
    if (columns != 0) m_rects.push_back(make_rect(f.x, f.y, full_width, f.h));
    // At full progress this return keeps a ninth column from being added.
    if (cells == 0) return;
    m_rects.push_back(
        make_rect(f.x + full_width, f.y, grid_span(columns + 1, f.w) - full_width, grid_span(cells, f.h)));
}

void transition_engine_pushwipe::compute() {
    const frame f(area());
    m_step_count = steps_over(f.w);
    // With a width of 200 and progress 0.25 this is 50: the last 50 columns of the new picture
    // appear at the left, and the first 150 of the old one move right by 50.
    const int entered = to_pixel(f.w * m_progress);
    m_old_source = make_rect(f.x, f.y, f.w - entered, f.h);
    m_old_destination = make_rect(f.x + entered, f.y, f.w - entered, f.h);
    m_new_source = make_rect(f.right - entered, f.y, entered, f.h);
    m_new_destination = make_rect(f.x, f.y, entered, f.h);
}

void transition_engine_slidewipe::compute() {
    transition_engine_pushwipe::compute();
    // Reading the old picture from where it is drawn keeps it in place, so the new one slides over
    // it. This needs the destination that the push has just computed.
    m_old_source = m_old_destination;
}

void transition_engine_fade::compute() {
    m_step_count = fade_steps;
}

}  // namespace velmora::smil2
