#include "net/ffmpeg/ffmpeg_io.h"

#include "velmora/lib/logger.h"

#include <algorithm>
#include <string_view>

namespace velmora::net {
namespace {

// FFmpeg knows more, but some of them only combine or rename local files, and `data` and `rtsp` are served elsewhere.
constexpr std::string_view protocols[] = {"http", "https", "pipe", "rtp", "tcp", "udp"};

constinit std::atomic<std::chrono::microseconds> g_stall_limit{std::chrono::seconds(10)};

/// Calls `open` with the options and the stall limit, in FFmpeg's form.
template <class Open>
int with_options(const ffmpeg_options& options, Open open) {
    ffmpeg_init();
    AVDictionary* dictionary = nullptr;
    av_dict_set_int(&dictionary, "rw_timeout", stall_limit().count(), 0);
    for (const auto& [name, value] : options) av_dict_set(&dictionary, name.c_str(), value.c_str(), 0);
    const int result = open(&dictionary);
    av_dict_free(&dictionary);
    return std::min(result, 0);
}

}  // namespace

std::chrono::microseconds stall_limit() {
    return g_stall_limit;
}

void set_stall_limit(std::chrono::microseconds limit) {
    g_stall_limit = limit;
}

std::optional<std::string> ffmpeg_name(const url& location) {
    // Without the prefix, a colon in the file's name would select a protocol.
    if (location.is_local_file()) return "file:" + location.get_file();
    if (std::ranges::find(protocols, location.get_protocol()) == std::end(protocols)) return std::nullopt;
    return location.get_document().get_url();
}

void log_read_error(const url& location, int error) {
    lib::logger::get_logger()->error("%s: read error: %s", repr(location).c_str(), ffmpeg_error_text(error).c_str());
}

AVIOInterruptCB io_interrupt::callback() {
    return {[](void* self) -> int { return static_cast<io_interrupt*>(self)->is_raised(); }, this};
}

int byte_input::open(const std::string& name) {
    const AVIOInterruptCB callback = m_interrupt.callback();
    AVIOContext* context = nullptr;
    const int result = with_options({}, [&](AVDictionary** options) {
        return avio_open2(&context, name.c_str(), AVIO_FLAG_READ, &callback, options);
    });
    m_context.reset(context);
    return result;
}

int byte_input::read(unsigned char* buffer, int size) {
    const int count = avio_read_partial(m_context.get(), buffer, size);
    return count == 0 ? AVERROR_EOF : count;
}

int media_input::open(const std::string& name, const ffmpeg_options& options) {
    close();
    AVFormatContext* context = avformat_alloc_context();
    if (!context) return AVERROR(ENOMEM);
    context->interrupt_callback = m_interrupt.callback();
    const int result = with_options(options, [&](AVDictionary** dictionary) {
        return avformat_open_input(&context, name.c_str(), nullptr, dictionary);
    });
    m_context.reset(context);
    return result;
}

}  // namespace velmora::net
