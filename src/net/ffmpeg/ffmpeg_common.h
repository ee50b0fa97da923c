#pragma once

#include "velmora/lib/c_handle.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <functional>
#include <map>
#include <string>

namespace velmora::net {

/// The unit of `timestamp_t`.
inline constexpr AVRational VELMORA_TIMEBASE{1, 1000000};

using codec_context_ptr = lib::c_handle<AVCodecContext, avcodec_free_context>;
using frame_ptr = lib::c_handle<AVFrame, av_frame_free>;
using packet_ptr = lib::c_handle<AVPacket, av_packet_free>;

/// Readies FFmpeg, whose warnings and errors become DEBUG records from then on. Any thread, any number of times.
void ffmpeg_init();

/// What one of FFmpeg's negative results means.
std::string ffmpeg_error_text(int error);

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
