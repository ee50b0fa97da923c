/*
 * Works out, for each direction on its own, which part of a picture shows and where it lands.
 * fit_media describes the two directions as axis values, scales picks a scale for each from their
 * touching scales, and place then aligns, rounds and clips. The arithmetic is in double and is
 * saturated to int only in to_rect. tile_media needs none of this: it repeats the picture unscaled
 * and cuts the copies.
 */
#include "common/media_placement.h"

#include "velmora/common/alignment.h"

#include <cmath>

namespace velmora::common {
namespace {

/// Enough to cover a large screen with single pixels; an absurdly large region must not exhaust the memory.
constexpr std::size_t max_tiles = 1 << 22;

struct span {
    double begin = 0;
    double end = 0;

    bool empty() const { return end <= begin; }
};

// From zero upwards halves round up, so 2.5 gives 3. Below zero the sum is cut towards zero, so
// -2.6 gives -2.
double to_pixels(double length) {
    return std::trunc(length + 0.5);
}

/// The fitting of a picture in one direction.
struct axis {
    span crop;
    double picture_length;
    double region_length;
    double picture_fix;  ///< From the beginning of the crop.
    double region_fix;

    /// The scales at which the first and the last of the picture's two edges reaches the region's.
    std::pair<double, double> touching_scales() const {
        const double beyond_fix = crop.end - crop.begin - picture_fix;
        // The fix point is on the far edge, so only the near edge moves with the scale, and the
        // division below would be by zero.
        if (beyond_fix == 0) return {region_fix / picture_fix, region_fix / picture_fix};
        const double far_edge = (region_length - region_fix) / beyond_fix;
        // An edge on the fix point stays put at every scale, so the far edge decides. A crop of
        // 100 in a region of 300, both fix points at 0, gives 3.
        if (picture_fix == 0 || region_fix == 0) return {far_edge, far_edge};
        return std::minmax({region_fix / picture_fix, far_edge});
    }

    /// The visible source and its destination.
    std::pair<span, span> place(double scale) const {
        const span available{std::max(crop.begin, 0.0), std::min(crop.end, picture_length)};
        const double origin = region_fix - to_pixels(picture_fix * scale);
        const double extent = to_pixels((crop.end - crop.begin) * scale);
        // Each end is rounded from its own end of the crop. A crop from -10 to 50 of a picture 40
        // long, at scale 2 with fix points at 0, has an extent of 120 and shows the picture from
        // 20 to 100.
        const span unclipped{origin + to_pixels((available.begin - crop.begin) * scale),
                             origin + extent - to_pixels((crop.end - available.end) * scale)};
        const span shown{std::max(unclipped.begin, 0.0), std::min(unclipped.end, region_length)};
        if (available.empty() || shown.empty()) return {};

        // Rounding must not take the last pixel from a picture that is much enlarged.
        span source{available.begin + to_pixels((shown.begin - unclipped.begin) / scale),
                    available.end - to_pixels((unclipped.end - shown.end) / scale)};
        // At scale 10, a picture of 4 pixels that lies from -38 to 2 skips to_pixels(3.8) = 4 of
        // them, which leaves 4 to 4. These lines make that 3 to 4.
        source.begin = std::min(source.begin, available.end - 1);
        source.end = std::max(source.end, source.begin + 1);
        return {source, shown};
    }
};

// A crop of 100 by 100 in a region of 200 by 300, without alignment, touches at 2 and 3. Fill then
// gives 2 and 3, meet 2, meetbest 1 and slice 3.
std::pair<double, double> scales(fit_t fit, const axis& x, const axis& y) {
    const auto [x_min, x_max] = x.touching_scales();
    const auto [y_min, y_max] = y.touching_scales();
    const auto both = [](double scale) { return std::pair(scale, scale); };
    switch (fit) {
    case fit_fill: return {x_min, y_min};
    case fit_meet: return both(std::min(x_min, y_min));
    case fit_meetbest: return both(std::min({x_min, y_min, 1.0}));
    case fit_slice: return both(std::max(x_max, y_max));
    default: return both(1.0);
    }
}

lib::rect to_rect(span x, span y) {
    return lib::rect::from_edges(lib::saturate<int>(x.begin), lib::saturate<int>(y.begin), lib::saturate<int>(x.end),
                                 lib::saturate<int>(y.end));
}

axis make_axis(double crop_begin, double crop_length, double picture, double region, double picture_fix,
               double region_fix) {
    return {{crop_begin, crop_begin + crop_length}, picture, region, picture_fix, region_fix};
}

}  // namespace

media_placement fit_media(const lib::rect& crop, lib::size picture, lib::size region, fit_t fit,
                          const alignment* align) {
    if (crop.empty()) return {};
    const lib::point picture_fix = align ? align->get_image_fixpoint(crop.size()) : lib::point();
    const lib::point region_fix = align ? align->get_surface_fixpoint(region) : lib::point();
    const axis x = make_axis(crop.x, crop.w, picture.w, region.w, picture_fix.x, region_fix.x);
    const axis y = make_axis(crop.y, crop.h, picture.h, region.h, picture_fix.y, region_fix.y);

    const auto [x_scale, y_scale] = scales(fit, x, y);
    // A region without width or height can give a scale of zero, and place divides by the scale.
    if (x_scale <= 0 || y_scale <= 0) return {};
    const auto [source_x, shown_x] = x.place(x_scale);
    const auto [source_y, shown_y] = y.place(y_scale);
    if (shown_x.empty() || shown_y.empty()) return {};
    return {to_rect(source_x, source_y), to_rect(shown_x, shown_y)};
}

tile_positions tile_media(lib::size picture, const lib::rect& area, tiling repeat) {
    const lib::size extent(repeat == tiling_vertical ? picture.w : area.w,
                           repeat == tiling_horizontal ? picture.h : area.h);
    const lib::rect covered = area & lib::rect(area.left_top(), extent);
    tile_positions tiles;
    // An empty picture would also give the loops a step of zero.
    if (picture.empty() || covered.empty()) return tiles;
    for (std::int64_t x = covered.left(); x < covered.right(); x += picture.w) {
        for (std::int64_t y = covered.top(); y < covered.bottom(); y += picture.h) {
            if (tiles.size() == max_tiles) return tiles;
            // A picture 100 wide in an area 250 wide gives columns of 100, 100 and 50. The source
            // part starts at the picture's corner in each.
            const lib::rect tile = covered & lib::rect::from_edges(x, y, x + picture.w, y + picture.h);
            tiles.emplace_back(lib::rect(tile.size()), tile);
        }
    }
    return tiles;
}

}  // namespace velmora::common
