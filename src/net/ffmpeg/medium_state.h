#pragma once

#include "velmora/net/url.h"

#include <cstdint>
#include <filesystem>

namespace velmora::net {

/// What tells one state of a medium from another: its length and, for a local file, when it last changed.
struct medium_state {
    std::int64_t size = 0;
    std::filesystem::file_time_type changed = {};

    bool operator==(const medium_state&) const = default;
};

/// That of the medium at `location` now, which is `size` bytes long. A local file's own size overrides `size`; -1 when
/// it cannot be had.
medium_state state_of(const url& location, std::int64_t size);

}  // namespace velmora::net
