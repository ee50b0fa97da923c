#include "velmora/common/video_renderer.h"

#include "velmora/common/factories.h"
#include "velmora/common/gui_window.h"
#include "velmora/common/surface.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"
#include "velmora/net/datasource_factory.h"
#include "velmora/net/read_failure.h"

#include <algorithm>
#include <cinttypes>
#include <limits>
#include <utility>

namespace velmora::common {

video_renderer::video_renderer(playable_notification* context, cookie_type cookie, const lib::node* node,
                               lib::event_processor* evp, factories* factory)
    : renderer_playable(context, cookie, node, evp), m_factory(factory) {
    _init_clip_begin_end();
    open_media();
}

video_renderer::~video_renderer() {
    video_renderer::stop();
    close_media();
    m_sound_end.close();
}

void video_renderer::start(double where) {
    lib::logger* const log = lib::logger::get_logger();
    {
        const lib::scoped_lock lock(m_lock);
        if (m_started) {
            log->trace("video_renderer.start(%p): already started", static_cast<void*>(this));
            m_paused = false;
            replay_from(where);
            return;
        }
        if (!m_src || !m_dest) {
            log->trace("video_renderer.start: no %s, skipping media item",
                       m_src ? "destination surface" : "datasource");
            m_context->stopped(m_cookie);
            return;
        }
        m_started = true;
        play_from(where);
    }
    show_on_surface();
}

void video_renderer::stop() {
    {
        const lib::scoped_lock lock(m_lock);
        if (!std::exchange(m_started, false)) {
            lib::logger::get_logger()->trace("video_renderer.stop(%p): not started", static_cast<void*>(this));
            return;
        }
    }
    m_context->stopped(m_cookie);
    leave_surface();

    const lib::scoped_lock lock(m_lock);
    m_dest = nullptr;
    close_media();
    log_statistics();
}

void video_renderer::pause(pause_display d) {
    {
        const lib::scoped_lock lock(m_lock);
        if (!m_started || m_paused) return;
        if (m_audio_renderer) m_audio_renderer->pause(d);
        m_paused = true;
        m_paused_at = timer_time();
    }
    renderer_playable::pause(d);  // which waits for a frame that is being drawn
}

void video_renderer::resume() {
    {
        const lib::scoped_lock lock(m_lock);
        if (!m_started || !m_paused) return;
        if (m_audio_renderer) m_audio_renderer->resume();
        m_paused = false;
        m_epoch += timer_time() - m_paused_at;
        if (m_src && !m_pictures_ended && !m_request_pending) request_frame(media_time());
    }
    renderer_playable::resume();
}

void video_renderer::seek(double t) {
    const lib::scoped_lock lock(m_lock);
    if (!m_src) return;
    if (m_pictures_ended) {
        // The last picture is a place to stay at: only a seek to before it needs the pictures back.
        if (m_started && m_clip_begin + net::to_microseconds(t) < m_last_frame_timestamp)
            replay_from(t);
        else if (m_started)
            move_sound(t);
        return;
    }
    m_src->seek(net::to_microseconds(t));
    move_sound(t);
    if (!m_started) return;
    set_clock(t);
    if (!m_request_pending) request_frame(media_time());
}

duration video_renderer::get_dur() {
    const lib::scoped_lock lock(m_lock);
    return m_src ? m_src->get_dur() : unknown_duration;
}

double video_renderer::now() {
    const lib::scoped_lock lock(m_lock);
    return m_started ? static_cast<double>(media_time()) / 1e6 : 0.0;
}

net::pixel_order video_renderer::pixel_layout() {
    return net::pixel_argb;
}

void video_renderer::open_media() {
    const net::url location = m_node->get_url("src");
    if (net::datasource_factory* sources = m_factory->get_datasource_factory()) {
        const net::cannot_open_told_by_caller told_here;
        m_src = lib::adopt(sources->new_video_datasource(location, m_clip_begin, m_clip_end));
    }
    if (!m_src) {
        net::tell_cannot_open("video", location, m_node);
        return;
    }

    const auto sound = lib::adopt(m_src->has_audio() ? m_src->get_audio_datasource() : nullptr);
    if (!sound) return;
    if (playable_factory* playables = m_factory->get_playable_factory()) {
        m_audio_renderer = lib::adopt(
            playables->new_aux_audio_playable(&m_sound_listener, m_cookie, m_node, m_event_processor, sound.get()));
    }
    // Sound that nobody reads would fill its queue, and hold up the frames behind it.
    if (!m_audio_renderer) sound->stop();
}

void video_renderer::close_media() {
    m_sound_playing = false;
    if (const auto audio = std::move(m_audio_renderer)) audio->stop();
    if (const auto src = std::move(m_src)) src->stop();
}

/// `seeks` also for a start at 0, where the source has moved on from there.
void video_renderer::play_from(double where, bool seeks) {
    m_src->set_pixel_layout(pixel_layout());
    m_pictures_ended = false;
    if (const net::timestamp_t position = net::to_microseconds(where); position || seeks) m_src->seek(position);
    set_clock(where);
    request_frame(media_time());
    if (!m_audio_renderer) return;
    // The region says how loud the sound is.
    if (renderer* sound = m_audio_renderer->get_renderer()) sound->set_surface(m_dest);
    m_sound_playing = true;
    ++m_sound_round;
    m_audio_renderer->start(std::max(where, 0.0));
    if (m_paused) m_audio_renderer->pause();
}

void video_renderer::move_sound(double where) {
    if (!m_audio_renderer) return;
    m_sound_playing = true;
    ++m_sound_round;
    m_audio_renderer->seek(where);
}

/// The report may come while the renderer is being destroyed on another thread, which then withdraws the call.
void video_renderer::sound_track_listener::stopped(cookie_type, double) {
    video_renderer& owner = m_owner;
    owner.m_sound_end.post(*owner.m_event_processor, 0, lib::ep_med,
                           [&owner, round = owner.m_sound_round.load()] { owner.sound_ended(round); });
}

/// The pictures may have ended before.
void video_renderer::sound_ended(unsigned round) {
    {
        const lib::scoped_lock lock(m_lock);
        if (round != m_sound_round || !std::exchange(m_sound_playing, false) || !m_started || !m_pictures_ended) return;
    }
    m_context->stopped(m_cookie);
}

/// The source and the sound stay open after their end, so that playing again only seeks them: opening waits for the
/// file or the server, which a step must not.
void video_renderer::replay_from(double where) {
    if (m_src)
        play_from(where, true);
    else
        m_context->stopped(m_cookie);
}

/// The source is kept for a replay. The pictures that it still decodes up to the clip end are dropped, so that none
/// holds up the sound track.
void video_renderer::end_pictures() {
    m_pictures_ended = true;
    m_src->frame_processed(std::numeric_limits<net::timestamp_t>::max());
    log_statistics();
}

void video_renderer::set_clock(double where) {
    m_paused_at = timer_time();
    m_epoch = m_paused_at - m_clip_begin - net::to_microseconds(where);
    m_last_frame_timestamp = -1;
    m_at_stream_start = m_epoch == m_paused_at;
}

net::timestamp_t video_renderer::timer_time() const {
    return net::timestamp_t{m_event_processor->get_timer()->elapsed()} * 1000;
}

net::timestamp_t video_renderer::media_time() const {
    return std::max<net::timestamp_t>((m_paused ? m_paused_at : timer_time()) - m_epoch, 0);
}

/// `due` is a media time. The clip's last frame is cut short at the clip end.
void video_renderer::request_frame(net::timestamp_t due) {
    if (m_clip_end > 0) due = std::min(due, m_clip_end);
    m_request_pending = true;
    lib::event* const callback = lib::make_event([self = lib::retain(this), request = ++m_request] {
        if (self->is_latest_request(request)) self->data_avail();
    });
    m_src->start_frame(m_event_processor, callback, due + m_epoch);
}

bool video_renderer::is_latest_request(unsigned request) {
    const lib::scoped_lock lock(m_lock);
    return request == m_request;
}

void video_renderer::data_avail() {
    frame_result result = frame_result::not_shown;
    surface* destination = nullptr;
    {
        const lib::scoped_lock lock(m_lock);
        if (!m_started || !m_src || m_pictures_ended) return;
        m_request_pending = false;
        result = take_frame();
        destination = m_dest;
    }
    if (result == frame_result::ended) m_context->stopped(m_cookie);
    if (result != frame_result::shown) return;
    destination->need_redraw();
    if (gui_window* window = destination->get_gui_window()) window->redraw_now();
}

/// Deals with the source's earliest frame, and asks for the next one.
video_renderer::frame_result video_renderer::take_frame() {
    net::timestamp_t current = media_time();
    net::timestamp_t timestamp = 0;
    int size = 0;
    char* const frame = m_src->get_frame(current, &timestamp, &size);
    const net::timestamp_t frame_duration = m_src->frameduration();

    // A clip ends before its clip end: the frame there belongs to the next clip of the same film.
    if (m_src->end_of_file() || (frame && m_clip_end > 0 && timestamp >= m_clip_end)) {
        end_pictures();
        // The last picture stays while the sound goes on.
        return m_sound_playing ? frame_result::not_shown : frame_result::ended;
    }
    if (!frame) {
        ++m_frames.missing;
        request_frame(current);
    } else if (timestamp + frame_duration < m_clip_begin) {
        m_src->frame_processed(timestamp);
        request_frame(timestamp);
    } else if (timestamp > current + frame_duration) {
        ++m_frames.early;
        if (!m_paused) request_frame(timestamp);
    } else if (timestamp <= m_last_frame_timestamp) {
        lib::logger::get_logger()->debug("video_renderer::data_avail: skip frame (ts=%" PRId64
                                         "), already displayed later frame (ts=%" PRId64 ")",
                                         timestamp, m_last_frame_timestamp);
        ++m_frames.duplicate;
        m_src->frame_processed(timestamp);
        request_frame(m_last_frame_timestamp + frame_duration);
    } else {
        // The sound waits for a slow sender, and for a decoder that is warming up. So the clock does too.
        const bool is_first = std::exchange(m_at_stream_start, false);
        if (timestamp + frame_duration < current && (is_first || m_src->is_starved()))
            m_epoch += std::exchange(current, timestamp) - timestamp;
        show_frame(frame, size, timestamp);
        request_frame(catch_up(timestamp + frame_duration, current - frame_duration));
        return frame_result::shown;
    }
    return frame_result::not_shown;
}

void video_renderer::show_frame(char* frame, int size, net::timestamp_t timestamp) {
    m_size = lib::size(std::max(m_src->width(), 0), std::max(m_src->height(), 0));
    m_src->frame_processed_keepdata(timestamp, frame);
    _push_frame(frame, size);
    ++m_frames.displayed;
    m_last_frame_timestamp = timestamp;
}

/// Drops the frames up to `oldest_wanted` if `next` lies before that. Returns the time of the frame to ask for.
net::timestamp_t video_renderer::catch_up(net::timestamp_t next, net::timestamp_t oldest_wanted) {
    if (next >= oldest_wanted) return next;
    ++m_frames.late;
    m_src->frame_processed(oldest_wanted);
    return oldest_wanted;
}

void video_renderer::log_statistics() const {
    lib::logger::get_logger()->debug("video_renderer: displayed %d frames; skipped %d dups, %d late, %d early, %d NULL",
                                     m_frames.displayed, m_frames.duplicate, m_frames.late, m_frames.early,
                                     m_frames.missing);
}

}  // namespace velmora::common
