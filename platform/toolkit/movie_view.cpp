/*
 * Passes frames from the movie's thread to the main thread: the newest one replaces the last under
 * a lock, and a posted redraw picks it up from there. A frame that is overtaken before the redraw
 * is not shown.
 */
#include "toolkit/movie_view.h"

#include <utility>

namespace velmora::toolkit {

movie_view::movie_view(const lib::rect& frame, std::shared_ptr<movie> shown)
    : view(frame, image::translucent), m_movie(std::move(shown)), m_source_rect(m_movie->natural_size()) {
    m_movie->set_frame_handler([this](rgb_frame next) { show_frame(std::move(next)); });
}

movie_view::~movie_view() {
    // The handler holds a bare `this`. Clearing it also waits for a call in progress, so none
    // reaches the view's members once they are gone.
    m_movie->set_frame_handler(nullptr);
}

void movie_view::setSourceRect(const lib::rect& part) {
    bool changed = false;
    {
        const lib::scoped_lock lock(m_lock);
        changed = std::exchange(m_source_rect, part) != part;
    }
    if (changed) setNeedsDisplayInRect(bounds());
}

void movie_view::show_frame(rgb_frame frame) {
    const lib::scoped_lock lock(m_lock);
    m_current = std::move(frame);
    performOnMainThread([this] { setNeedsDisplayInRect(bounds()); });
}

void movie_view::drawRect(const lib::rect&) {
    const lib::scoped_lock lock(m_lock);
    canvas::focused().draw(m_current, bounds(), m_source_rect);
}

}  // namespace velmora::toolkit
