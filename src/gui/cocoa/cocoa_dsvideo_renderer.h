#pragma once

#include "toolkit/rgb_frame.h"
#include "velmora/common/video_renderer.h"

#include <memory>

namespace velmora::gui::cocoa {

/// Draws the frames that a video data source decodes.
class cocoa_dsvideo_renderer : public common::video_renderer {
public:
    using video_renderer::video_renderer;

    net::pixel_order pixel_layout() override VELMORA_REQUIRES(m_lock) { return net::pixel_rgb; }
    void redraw(const lib::rect& dirty, common::gui_window* window) override;
    /// Only where the frame shows.
    bool draws_at(const lib::point& where) override;
    void set_intransition(const lib::transition_info*) override {}
    void start_outtransition(const lib::transition_info*) override {}

protected:
    /// Drops a frame whose size does not match `m_size`.
    void _push_frame(char* frame, int size) override VELMORA_REQUIRES(m_lock);

private:
    std::shared_ptr<const toolkit::rgb_frame> current_frame();

    std::shared_ptr<const toolkit::rgb_frame> m_frame;  ///< Shared, so that drawing does not hold up the next one.
    bool m_dropped_frame = false;
};

}  // namespace velmora::gui::cocoa
