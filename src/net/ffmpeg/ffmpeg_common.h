#pragma once

#include "velmora/net/ffmpeg/ffmpeg_common.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdarg>
#include <functional>
#include <map>
#include <string>

namespace velmora::net {

/// The unit of `timestamp_t`.
inline constexpr AVRational VELMORA_TIMEBASE{1, 1000000};

/// The callback that `ffmpeg_init` gives FFmpeg. There is one for the whole process, and a host may put in its own.
void ffmpeg_log_callback(void* source, int level, const char* format, va_list args);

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
