#pragma once

#include "velmora/net/ffmpeg/ffmpeg_common.h"

#include <cstdint>
#include <deque>
#include <span>

namespace velmora::net {

/// Has libavcodec's parser make whole frames of one stream's RTP payloads.
///
/// libavformat would run the same parser, but it loses the time of the first frame after every PLAY.
class frame_parser {
public:
    /// The frames are appended to `frames`, which outlives the parser.
    frame_parser(int stream_index, const AVCodecParameters& parameters, std::deque<packet_ptr>& frames);

    void add(const AVPacket& payload);
    /// Gives up the last frame, which no next one will complete.
    void finish() { parse({}, AV_NOPTS_VALUE); }

private:
    std::size_t parse(std::span<const std::uint8_t> bytes, std::int64_t time);
    void emit(std::span<const std::uint8_t> bytes, std::int64_t time);

    const int m_stream_index;
    std::deque<packet_ptr>& m_frames;
    const codec_context_ptr m_context;                              ///< The parser writes to it.
    lib::c_handle<AVCodecParserContext, av_parser_close> m_parser;  ///< Null where a payload is a frame already.
};

}  // namespace velmora::net
