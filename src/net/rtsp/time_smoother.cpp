/*
 * Moves each picture time to a whole number of frame intervals from the previous result, learning
 * the interval from the shortest step.
 */
#include "time_smoother.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velmora::net {

timestamp_t time_smoother::smooth(timestamp_t time) {
    const timestamp_t distance = time - m_previous.value_or(time);
    if (distance != 0) {
        // At an interval of 40000 the tolerance is 2000, so a step of 39000 leaves the interval
        // alone and is stretched to 40000.
        if (m_interval == 0 || std::abs(distance) < m_interval - tolerance()) m_interval = std::abs(distance);
        const timestamp_t frames = std::llround(static_cast<double>(distance) / static_cast<double>(m_interval));
        const timestamp_t jitter = distance - frames * m_interval;
        if (std::abs(jitter) <= tolerance()) time -= jitter;
    }
    m_previous = time;
    return time;
}

timestamp_t time_smoother::tolerance() const {
    return std::min<timestamp_t>(m_interval / 8, 2000);
}

}  // namespace velmora::net
