#pragma once

#include "time_smoother.h"

#include <optional>

namespace velmora::net {

/// Frames that are sent one after the other lie no further apart than this, in either direction.
inline constexpr timestamp_t neighbour_distance = 250'000;

/// Turns the times of the frames that follow one PLAY into times from the start of the medium.
///
/// libavformat's times are those already, provided that the answer to PLAY ties every stream's RTP clock to a range.
/// Servers leave that out or get it wrong, and then a stream's first frame stands for the place where playing began.
class rtsp_timeline {
public:
    /// `position` was asked for; `stated` is where the server says that it begins, usually at a key frame before.
    explicit rtsp_timeline(timestamp_t position = 0, std::optional<timestamp_t> stated = std::nullopt);

    timestamp_t place_picture(timestamp_t time) { return m_smoother.smooth(place(time, m_video, m_audio)); }
    timestamp_t place_sound(timestamp_t time) { return place(time, m_audio, m_video); }

    /// How far the streams have come.
    timestamp_t latest() const { return m_latest; }

private:
    struct stream {
        std::optional<timestamp_t> shift;  ///< From libavformat's times to ours; known from the first frame on.
        timestamp_t previous = 0;
    };

    timestamp_t place(timestamp_t time, stream& own, const stream& other);
    timestamp_t first_shift(timestamp_t time, const stream& other) const;

    bool m_start_is_stated;
    timestamp_t m_start;
    timestamp_t m_latest;
    stream m_audio;
    stream m_video;
    time_smoother m_smoother;
};

}  // namespace velmora::net
