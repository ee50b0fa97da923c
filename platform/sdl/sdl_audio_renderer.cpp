#include "sdl/sdl_audio_renderer.h"

#include "velmora/common/region_info.h"
#include "velmora/common/surface.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"
#include "velmora/net/read_failure.h"

#include <algorithm>

namespace velmora::gui::sdl {
namespace {

/// Enough to play on while the event processor is busy, for instance with opening the next item.
constexpr std::size_t frames_ahead = voice::samplerate;

/// What a voice that has run dry collects before it goes on. Sound that arrives just in time would crackle.
constexpr std::size_t frames_in_reserve = voice::samplerate / 10;

/// In ms. The longest is how soon a change of the sound level is heard.
constexpr std::size_t shortest_tick = 5;
constexpr std::size_t longest_tick = 50;

}  // namespace

sdl_audio_renderer::sdl_audio_renderer(common::playable_notification* context, cookie_type cookie,
                                       const lib::node* node, lib::event_processor* evp,
                                       net::datasource_factory* sources, device_keeper& device)
    : renderer_playable(context, cookie, node, evp) {
    _init_clip_begin_end();
    // A source takes a clip end of 0 for none, and would play the whole file.
    if (m_clip_end >= 0 && m_clip_end <= m_clip_begin) return;
    const net::url location = node->get_url("src");
    if (sources) {
        const net::cannot_open_told_by_caller told_here;
        m_src = lib::adopt(sources->new_audio_datasource(location, playable_format(), m_clip_begin, m_clip_end));
    }
    if (!m_src) {
        net::tell_cannot_open("audio", location, node);
        return;
    }
    device.keep();
    m_voice = std::make_unique<voice>();
    // Made ahead of its element, it has its reserve by the time the sound before it ends, and follows that at once.
    const lib::scoped_lock lock(m_lock);
    collect_reserve();
}

sdl_audio_renderer::sdl_audio_renderer(common::playable_notification* context, cookie_type cookie,
                                       const lib::node* node, lib::event_processor* evp,
                                       lib::ref_ptr<net::audio_datasource> sound_track, device_keeper& device)
    : renderer_playable(context, cookie, node, evp), m_src(std::move(sound_track)) {
    device.keep();
    m_voice = std::make_unique<voice>();
}

sdl_audio_renderer::~sdl_audio_renderer() {
    {
        const lib::scoped_lock lock(m_relay->lock);
        m_relay->renderer = nullptr;
    }
    stop();
}

void sdl_audio_renderer::start(double t) {
    const lib::scoped_lock lock(m_lock);
    const bool repeats = std::exchange(m_started, true);
    if (!repeats) m_context->started(m_cookie);
    if (!m_src) return m_context->stopped(m_cookie);
    if (repeats || t > 0) move_to(t);
    set_paused(false);
}

void sdl_audio_renderer::stop() {
    m_tick.close();
    lib::ref_ptr<net::audio_datasource> src;
    {
        const lib::scoped_lock lock(m_lock);
        src = std::move(m_src);
        // The end that it has reported is still to be heard.
        if (m_voice && !m_ended) m_voice->clear();
    }
    if (src) src->stop();
}

void sdl_audio_renderer::pause(common::pause_display) {
    const lib::scoped_lock lock(m_lock);
    set_paused(true);
}

void sdl_audio_renderer::resume() {
    const lib::scoped_lock lock(m_lock);
    set_paused(false);
}

void sdl_audio_renderer::seek(double t) {
    const lib::scoped_lock lock(m_lock);
    if (!m_src || !m_started) return;
    move_to(t);
    advance();
}

common::duration sdl_audio_renderer::get_dur() {
    // With nothing to play it ends as it starts, which lets what follows it be opened ahead.
    if (!m_voice) return {true, 0.0};
    const lib::scoped_lock lock(m_lock);
    return m_src ? m_src->get_dur() : common::unknown_duration;
}

void sdl_audio_renderer::move_to(double t) {
    // What is left of an end that it has reported leads on to what comes now, as another sound would.
    if (std::exchange(m_ended, false))
        m_voice->go_on();
    else
        m_voice->clear();
    m_clock.set_time(0);
    m_src->seek(net::to_microseconds(t));
}

void sdl_audio_renderer::set_paused(bool paused) {
    // What is left of an end that it has reported plays on, also when it is frozen.
    if (!m_src || !m_started || m_ended) return;
    m_voice->set_paused(paused || m_collecting);
    if (paused)
        m_clock.pause();
    else
        m_clock.resume();
    advance();
}

void sdl_audio_renderer::set_collecting(bool collecting) {
    m_collecting = collecting;
    m_voice->set_paused(collecting || !m_clock.running());
}

void sdl_audio_renderer::data_avail() {
    const lib::scoped_lock lock(m_lock);
    m_data_requested = false;
    if (!m_src) return;
    if (m_voice->queued() == 0) set_collecting(true);
    take_samples();
    if (m_started) return advance();
    collect_reserve();
}

void sdl_audio_renderer::collect_reserve() {
    if (m_voice->queued() < frames_in_reserve && !is_exhausted()) request_data();
}

bool sdl_audio_renderer::is_exhausted() const {
    return m_src->end_of_file() && m_src->size() == 0;
}

void sdl_audio_renderer::request_data() {
    if (std::exchange(m_data_requested, true)) return;
    m_src->start(m_event_processor, lib::make_event([relay = m_relay] {
                     const lib::scoped_lock lock(relay->lock);
                     if (relay->renderer) relay->renderer->data_avail();
                 }));
}

void sdl_audio_renderer::take_samples() {
    const char* bytes = m_src->get_read_ptr();
    const int available = bytes ? m_src->size() : 0;
    const int whole = m_voice->write_bytes(bytes, available);
    // A source that offers nothing but part of a frame would do so for ever.
    m_src->readdone(whole > 0 ? whole : available);
}

/// Keeps the voice supplied, and has it end.
void sdl_audio_renderer::advance() {
    if (!m_src || !m_clock.running() || m_ended) return;
    apply_sound_level();

    const std::size_t queued = m_voice->queued();
    const bool exhausted = is_exhausted();
    if (exhausted || queued >= frames_in_reserve) set_collecting(false);
    if (exhausted) return end_in_time();
    if (queued < frames_ahead) request_data();

    if (m_tick.is_pending()) return;
    tick_after(static_cast<std::int64_t>(std::clamp(queued * 1000 / voice::samplerate, shortest_tick, longest_tick)));
}

/// Reports the end once the device has no more than a block still to take, so that what follows is queued before it
/// takes the last frame, and follows that at once. A device takes frames up to its lead ahead of real time, and no end
/// comes sooner than that either: the timeline is never further ahead of the sound, also where a device is too fast.
void sdl_audio_renderer::end_in_time() {
    m_voice->end();
    const voice::progress progress = m_voice->get_progress();
    const auto queued = static_cast<std::int64_t>(progress.queued);
    const std::int64_t due = std::int64_t{m_clock.elapsed()} * voice::samplerate / 1000 + voice::frames_of_lead;
    const std::int64_t early = progress.played + queued - due;
    const std::int64_t beyond = queued - voice::frames_per_block;
    if (early <= 0 && beyond <= 0) {
        m_ended = true;
        return m_context->stopped(m_cookie);
    }
    // The device takes a block at a time, and may be faster or slower than it should: from a block before the end it
    // is looked at every ms.
    const std::int64_t frames = std::max(early, beyond - voice::frames_per_block);
    tick_after(std::clamp<std::int64_t>((frames * 1000 + voice::samplerate - 1) / voice::samplerate, 1, longest_tick));
}

void sdl_audio_renderer::tick_after(std::int64_t ms) {
    m_tick.post(*m_event_processor, static_cast<lib::timer::time_type>(ms), lib::ep_med, [this] {
        const lib::scoped_lock lock(m_lock);
        advance();
    });
}

void sdl_audio_renderer::apply_sound_level() {
    const common::region_info* region = m_dest ? m_dest->get_info() : nullptr;
    if (!region) return;
    const double level = region->get_soundlevel();
    const common::sound_alignment side = region->get_soundalign();
    m_voice->set_gain(side == common::sa_right ? 0 : level, side == common::sa_left ? 0 : level);
}

}  // namespace velmora::gui::sdl
