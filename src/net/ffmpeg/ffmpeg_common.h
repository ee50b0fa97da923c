#pragma once

#include "velmora/lib/c_handle.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdarg>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace velmora::net {

/// The unit of `timestamp_t`.
inline constexpr AVRational VELMORA_TIMEBASE{1, 1000000};

using codec_context_ptr = lib::c_handle<AVCodecContext, avcodec_free_context>;
using frame_ptr = lib::c_handle<AVFrame, av_frame_free>;
using packet_ptr = lib::c_handle<AVPacket, av_packet_free>;

/// Readies FFmpeg, whose warnings and errors become DEBUG records from then on. Any thread, any number of times.
void ffmpeg_init();

/// While it lives, keeps the latest of FFmpeg's messages on this thread that begins with `prefix`, whatever its level.
class ffmpeg_message_tap {
public:
    explicit ffmpeg_message_tap(std::string_view prefix);
    ffmpeg_message_tap(const ffmpeg_message_tap&) = delete;
    ffmpeg_message_tap& operator=(const ffmpeg_message_tap&) = delete;
    ~ffmpeg_message_tap();

    void hear(const char* format, va_list args);
    /// What followed the prefix; empty until such a message comes.
    const std::string& text() const { return m_text; }

private:
    const std::string m_prefix;
    ffmpeg_message_tap* const m_outer;
    std::string m_text;
};

/// What one of FFmpeg's negative results means.
std::string ffmpeg_error_text(int error);

/// A context that describes the stream, and is not opened. Null when memory runs out.
codec_context_ptr new_codec_description(const AVCodecParameters& parameters);

/// Knows the codecs of RTP payload names.
class ffmpeg_codec_id {
public:
    static const ffmpeg_codec_id* instance();

    /// `AV_CODEC_ID_NONE` for a name that is not known, letter case included.
    AVCodecID get_codec_id(const char* name) const;

private:
    ffmpeg_codec_id();

    void add_codec(const char* name, AVCodecID id) { m_ids.emplace(name, id); }

    std::map<std::string, AVCodecID, std::less<>> m_ids;
};

/// Describes a stream by its RTP payload name. The caller owns the context and fills in what else it knows.
AVCodecContext* ffmpeg_alloc_partial_codec_context(bool video, const char* name);

}  // namespace velmora::net
