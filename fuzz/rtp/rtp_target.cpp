// The input is one stream's RTP payloads, as libavformat hands them over: a byte that names the codec, then each
// payload after two bytes of its length (big-endian), whose top bit says that it has the time of the one before. When
// the top bit of the first byte is set, the first payload is the codec's configuration, as the session description
// gives it.

#include "fuzz/target.h"
#include "net/rtsp/frame_parser.h"

extern "C" {
#include <libavutil/mem.h>
}

#include <cassert>
#include <set>

namespace velmora::fuzz {
namespace {

/// In the order of `RTP_CODECS` in fuzz/make_seeds.
constexpr std::pair<AVCodecID, AVMediaType> codecs[] = {
    {AV_CODEC_ID_H264, AVMEDIA_TYPE_VIDEO},  {AV_CODEC_ID_HEVC, AVMEDIA_TYPE_VIDEO},
    {AV_CODEC_ID_MPEG4, AVMEDIA_TYPE_VIDEO}, {AV_CODEC_ID_MP3, AVMEDIA_TYPE_AUDIO},
    {AV_CODEC_ID_MP2, AVMEDIA_TYPE_AUDIO},   {AV_CODEC_ID_AC3, AVMEDIA_TYPE_AUDIO},
    {AV_CODEC_ID_AAC, AVMEDIA_TYPE_AUDIO},   {AV_CODEC_ID_MPEG2VIDEO, AVMEDIA_TYPE_VIDEO},
    {AV_CODEC_ID_MJPEG, AVMEDIA_TYPE_VIDEO}, {AV_CODEC_ID_VP8, AVMEDIA_TYPE_VIDEO},
};

constexpr int stream = 3;
constexpr std::int64_t frame_duration = 3600;  // at 25 frames a second, on RTP's 90 kHz clock

/// What the two bytes at `at` give.
std::size_t payload_size(const std::string& input, std::size_t at) {
    return (static_cast<unsigned char>(input[at]) & 0x7f) << 8 | static_cast<unsigned char>(input[at + 1]);
}

}  // namespace

void run(const std::string& input) {
    net::ffmpeg_init();
    if (input.empty()) return;
    const auto [codec, kind] = codecs[(input[0] & 0x7f) % std::size(codecs)];
    const lib::c_handle<AVCodecParameters, avcodec_parameters_free> parameters(avcodec_parameters_alloc());
    if (!parameters) return;
    parameters->codec_id = codec;
    parameters->codec_type = kind;

    std::size_t at = 1;
    if (input[0] & 0x80 && input.size() >= 3) {
        const std::size_t size = std::min<std::size_t>(payload_size(input, at), input.size() - 3);
        parameters->extradata = static_cast<std::uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!parameters->extradata) return;
        std::copy_n(input.data() + 3, size, parameters->extradata);
        parameters->extradata_size = static_cast<int>(size);
        at += 2 + size;
    }

    std::deque<net::packet_ptr> frames;
    net::frame_parser parser(stream, *parameters, frames);
    std::set<std::int64_t> times{AV_NOPTS_VALUE};
    std::size_t given = 0;
    std::int64_t time = 0;
    const net::packet_ptr payload(av_packet_alloc());
    while (at + 2 <= input.size() && payload) {
        const std::size_t size = std::min(payload_size(input, at), input.size() - at - 2);
        if (!(input[at] & 0x80)) time += frame_duration;
        if (av_new_packet(payload.get(), static_cast<int>(size)) < 0) return;
        std::copy_n(input.data() + at + 2, size, payload->data);
        payload->pts = time;
        payload->stream_index = 0;
        parser.add(*payload);
        av_packet_unref(payload.get());
        times.insert(time);
        given += size;
        at += 2 + size;
    }
    parser.finish();

    std::size_t taken = 0;
    for (const net::packet_ptr& frame : frames) {
        assert(frame->size > 0 && frame->data && frame->stream_index == stream);
        assert(times.contains(frame->pts));
        taken += frame->size;
    }
    // Every byte that came is in a frame, as the parsers of libavcodec drop nothing.
    assert(taken == given);
}

}  // namespace velmora::fuzz
