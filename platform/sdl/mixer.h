#pragma once

#include "velmora/lib/locks.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

namespace velmora::gui::sdl {

class mixer;

/// Keeps the process's one sound device open. Where there is none, that is logged once and a silent clock takes the
/// sound at the same rate. Any thread.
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

/// One sound among those that the device mixes: a queue of samples, played as soon as they are written. Any thread.
class voice {
public:
    /// A frame is one 16-bit sample for each channel, left first.
    static constexpr int samplerate = 44100;
    static constexpr int channels = 2;

    voice();
    ~voice();

    /// Appends whole frames. The queue has no limit: the writer watches `queued`.
    void write(std::span<const std::int16_t> samples);
    /// Appends the whole frames among `size` bytes, which need not be aligned. Returns the bytes that they took.
    int write_bytes(const char* bytes, int size);
    /// The frames that the device has yet to take.
    std::size_t queued() const;
    /// The frames that the device has taken since the last `clear`.
    std::int64_t played() const;
    /// Drops the queued frames.
    void clear();
    void set_paused(bool paused);
    /// Factors for the two channels; 1 leaves a channel as it is.
    void set_gain(double left, double right);

private:
    friend class mixer;

    void add_to(std::span<float> sum);

    device_lease m_device;
    mutable lib::critical_section m_lock;
    std::deque<std::int16_t> m_samples;
    std::int64_t m_played = 0;
    float m_gain[channels] = {1, 1};
    bool m_paused = false;
};

}  // namespace velmora::gui::sdl
