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
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>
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

/// What a voice queues for the device. The mixer keeps it beside the voice, and after it while it has an end to play.
/// Frames of the device count from its first.
struct voice::track {
    /// When it came to have frames or an end for the device, if it has yet to begin: those that did earlier begin
    /// earlier.
    std::optional<std::uint64_t> turn_to_begin() const;
    bool is_ready() const VELMORA_REQUIRES(lock);
    /// Notes when a change has given the device something to take.
    void note_turn(bool was_ready) VELMORA_REQUIRES(lock);
    /// The frame of the device at which it ends, if it has an end and sounds, or is to begin, at `at`.
    std::optional<std::int64_t> end_at(std::int64_t at) const;
    /// Begins a part of a block, at `at`: whether the device takes frames from it in this part is settled now. Returns
    /// the frames that the device can take before it ends or begins, or none when neither is to come.
    std::size_t begin_part(std::int64_t at);
    /// Adds the queued frames to `sum`, as far as they go, if it takes part.
    void add_to(std::span<float> sum);
    /// Whether the device has yet to take its last frame after an end.
    bool has_an_end_to_play() const;

    mutable lib::critical_section lock;
    std::deque<std::int16_t> samples VELMORA_GUARDED_BY(lock);
    std::int64_t played VELMORA_GUARDED_BY(lock) = 0;
    float gain[channels] VELMORA_GUARDED_BY(lock) = {1, 1};
    bool paused VELMORA_GUARDED_BY(lock) = false;
    bool ending VELMORA_GUARDED_BY(lock) = false;
    bool has_ended VELMORA_GUARDED_BY(lock) = false;
    /// It has begun, and has not ended since, nor been cleared.
    bool sounding VELMORA_GUARDED_BY(lock) = false;
    /// Where it begins, once the mixer has seen that it is to begin.
    std::optional<std::int64_t> begins_at VELMORA_GUARDED_BY(lock);
    /// When it last came to have something for the device, in the order of all tracks.
    std::uint64_t ready_since VELMORA_GUARDED_BY(lock) = 0;
    /// The device takes frames from it in the part of a block that it mixes.
    bool in_part VELMORA_GUARDED_BY(lock) = false;
};

/// Sums the voices for the device, and keeps that to real time.
///
/// The device's callback, `mix`, takes what the voices have queued, and pads the rest with silence. It waits for
/// nothing but each voice's lock, which is held only to copy samples, and the mixer's, which is held only to change the
/// list of voices or to read the clock, and it calls nothing. Its own thread opens the device, so that no voice waits
/// for that, and then holds a device that would take sound faster than real time between two callbacks, or mixes in
/// place of a device where there is none.
class mixer final : private lib::posix_thread {
public:
    mixer() { start(); }

    ~mixer() override { close(); }

    /// Lets the ends that the voices have queued play out, hands what it has mixed to the device, and closes that. The
    /// voices may go on calling it, to no effect.
    void close() {
        {
            const lib::scoped_lock lock(m_lock);
            if (!m_closing) play_out_the_ends();
            m_closing = true;
            m_changed.signal_all();
        }
        stop();
        if (m_device != 0) {
            on_spare_thread([this] {
                SDL_CloseAudioDevice(m_device);
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            });
            m_device = 0;
        }
        const lib::scoped_lock lock(m_lock);
        lib::logger::get_logger()->debug("The sound device's callback ran for %.3f ms at most",
                                         std::chrono::duration<double, std::milli>(m_longest_run).count());
    }

    void add(std::shared_ptr<voice::track> t) {
        const lib::scoped_lock lock(m_lock);
        m_tracks.push_back(std::move(t));
    }

    /// Keeps a track that has an end to play until the device has taken it.
    void remove(const std::shared_ptr<voice::track>& t) {
        const lib::scoped_lock lock(m_lock);
        if (!t->has_an_end_to_play()) std::erase(m_tracks, t);
    }

private:
    using clock = std::chrono::steady_clock;
    using frames = std::chrono::duration<std::int64_t, std::ratio<1, voice::samplerate>>;

