#pragma once

#include "frame_parser.h"
#include "velmora/net/ffmpeg/ffmpeg_io.h"
#include "velmora/net/media_format.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::net {

/// An RTSP session, held by libavformat's client. One thread at a time uses it, but for `abandon`.
///
/// libavformat shows the server's answers nowhere but in its messages. Where a host has taken those, the session still
/// plays, but has no `sdp` and no `stated_start`, and every audio and video subsession is set up.
class rtsp_session final : public media_input {
public:
    rtsp_session(url location, bool over_tcp) : media_input(std::move(location)), m_over_tcp(over_tcp) {}
    /// Sends TEARDOWN.
    ~rtsp_session() override;

    /// Sends DESCRIBE, and SETUP for the first audio and the first video subsession. Returns 0 or FFmpeg's error.
    int connect();
    /// The answer to DESCRIBE; empty when there was none.
    const std::string& sdp() const { return m_sdp; }
    /// The medium of each subsession, such as "audio", in the order of the description.
    const std::vector<std::string>& media() const { return m_media; }

    /// Sends PLAY. Of what the server sent before, nothing is read after it.
    bool play(timestamp_t from);
    /// Where playing began, if the answer to the last PLAY says so.
    std::optional<timestamp_t> stated_start() const { return m_stated_start; }
    /// Sends PAUSE.
    bool pause();

    /// Reads a whole frame. Returns 0 or FFmpeg's error, which lasts until the next `play`: `AVERROR_EOF` when the
    /// server has closed the streams, or no frame has come within `patience`.
    int read(AVPacket& frame, std::chrono::microseconds patience);
    /// Takes what the server sends over UDP next and keeps it for `read`. False, and nothing is taken, over TCP, and
    /// once that holds too much or has come to its error.
    bool read_ahead(std::chrono::microseconds patience);

    /// Makes the calls above fail soon, now and from now on. Any thread.
    void abandon();

private:
    void choose_subsession(void* container, std::string_view line);
    void allow(std::chrono::microseconds time);
    void take_payload();
    int receive();
    bool discard_received();

    const bool m_over_tcp;
    std::string m_sdp;
    std::vector<std::string> m_media;
    std::deque<packet_ptr> m_frames;
    std::size_t m_held_bytes = 0;           ///< In `m_frames`.
    std::map<int, frame_parser> m_parsers;  ///< By stream.
    const packet_ptr m_payload{av_packet_alloc()};
    int m_read_error = 0;
    std::optional<timestamp_t> m_stated_start;
    std::atomic<bool> m_abandoned = false;
};

}  // namespace velmora::net
