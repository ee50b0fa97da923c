#include "rtsp_timeline.h"

#include <algorithm>
#include <cstdlib>

namespace velmora::net {
namespace {

/// A server that begins earlier than this before the position cannot seek, and is not waited for.
constexpr timestamp_t longest_lead_in = 10'000'000;

}  // namespace

rtsp_timeline::rtsp_timeline(timestamp_t position, std::optional<timestamp_t> stated)
    : m_start_is_stated(stated && *stated <= position && *stated >= position - longest_lead_in),
      m_start(m_start_is_stated ? *stated : position), m_latest(m_start) {}

timestamp_t rtsp_timeline::place(timestamp_t time, stream& own, const stream& other) {
    const auto jump = [&](timestamp_t shift) { return std::abs(time + shift - own.previous); };
    if (!own.shift) {
        own.shift = first_shift(time, other);
    } else if (other.shift && jump(*own.shift) > neighbour_distance && jump(*other.shift) <= neighbour_distance) {
        // RTCP has tied this stream to the other one's clock.
        own.shift = other.shift;
    }
    own.previous = time + *own.shift;
    m_latest = std::max(m_latest, own.previous);
    return own.previous;
}

timestamp_t rtsp_timeline::first_shift(timestamp_t time, const stream& other) const {
    const auto is_credible = [&](timestamp_t shift) {
        return time + shift >= m_start - neighbour_distance && time + shift <= m_latest + neighbour_distance;
    };
    if (m_start_is_stated && is_credible(0)) return 0;
    return other.shift && is_credible(*other.shift) ? *other.shift : m_start - time;
}

}  // namespace velmora::net
