/*
 * Plays a movie as a chain of events on a clock: request a frame, wait until it is due, deliver
 * it, request the next. A `run` covers one stretch from a start time, with its own source, sound
 * and clock, and a seek replaces it whole. The movie itself keeps what outlasts a seek, which is
 * the location, the playing state and the frame handler. Calls from outside take the movie's lock
 * and then the run's, while frames come up from the run's lock to the handler's.
 */
#include "toolkit/movie.h"

#include "toolkit/playback_clock.h"
#include "toolkit/sound.h"
#include "velmora/net/ffmpeg_factory.h"

#include <cmath>

namespace velmora::toolkit {
namespace {

// In seconds. Times a million it is 1e15, which still fits the 64-bit microseconds.
constexpr double latest_time = 1e9;

lib::size frame_size(net::video_datasource& source) {
    return {static_cast<unsigned>(source.width()), static_cast<unsigned>(source.height())};
}

}  // namespace

/// The movie from one point in time to its end.
class movie::run {
public:
    // Start times of zero, below zero or NaN all fail `start > 0` and begin at 0. A start of 2.5
    // becomes 2,500,000 microseconds.
    run(movie& owner, double start)
        : m_owner(owner), m_start(start > 0 ? std::llround(std::min(start, latest_time) * 1e6) : 0) {
        const std::unique_ptr<net::video_datasource_factory> factory(net::get_ffmpeg_video_datasource_factory());
        m_source = lib::adopt(factory->new_video_datasource(owner.m_location, m_start, net::no_clip_end));
        if (m_source && m_source->has_audio()) m_sound = sound::open(owner.m_location, time());
    }

    // Once the source is null, a take_frame() that was waiting for the lock returns without
    // touching it.
    ~run() {
        const lib::scoped_lock lock(m_lock);
        if (m_source) std::exchange(m_source, nullptr)->stop();
    }

    /// Null when the movie did not open. Only for use before `set_playing`, while no other thread knows of it.
    net::video_datasource* source() const VELMORA_NO_LOCK_ANALYSIS { return m_source.get(); }
    double time() const { return static_cast<double>(now()) / 1e6; }

    // The source is given up at its end, but its last frame still has time to run and the sound
    // may be longer. A movie that didn't open has no source either.
    bool is_done() const {
        const lib::scoped_lock lock(m_lock);
        return !m_source && now() >= m_shown_until && !(m_sound && m_sound->is_playing());
    }

    void set_playing(bool playing) {
        const lib::scoped_lock lock(m_lock);
        playing ? m_clock.timer.resume() : m_clock.timer.pause();
        if (m_sound && !playing) m_sound->pause();
        if (m_sound && playing && !m_sound->play()) m_sound->resume();
        // `m_began` is set by the first start with a source. Later calls stop here, so that
        // resuming doesn't set off a second chain of requests.
        if (!playing || !m_source || std::exchange(m_began, true)) return;
        m_source->set_pixel_layout(net::pixel_rgb);
        request_frame(m_start);
    }

private:
    // The timer counts milliseconds from the run's start: 40 of them after a start at 2,500,000
    // give 2,540,000.
    net::timestamp_t now() const { return m_start + net::timestamp_t{m_clock.timer.elapsed()} * 1000; }

    lib::event* new_frame_event() { return new lib::no_arg_callback_event(this, &run::take_frame); }

    void request_frame(net::timestamp_t due) VELMORA_REQUIRES(m_lock) {
        m_source->start_frame(m_clock.events.get(), new_frame_event(), std::max<net::timestamp_t>(due - m_start, 0));
    }

    void take_frame() {
        const lib::scoped_lock lock(m_lock);
        if (!m_source) return;
        if (m_source->end_of_file()) return std::exchange(m_source, nullptr)->stop();

        net::timestamp_t due = 0;
        int byte_count = 0;
        char* data = m_source->get_frame(now(), &due, &byte_count);
        // No frame is ready yet, so ask again for the present moment.
        if (!data) return request_frame(now());
        // A frame that came early stays with the source, and a later event fetches it again. With
        // 40,000 microseconds to go the wait is 40 ms; less than one millisecond counts as due.
        if (const net::timestamp_t wait = (due - now()) / 1000; wait > 0)
            return m_clock.events->add_event(new_frame_event(), lib::saturate<lib::timer::time_type>(wait));

        const lib::size extent = frame_size(*m_source);
        // Tells the source that the frame is done with but leaves its buffer here, for `rgb_frame`
        // to take over and free.
        m_source->frame_processed_keepdata(due, data);
        rgb_frame frame(lib::malloc_ptr(data), byte_count, extent);
        m_shown_until = due + m_source->frameduration();
        // Frames that end before the start are skipped, yet the chain goes on. For a start at 2.5
        // s, one that shows from 2.40 to 2.44 s is dropped.
        if (frame && m_shown_until >= m_start) m_owner.deliver(std::move(frame));
        request_frame(m_shown_until);
    }

    movie& m_owner;
    const net::timestamp_t m_start;
    mutable lib::critical_section m_lock;
    /// Null once it has given its last frame.
    lib::ref_ptr<net::video_datasource> m_source VELMORA_GUARDED_BY(m_lock);
    std::unique_ptr<sound> m_sound;  ///< Set once.
    bool m_began VELMORA_GUARDED_BY(m_lock) = false;
    net::timestamp_t m_shown_until VELMORA_GUARDED_BY(m_lock) = 0;
    // Declared last and so destroyed first, while the lock and the source that its events use
    // still exist.
    playback_clock m_clock;
};

std::shared_ptr<movie> movie::open(const net::url& location, double start) {
    std::shared_ptr<movie> result(new movie(location));
    result->set_time(start);
    const lib::scoped_lock lock(result->m_lock);
    net::video_datasource* source = result->m_run->source();
    if (!source) return nullptr;
    result->m_natural_size = frame_size(*source);
    result->m_duration = source->get_dur().second;
    return result;
}

movie::movie(const net::url& location) : m_location(location) {}

movie::~movie() = default;

double movie::time() const {
    const lib::scoped_lock lock(m_lock);
    return m_run->time();
}

void movie::set_time(double seconds) {
    // The new run opens its source before the lock is taken, so other calls can still use the old
    // one meanwhile.
    auto fresh = std::make_unique<run>(*this, seconds);
    const lib::scoped_lock lock(m_lock);
    m_run = std::move(fresh);
    m_run->set_playing(m_playing);
}

bool movie::is_done() const {
    const lib::scoped_lock lock(m_lock);
    return m_run->is_done();
}

void movie::play() {
    const lib::scoped_lock lock(m_lock);
    m_run->set_playing(m_playing = true);
}

void movie::pause() {
    const lib::scoped_lock lock(m_lock);
    m_run->set_playing(m_playing = false);
}

void movie::set_frame_handler(std::function<void(rgb_frame)> handler) {
    // The handler is called under this lock, so replacing it waits for a call in progress. It is a
    // lock apart from `m_lock`, whose holder may be waiting for the very run that is delivering.
    const lib::scoped_lock lock(m_handler_lock);
    m_handler = std::move(handler);
}

void movie::deliver(rgb_frame frame) {
    const lib::scoped_lock lock(m_handler_lock);
    if (m_handler) m_handler(std::move(frame));
}

}  // namespace velmora::toolkit
