#pragma once

#include "velmora/lib/geometry.h"

// Shapes are computed in doubles, which hold every pixel coordinate exactly and cannot overflow on a huge region.

namespace velmora::smil2 {

/// Rounds half up where `v` is positive, and towards zero elsewhere.
inline int to_pixel(double v) {
    return lib::saturate<int>(v + 0.5);
}

/// Drops fractions.
inline lib::point make_point(double x, double y) {
    return {lib::saturate<int>(x), lib::saturate<int>(y)};
}

inline lib::rect make_rect(double x, double y, double w, double h) {
    return {make_point(x, y), {lib::saturate<unsigned int>(w), lib::saturate<unsigned int>(h)}};
}

inline lib::point centre_of(const lib::rect& r) {
    return make_point(r.x + r.w / 2.0, r.y + r.h / 2.0);
}

}  // namespace velmora::smil2
