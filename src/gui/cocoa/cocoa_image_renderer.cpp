/*
 * Decodes the item's data once, on the first pass that finds any, then paints the picture either
 * repeated across the region or fitted into it. The chroma key is applied straight after decoding,
 * so both ways of drawing use the masked image. Hit tests work from the stored size alone and
 * never touch the image itself. Fitted drawing keeps a resampled copy from one pass to the next,
 * while tiled drawing computes its tile afresh each time.
 */
#include "gui/cocoa/cocoa_image_renderer.h"

#include "gui/cocoa/drawing.h"
#include "toolkit/image_codec.h"
#include "velmora/common/region_info.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"

namespace velmora::gui::cocoa {
namespace {

/// A small background image is repeated into tiles of about this size, so that there are never very many.
constexpr unsigned tile_side = 256;

}  // namespace

cocoa_image_renderer::cocoa_image_renderer(common::playable_notification* context, cookie_type cookie,
                                           const lib::node_interface* node, lib::event_processor* evp,
                                           common::factories* factory)
    : cocoa_renderer(context, cookie, node, evp, factory), m_url(node->get_url("src")),
      m_is_background(node->get_attribute("backgroundImage") != nullptr) {}

void cocoa_image_renderer::redraw_body(const lib::rect&, common::gui_window*) {
    // The test of `m_data` comes first, so the flag stays false on passes before the data arrives.
    // Once set, it also keeps a failed decode from being tried, and logged, again on the next
    // pass.
    if (m_data && !std::exchange(m_decoded, true)) decode();
    if (!m_image) return;
    m_is_background && m_dest->is_tiled() ? draw_tiled() : draw_fitted();
}

void cocoa_image_renderer::decode() {
    m_image = toolkit::decode_image({m_data, m_data_size});
    if (!m_image) return lib::logger::get_logger()->error("%s: could not create NSImage", repr(m_url).c_str());
    apply_chroma_key();
    // Set last, and only on success: `draws_at` sees an empty size until the image is ready.
    m_image_size = m_image.size();
}

bool cocoa_image_renderer::draws_at(const lib::point& where) {
    return shows_at(*m_dest, m_image_size, m_alignment, where);
}

void cocoa_image_renderer::apply_chroma_key() {
    const common::region_info* info = m_dest->get_info();
    if (!info || !info->is_chromakey_specified()) return;
    const double opacity = info->get_chromakeyopacity();
    if (opacity != 0 && opacity != 1)
        lib::logger::get_logger()->trace("%s: only chromaKeyOpacity values 0.0 and 1.0 supported on MacOS",
                                         m_node->get_sig().c_str());
    // Values in between are rounded to one of the two: 0.3 acts as 0 and masks the key colour,
    // while 0.5 acts as 1 and leaves the image whole.
    if (opacity >= 0.5) return;

    const auto range = [key = info->get_chromakey(), tolerance = info->get_chromakeytolerance()](auto component) {
        return toolkit::component_range{component(key) - component(tolerance), component(key) + component(tolerance)};
    };
    m_image = m_image.with_masking_colors(range(lib::redc), range(lib::greenc), range(lib::bluec));
}

void cocoa_image_renderer::draw_tiled() const {
    const common::tiling tiling = m_dest->get_info() ? m_dest->get_info()->get_tiling() : common::tiling_default;
    lib::size tile = m_image.size();
    const bool repeats_x = tiling != common::tiling_vertical;
    const bool repeats_y = tiling != common::tiling_horizontal;
    // The tile grows to a whole number of copies, so the pattern still meets at its edges. A width
    // of 100 gives 256 / 100 = 2, so three copies and 300; a width of 300 gives 0, so it stays a
    // single copy.
    if (repeats_x) tile.w *= 1 + tile_side / tile.w;
    if (repeats_y) tile.h *= 1 + tile_side / tile.h;

    const toolkit::canvas target = canvas_for(*m_dest);
    const lib::point origin = m_dest->get_global_topleft();
    const lib::rect clip = target.clip();
    const auto covered = lib::rect::from_edges(repeats_x ? clip.left() : origin.x, repeats_y ? clip.top() : origin.y,
                                               clip.right(), clip.bottom());
    for (const auto& [source, destination] : m_dest->get_tiles(tile, covered))
        target.tile(m_image, destination, origin);
}

void cocoa_image_renderer::draw_fitted() {
    const auto [source, destination] = place(*m_dest, m_image.size(), m_alignment);
    const toolkit::canvas target = canvas_for(*m_dest);
    const auto draw = [&, to = destination](const toolkit::image& picture, const lib::rect& part) {
        target.draw(picture, to, part, toolkit::compositing::source_over, media_opacity(*m_dest));
    };
    const lib::size view_size = target.target().size();
    // Without scaling there is nothing to save, and a picture wider or higher than the whole view
    // would need a copy larger than what can be seen, so both are drawn directly.
    if (source.size() == destination.size() || destination.w > view_size.w || destination.h > view_size.h)
        return draw(m_image, source);

    // Resampling takes longer than a step of a transition may, so it is done once.
    if (m_scaled_source != source || m_scaled.size() != destination.size()) {
        // The copy depends on the source part and the size, not on the position, so a region that
        // only moves reuses it, while each new size resamples.
        m_scaled = m_image.scaled(source, destination.size());
        m_scaled_source = source;
    }
    draw(m_scaled, m_scaled.bounds());
}

}  // namespace velmora::gui::cocoa