    static constexpr int frames_per_block = voice::frames_per_block;
    static constexpr frames lead{voice::frames_of_lead};
    /// How far a device that is slow catches up at most.
    static constexpr std::chrono::milliseconds greatest_lag{50};
    /// How long the device's thread may go without a callback before its own thread looks again.
    static constexpr std::chrono::milliseconds longest_look{100};

    void open_device();
    void mix(std::span<std::int16_t> block);
    void mix_parts(std::span<float> sum) VELMORA_REQUIRES(m_lock);
    void let_begin(std::int64_t at) VELMORA_REQUIRES(m_lock);
    std::int64_t where_to_follow(std::int64_t at, const voice::track& beginner) const VELMORA_REQUIRES(m_lock);
    /// When the device may take its next block: real time has to come within the lead of the frames that it has taken.
    clock::time_point next_block_due() VELMORA_REQUIRES(m_lock);
    void play_out_the_ends() VELMORA_REQUIRES(m_lock);
    std::vector<std::shared_ptr<voice::track>> take_the_played_ends() VELMORA_REQUIRES(m_lock);
    void run() override;
    void keep_the_device_to_real_time();
    void mix_in_place_of_a_device();

    /// Set by its own thread, before it uses it, and by `close` once that thread has ended and while no callback runs.
    SDL_AudioDeviceID m_device = 0;

    // The voices' and the device's.
    lib::critical_section m_lock;
    lib::condition m_changed;  ///< The device has taken a block, or the mixer closes.
    std::vector<std::shared_ptr<voice::track>> m_tracks VELMORA_GUARDED_BY(m_lock);
    std::vector<float> m_sum VELMORA_GUARDED_BY(m_lock);
    frames m_mixed VELMORA_GUARDED_BY(m_lock){0};  ///< What the device has taken.
    /// When the device's first frame was due, as far as it has kept up.
    clock::time_point m_origin VELMORA_GUARDED_BY(m_lock);
    bool m_closing VELMORA_GUARDED_BY(m_lock) = false;
    clock::duration m_longest_run VELMORA_GUARDED_BY(m_lock){};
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
    // ALSA would write to stderr. This holds for the mixer's thread alone, and a handler of the host's goes first.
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
    const auto entered = clock::now();
    const lib::scoped_lock lock(m_lock);
    if (m_mixed == frames(0)) m_origin = entered;
    // A device that lags further than this would take too long to catch up.
    if (const auto due = next_block_due(); due < entered - greatest_lag) m_origin += entered - greatest_lag - due;

    m_sum.assign(block.size(), 0);
    mix_parts(m_sum);
    m_mixed += frames(block.size() / voice::channels);
    std::ranges::transform(m_sum, block.begin(), [](float sample) {
        return static_cast<std::int16_t>(std::clamp<float>(sample, limits::min(), limits::max()));
    });
    m_changed.signal_all();
    m_longest_run = std::max(m_longest_run, clock::now() - entered);
}

/// In parts that end where a sound ends or begins, so that the next one can follow it at once.
void mixer::mix_parts(std::span<float> sum) {
    const std::size_t length = sum.size() / voice::channels;
    for (std::size_t done = 0; done < length;) {
        const std::int64_t at = m_mixed.count() + static_cast<std::int64_t>(done);
        let_begin(at);
        std::size_t part = length - done;
        for (const auto& t : m_tracks) part = std::min(part, t->begin_part(at));
        const auto span = sum.subspan(done * voice::channels, part * voice::channels);
        for (const auto& t : m_tracks) t->add_to(span);
        done += part;
    }
}

/// Settles where the tracks that are to begin do, in the order in which they came to have something to play.
void mixer::let_begin(std::int64_t at) {
    for (;;) {
        voice::track* first = nullptr;
        std::uint64_t first_turn = 0;
        for (const auto& t : m_tracks)
            if (const auto turn = t->turn_to_begin(); turn && (!first || *turn < first_turn))
                std::tie(first, first_turn) = std::pair(t.get(), *turn);
        if (!first) return;
        const std::int64_t begin = where_to_follow(at, *first);
        const lib::scoped_lock lock(first->lock);
        first->begins_at = begin;
    }
}

