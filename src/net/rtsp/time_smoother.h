#pragma once

#include "velmora/net/media_format.h"

#include <optional>

namespace velmora::net {

/// Takes the jitter out of the times of pictures, which may come in any order.
class time_smoother {
public:
    /// The nearest time that lies a whole number of frame intervals from the previous result, if that is within
    /// 2 ms; otherwise `time` itself.
    timestamp_t smooth(timestamp_t time);

private:
    timestamp_t tolerance() const;

    std::optional<timestamp_t> m_previous;
    timestamp_t m_interval = 0;  ///< The least between two pictures so far; 0 until there have been two.
};

}  // namespace velmora::net
