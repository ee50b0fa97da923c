#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/geometry.h"

#include <cstdint>
#include <memory>
#include <span>

struct _cairo_surface;

namespace velmora::toolkit {

/// A range of 8-bit values, both ends included. The ends may lie outside 0 to 255.
struct VELMORA_API component_range {
    int low = 0;
    int high = 0;
};

/// A bitmap. Copies share their pixels; a `canvas` draws into them.
class VELMORA_API image {
public:
    enum kind { opaque, translucent };

    /// No image is wider or higher than this, or has more pixels than that.
    static constexpr unsigned max_side = 32767;
    static constexpr std::int64_t max_pixels = std::int64_t{1} << 26;

    /// An invalid image.
    image() = default;
    /// Black, or fully transparent. Invalid when `extent` is empty or too large.
    image(lib::size extent, kind k);

    /// False for an image without pixels, which draws nothing and takes no drawing.
    explicit operator bool() const { return m_surface != nullptr; }
    /// Whether both share their pixels.
    bool operator==(const image&) const = default;

    lib::size size() const;
    lib::rect bounds() const { return lib::rect(size()); }
    kind get_kind() const;

    /// Row `y`, as premultiplied 0xAARRGGBB. An opaque image leaves AA undefined.
    std::span<std::uint32_t> row(unsigned y) const;

    /// A new image of `area`.
    image copy(const lib::rect& area) const;
    /// A new image of `area`, resampled with more care than drawing takes.
    image scaled(const lib::rect& area, lib::size extent) const;
    /// A new image in which the pixels whose colour lies within all three ranges are transparent.
    image with_masking_colors(component_range red, component_range green, component_range blue) const;

private:
    friend class canvas;

    std::shared_ptr<_cairo_surface> m_surface;
};

}  // namespace velmora::toolkit
