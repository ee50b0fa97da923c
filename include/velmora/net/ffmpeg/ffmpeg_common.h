#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/c_handle.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdarg>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::net {

using codec_context_ptr = lib::c_handle<AVCodecContext, avcodec_free_context>;
using frame_ptr = lib::c_handle<AVFrame, av_frame_free>;
using packet_ptr = lib::c_handle<AVPacket, av_packet_free>;

/// Readies FFmpeg, whose messages go to the default logger from then on, each at the level that FFmpeg gives it. Any
/// thread, any number of times; whatever uses FFmpeg calls it first.
VELMORA_API void ffmpeg_init();

/// While it lives, hears those of FFmpeg's messages on this thread that begin with `prefix`, whatever their level. It
/// hears nothing once a host has replaced `ffmpeg_log_callback`, so its user must be able to do without.
class VELMORA_API ffmpeg_message_tap {
public:
    /// Gets the object of FFmpeg's that speaks, which may be null, and what follows the prefix.
    using listener = std::function<void(void* source, std::string_view text)>;

    ffmpeg_message_tap(std::string_view prefix, listener hear);
    ffmpeg_message_tap(const ffmpeg_message_tap&) = delete;
    ffmpeg_message_tap& operator=(const ffmpeg_message_tap&) = delete;
    ~ffmpeg_message_tap();

    /// Offers a message to all of this thread's taps.
    static void offer(void* source, const char* format, va_list args);

private:
    const std::string m_prefix;
    const listener m_hear;
    const ffmpeg_message_tap* const m_outer;
};

/// While it lives, FFmpeg's errors and warnings on this thread are held back, and come to the logger when it ends: as
/// DEBUG records, for a caller that reports the failure itself, reason and all, or at their own levels once it is let
/// through, as an opening that succeeded is, the first time for its resource. Nests: the outermost decides for what
/// an inner one lets through.
class VELMORA_API ffmpeg_errors_as_debug {
public:
    ffmpeg_errors_as_debug();
    ffmpeg_errors_as_debug(const ffmpeg_errors_as_debug&) = delete;
    ffmpeg_errors_as_debug& operator=(const ffmpeg_errors_as_debug&) = delete;
    ~ffmpeg_errors_as_debug();

    /// What was held is for the user, damage that did not stop the opening of `resource` (a URL), say.
    void let_through(std::string resource) { m_let_through_for = std::move(resource); }

private:
    const std::size_t m_first_held;
    std::optional<std::string> m_let_through_for;
};

/// What one of FFmpeg's negative results means.
VELMORA_API std::string ffmpeg_error_text(int error);

/// A context that describes the stream, and is not opened. Null when memory runs out.
VELMORA_API codec_context_ptr new_codec_description(const AVCodecParameters& parameters);

}  // namespace velmora::net
