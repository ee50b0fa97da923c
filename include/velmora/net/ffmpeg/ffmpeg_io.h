#pragma once

#include "velmora/lib/api.h"
#include "velmora/net/ffmpeg/ffmpeg_common.h"
#include "velmora/net/io_interrupt.h"
#include "velmora/net/url.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace velmora::net {

/// Named options for one of FFmpeg's calls that open something.
using ffmpeg_options = std::map<std::string, std::string>;

/// While it lives, follows this thread's openings for what FFmpeg's error does not say: it gives up with no more than
/// an input or output error on a chain of redirects, and on a host that cannot be found.
class VELMORA_API opening_watch {
public:
    struct findings {
        bool ends_at_redirect = false;  ///< Whether the last answer sent the request elsewhere.
        std::string unknown_host;       ///< Why the name of the last host asked for could not be resolved, if so.
    };

    opening_watch();

    const findings& found() const { return m_found; }

private:
    findings m_found;
    const ffmpeg_message_tap m_requests;
    const ffmpeg_message_tap m_headers;
    const ffmpeg_message_tap m_resolutions;
};

/// Why an opening failed with `error`, in words for the user.
VELMORA_API std::string failure_text(int error, const opening_watch::findings& found);

/// Whether `error`, from reading `io`, is the end of a stream whose length was not stated, such as an HTTP answer
/// without Content-Length, which ends with its connection: FFmpeg takes that for a stream cut short.
VELMORA_API bool is_end_of_unsized_stream(AVIOContext* io, int error);

/// A URL that FFmpeg reads.
class VELMORA_API ffmpeg_input {
public:
    explicit ffmpeg_input(url location) : m_url(std::move(location)) {}
    virtual ~ffmpeg_input();

    const url& location() const { return m_url; }
    /// It makes FFmpeg's calls fail with `AVERROR_EXIT`, as do the scopes of the calling thread.
    io_interrupt& interrupt() { return m_interrupt; }
    /// Whether this thread is to give up on it: its interrupt is raised, or one of the thread's scopes.
    bool is_given_up() const;
    /// Says that a read failed with `error`, unless it was given up: at ERROR, or at DEBUG where it was interrupted.
    void tell_read_error(int error) const;
    /// Why the last opening failed with `error`, in words for the user.
    std::string failure_text(int error) const { return net::failure_text(error, m_found); }

protected:
    using opener = std::function<int(const char* name, const AVIOInterruptCB& interrupt, AVDictionary** options)>;

    /// Returns 0 or the error of `open`.
    int open_with(const std::string& name, const ffmpeg_options& options, const opener& open);

private:
    /// FFmpeg's interrupt callback, which it calls before each transfer and while it waits for one.
    static int is_interrupted(void* input);
    /// What FFmpeg has read of the body so far, in all. The thread that reads.
    virtual std::int64_t bytes_read() const { return 0; }
    std::string interruptible(const std::string& name);

    const url m_url;
    io_interrupt m_interrupt;
    int m_pipe = -1;
    opening_watch::findings m_found;  ///< Of the last opening.
};

/// A URL that is read as a container of streams.
class VELMORA_API media_input : public ffmpeg_input {
public:
    using ffmpeg_input::ffmpeg_input;

    /// Reads the header, in place of whatever was open. Returns 0 or FFmpeg's error.
    int open(const std::string& name, const ffmpeg_options& options = {});
    void close() { m_context.reset(); }
    /// Null unless it is open.
    AVFormatContext* context() const { return m_context.get(); }

private:
    std::int64_t bytes_read() const override;

    lib::c_handle<AVFormatContext, avformat_close_input> m_context;
    AVFormatContext* m_opening = nullptr;  ///< While `avformat_open_input` owns it.
};

}  // namespace velmora::net
