#pragma once

#include "net/ffmpeg/ffmpeg_common.h"
#include "velmora/net/url.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

namespace velmora::net {

/// Named options for one of FFmpeg's calls that open something.
using ffmpeg_options = std::map<std::string, std::string>;

/// How long a server may stay silent before opening or reading fails.
std::chrono::microseconds stall_limit();
void set_stall_limit(std::chrono::microseconds limit);

/// The name by which FFmpeg opens the URL; none when its protocol is not one that we leave to FFmpeg.
std::optional<std::string> ffmpeg_name(const url& location);

void log_read_error(const url& location, int error);

/// Makes FFmpeg's calls on a connection fail with `AVERROR_EXIT` in place of waiting. Any thread.
class io_interrupt {
public:
    using clock = std::chrono::steady_clock;

    /// These two replace each other.
    void raise() { m_deadline = clock::time_point::min(); }
    void raise_after(clock::duration delay) { m_deadline = clock::now() + delay; }

    bool is_raised() const { return clock::now() >= m_deadline.load(); }
    /// For FFmpeg; it refers to this object.
    AVIOInterruptCB callback();

private:
    std::atomic<clock::time_point> m_deadline = clock::time_point::max();
};

/// A URL that is read as bytes.
class byte_input {
public:
    explicit byte_input(url location) : m_url(std::move(location)) {}

    /// Returns 0 or FFmpeg's error.
    int open(const std::string& name);
    /// Waits for at least one byte. Returns the count, or FFmpeg's error: `AVERROR_EOF` at the end.
    int read(unsigned char* buffer, int size);

    const url& location() const { return m_url; }
    io_interrupt& interrupt() { return m_interrupt; }

private:
    const url m_url;
    io_interrupt m_interrupt;
    lib::c_handle<AVIOContext, avio_close> m_context;
};

/// A URL that is read as a container of streams.
class media_input {
public:
    explicit media_input(url location) : m_url(std::move(location)) {}
    virtual ~media_input() = default;

    /// Reads the header, in place of whatever was open. Returns 0 or FFmpeg's error.
    int open(const std::string& name, const ffmpeg_options& options = {});
    void close() { m_context.reset(); }
    /// Null unless it is open.
    AVFormatContext* context() const { return m_context.get(); }

    const url& location() const { return m_url; }
    io_interrupt& interrupt() { return m_interrupt; }

private:
    const url m_url;
    io_interrupt m_interrupt;
    lib::c_handle<AVFormatContext, avformat_close_input> m_context;
};

}  // namespace velmora::net
