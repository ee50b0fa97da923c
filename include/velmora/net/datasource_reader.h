#pragma once

#include <chrono>
#include <cstddef>

namespace velmora::net {

class datasource;
class datasource_factory;
class url;

/// What a whole read may take before it fails: no document is larger, is silent for so long, or comes so slowly.
struct read_limits {
    std::size_t max_size = 256 << 20;  ///< Bytes.
    /// The read fails when this passes without a byte more, or the end,
    std::chrono::milliseconds silence = std::chrono::seconds(10);
    /// and when this passes without a kilobyte more.
    std::chrono::milliseconds trickle = std::chrono::seconds(60);
};

/// The limits of the reads that begin after this. Any thread.
void set_read_limits(const read_limits& limits);
read_limits get_read_limits();

/// Reads all that the URL names, blocking until its end. `*result` becomes a `malloc` block of `*sizep` bytes, without
/// a terminating zero, for the caller to free; it is null when there are no bytes. Returns false when the URL cannot be
/// opened, or the read breaks a limit or runs out of memory; `take_read_failure(location)` may then say why.
bool read_data_from_url(const url& location, datasource_factory* df, char** result, unsigned long* sizep);

/// The same for an open source. The caller keeps its reference.
bool read_data_from_datasource(datasource* src, char** result, unsigned long* sizep);

}  // namespace velmora::net
