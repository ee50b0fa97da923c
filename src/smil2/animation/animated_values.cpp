/*
 * Measures how far apart two values of an animated type are, which `paced_init` turns into key
 * spacing, and prints points.
 */
#include "smil2/animation/animated_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::smil2 {

double dist(double a, double b) {
    return std::abs(a - b);
}

// Subtracts in double, since the difference of two distant ints could overflow.
double dist(int a, int b) {
    return std::abs(static_cast<double>(a) - b);
}

// The straight line through red, green and blue: differences of 3, 4 and 0 give 5.
double dist(lib::color_t a, lib::color_t b) {
    const int red = lib::redc(a) - lib::redc(b);
    const int green = lib::greenc(a) - lib::greenc(b);
    const int blue = lib::bluec(a) - lib::bluec(b);
    return std::sqrt(red * red + green * green + blue * blue);
}

double dist(lib::point a, lib::point b) {
    return std::hypot(dist(a.x, b.x), dist(a.y, b.y));
}

double dist(const common::region_dim& a, const common::region_dim& b) {
    if (a.is_auto()) return 0;
    // NaN makes the total in `paced_init` not finite, so the keys are spaced evenly.
    if (a.get_kind() != b.get_kind()) return std::numeric_limits<double>::quiet_NaN();
    return a.is_absolute() ? dist(a.get_as_int(), b.get_as_int()) : dist(a.get_as_dbl(), b.get_as_dbl());
}

double dist(const common::region_dim_spec& a, const common::region_dim_spec& b) {
    double largest = 0;
    for (const double d :
         {dist(a.left, b.left), dist(a.top, b.top), dist(a.width, b.width), dist(a.height, b.height)}) {
        // Returned at once, since `std::max(largest, d)` would keep `largest` and hide the
        // mismatch.
        if (std::isnan(d)) return d;
        largest = std::max(largest, d);
    }
    return largest;
}

std::string repr(const lib::point& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

}  // namespace velmora::smil2