/// After the ends within `voice::frames_to_follow` of `at`, and after the ends within as much of those, and so on. Not
/// before the device has filled its lead: it takes that at once when it opens, and a sound in it would not keep to
/// real time as every later one does.
std::int64_t mixer::where_to_follow(std::int64_t at, const voice::track& beginner) const {
    std::int64_t follow = std::max(at, voice::frames_of_lead);
    for (bool further = true; further;) {
        further = false;
        for (const auto& t : m_tracks) {
            if (t.get() == &beginner) continue;
            const std::optional<std::int64_t> end = t->end_at(at);
            if (!end || *end <= follow || *end > follow + voice::frames_to_follow) continue;
            follow = *end;
            further = true;
        }
    }
    return follow;
}

mixer::clock::time_point mixer::next_block_due() {
    return m_origin + std::chrono::duration_cast<clock::duration>(m_mixed - lead);
}

void mixer::play_out_the_ends() {
    const auto deadline = clock::now() + longest_look;
    while (std::ranges::any_of(m_tracks, &voice::track::has_an_end_to_play) && clock::now() < deadline)
        m_changed.wait(static_cast<int>(std::chrono::microseconds(longest_look).count()), m_lock);
}

std::vector<std::shared_ptr<voice::track>> mixer::take_the_played_ends() {
    std::vector<std::shared_ptr<voice::track>> played;
    std::erase_if(m_tracks, [&](const auto& t) {
        // The voice has gone, and the device has taken its end.
        if (t.use_count() > 1 || t->has_an_end_to_play()) return false;
        played.push_back(t);
        return true;
    });
    return played;
}

void mixer::run() {
    open_device();
    if (m_device == 0)
        mix_in_place_of_a_device();
    else
        keep_the_device_to_real_time();
    SDL_TLSCleanup();
}

/// Holds the device between two callbacks while it is ahead of real time by more than the lead, as a recording device
/// would be: the callback itself waits for nothing.
void mixer::keep_the_device_to_real_time() {
    for (;;) {
        std::vector<std::shared_ptr<voice::track>> played;
        {
            const lib::scoped_lock lock(m_lock);
            if (m_closing) return;
            played = take_the_played_ends();
            if (m_mixed == frames(0) || next_block_due() <= clock::now()) {
                m_changed.wait(static_cast<int>(std::chrono::microseconds(longest_look).count()), m_lock);
                continue;
            }
        }
        SDL_LockAudioDevice(m_device);
        {
            const lib::scoped_lock lock(m_lock);
            for (auto left = next_block_due() - clock::now(); !m_closing && left > clock::duration::zero();
                 left = next_block_due() - clock::now())
                m_changed.wait(static_cast<int>(std::chrono::ceil<std::chrono::microseconds>(left).count()), m_lock);
        }
        SDL_UnlockAudioDevice(m_device);
    }
}

