#include "sdl/mixer.h"

#include "velmora/lib/logger.h"
#include "velmora/lib/thread.h"

#include <SDL.h>

extern "C" {
#include <alsa/asoundlib.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace velmora::gui::sdl {

namespace {

/// SDL keeps storage for each thread that calls it, and never frees that of a thread that it did not start.
template <class Work>
void on_spare_thread(Work work) {
    std::thread([&] {
        work();
        SDL_TLSCleanup();
    }).join();
}

}  // namespace

/// Sums the voices for the device. Its thread runs only in place of a device.
///
/// The device's callback, `mix`, waits for three things and nothing else: for each voice's lock, which is held only to
/// copy samples; for real time to come within the lead of the frames that it has mixed, at most a block and the lead,
/// some 35 ms; and, when a sound has ended with its last frame in the block, for another voice to begin to sound, at
/// most `longest_join`. It never waits for a player or its event processor, and it calls nothing but the voices'
/// `ended`, which only post. `close` ends both of its waits at once.
class mixer final : private lib::posix_thread {
public:
    mixer() {
        on_spare_thread([this] { open_device(); });
        if (m_device == 0) start();
    }

    ~mixer() override { close(); }

    /// Hands what it has mixed to the device, and closes that. The voices may go on calling it, to no effect.
    void close() {
        {
            const lib::scoped_lock lock(m_lock);
            m_closing = true;
            m_changed.signal_all();
        }
        stop();
        if (m_device == 0) return;
        on_spare_thread([this] {
            SDL_CloseAudioDevice(m_device);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        });
        m_device = 0;
    }

    void add(voice* v) {
        const lib::scoped_lock lock(m_lock);
        m_voices.push_back(v);
    }

    void remove(voice* v) {
        const lib::scoped_lock lock(m_lock);
        std::erase(m_voices, v);
    }

    /// A voice has begun to sound. The caller holds no voice's lock.
    void wake() {
        const lib::scoped_lock lock(m_lock);
        m_changed.signal_all();
    }

private:
    using clock = std::chrono::steady_clock;
    using frames = std::chrono::duration<std::int64_t, std::ratio<1, voice::samplerate>>;

    /// Some 12 ms: how long a start or a pause takes to be heard.
    static constexpr int frames_per_block = 512;
    /// How far ahead of real time a device may take sound: two blocks, for a buffer of its own.
    static constexpr frames lead{voice::frames_of_lead};
    static_assert(lead == 2 * frames(frames_per_block));
    /// How long a sound that has ended holds a device that has nothing else to play, for the next sound. The next one
    /// is made ahead and begins as soon as the timeline hears of the end, within a few ms. A card has no more than the
    /// lead in its own buffer, so a hold longer than that lets it run dry; but a device would play silence meanwhile
    /// anyway, and a recording device, or a player whose thread is slow to hear of the end on a busy machine, loses
    /// nothing to the hold.
    static constexpr std::chrono::milliseconds longest_join{200};
    /// How far a device that has been held, or is slow, catches up at most.
    static constexpr std::chrono::milliseconds greatest_lag{50};

    void open_device();
    void mix(std::span<std::int16_t> block);
    void keep_to_real_time() VELMORA_REQUIRES(m_lock);
    /// How long the device waited for another voice to sound, or nothing when none did in time.
    std::optional<clock::duration> wait_for_the_next_sound() VELMORA_REQUIRES(m_lock);
    bool any_sounds() const VELMORA_REQUIRES(m_lock);
    void run() override;

    /// Set by the constructor and `close`, which the device's owner calls one at a time, and while no callback runs.
    SDL_AudioDeviceID m_device = 0;

    // The voices' and the device's.
    lib::critical_section m_lock;
    lib::condition m_changed;  ///< A voice has begun to sound, or the mixer closes.
    std::vector<voice*> m_voices VELMORA_GUARDED_BY(m_lock);
    std::vector<float> m_sum VELMORA_GUARDED_BY(m_lock);
    frames m_mixed VELMORA_GUARDED_BY(m_lock){0};  ///< What the device has taken.
    /// When the device's first frame was due, as far as it has kept up.
    clock::time_point m_origin VELMORA_GUARDED_BY(m_lock);
    /// A sound has ended with its last frame, and the next has yet to begin.
    bool m_joining VELMORA_GUARDED_BY(m_lock) = false;
    bool m_closing VELMORA_GUARDED_BY(m_lock) = false;
};

namespace {

/// The one owner of the device's lifetime. Never destroyed, as a lease may outlive any static object.
class sound_device {
public:
    static sound_device& get() {
        static auto* const device = new sound_device;
        return *device;
    }

    mixer* lease() {
        const lib::scoped_lock lock(m_lock);
        return take_lease();
    }

    void release() {
        const lib::scoped_lock lock(m_lock);
        let_go();
    }

    void keep(std::uint64_t& round) {
        const lib::scoped_lock lock(m_lock);
        if (std::exchange(round, m_round) == m_round) return;
        ++m_keepers;
        take_lease();
    }

    void stop_keeping(std::uint64_t round) {
        const lib::scoped_lock lock(m_lock);
        if (round != m_round) return;
        --m_keepers;
        let_go();
    }

    void let_all_keepers_go() {
        const lib::scoped_lock lock(m_lock);
        ++m_round;
        for (; m_keepers > 0; --m_keepers) let_go();
    }

private:
    sound_device() {
        std::atexit([] { get().close_at_exit(); });
    }

    mixer* take_lease() VELMORA_REQUIRES(m_lock) {
        if (m_leases++ == 0) m_mixer = std::make_unique<mixer>();
        return m_mixer.get();
    }

    void let_go() VELMORA_REQUIRES(m_lock) {
        if (--m_leases == 0) m_mixer.reset();
    }

    /// A device that holds for the next sound has yet to hand over the block with the end of the last one, and one
    /// that the process leaves open loses it.
    void close_at_exit() {
        const lib::scoped_lock lock(m_lock);
        if (m_mixer) m_mixer->close();
    }

    lib::critical_section m_lock;
    std::unique_ptr<mixer> m_mixer VELMORA_GUARDED_BY(m_lock);
    int m_leases VELMORA_GUARDED_BY(m_lock) = 0;   ///< Those of the voices, and one for each keeper.
    int m_keepers VELMORA_GUARDED_BY(m_lock) = 0;  ///< Of this round.
    /// Goes up with each `let_all_keepers_go`, which lets go of the keepers before it.
    std::uint64_t m_round VELMORA_GUARDED_BY(m_lock) = 1;
};

void log_alsa_message(const char*, int, const char*, int, const char* format, va_list args) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    lib::logger::get_logger()->debug("ALSA: %s", text);
}

void report_missing_device() {
    static constinit std::atomic<bool> reported = false;
    if (!reported.exchange(true))
        lib::logger::get_logger()->warn("No sound device, playing silently: %s", SDL_GetError());
}

}  // namespace

