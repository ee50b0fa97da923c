#pragma once

#include "velmora/net/read_limits.h"

namespace velmora::net {

/// The limits of the reads and openings that begin after this, which a test may narrow. Any thread.
void set_read_limits(const read_limits& limits);

}  // namespace velmora::net
