/*
 * Finds a libavcodec decoder for a format, opens it and runs packets through it. `codec_of` turns
 * the format into a codec id, `find_decoder` checks what FFmpeg has for it, and `open_decoder`
 * builds the context that `adopt` puts in place of the old one. Decoding then shares one packet,
 * one frame and two flags between calls, so it needs an open codec and one caller at a time.
 */
#include "ffmpeg_codec.h"

#include "velmora/lib/logger.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

#include <type_traits>
#include <utility>

namespace velmora::net {
namespace {

/// Larger pictures are decoded on threads of FFmpeg's. That costs CPU time and delays the first picture, but one
/// thread, which is the player's, would not keep up.
constexpr std::int64_t most_pixels_for_one_thread = 1920 * 1088;

template <class Format>
constexpr bool is_video = std::is_same_v<Format, video_format>;

template <class Format>
constexpr AVMediaType media_type = is_video<Format> ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;

void log_selection_failure(AVMediaType type, const char* what, const std::string& format_name, int detail) {
    lib::logger::get_logger()->debug("Internal error: ffmpeg_%sdecoder_datasource._select_decoder: %s for %s(0x%x)",
                                     type == AVMEDIA_TYPE_VIDEO ? "video_" : "", what, format_name.c_str(), detail);
}

template <class Format>
AVCodecID codec_of(const Format& format) {
    // The name decides what `parameters` points to: a C string for "live", an `AVCodecContext` for
    // "ffmpeg". Any other name leaves the pointer unread and gives no codec.
    if (format.name == "live")
        return ffmpeg_codec_id::instance()->get_codec_id(static_cast<const char*>(format.parameters));
    const auto* description = format.name == "ffmpeg" ? static_cast<const AVCodecContext*>(format.parameters) : nullptr;
    return description && description->codec_type == media_type<Format> ? description->codec_id : AV_CODEC_ID_NONE;
}

template <class Format>
const AVCodec* find_decoder(const Format& format) {
    ffmpeg_init();
    const AVCodec* decoder = avcodec_find_decoder(codec_of(format));
    // Payload names carry no media type, so it is checked here: "H264" in an audio format finds a
    // video decoder and is turned down.
    return decoder && decoder->type == media_type<Format> ? decoder : nullptr;
}

// Repeats the tests of `codec_of` and `find_decoder` in their order, to log the first that failed.
template <class Format>
void explain_missing_decoder(const Format& format) {
    if (format.name != "ffmpeg") return;
    constexpr AVMediaType type = media_type<Format>;
    const auto* description = static_cast<const AVCodecContext*>(format.parameters);
    if (!description)
        log_selection_failure(type, "Parameters missing", format.name, 0);
    else if (description->codec_type != type)
        log_selection_failure(type, is_video<Format> ? "Non-video stream" : "Non-audio stream", format.name,
                              description->codec_type);
    else
        log_selection_failure(type, "Failed to find codec", format.name, description->codec_id);
    if (is_video<Format>) lib::logger::get_logger()->warn("Programmer error encountered during video playback");
}

// Goes through `AVCodecParameters`, which hold the stream's properties but none of the state of
// the context they come from.
bool copy_description(const AVCodecContext& from, AVCodecContext& to) {
    const lib::c_handle<AVCodecParameters, avcodec_parameters_free> parameters(avcodec_parameters_alloc());
    return parameters && avcodec_parameters_from_context(parameters.get(), &from) >= 0 &&
           avcodec_parameters_to_context(&to, parameters.get()) >= 0;
}

/// A payload name alone does not tell a decoder of plain samples what it gets.
void describe(const audio_format& format, AVCodecContext& context) {
    context.sample_rate = format.samplerate;
    // A count of 0 means unknown, and leaves the layout for the decoder to fill in.
    if (format.channels > 0) av_channel_layout_default(&context.ch_layout, format.channels);
}

void describe(const video_format& format, AVCodecContext& context) {
    context.width = format.width;
    context.height = format.height;
}

bool open_context(AVCodecContext& context) {
    // Lets FFmpeg move a frame's time when it drops samples from its start; packet times are in
    // this unit.
    context.pkt_timebase = VELMORA_TIMEBASE;
    // 1920x1088 still gets one thread, 3840x2160 gets four. Sound has a width of 0, so it gets
    // one. The product is taken in 64 bits to keep it from overflowing.
    context.thread_count = std::int64_t{context.width} * context.height > most_pixels_for_one_thread ? 4 : 1;
    return avcodec_open2(&context, nullptr, nullptr) >= 0;
}

template <class Format>
codec_context_ptr open_decoder(const Format& format) {
    const AVCodec* decoder = find_decoder(format);
    if (!decoder) {
        explain_missing_decoder(format);
        return nullptr;
    }
    codec_context_ptr context(avcodec_alloc_context3(decoder));
    if (!context) return nullptr;
    if (format.name == "live") {
        describe(format, *context);
        return open_context(*context) ? std::move(context) : nullptr;
    }
    // The cast holds because `find_decoder` succeeded: a format other than "live" must then be
    // "ffmpeg" with parameters of the right type.
    if (copy_description(*static_cast<const AVCodecContext*>(format.parameters), *context) && open_context(*context))
        return context;
    log_selection_failure(media_type<Format>, "Failed to open avcodec", format.name, decoder->id);
    return nullptr;
}

}  // namespace

// Looks the decoder up without opening it, so `open` can still fail after a true.
bool ffmpeg_codec::supports(const audio_format& format) {
    return find_decoder(format);
}

bool ffmpeg_codec::supports(const video_format& format) {
    return find_decoder(format);
}

bool ffmpeg_codec::open(const audio_format& format) {
    return adopt(open_decoder(format));
}

bool ffmpeg_codec::open(const video_format& format) {
    return adopt(open_decoder(format));
}

bool ffmpeg_codec::open(const AVCodec& decoder) {
    codec_context_ptr context(avcodec_alloc_context3(&decoder));
    return adopt(context && open_context(*context) ? std::move(context) : nullptr);
}

// Closes first, so a failed open also gives up the decoder that was there before. Without a packet
// and a frame the codec stays closed, which lets `decode` use both unchecked.
bool ffmpeg_codec::adopt(codec_context_ptr context) {
    close();
    if (m_packet && m_frame) m_context = std::move(context);
    return is_open();
}

void ffmpeg_codec::close() {
    m_context.reset();
    m_holds_data = false;
}

bool ffmpeg_codec::decode(timestamp_t timestamp, std::span<char> packet, const frame_handler& handle,
                          sample_trim trim) {
    // FFmpeg would take a packet without data for the end of the stream.
    if (packet.empty()) return true;
    // After `drain_one` the decoder refuses packets until it is flushed.
    if (m_is_draining) reset();
    m_packet->pts = timestamp;
    // The packet only borrows the caller's bytes. It has no buffer reference, so FFmpeg copies
    // what it keeps.
    m_packet->data = reinterpret_cast<std::uint8_t*>(packet.data());
    m_packet->size = static_cast<int>(packet.size());
    // FFmpeg's decoder drops those samples, and moves the time of the frame past those at its start.
    av_packet_free_side_data(m_packet.get());
    if (trim != sample_trim{}) {
        std::uint8_t* skip = av_packet_new_side_data(m_packet.get(), AV_PKT_DATA_SKIP_SAMPLES, 10);
        // If this allocation fails, the packet is decoded untrimmed.
        if (skip) {
            AV_WL32(skip, trim.start);
            AV_WL32(skip + 4, trim.end);
            skip[8] = skip[9] = 0;
        }
    }
    m_holds_data = true;
    const bool sent = avcodec_send_packet(m_context.get(), m_packet.get()) >= 0;
    // Frames are fetched first, so that those already waiting are handed over even when the packet
    // was refused.
    return receive_frames(handle) && sent;
}

void ffmpeg_codec::drain(const frame_handler& handle) {
    if (!m_holds_data) return;
    avcodec_send_packet(m_context.get(), nullptr);
    receive_frames(handle);
    reset();
}

void ffmpeg_codec::reset() {
    m_is_draining = false;
    // The flag is set only while a context is open, so this also works on a closed codec.
    if (std::exchange(m_holds_data, false)) avcodec_flush_buffers(m_context.get());
}

// `m_holds_data` stays set while frames come. With two held back, two calls hand over one each,
// and the third finds none and resets through `drain`.
void ffmpeg_codec::drain_one(const frame_handler& handle) {
    if (!m_holds_data) return;
    m_is_draining = true;
    avcodec_send_packet(m_context.get(), nullptr);
    if (avcodec_receive_frame(m_context.get(), m_frame.get()) < 0) return drain(handle);
    handle(*m_frame);
    av_frame_unref(m_frame.get());
}

// Errors are counted over the whole call, not in a row. A single one makes the result false,
// though good frames were handed over.
bool ffmpeg_codec::receive_frames(const frame_handler& handle) {
    // Good frames may wait behind a bad one, but no more than a decoder can hold.
    constexpr int most_errors = 32;
    int errors = 0;
    while (errors < most_errors) {
        const int result = avcodec_receive_frame(m_context.get(), m_frame.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
        if (result < 0)
            ++errors;
        else
            handle(*m_frame);
        // The handler has the frame only during its call, and must copy or reference what it
        // keeps.
        av_frame_unref(m_frame.get());
    }
    return errors == 0;
}

}  // namespace velmora::net
