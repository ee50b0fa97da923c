/*
 * Holds a bitmap in a reference-counted Cairo surface, which Cairo's own destroy function frees
 * with the last copy. A null surface marks an invalid image: the constructor leaves it null when
 * it can't supply pixels, and size() then gives zero, so loops over the rows do nothing. The
 * derived images are drawn through a canvas into a new surface, which leaves the source's pixels
 * as they were.
 */
#include "toolkit/image.h"

#include "toolkit/canvas.h"

#include <cairo.h>

namespace velmora::toolkit {

image::image(lib::size extent, kind k) {
    if (extent.empty() || extent.w > max_side || extent.h > max_side) return;
    // The sides alone don't bound the memory: 32767 x 32767 passes the test above with about 2^30
    // pixels. 8192 x 8192 is exactly 2^26 and still allowed.
    if (std::int64_t{extent.w} * extent.h > max_pixels) return;
    const cairo_format_t format = k == opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    m_surface.reset(cairo_image_surface_create(format, static_cast<int>(extent.w), static_cast<int>(extent.h)),
                    cairo_surface_destroy);
    // On failure Cairo returns a surface in an error state, not null, so its status has to be
    // asked.
    if (cairo_surface_status(m_surface.get()) != CAIRO_STATUS_SUCCESS) {
        m_surface.reset();
        return;
    }
    // Cairo skips a surface that it believes to be still clear, and cannot see what is written through row().
    cairo_surface_mark_dirty(m_surface.get());
}

lib::size image::size() const {
    if (!m_surface) return {};
    return {static_cast<unsigned>(cairo_image_surface_get_width(m_surface.get())),
            static_cast<unsigned>(cairo_image_surface_get_height(m_surface.get()))};
}

image::kind image::get_kind() const {
    return m_surface && cairo_image_surface_get_format(m_surface.get()) == CAIRO_FORMAT_RGB24 ? opaque : translucent;
}

// Both formats take 4 bytes a pixel, so rows follow each other without padding and `y * width`
// finds the start of one. The caller keeps `y` below the height.
std::span<std::uint32_t> image::row(unsigned y) const {
    const std::size_t width = size().w;
    return {reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(m_surface.get())) + y * width, width};
}

image image::copy(const lib::rect& area) const {
    return scaled(area, area.size());
}

image image::scaled(const lib::rect& area, lib::size extent) const {
    if (!m_surface) return {};
    image result(extent, get_kind());
    canvas(result).draw(*this, result.bounds(), area, compositing::copy, 1, interpolation::fine);
    return result;
}

image image::with_masking_colors(component_range red, component_range green, component_range blue) const {
    image result(size(), translucent);
    canvas(result).draw(*this, bounds(), bounds(), compositing::copy);
    for (unsigned y = 0; y < result.size().h; ++y) {
        for (std::uint32_t& pixel : result.row(y)) {
            const int alpha = static_cast<int>(pixel >> 24);
            const auto within = [&](int shift, component_range range) {
                // Undoes the premultiplication, rounded to nearest, to compare the plain colour:
                // 64 stored under alpha 128 gives (16320 + 64) / 128 = 128. The test of alpha
                // below comes before the calls, which keeps this from dividing by zero.
                const int value = (static_cast<int>(pixel >> shift & 0xff) * 255 + alpha / 2) / alpha;
                return value >= range.low && value <= range.high;
            };
            if (alpha != 0 && within(16, red) && within(8, green) && within(0, blue)) pixel = 0;
        }
    }
    return result;
}

}  // namespace velmora::toolkit
