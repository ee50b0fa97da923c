/*
 * Cuts the payloads of one stream into whole frames and appends them to the caller's queue. `add`
 * feeds a payload through `parse` until all its bytes are taken, and `emit` queues what comes out.
 * Without a parser, `add` hands the payload to `emit` as it is.
 */
#include "frame_parser.h"

#include "velmora/lib/logger.h"

#include <algorithm>
#include <utility>

namespace velmora::net {
namespace {

/// The kinds of sound whose payloads may hold several frames, or a piece of one.
constexpr AVCodecID unframed_sound[] = {AV_CODEC_ID_MP2, AV_CODEC_ID_MP3, AV_CODEC_ID_AC3};

}  // namespace

frame_parser::frame_parser(int stream_index, const AVCodecParameters& parameters, std::deque<packet_ptr>& frames)
    : m_stream_index(stream_index), m_frames(frames), m_context(new_codec_description(parameters)) {
    const bool is_unframed =
        parameters.codec_type == AVMEDIA_TYPE_VIDEO || std::ranges::count(unframed_sound, parameters.codec_id) > 0;
    if (is_unframed && m_context) m_parser.reset(av_parser_init(parameters.codec_id));
}

void frame_parser::add(const AVPacket& payload) {
    std::span<const std::uint8_t> rest(payload.data, payload.size);
    if (!m_parser) return emit(rest, payload.pts);
    // Only the first call gets the payload's time. Further frames that begin in the same payload
    // get none, rather than a repeated one.
    std::int64_t time = payload.pts;
    while (!rest.empty()) rest = rest.subspan(parse(rest, std::exchange(time, AV_NOPTS_VALUE)));
}

/// Returns the count of bytes that the parser has taken.
std::size_t frame_parser::parse(std::span<const std::uint8_t> bytes, std::int64_t time) {
    // Lets `finish` be called on a stream without a parser.
    if (!m_parser) return 0;
    std::uint8_t* frame = nullptr;
    int size = 0;
    const int taken = av_parser_parse2(m_parser.get(), m_context.get(), &frame, &size, bytes.data(),
                                       static_cast<int>(bytes.size()), time, AV_NOPTS_VALUE, 0);
    // The time is that of the payload in which the frame began, which may be an earlier one. While
    // a frame is incomplete the size is 0, and `emit` ignores it.
    emit(std::span(frame, size), m_parser->pts);
    return taken;
}

void frame_parser::emit(std::span<const std::uint8_t> bytes, std::int64_t time) {
    if (bytes.empty()) return;
    packet_ptr frame(av_packet_alloc());
    // The bytes are copied because they belong to the payload or the parser, and the queued frame
    // outlives both calls.
    if (!frame || av_new_packet(frame.get(), static_cast<int>(bytes.size())) < 0)
        return lib::logger::get_logger()->trace("rtsp: out of memory rebuffering. Dropping packet.");
    std::ranges::copy(bytes, frame->data);
    frame->stream_index = m_stream_index;
    frame->pts = time;
    m_frames.push_back(std::move(frame));
}

}  // namespace velmora::net
