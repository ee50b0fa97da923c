#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/locks.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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
/// The device takes what is queued and pads the rest with silence: it waits for no voice, and calls none. A sound that
/// has an end joins the next one without a gap when the next one is queued before the device takes the last frame: a
/// voice that begins to sound while others are within `frames_to_follow` of their ends begins after the last of them,
/// and one that begins after those after the last of them in turn.
class VELMORA_API voice {
public:
    /// A frame is one 16-bit sample for each channel, left first.
    static constexpr int samplerate = 44100;
    static constexpr int channels = 2;
    /// How many frames the device takes at a time: some 12 ms, how long a start or a pause takes to be heard.
    static constexpr std::int64_t frames_per_block = 512;
    /// How far ahead of real time the device may take frames, to fill a buffer of its own: some 23 ms.
    static constexpr std::int64_t frames_of_lead = 2 * frames_per_block;
    /// How close to its end a sound has to be for one that begins to follow it.
    static constexpr std::int64_t frames_to_follow = frames_of_lead;

    /// What the device has taken since the last `clear` or `go_on`, and what it has yet to take, as they are at once.
    struct progress {
        std::int64_t played = 0;
        std::size_t queued = 0;
    };

    voice();
    /// What it has queued after `end` still plays, and the next sound can follow it.
    ~voice();

    /// Appends whole frames. The queue has no limit: the writer watches `queued`.
    void write(std::span<const std::int16_t> samples);
    /// Appends the whole frames among `size` bytes, which need not be aligned. Returns the bytes that they took.
    int write_bytes(const char* bytes, int size);
    /// The frames that the device has yet to take.
    std::size_t queued() const;
    /// The frames that the device has taken since the last `clear` or `go_on`.
    std::int64_t played() const;
    progress get_progress() const;
    /// Drops the queued frames, and the end.
    void clear();
    /// Takes back the end and counts what is played from now on: what is written next follows what is queued.
    void go_on();
    void set_paused(bool paused);
    /// Factors for the two channels; 1 leaves a channel as it is.
    void set_gain(double left, double right);
    /// Says that nothing follows what is queued until the next `clear` or `go_on`. A voice that has neither played nor
    /// queued anything since then has ended at once, without the device.
    void end();
    /// Whether the device has taken the last frame after `end`.
    bool has_ended() const;

private:
    friend class mixer;
    struct track;

    device_lease m_device;
    /// Shared with the mixer, which keeps it after the voice for as long as it has an end to play.
    const std::shared_ptr<track> m_track;
};

}  // namespace velmora::gui::sdl
