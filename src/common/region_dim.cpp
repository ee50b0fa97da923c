/*
 * Parses and computes lengths that are automatic, absolute in pixels or relative to a reference
 * length, and builds boxes from them. Coordinates pass through region_dim::parse and shape_box
 * into a region_dim_spec, which keeps percentages as they are. Only resolved and select_from turn
 * these into pixels, by the width for horizontal values and by the height for vertical ones.
 */
#include "velmora/common/region_dim.h"

#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace velmora::common {
namespace {

bool can_mix(const region_dim& a, const region_dim& b) {
    if (a.get_kind() == b.get_kind()) return true;
    lib::logger::get_logger()->trace("region animation: cannot mix percentages and absolute values");
    return false;
}

std::vector<region_dim> parse_coords(const std::string& coords) {
    std::vector<region_dim> dims;
    // An unreadable piece becomes an automatic dim instead of being dropped, so that the later
    // coordinates keep their places and the count still fits the shape.
    for (const std::string_view piece : lib::split_trim(coords, ','))
        dims.push_back(region_dim::parse(piece).value_or(region_dim()));
    return dims;
}

region_dim_spec box(region_dim left, region_dim top, region_dim width, region_dim height) {
    region_dim_spec spec;
    spec.left = left;
    spec.top = top;
    spec.width = width;
    spec.height = height;
    return spec;
}

/// `xy` holds the x and the y of each point in turn.
region_dim_spec bounding_box(const std::vector<region_dim>& xy) {
    region_dim lowest[] = {xy[0], xy[1]};
    region_dim highest[] = {xy[0], xy[1]};
    for (std::size_t i = 2; i < xy.size(); ++i) {
        lowest[i % 2] = std::min(lowest[i % 2], xy[i]);
        highest[i % 2] = std::max(highest[i % 2], xy[i]);
    }
    return box(lowest[0], lowest[1], highest[0] - lowest[0], highest[1] - lowest[1]);
}

// A circle of 50, 60, 10 gives left 40, top 50 and 20 for both lengths. The last two values of a
// rect are edges, those of a panZoomRect are lengths. An unknown shape or a wrong count gives a
// default spec.
region_dim_spec shape_box(std::string_view shape, const std::vector<region_dim>& c) {
    if (shape == "rect" && c.size() == 4) return box(c[0], c[1], c[2] - c[0], c[3] - c[1]);
    if (shape == "panZoomRect" && c.size() == 4) return box(c[0], c[1], c[2], c[3]);
    if (shape == "circle" && c.size() == 3) return box(c[0] - c[2], c[1] - c[2], c[2] * 2, c[2] * 2);
    if (shape == "poly" && c.size() >= 6 && c.size() % 2 == 0) return bounding_box(c);
    return {};
}

}  // namespace

std::optional<region_dim> region_dim::parse(std::string_view text) {
    if (text.empty()) return region_dim();
    const std::optional<int> number = lib::take_number<int>(text);
    if (!number) return std::nullopt;
    if (text.empty() || text == "px") return region_dim(*number);
    // 50% is kept as 0.5; dividing by an integer would make it 0. Text after the percent sign is
    // ignored.
    if (text.starts_with('%')) return region_dim(*number / 100.0);
    return std::nullopt;
}

int region_dim::get(int ref) const {
    if (is_auto()) throw std::runtime_error("Illegal call. Region dim is undefined");
    // A relative value is rounded with halves going up: 0.5 of 5 is 2.5 and gives 3.
    return lib::saturate<int>(is_relative() ? std::floor(ref * m_value + 0.5) : m_value);
}

std::optional<int> region_dim::resolve(unsigned int ref) const {
    if (is_auto()) return std::nullopt;
    // A reference beyond the range of int counts as the largest int.
    return get(lib::saturate<int>(std::int64_t{ref}));
}

int region_dim::get_as_int() const {
    if (!is_absolute()) throw std::runtime_error("Illegal call. Region dim is not absolute");
    return static_cast<int>(m_value);
}

double region_dim::get_as_dbl() const {
    if (!is_relative()) throw std::runtime_error("Illegal call. Region dim is not relative");
    return m_value;
}

region_dim& region_dim::operator+=(const region_dim& other) {
    // Operands of different kinds leave the left one as it was, with only a trace.
    return can_mix(*this, other) ? assign(m_value + other.m_value) : *this;
}

region_dim& region_dim::operator-=(const region_dim& other) {
    return can_mix(*this, other) ? assign(m_value - other.m_value) : *this;
}

region_dim& region_dim::operator*=(int n) {
    return assign(m_value * n);
}

region_dim& region_dim::operator/=(int n) {
    return n == 0 ? *this : assign(m_value / n);
}

region_dim& region_dim::assign(double value) {
    // An absolute dim stays a whole number in the range of int, which the plain cast in get_as_int
    // relies on.
    m_value = is_absolute() ? lib::saturate<int>(value) : value;
    return *this;
}

region_dim_spec::region_dim_spec(const std::string& coords, const char* shape)
    : region_dim_spec(shape_box(shape ? shape : "rect", parse_coords(coords))) {}

region_dim_spec region_dim_spec::resolved(lib::size reference) const {
    region_dim_spec spec = *this;
    for (region_dim* dim : {&spec.left, &spec.width, &spec.right})
        if (const auto pixels = dim->resolve(reference.w)) *dim = *pixels;
    for (region_dim* dim : {&spec.top, &spec.height, &spec.bottom})
        if (const auto pixels = dim->resolve(reference.h)) *dim = *pixels;
    return spec;
}

lib::rect region_dim_spec::select_from(lib::size area) const {
    const auto length = [](const region_dim& dim, unsigned int whole) {
        const std::optional<int> pixels = dim.resolve(whole);
        // An automatic length takes the whole area and a negative one becomes 0; 50% of 200 gives
        // 100. The right and bottom values play no part here.
        return pixels ? lib::saturate<unsigned int>(std::int64_t{*pixels}) : whole;
    };
    return {{left.resolve(area.w).value_or(0), top.resolve(area.h).value_or(0)},
            {length(width, area.w), length(height, area.h)}};
}

}  // namespace velmora::common
