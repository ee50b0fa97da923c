#pragma once

#include <chrono>
#include <cstddef>

namespace velmora::net {

/// What a whole read may take before it fails: no document is larger, is silent for so long, or comes so slowly.
struct read_limits {
    std::size_t max_size = 256 << 20;  ///< Bytes.
    /// The read fails when this passes without a byte more, or the end,
    std::chrono::milliseconds silence = std::chrono::seconds(10);
    /// and when this passes without a kilobyte more.
    std::chrono::milliseconds trickle = std::chrono::seconds(60);
};

/// The limits of the reads that begin after this, which a test may narrow. Any thread.
void set_read_limits(const read_limits& limits);
read_limits get_read_limits();

}  // namespace velmora::net
