/*
 * Maps elapsed time to a moment within a pass, with auto-reverse and easing, and samples an easing
 * curve into a map.
 */
#include "smil2/animation/value_functions.h"

namespace velmora::smil2 {

int animation_pass::key_time(int t) const {
    const double d = m_dur;
    double k = std::clamp<double>(t, 0, m_auto_reverse ? 2 * d : d);
    // Folds the way back onto the way out: with a duration of 1000, time 1300 shows 700.
    if (k > d) k = 2 * d - k;
    // Leaving at 0 also avoids 0 / 0 below when `rise` is 0.
    if (k == 0 || (m_accelerate == 0 && m_decelerate == 0)) return static_cast<int>(k);

    // The speed rises evenly, holds, and falls evenly; the top speed makes up for the time lost at both ends.
    const double top_speed = 1 / (1 - m_accelerate / 2 - m_decelerate / 2);
    // With `m_accelerate` 0.5 over 1000, the top speed is 4/3 and moment 500 shows 333.
    const double rise = m_accelerate * d;
    const double fall = m_decelerate * d;
    double eased;
    if (k <= rise)
        eased = top_speed / 2 * (k * k) / rise;
    else if (k <= d - fall)
        eased = top_speed / 2 * rise + top_speed * (k - rise);
    else
        eased = d - top_speed / 2 * ((d - k) * (d - k)) / fall;
    return static_cast<int>(std::clamp(std::floor(eased + 0.5), 0.0, d));
}

void create_bezier_map(const double* p, std::map<double, double>& curve) {
    constexpr int segments = 20;
    for (int i = 0; i <= segments; ++i) {
        const double s = static_cast<double>(i) / segments;
        const auto coordinate = [s](double first, double second) {
            return 3 * (1 - s) * s * ((1 - s) * first + s * second) + s * s * s;
        };
        // The curve runs from (0, 0) to (1, 1); of points with equal x the later stays.
        curve[coordinate(p[0], p[2])] = coordinate(p[1], p[3]);
    }
}

}  // namespace velmora::smil2
