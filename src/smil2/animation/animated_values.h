#pragma once

#include "velmora/common/region_dim.h"
#include "velmora/lib/colors.h"
#include "velmora/lib/geometry.h"

#include <cstdint>
#include <string>

// The arithmetic of the six types that animations interpolate. All of it rests on `combine`, which applies a formula to
// each part of two values: in int64_t for whole numbers, with a result that saturates, and in double otherwise.

namespace velmora::smil2 {

template <class Formula>
double combine(double a, double b, Formula f) {
    return f(a, b);
}

template <class Formula>
int combine(int a, int b, Formula f) {
    return lib::saturate<int>(f(std::int64_t{a}, std::int64_t{b}));
}

template <class Formula>
lib::color_t combine(lib::color_t a, lib::color_t b, Formula f) {
    const auto channel = [&](std::int64_t x, std::int64_t y) { return lib::saturate<std::uint8_t>(f(x, y)); };
    return lib::to_color(channel(lib::redc(a), lib::redc(b)), channel(lib::greenc(a), lib::greenc(b)),
                         channel(lib::bluec(a), lib::bluec(b)));
}

template <class Formula>
lib::point combine(lib::point a, lib::point b, Formula f) {
    return {combine(a.x, b.x, f), combine(a.y, b.y, f)};
}

/// Dimensions of different kinds give `a`.
template <class Formula>
common::region_dim combine(const common::region_dim& a, const common::region_dim& b, Formula f) {
    if (a.is_absolute() && b.is_absolute()) return combine(a.get_as_int(), b.get_as_int(), f);
    if (a.is_relative() && b.is_relative()) return combine(a.get_as_dbl(), b.get_as_dbl(), f);
    return a + b;  // traces the mismatch
}

template <class Formula>
common::region_dim_spec combine(common::region_dim_spec a, const common::region_dim_spec& b, Formula f) {
    using spec = common::region_dim_spec;
    for (const auto dim : {&spec::left, &spec::width, &spec::right, &spec::top, &spec::height, &spec::bottom})
        a.*dim = combine(a.*dim, b.*dim, f);
    return a;
}

template <class T>
T sum(const T& a, const T& b) {
    return combine(a, b, [](auto x, auto y) { return x + y; });
}

template <class T>
T scaled(const T& value, int factor) {
    return combine(value, value, [factor](auto x, auto) { return x * factor; });
}

/// The value `done` / `total` of the way from `from` to `to`.
template <class T>
T interpolate(const T& from, const T& to, int done, int total) {
    return combine(from, to, [=](auto x, auto y) { return x + (y - x) * done / total; });
}

/// How far apart two values are, for pacing.
double dist(double a, double b);
double dist(int a, int b);
double dist(lib::color_t a, lib::color_t b);
double dist(lib::point a, lib::point b);
/// 0 from auto; otherwise NaN when the kinds differ.
double dist(const common::region_dim& a, const common::region_dim& b);
/// The largest distance among left, top, width and height.
double dist(const common::region_dim_spec& a, const common::region_dim_spec& b);

/// As in "(-3, 7)".
std::string repr(const lib::point& p);

}  // namespace velmora::smil2
