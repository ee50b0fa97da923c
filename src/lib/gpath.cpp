/*
 * Keeps a polyline as a sorted map from distance to corner, so that sampling is a search followed
 * by interpolation between two neighbours.
 */
#include "lib/gpath.h"

#include <cmath>
#include <iterator>

namespace velmora::lib {

polyline_path::polyline_path(const std::vector<point>& pts) {
    point previous = pts.empty() ? point() : pts.front();
    double distance = 0;
    // This entry keeps the map from being empty, which `length` and `at` rely on.
    m_points[distance] = previous;
    for (const point& p : pts) {
        distance += std::hypot(static_cast<double>(p.x) - previous.x, static_cast<double>(p.y) - previous.y);
        m_points[distance] = previous = p;
    }
}

double polyline_path::length() const {
    return m_points.rbegin()->first;
}

point polyline_path::at(double s) const {
    // The corner found lies strictly beyond `s`, so `span` below is never zero.
    const auto after = m_points.upper_bound(s);
    if (after == m_points.begin()) return after->second;
    const auto before = std::prev(after);
    if (after == m_points.end()) return before->second;

    const double travelled = s - before->first;
    const double span = after->first - before->first;
    const auto between = [&](double from, double to) {
        // Halves round up: from 0 to 10 over a span of 10, 2.5 travelled gives floor(2.5 + 0.5) =
        // 3.
        return saturate<int>(std::floor(from + travelled * (to - from) / span + 0.5));
    };
    return {between(before->second.x, after->second.x), between(before->second.y, after->second.y)};
}

void polyline_path::translate(const point& p) {
    for (auto& [distance, pivot] : m_points) pivot += p;
}

void polyline_path::get_pivot_points(std::vector<point>& out) {
    for (const auto& [distance, pivot] : m_points) out.push_back(pivot);
}

}  // namespace velmora::lib