void mixer::mix_in_place_of_a_device() {
    using blocks = std::chrono::duration<double, std::ratio<frames_per_block, voice::samplerate>>;
    std::int16_t block[frames_per_block * voice::channels];
    const auto begin = clock::now();
    for (double count = 1; !exit_requested(); ++count) {
        mix(block);
        std::vector<std::shared_ptr<voice::track>> played;
        {
            const lib::scoped_lock lock(m_lock);
            played = take_the_played_ends();
        }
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

voice::voice() : m_track(std::make_shared<track>()) {
    m_device.m_mixer->add(m_track);
}

voice::~voice() {
    m_device.m_mixer->remove(m_track);
}

void voice::write(std::span<const std::int16_t> samples) {
    // A block at a time, so that the device never waits long for the lock.
    constexpr std::size_t piece = frames_per_block * channels;
    for (std::size_t done = 0; done < samples.size(); done += piece) {
        const auto part = samples.subspan(done, std::min(piece, samples.size() - done));
        const lib::scoped_lock lock(m_track->lock);
        const bool was_ready = m_track->is_ready();
        m_track->samples.insert(m_track->samples.end(), part.begin(), part.end());
        m_track->note_turn(was_ready);
    }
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
    return get_progress().queued;
}

std::int64_t voice::played() const {
    return get_progress().played;
}

voice::progress voice::get_progress() const {
    const lib::scoped_lock lock(m_track->lock);
    return {m_track->played, m_track->samples.size() / channels};
}

void voice::clear() {
    const lib::scoped_lock lock(m_track->lock);
    m_track->samples.clear();
    m_track->sounding = false;
    m_track->begins_at.reset();
    m_track->played = 0;
    m_track->ending = m_track->has_ended = false;
}

void voice::go_on() {
    const lib::scoped_lock lock(m_track->lock);
    m_track->played = 0;
    m_track->ending = m_track->has_ended = false;
}

void voice::set_paused(bool paused) {
    const lib::scoped_lock lock(m_track->lock);
    const bool was_ready = m_track->is_ready();
    m_track->paused = paused;
    m_track->note_turn(was_ready);
}

void voice::set_gain(double left, double right) {
    // Beyond this every sample is clipped anyway.
    constexpr double greatest = 32768;
    const auto limited = [](double gain) { return gain > 0 ? static_cast<float>(std::min(gain, +greatest)) : 0.0F; };
    const lib::scoped_lock lock(m_track->lock);
    m_track->gain[0] = limited(left);
    m_track->gain[1] = limited(right);
}

void voice::end() {
    const lib::scoped_lock lock(m_track->lock);
    const bool was_ready = m_track->is_ready();
    m_track->ending = true;
    // With no last frame to follow, the device has nothing to take.
    if (m_track->samples.empty() && m_track->played == 0) m_track->has_ended = true;
    m_track->note_turn(was_ready);
}

bool voice::has_ended() const {
    const lib::scoped_lock lock(m_track->lock);
    return m_track->has_ended;
}

std::optional<std::uint64_t> voice::track::turn_to_begin() const {
    const lib::scoped_lock guard(lock);
    if (sounding || begins_at || !is_ready()) return std::nullopt;
    return ready_since;
}

namespace {

/// The order in which tracks come to have something for the device.
constinit std::atomic<std::uint64_t> turns = 0;

}  // namespace

void voice::track::note_turn(bool was_ready) {
    if (!was_ready && is_ready()) ready_since = ++turns;
}

bool voice::track::is_ready() const {
    return !paused && (!samples.empty() || (ending && !has_ended));
}

std::optional<std::int64_t> voice::track::end_at(std::int64_t at) const {
    const lib::scoped_lock guard(lock);
    if (paused || !ending || has_ended) return std::nullopt;
    const auto left = static_cast<std::int64_t>(samples.size() / channels);
    if (sounding) return at + left;
    if (begins_at) return *begins_at + left;
    return std::nullopt;
}

std::size_t voice::track::begin_part(std::int64_t at) {
    const lib::scoped_lock guard(lock);
    const bool at_the_end = ending && !has_ended;
    const bool ready = is_ready();
    // One that is held before it begins begins anew.
    if (!ready && !sounding) begins_at.reset();
    if (ready && !sounding && begins_at && *begins_at <= at) sounding = true;
    in_part = ready && sounding;
    if (ready && !sounding && begins_at) return static_cast<std::size_t>(*begins_at - at);
    if (!in_part || !at_the_end) return std::numeric_limits<std::size_t>::max();
    return samples.size() / channels;
}

void voice::track::add_to(std::span<float> sum) {
    const lib::scoped_lock guard(lock);
    if (!std::exchange(in_part, false)) return;
    const std::size_t frames = std::min(sum.size(), samples.size()) / channels;
    auto sample = samples.begin();
    for (std::size_t i = 0; i < frames * channels; ++i) sum[i] += gain[i % channels] * *sample++;
    samples.erase(samples.begin(), sample);
    played += static_cast<std::int64_t>(frames);
    if (!ending || !samples.empty()) return;
    has_ended = true;
    sounding = false;
    begins_at.reset();
}

bool voice::track::has_an_end_to_play() const {
    const lib::scoped_lock guard(lock);
    return ending && !has_ended && !paused && !samples.empty();
}

}  // namespace velmora::gui::sdl
