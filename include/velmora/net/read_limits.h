#pragma once

#include "velmora/lib/api.h"

#include <chrono>
#include <cstddef>
#include <string_view>

namespace velmora::net {

/// What reading from a server may take before it fails, in every layer that reads: the whole reads of documents,
/// FFmpeg's openings and reads, and RTSP sessions.
struct read_limits {
    std::size_t max_size = 256 << 20;  ///< Bytes of a whole read.
    /// A server that sends nothing for this long has failed, and so has an opening that takes longer in all. A whole
    /// read fails when this passes without a byte more, or the end,
    std::chrono::milliseconds silence = std::chrono::seconds(10);
    /// and when this passes without a kilobyte more.
    std::chrono::milliseconds trickle = std::chrono::seconds(60);
};

/// The limits of the reads and openings that begin now. Any thread.
VELMORA_API read_limits get_read_limits();

/// Whether an opening of `name` has taken the silence limit in vain within the last silence limit, on any thread. One
/// wait must do for a stalled server, however many factories and threads are asked for the URL. Any thread.
VELMORA_API bool has_just_stalled(std::string_view name);
/// Notes that an opening of `name` has just taken the silence limit in vain. Any thread.
VELMORA_API void note_stall(std::string_view name);

}  // namespace velmora::net
