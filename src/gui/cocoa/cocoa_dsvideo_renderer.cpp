/*
 * Keeps the latest decoded frame and draws it into the region. The base class pushes frames with
 * the lock held, while drawing and hit tests take a shared pointer under the lock and then work
 * without it.
 */
#include "gui/cocoa/cocoa_dsvideo_renderer.h"

#include "gui/cocoa/drawing.h"
#include "velmora/lib/logger.h"

namespace velmora::gui::cocoa {

void cocoa_dsvideo_renderer::_push_frame(char* frame, int size) {
    // Takes ownership of the malloc'ed buffer, so a rejected frame is freed too.
    auto pushed = std::make_shared<const toolkit::rgb_frame>(lib::malloc_ptr(frame), size, m_size);
    if (*pushed)
        m_frame = std::move(pushed);
    else if (!std::exchange(m_dropped_frame, true))
        lib::logger::get_logger()->warn("Dropping a video frame of %d bytes, which is not %u by %u pixels", size,
                                        m_size.w, m_size.h);
}

std::shared_ptr<const toolkit::rgb_frame> cocoa_dsvideo_renderer::current_frame() {
    const lib::scoped_lock lock(m_lock);
    return m_frame;
}

bool cocoa_dsvideo_renderer::draws_at(const lib::point& where) {
    const auto frame = current_frame();
    return frame && shows_at(*m_dest, frame->size(), m_alignment, where);
}

void cocoa_dsvideo_renderer::redraw(const lib::rect&, common::gui_window*) {
    const auto frame = current_frame();
    if (!frame) return;
    const auto [source, destination] = place(*m_dest, frame->size(), m_alignment);
    canvas_for(*m_dest).draw(*frame, destination, source, media_opacity(*m_dest));
}

}  // namespace velmora::gui::cocoa
