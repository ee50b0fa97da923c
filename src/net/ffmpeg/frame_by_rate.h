#pragma once

#include "seek_points.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <optional>

namespace velmora::net {

/// The frame of a stream of MPEG audio at a constant bit rate that begins at or before `time`, in the stream's time
/// base, found at the place that the rate gives it. Frames of such a stream differ by the byte that padding adds now
/// and then, so the place of a frame tells its number, and its time, as exactly as reading up to it would. None unless
/// both the next frames of the container and those at that place lie where the rate puts them. It reads some packets
/// and some bytes, so the container has to be sought afterwards.
std::optional<seek_points::point> frame_by_rate(AVFormatContext& container, int stream_index, std::int64_t time);

}  // namespace velmora::net
