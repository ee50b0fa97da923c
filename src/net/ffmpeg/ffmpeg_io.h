#pragma once

#include "velmora/net/ffmpeg/ffmpeg_io.h"

#include <functional>
#include <string>

namespace velmora::net {

/// Calls `open` with FFmpeg's name for the URL, and interrupts it once the silence or the trickle limit of
/// `read_limits` passes without the bytes that it asks for, as FFmpeg's calls for an input on this thread see them
/// come. False when it fails, for a protocol that we do not leave to FFmpeg, and for a URL that has just kept a thread
/// waiting in vain.
bool open_in_time(const url& location, const std::function<bool(const std::string& name)>& open);

/// Opens `input` in time by `open`, which returns 0 or FFmpeg's error. A failure is noted for the caller, with its
/// reason in words, and the user is told once: FFmpeg's own complaints are then kept to DEBUG.
bool open_noting_failure(ffmpeg_input& input, const std::function<int(const std::string& name)>& open);

/// A URL that is read as bytes.
class byte_input : public ffmpeg_input {
public:
    using ffmpeg_input::ffmpeg_input;

    /// Returns 0 or FFmpeg's error.
    int open(const std::string& name);
    /// Waits for at least one byte. Returns the count, or FFmpeg's error: `AVERROR_EOF` at the end. FFmpeg's own
    /// complaints about damage in what it reads reach the user as they are.
    int read(unsigned char* buffer, int size);

private:
    lib::c_handle<AVIOContext, avio_close> m_context;
};

}  // namespace velmora::net
