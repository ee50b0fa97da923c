#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/locks.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>

namespace velmora::gui::sdl {

class mixer;

/// Keeps the process's one sound device open, and never lets it take sound faster than real time. Where there is no
/// device, that is logged once and a silent clock takes the sound at the same rate. Any thread.
///
/// The device has one owner, inside this library, that opens it with the first lease and closes it with the last one,
/// and also when the process exits, so that the last sound that it mixed is heard to its end without a call that a host
/// has to remember.
class device_lease {
public:
    device_lease();
    device_lease(const device_lease&) = delete;
    device_lease& operator=(const device_lease&) = delete;
    ~device_lease();

private:
    friend class voice;

    mixer* m_mixer;
};

/// Keeps the device open between one sound and the next, from the first `keep` until it goes or until
/// `close_sound_device` lets go of every keeper: opening it anew for each sound would leave gaps between them. Any
/// thread.
class device_keeper {
public:
    device_keeper() = default;
    device_keeper(const device_keeper&) = delete;
    device_keeper& operator=(const device_keeper&) = delete;
    ~device_keeper();

    void keep();
    /// Lets go of the device for every keeper, which keep it again with their next `keep`.
    static void let_all_go();

private:
    std::uint64_t m_round = 0;  ///< In which round of `let_all_go` it keeps the device, if any.
};

/// One sound among those that the device mixes: a queue of samples, played as soon as they are written. Any thread.
///
/// A sound that has an end joins the next one without a gap: once its last frame has been taken, the device waits a
/// little for another voice to begin, and that voice's first frame follows the last one at once.
///
/// The device's callback, the mixer, waits for nothing that a voice's writer does: only for each voice's lock, which
/// its calls hold just to copy samples; for real time, when it runs ahead by more than its lead; and, at most 200 ms,
/// for the next sound after one that has ended at its last frame. A voice that has nothing to play holds it for none.
class VELMORA_API voice {
public:
    /// A frame is one 16-bit sample for each channel, left first.
    static constexpr int samplerate = 44100;
    static constexpr int channels = 2;
    /// How far ahead of real time the device may take frames, to fill a buffer of its own: some 23 ms.
    static constexpr std::int64_t frames_of_lead = 1024;

    /// `ended` is called once the device has taken the last frame after `end`: on the sound thread, with the mixer's
    /// lock held, so it may only post.
    explicit voice(std::function<void()> ended = {});
    ~voice();

    /// Appends whole frames. The queue has no limit: the writer watches `queued`.
    void write(std::span<const std::int16_t> samples);
    /// Appends the whole frames among `size` bytes, which need not be aligned. Returns the bytes that they took.
    int write_bytes(const char* bytes, int size);
    /// The frames that the device has yet to take.
    std::size_t queued() const;
    /// The frames that the device has taken since the last `clear`.
    std::int64_t played() const;
    /// Drops the queued frames, and the end.
    void clear();
    void set_paused(bool paused);
    /// Factors for the two channels; 1 leaves a channel as it is.
    void set_gain(double left, double right);
    /// Says that nothing follows what is queued until the next `clear`. A voice that has neither played nor queued
    /// anything since then has ended at once, without the device.
    void end();
    /// Whether the device has taken the last frame after `end`.
    bool has_ended() const;

private:
    friend class mixer;

    /// Begins a part of a block: whether the device takes frames from it in this part is settled now, so that a sound
    /// that begins meanwhile, say at the end of another in this part, waits for the next. Returns the frames that the
    /// device can take before the end, or none when there is no end to come.
    std::size_t begin_part();
    enum class part_end {
        goes_on,
        ends,       ///< It took the end, which followed a frame of an earlier part.
        ends_here,  ///< It took the last frame and the end: the next sound can follow that frame.
    };
    /// Adds the queued frames to `sum`, as far as they go, if it takes part.
    part_end add_to(std::span<float> sum);
    /// Whether the device takes frames from it.
    bool sounds() const;

    // Set once.
    const std::function<void()> m_ended;
    device_lease m_device;

    // The writer's and the device's.
    mutable lib::critical_section m_lock;
    std::deque<std::int16_t> m_samples VELMORA_GUARDED_BY(m_lock);
    std::int64_t m_played VELMORA_GUARDED_BY(m_lock) = 0;
    float m_gain[channels] VELMORA_GUARDED_BY(m_lock) = {1, 1};
    bool m_paused VELMORA_GUARDED_BY(m_lock) = false;
    bool m_ending VELMORA_GUARDED_BY(m_lock) = false;
    bool m_has_ended VELMORA_GUARDED_BY(m_lock) = false;
    /// The device takes frames from it in the part of a block that it mixes.
    bool m_in_part VELMORA_GUARDED_BY(m_lock) = false;
};

}  // namespace velmora::gui::sdl
