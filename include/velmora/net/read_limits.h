#pragma once

#include "velmora/lib/api.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string_view>

namespace velmora::net {

/// What reading from a server may take before it fails, in every layer that reads: the whole reads of documents,
/// FFmpeg's openings and reads, and RTSP sessions.
struct VELMORA_API read_limits {
    std::size_t max_size = 256 << 20;  ///< Bytes of a whole read.
    /// A server that sends nothing for this long has failed. A whole read and an opening fail when this passes without
    /// a byte more, or the end, however long they take in all while bytes come,
    std::chrono::milliseconds silence = std::chrono::seconds(10);
    /// and when this passes without a kilobyte more. An RTSP exchange fails when the silence limit passes in all.
    std::chrono::milliseconds trickle = std::chrono::seconds(60);
};

/// The limits of the reads and openings that begin now. Any thread.
VELMORA_API read_limits get_read_limits();

/// When a read that gains bytes breaks the silence or the trickle limit. One thread.
class VELMORA_API read_progress {
public:
    using clock = std::chrono::steady_clock;

    /// The least that a read must gain within the trickle limit.
    static constexpr std::size_t least_gain = 1024;

    /// For a read that begins now.
    explicit read_progress(const read_limits& limits);

    /// Notes that `total` bytes have come by now, in all; a count no higher than before is no progress.
    void note(std::size_t total);
    /// When the read fails on silence, unless a byte more comes first.
    clock::time_point silent_until() const { return m_last_byte + m_limits.silence; }
    /// When it fails on a trickle, unless a kilobyte more comes first.
    clock::time_point trickling_until() const { return m_last_gain + m_limits.trickle; }
    /// The earlier of the two.
    clock::time_point deadline() const { return std::min(silent_until(), trickling_until()); }

private:
    const read_limits m_limits;
    std::size_t m_total = 0;
    std::size_t m_gained = 0;  ///< The total when a kilobyte more was last passed.
    clock::time_point m_last_byte = clock::now();
    clock::time_point m_last_gain = m_last_byte;
};

/// Whether an opening of `name` has run out of time in vain within the last silence limit, on any thread. One wait must
/// do for a stalled server, however many factories and threads are asked for the URL. Any thread.
VELMORA_API bool has_just_stalled(std::string_view name);
/// Notes that an opening of `name` has just run out of time in vain. Any thread.
VELMORA_API void note_stall(std::string_view name);

}  // namespace velmora::net
