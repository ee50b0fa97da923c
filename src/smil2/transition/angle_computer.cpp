/*
 * Tells which edge of a rectangle a direction from its centre points at, and builds the polygon of
 * a clockwise sector that starts at twelve o'clock. The corner angles are worked out once for each
 * area, and angle2poly then goes through angle2edge to edge_at. Angles are in radians and grow
 * counterclockwise from the right, whereas y grows downwards.
 */
#include "velmora/smil2/angle_computer.h"

#include "smil2/transition/pixels.h"
#include "velmora/lib/logger.h"

#include <cassert>
#include <cmath>
#include <numbers>

namespace velmora::smil2::detail {

using std::numbers::pi;

angle_computer::angle_computer(const lib::rect& area) : m_initialized(true), m_area(area) {
    recompute_angles();
}

void angle_computer::recompute_angles() {
    m_centre = centre_of(m_area);
    m_half_width = std::floor(m_area.w / 2.0);
    m_half_height = std::floor(m_area.h / 2.0);
    m_top_left = std::atan2(m_half_height, -m_half_width);
    m_top_right = std::atan2(m_half_height, m_half_width);
}

// Expects an angle from -pi to pi. For an area of 200 by 100 the top corners lie at about 0.46 and
// 2.68, so 0 is the right edge and 2.2 the left half of the top.
angle_computer::edge angle_computer::edge_at(double angle) const {
    if (m_top_right <= angle && angle <= pi / 2) return edge_topright;
    if (-m_top_right <= angle && angle <= m_top_right) return edge_right;
    if (-m_top_left <= angle && angle <= -m_top_right) return edge_bottom;
    if (angle >= m_top_left || angle <= -m_top_left) return edge_left;
    return edge_topleft;
}

angle_computer::edge angle_computer::angle2edge(double angle, lib::point& tip) const {
    // No comparison in edge_at holds for NaN, so such an angle is replaced by straight up.
    if (!std::isfinite(angle)) {
        lib::logger::get_logger()->trace("transition_engine: impossible angle %f", angle);
        angle = pi / 2;
    }
    // Brings angles past half a turn into the range of edge_at: -1.3 pi becomes 0.7 pi.
    angle = std::remainder(angle, 2 * pi);
    const double slope = std::tan(angle);
    const edge met = edge_at(angle);
    switch (met) {
    case edge_topleft:
    case edge_topright: tip = {to_pixel(m_centre.x + m_half_width / slope), m_area.top()}; break;
    case edge_right: tip = {m_area.right(), to_pixel(m_centre.y - slope * m_half_height)}; break;
    case edge_bottom: tip = {to_pixel(m_centre.x - m_half_width / slope), m_area.bottom()}; break;
    case edge_left: tip = {m_area.left(), to_pixel(m_centre.y + slope * m_half_height)}; break;
    }
    return met;
}

void angle_computer::angle2poly(polygon& sector, double angle, [[maybe_unused]] bool clockwise) const {
    assert(clockwise);
    lib::point tip;
    // The edge doubles as a count, so its enumerators must number the corners passed clockwise
    // from the top, at most four.
    const int corners_passed = angle2edge(angle, tip);
    const lib::point corners[] = {{m_area.right(), m_area.top()},
                                  {m_area.right(), m_area.bottom()},
                                  {m_area.left(), m_area.bottom()},
                                  m_area.left_top()};
    // Points are appended, so the caller must pass an empty polygon.
    sector.insert(sector.end(), {tip, m_centre, {m_centre.x, m_area.top()}});
    sector.insert(sector.end(), corners, corners + corners_passed);
}

}  // namespace velmora::smil2::detail