void mixer::open_device() {
    // ALSA would write to stderr. This holds for the spare thread alone, and a handler of the host's goes first.
    snd_lib_error_set_local(log_alsa_message);
    // The signals are the host's.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return report_missing_device();

    SDL_AudioSpec format{};
    format.freq = voice::samplerate;
    format.format = AUDIO_S16SYS;
    format.channels = voice::channels;
    format.samples = frames_per_block;
    format.userdata = this;
    format.callback = [](void* self, Uint8* bytes, int size) {
        static_cast<mixer*>(self)->mix({reinterpret_cast<std::int16_t*>(bytes), size / sizeof(std::int16_t)});
    };
    m_device = SDL_OpenAudioDevice(nullptr, 0, &format, nullptr, 0);
    if (m_device == 0) {
        report_missing_device();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(m_device, 0);
}

void mixer::mix(std::span<std::int16_t> block) {
    using limits = std::numeric_limits<std::int16_t>;
    const std::size_t length = block.size() / voice::channels;
    // A device's own buffer runs dry while the device waits for longer than that buffer lasts.
    std::optional<clock::duration> longest_wait;
    {
        const lib::scoped_lock lock(m_lock);
        keep_to_real_time();
        m_sum.assign(block.size(), 0);
        // In parts that end where a sound ends, so that the next one can follow it at once.
        for (std::size_t done = 0; done < length;) {
            if (std::exchange(m_joining, false))
                if (const auto waited = wait_for_the_next_sound())
                    longest_wait = std::max(*waited, longest_wait.value_or(clock::duration::zero()));
            std::size_t part = length - done;
            for (voice* v : m_voices) part = std::min(part, v->begin_part());
            const auto sum = std::span(m_sum).subspan(done * voice::channels, part * voice::channels);
            for (voice* v : m_voices) {
                const voice::part_end end = v->add_to(sum);
                if (end == voice::part_end::goes_on) continue;
                // Holding for the next sound when the last one ran dry before its end would only add to the gap.
                if (end == voice::part_end::ends_here) m_joining = true;
                if (v->m_ended) v->m_ended();
            }
            done += part;
        }
        m_mixed += frames(length);
        std::ranges::transform(m_sum, block.begin(), [](float sample) {
            return static_cast<std::int16_t>(std::clamp<float>(sample, limits::min(), limits::max()));
        });
    }
    if (longest_wait)
        lib::logger::get_logger()->debug("The sound device waited %.1f ms for the next sound",
                                         std::chrono::duration<double, std::milli>(*longest_wait).count());
}

void mixer::keep_to_real_time() {
    const auto now = clock::now();
    if (m_mixed == frames(0)) m_origin = now;
    auto due = m_origin + std::chrono::duration_cast<clock::duration>(m_mixed - lead);
    if (due < now - greatest_lag) {
        m_origin += now - greatest_lag - due;
        due = now - greatest_lag;
    }
    for (auto left = due - now; !m_closing && left > clock::duration::zero(); left = due - clock::now())
        m_changed.wait(static_cast<int>(std::chrono::ceil<std::chrono::microseconds>(left).count()), m_lock);
}

std::optional<mixer::clock::duration> mixer::wait_for_the_next_sound() {
    const auto begin = clock::now();
    const auto deadline = begin + longest_join;
    for (clock::duration left = longest_join; !m_closing && !any_sounds() && left > clock::duration::zero();
         left = deadline - clock::now())
        m_changed.wait(static_cast<int>(std::chrono::ceil<std::chrono::microseconds>(left).count()), m_lock);
    if (!any_sounds()) return std::nullopt;
    return clock::now() - begin;
}

bool mixer::any_sounds() const {
    return std::ranges::any_of(m_voices, &voice::sounds);
}

void mixer::run() {
    using blocks = std::chrono::duration<double, std::ratio<frames_per_block, voice::samplerate>>;
    std::int16_t block[frames_per_block * voice::channels];
    const auto begin = std::chrono::steady_clock::now();
    for (double count = 1; !exit_requested(); ++count) {
        mix(block);
        std::this_thread::sleep_until(begin + blocks(count));
    }
}

device_lease::device_lease() : m_mixer(sound_device::get().lease()) {}

device_lease::~device_lease() {
    sound_device::get().release();
}

device_keeper::~device_keeper() {
    sound_device::get().stop_keeping(m_round);
}

void device_keeper::keep() {
    sound_device::get().keep(m_round);
}

void device_keeper::let_all_go() {
    sound_device::get().let_all_keepers_go();
}

voice::voice(std::function<void()> ended) : m_ended(std::move(ended)) {
    m_device.m_mixer->add(this);
}

voice::~voice() {
    m_device.m_mixer->remove(this);
}

void voice::write(std::span<const std::int16_t> samples) {
    bool begins = false;
    {
        const lib::scoped_lock lock(m_lock);
        begins = !m_paused && m_samples.empty() && !samples.empty();
        m_samples.insert(m_samples.end(), samples.begin(), samples.end());
    }
    if (begins) m_device.m_mixer->wake();
}

int voice::write_bytes(const char* bytes, int size) {
    constexpr int bytes_per_frame = channels * sizeof(std::int16_t);
    const int whole = size - size % bytes_per_frame;
    if (whole <= 0) return 0;
    std::vector<std::int16_t> samples(whole / sizeof(std::int16_t));
    std::memcpy(samples.data(), bytes, whole);
    write(samples);
    return whole;
}

std::size_t voice::queued() const {
    const lib::scoped_lock lock(m_lock);
    return m_samples.size() / channels;
}

std::int64_t voice::played() const {
    const lib::scoped_lock lock(m_lock);
    return m_played;
}

void voice::clear() {
    const lib::scoped_lock lock(m_lock);
    m_samples.clear();
    m_played = 0;
    m_ending = m_has_ended = false;
}

void voice::set_paused(bool paused) {
    bool begins = false;
    {
        const lib::scoped_lock lock(m_lock);
        begins = m_paused && !paused && !m_samples.empty();
        m_paused = paused;
    }
    if (begins) m_device.m_mixer->wake();
}

void voice::set_gain(double left, double right) {
    // Beyond this every sample is clipped anyway.
    constexpr double greatest = 32768;
    const auto limited = [](double gain) { return gain > 0 ? static_cast<float>(std::min(gain, +greatest)) : 0.0F; };
    const lib::scoped_lock lock(m_lock);
    m_gain[0] = limited(left);
    m_gain[1] = limited(right);
}

void voice::end() {
    const lib::scoped_lock lock(m_lock);
    m_ending = true;
    // With no last frame to follow, the device has nothing to hold for.
    if (m_samples.empty() && m_played == 0) m_has_ended = true;
}

bool voice::has_ended() const {
    const lib::scoped_lock lock(m_lock);
    return m_has_ended;
}

std::size_t voice::begin_part() {
    const lib::scoped_lock lock(m_lock);
    const bool at_the_end = m_ending && !m_has_ended;
    m_in_part = !m_paused && (!m_samples.empty() || at_the_end);
    if (!m_in_part || !at_the_end) return std::numeric_limits<std::size_t>::max();
    return m_samples.size() / channels;
}

bool voice::sounds() const {
    const lib::scoped_lock lock(m_lock);
    return !m_paused && !m_samples.empty();
}

voice::part_end voice::add_to(std::span<float> sum) {
    const lib::scoped_lock lock(m_lock);
    if (m_paused || !std::exchange(m_in_part, false)) return part_end::goes_on;
    const std::size_t frames = std::min(sum.size(), m_samples.size()) / channels;
    auto sample = m_samples.begin();
    for (std::size_t i = 0; i < frames * channels; ++i) sum[i] += m_gain[i % channels] * *sample++;
    m_samples.erase(m_samples.begin(), sample);
    m_played += static_cast<std::int64_t>(frames);
    if (!m_ending || m_has_ended || !m_samples.empty()) return part_end::goes_on;
    m_has_ended = true;
    return frames > 0 ? part_end::ends_here : part_end::ends;
}

}  // namespace velmora::gui::sdl
