#pragma once

#include "rtsp_session.h"
#include "rtsp_timeline.h"
#include "velmora/net/ffmpeg/ffmpeg_demux.h"

#include <chrono>
#include <memory>
#include <optional>

namespace velmora::net {

/// A session that is set up but does not play yet, and what its description says.
struct rtsp_context_t {
    std::unique_ptr<rtsp_session> session;
    int nstreams = 0;       ///< The ignored ones included.
    int audio_stream = -1;  ///< The place among all the subsessions, or -1.
    int video_stream = -1;
    std::optional<timestamp_t> duration;  ///< A live session has none.
};

/// The demux of an RTSP session's first audio and first video stream. Its thread sends PLAY, and PAUSE and PLAY for a
/// seek; its destructor sends TEARDOWN.
///
/// The streams end when the server closes them, when their times pass the duration, or when nothing has come for as
/// long as was left of the duration. While a sink is full, the thread goes on reading the session, up to a limit.
class rtsp_demux final : public ffmpeg_demux {
public:
    /// Describes and sets up the session. Null when the protocol is not "rtsp", and after a failure, which is logged.
    static std::unique_ptr<rtsp_context_t> supported(const url& location);

    rtsp_demux(std::unique_ptr<rtsp_context_t> context, timestamp_t clip_begin, timestamp_t clip_end);
    ~rtsp_demux() override;

    int audio_stream_nr() override { return m_context->audio_stream; }
    int video_stream_nr() override { return m_context->video_stream; }
    int nstreams() override { return m_context->nstreams; }

protected:
    std::optional<demux_packet> read_packet() override;
    int read_frame(AVPacket& packet) override;
    void reposition(timestamp_t time) override;
    void interrupt() override { m_session.abandon(); }
    void wait_for_room() override;
    std::optional<timestamp_t> medium_duration() const override { return m_context->duration; }

private:
    std::chrono::microseconds patience() const;

    const std::unique_ptr<rtsp_context_t> m_context;  ///< Its session has passed to the base class.
    rtsp_session& m_session;
    bool m_has_played = false;
    bool m_has_ended = false;  ///< Until the next seek.
    rtsp_timeline m_timeline;
};

}  // namespace velmora::net
