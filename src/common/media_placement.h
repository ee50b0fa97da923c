#pragma once

#include "velmora/common/region_info.h"
#include "velmora/common/surface.h"

namespace velmora::common {

/// A part of a picture and where it is drawn. Both are empty when nothing shows.
struct media_placement {
    lib::rect source;
    lib::rect destination;
};

/// Scales the part `crop` of a picture by `fit`, aligns it in a region and clips it. `align` may be null.
media_placement fit_media(const lib::rect& crop, lib::size picture, lib::size region, fit_t fit,
                          const alignment* align);

/// Repeats a picture over `area`, column by column. The tiles at its edges are cut.
tile_positions tile_media(lib::size picture, const lib::rect& area, tiling repeat);

}  // namespace velmora::common
