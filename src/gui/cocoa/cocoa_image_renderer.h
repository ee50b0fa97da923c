#pragma once

#include "gui/cocoa/cocoa_renderer.h"
#include "toolkit/image.h"
#include "velmora/net/url.h"

#include <atomic>

namespace velmora::gui::cocoa {

/// Draws an `img`, or a region's background image.
class cocoa_image_renderer : public cocoa_renderer<common::renderer_playable_dsall> {
public:
    cocoa_image_renderer(common::playable_notification* context, cookie_type cookie, const lib::node_interface* node,
                         lib::event_processor* evp, common::factories* factory);

    void redraw_body(const lib::rect& dirty, common::gui_window* window) override;
    /// Only where the picture shows.
    bool draws_at(const lib::point& where) override;

private:
    void decode();
    void apply_chroma_key();
    void draw_tiled() const;
    void draw_fitted();

    const net::url m_url;
    const bool m_is_background;
    bool m_decoded = false;  ///< Also when that failed.
    toolkit::image m_image;
    std::atomic<lib::size> m_image_size;  ///< Empty until the image is decoded. Any thread.
    toolkit::image m_scaled;              ///< `m_scaled_source` at the size at which it was last drawn.
    lib::rect m_scaled_source;
};

}  // namespace velmora::gui::cocoa
