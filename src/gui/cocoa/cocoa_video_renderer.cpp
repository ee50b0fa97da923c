/*
 * Shows a movie in a toolkit view laid over the region, and tells the player when it has ended.
 * The constructor opens the movie, start sets its time, and the first redraw makes the view and
 * sets the movie playing. From then on update_movie_view carries the paused and hidden flags over
 * to the movie and its view, while a repeated poll watches for the end. Movie views lie above what
 * the host view draws, so redraw also turns the rest of the pass to the overlay window. One lock
 * guards the movie, its view and the flags.
 */
#include "gui/cocoa/cocoa_video_renderer.h"

#include "gui/cocoa/drawing.h"
#include "velmora/gui/cocoa/velmora_view.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"

namespace velmora::gui::cocoa {
namespace {

constexpr lib::timer::time_type poll_interval = 200;

// Converts microseconds: 2500000 gives 2.5.
constexpr double seconds(net::timestamp_t t) {
    return static_cast<double>(t) / 1e6;
}

}  // namespace

cocoa_video_renderer::cocoa_video_renderer(common::playable_notification* context, cookie_type cookie,
                                           const lib::node_interface* node, lib::event_processor* evp)
    : renderer_playable(context, cookie, node, evp) {
    const net::url location = node->get_url("src");
    if (location.get_url().empty()) {
        lib::logger::get_logger()->error("%s: cannot convert to URL", repr(location).c_str());
        return;
    }
    // Has to come before the movie is opened, which uses `m_clip_begin`.
    renderer_playable::_init_clip_begin_end();
    m_movie = toolkit::movie::open(location, seconds(m_clip_begin));
    if (!m_movie) lib::logger::get_logger()->error("%s: cannot open movie", repr(location).c_str());
}

void cocoa_video_renderer::start(double t) {
    if (!m_dest) lib::logger::get_logger()->debug("cocoa_video_renderer::start: no destination surface");
    // Without a surface or a movie the end is reported at once, so the player does not wait for
    // something that cannot play.
    if (!m_dest || !cue(t)) return m_context->stopped(m_cookie, 0);
    if (!m_activated) renderer_playable::start(t);
}

/// Returns whether there is a movie.
bool cocoa_video_renderer::cue(double t) {
    const lib::scoped_lock lock(m_lock);
    if (!m_movie) return false;
    // The movie was opened at the beginning of the clip, so a first start at 0 needs no seek, but
    // a restart does. For a clip that begins at 2 s, a `t` of 3 sets the time to 5 s.
    if (t > 0 || m_activated) m_movie->set_time(seconds(m_clip_begin) + t);
    m_paused = m_hidden = false;
    update_movie_view();
    // On a restart the view exists already, and `redraw` starts the poll just when it makes one.
    if (m_movie_view) schedule_poll();
    return true;
}

void cocoa_video_renderer::stop() {
    renderer_playable::stop();
    m_poll.close();
    {
        const lib::scoped_lock lock(m_lock);
        if (m_movie) m_movie->pause();
        m_movie_view.reset();
        m_movie.reset();
    }
    m_context->stopped(m_cookie, 0);
}

void cocoa_video_renderer::pause(common::pause_display d) {
    const lib::scoped_lock lock(m_lock);
    m_paused = true;
    // Once hidden, the movie stays hidden through further pauses, until `resume` or a new start.
    m_hidden |= d == common::display_hide;
    update_movie_view();
}

void cocoa_video_renderer::resume() {
    const lib::scoped_lock lock(m_lock);
    m_paused = m_hidden = false;
    update_movie_view();
}

void cocoa_video_renderer::update_movie_view() {
    // Before the first redraw the flags are merely kept; `redraw` applies them when it has made
    // the view.
    if (!m_movie_view) return;
    m_paused ? m_movie->pause() : m_movie->play();
    m_movie_view->performOnMainThread([view = m_movie_view.get(), hidden = m_hidden] {
        if (view->isHidden() == hidden) return;
        view->setHidden(hidden);
        // What lies in the overlay depends on whether the movie shows.
        if (toolkit::view* host = view->superview()) host->setNeedsDisplayInRect(view->frame());
    });
}

void cocoa_video_renderer::seek(double t) {
    const lib::scoped_lock lock(m_lock);
    lib::logger::get_logger()->debug("cocoa_video_renderer::seek(%f)", t);
    if (m_movie) m_movie->set_time(seconds(m_clip_begin) + t);
}

common::duration cocoa_video_renderer::get_dur() {
    const lib::scoped_lock lock(m_lock);
    if (!m_movie || m_movie->duration() <= 0) return common::unknown_duration;
    // A movie of 10 s clipped from 2 s to 6 s lasts 4 s, and 8 s without a clip end. A beginning
    // past the end gives 0, not a negative duration.
    const double end = m_clip_end > 0 ? std::min(m_movie->duration(), seconds(m_clip_end)) : m_movie->duration();
    return {true, std::max(end - seconds(m_clip_begin), 0.0)};
}

void cocoa_video_renderer::redraw(const lib::rect&, common::gui_window* window) {
    VelmoraView* host = view_of(window);
    const lib::scoped_lock lock(m_lock);
    if (!m_movie || !host) return;
    lib::rect shown_part(m_movie->natural_size());
    const lib::rect frame = m_dest->get_fit_rect(m_movie->natural_size(), &shown_part, m_alignment)
                                .translated(m_dest->get_global_topleft());

    if (!m_movie_view) {
        m_movie_view = toolkit::make_view<toolkit::movie_view>(frame, m_movie);
        host->addSubview(*m_movie_view);
        update_movie_view();
        host->requireOverlayWindow();
        schedule_poll();
    }
    m_movie_view->setFrame(frame);
    host->stackSubview(*m_movie_view);
    m_movie_view->setSourceRect(shown_part);
    // If an earlier movie has already turned this pass to the overlay, items drawn there since
    // would show above this movie, although they belong below it. A hidden movie covers nothing,
    // so they stay.
    if (!m_hidden) host->clearOverlayInRect(frame);
    // What is drawn later in the pass belongs above the movie.
    host->useOverlayWindow();
}

bool cocoa_video_renderer::user_event_sensitive(const lib::point& where) {
    if (!renderer_playable::user_event_sensitive(where)) return false;
    const lib::scoped_lock lock(m_lock);
    return !m_hidden;
}

bool cocoa_video_renderer::draws_at(const lib::point& where) {
    const lib::scoped_lock lock(m_lock);
    lib::rect shown_part;
    return m_movie && m_dest->get_fit_rect(m_movie->natural_size(), &shown_part, m_alignment).contains(where);
}

void cocoa_video_renderer::schedule_poll() {
    m_poll.post(*m_event_processor, poll_interval, lib::ep_low, [this] { _poll_playing(); });
}

void cocoa_video_renderer::_poll_playing() {
    {
        const lib::scoped_lock lock(m_lock);
        if (!m_movie_view) return;
        const bool past_clip_end = m_clip_end > 0 && m_movie->time() > seconds(m_clip_end);
        // A paused movie is not done, so the poll goes on through a pause. The clip end is noticed
        // at the first poll after it, not at the exact moment.
        if (!past_clip_end && !m_movie->is_done()) return schedule_poll();
        m_movie->pause();
    }
    m_context->stopped(m_cookie, 0);
}

}  // namespace velmora::gui::cocoa
