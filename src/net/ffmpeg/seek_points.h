#pragma once

#include "velmora/lib/locks.h"
#include "velmora/net/url.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::net {

/// Where in a medium some of the packets of its sound begin, and when, as reading has found them. libavformat knows
/// no better for a medium without an index, such as an MP3 file, than to read it from the start up to a time; with
/// these a seek goes straight to a packet shortly before the time, and counts samples on from there as exactly as if
/// it had read from the start. Every demux of the same medium shares them, so that a clip far into a long file, or
/// the next of many clips of one file, costs what it reads of its own. Any thread.
class seek_points {
public:
    struct point {
        std::int64_t time = 0;      ///< In the stream's time base.
        std::int64_t position = 0;  ///< Of the packet's first byte in the medium.
    };

    /// Those of the medium at `location`, which is `size` bytes long now, for a stream whose time base makes `spacing`
    /// the time between two points. A local file that has changed since the points were found starts afresh.
    static std::shared_ptr<seek_points> of(const url& location, std::int64_t size, std::int64_t spacing);

    explicit seek_points(std::int64_t spacing) : m_spacing(spacing) {}

    /// Keeps `p` unless a point lies within the spacing of it. A packet that decoding can begin with, at a time that
    /// counts from the medium's start: points come from every reader, in any order.
    void note(point p);
    /// The latest point at or before `time`, if there is one.
    std::optional<point> at_or_before(std::int64_t time) const;

private:
    const std::int64_t m_spacing;
    mutable lib::critical_section m_lock;
    std::vector<point> m_points VELMORA_GUARDED_BY(m_lock);  ///< By time.
};

}  // namespace velmora::net
