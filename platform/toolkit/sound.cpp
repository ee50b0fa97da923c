/*
 * Plays decoded audio by moving samples from a data source into a mixer voice. `play` asks the
 * source for samples and hands it a refill event; each `refill` writes what there is and asks
 * again, until the source ends. The events run on the clock's thread while callers use other
 * threads, so `m_lock` guards the source and the state. The voice and the clock are paused and
 * resumed together.
 */
#include "toolkit/sound.h"

#include "sdl/mixer.h"
#include "toolkit/playback_clock.h"
#include "velmora/lib/geometry.h"
#include "velmora/net/ffmpeg_factory.h"

#include <cmath>

namespace velmora::toolkit {
namespace {

using gui::sdl::voice;

// Half a second of sound, which is how much may be queued before refills start to wait.
constexpr std::size_t frames_ahead = voice::samplerate / 2;
constexpr lib::timer::time_type refill_delay = 50;

class decoded_sound final : public sound {
public:
    explicit decoded_sound(lib::ref_ptr<net::audio_datasource> source) : m_source(std::move(source)) {}

    ~decoded_sound() override {
        const lib::scoped_lock lock(m_lock);
        close_source();
    }

    bool play() override {
        const lib::scoped_lock lock(m_lock);
        if (!change(state::ready, state::playing)) return false;
        request_samples();
        return true;
    }

    bool pause() override {
        const lib::scoped_lock lock(m_lock);
        return change(state::playing, state::paused);
    }

    bool resume() override {
        const lib::scoped_lock lock(m_lock);
        return change(state::paused, state::playing);
    }

    bool stop() override {
        const lib::scoped_lock lock(m_lock);
        // A failed `change` has no effect, so the two starting states can be tried in turn.
        if (!change(state::playing, state::stopped) && !change(state::paused, state::stopped)) return false;
        close_source();
        m_voice.clear();
        return true;
    }

    bool is_playing() const override {
        const lib::scoped_lock lock(m_lock);
        // The source is gone once its last sample is handed over, but the voice may still have
        // some queued, and the sound plays until these run out.
        return m_state != state::ready && (m_source || m_voice.queued() > 0);
    }

private:
    enum class state { ready, playing, paused, stopped };

    bool change(state from, state to) VELMORA_REQUIRES(m_lock) {
        if (m_state != from) return false;
        m_state = to;
        m_voice.set_paused(to != state::playing);
        to == state::playing ? m_clock.timer.resume() : m_clock.timer.pause();
        return true;
    }

    void close_source() VELMORA_REQUIRES(m_lock) {
        // The member is null before `stop` runs. A refill event that comes later finds it null and
        // does nothing.
        if (m_source) std::exchange(m_source, nullptr)->stop();
    }

    void request_samples() VELMORA_REQUIRES(m_lock) { m_source->start(m_clock.events.get(), new_refill_event()); }

    lib::event* new_refill_event() { return new lib::no_arg_callback_event(this, &decoded_sound::refill); }

    void refill() {
        const lib::scoped_lock lock(m_lock);
        if (!m_source) return;
        // Enough is queued, so this looks again later without touching the source. One event
        // follows another, so the chain of refills goes on.
        if (m_voice.queued() > frames_ahead) return m_clock.events->add_event(new_refill_event(), refill_delay);

        const char* bytes = m_source->get_read_ptr();
        const int available = bytes ? m_source->size() : 0;
        // The source is told what the voice returned, not `available`, as the two may differ.
        m_source->readdone(m_voice.write_bytes(bytes, available));
        m_source->end_of_file() ? close_source() : request_samples();
    }

    mutable lib::critical_section m_lock;
    /// Null once it has given its last sample.
    lib::ref_ptr<net::audio_datasource> m_source VELMORA_GUARDED_BY(m_lock);
    state m_state VELMORA_GUARDED_BY(m_lock) = state::ready;
    voice m_voice;
    playback_clock m_clock;
};

}  // namespace

std::unique_ptr<sound> sound::open(const net::url& location, double start) {
    const std::unique_ptr<net::audio_datasource_factory> factory(net::get_ffmpeg_audio_datasource_factory());
    const net::audio_format_choices format(voice::samplerate, voice::channels, 16);
    // The source takes its start in microseconds: 1.5 seconds become 1,500,000.
    auto source =
        lib::adopt(factory->new_audio_datasource(location, format, std::llround(start * 1e6), net::no_clip_end));
    return source ? std::make_unique<decoded_sound>(std::move(source)) : nullptr;
}

}  // namespace velmora::toolkit
