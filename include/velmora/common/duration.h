#pragma once

#include <utility>

namespace velmora::common {

/// The length of a medium: whether it is known and, if so, the seconds.
using duration = std::pair<bool, double>;

inline constexpr duration unknown_duration{false, 0.0};

}  // namespace velmora::common
